// The class feed's records read answer dictionaries from the school platform: a
// post in both shapes, its replies and album photos. Any JSON at all must give a
// record (the all-zero one when unusable), never a crash, and a post's own
// replies must read the same way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "feed/DrelClassroomAlbumDTO.h"
#include "feed/FeedRecords.h"
#include "kit/foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;
  for (const hl::ClassTalk& talk : {hl::ClassTalk::initWithData(answer), hl::ClassTalk::initWithDetail(answer)}) {
    if (talk.videoUrl && talk.url_type != 1) __builtin_trap();
    if (talk.replyArray) {
      if (!talk.replyArray->is_array()) __builtin_trap();
      for (const auto& entry : *talk.replyArray) (void)hl::ReplyModel::initWithData(entry);
    }
  }
  (void)hl::ReplyModel::initWithData(answer);
  hl::DrelClassroomAlbumDTO photo;
  photo.encodeFromDictionary(answer);
  if (answer.is_object() && !photo.smallpath) __builtin_trap();
  return 0;
}
