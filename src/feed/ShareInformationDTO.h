#pragma once
// What is shared into classes or to outside services: a topic, an activity or the
// app recommendation. Filled only through its fields by whoever opens a share. A
// plain record.
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class ShareInformationDTO : public DataBaseModel {
 public:
  std::string shareId;    // the topic or activity id; empty for the app recommendation
  std::string studentId;  // the current child id, "0" in place of "-100"
  std::string picurl;     // the item's picture address
  std::string title;
  std::string sub_title;
  std::string content;
  std::string url;       // the item's page address
  std::string classIds;  // set only by the friend recommendation
  std::string type;      // "1" a topic, "2" an activity or the app recommendation
  // The topic or activity page was opened from a class-feed post: no share button.
  bool isFromClassroomPlus = false;
};

}  // namespace hl
