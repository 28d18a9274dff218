/*
 * Fills a photo record from one JSON dictionary. Each member is read through textFor under a key
 * spelled exactly like it, so renaming a key here breaks the decoding.
 */
#include "feed/DrelClassroomAlbumDTO.h"

namespace hl {

void DrelClassroomAlbumDTO::decodeFields(const kit::Json& d) {
  smallpath = textFor(d, "smallpath");
  smallpath_h = textFor(d, "smallpath_h");
  smallpath_w = textFor(d, "smallpath_w");
  orgpath = textFor(d, "orgpath");
  from = textFor(d, "from");
  supportnum = textFor(d, "supportnum");
  replynum = textFor(d, "replynum");
  talkId = textFor(d, "talkId");
  talkContent = textFor(d, "talkContent");
  isPraise = textFor(d, "isPraise");
}

}  // namespace hl
