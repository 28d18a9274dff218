#pragma once
// One photo of the class album with the counts of the post it belongs to: an
// element of the "getClassAlbum" answer's "data". Every field is a text: a text
// unchanged, a number as its decimal text, anything else "". A record that was
// never filled (or filled from no dictionary) leaves every field unset. A plain
// value.
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class DrelClassroomAlbumDTO : public DataBaseModel {
 public:
  std::optional<std::string> smallpath;    // the thumbnail the grid shows
  std::optional<std::string> smallpath_h;  // thumbnail height, decimal text
  std::optional<std::string> smallpath_w;  // thumbnail width, decimal text
  std::optional<std::string> orgpath;      // the full-size photo
  std::optional<std::string> from;
  std::optional<std::string> supportnum;   // praises of the post
  std::optional<std::string> replynum;     // comments of the post
  std::optional<std::string> talkId;
  std::optional<std::string> talkContent;
  std::optional<std::string> isPraise;     // "0": not praised by the user

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
