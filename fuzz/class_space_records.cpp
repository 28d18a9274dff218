// The older class space reads its answers into text records: posts with their
// comments, a post's detail with its praisers, comments, album photos and the praise
// and comment counts. Any JSON at all must give answer objects (empty texts and
// lists when unusable), never a crash, with one record per element of every list.
#include <cstddef>
#include <cstdint>

#include "feed/ClassSpaceRecords.h"
#include "kit/foundation/Json.h"

namespace {

std::size_t classSpaceFuzzCount(const kit::Json& dict, const char* key) {
  if (!dict.is_object()) return 0;
  auto it = dict.find(key);
  return it != dict.end() && it->is_array() ? it->size() : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;
  const std::size_t n = classSpaceFuzzCount(answer, "data");
  const hl::GetClassTalkRet talks = hl::GetClassTalkRet::fromDict(answer);
  if (talks.data.size() != n) __builtin_trap();
  if (hl::GetClassTalkReplyRet::fromDict(answer).data.size() != n) __builtin_trap();
  if (hl::GetClassAlbumRet::fromDict(answer).data.size() != n) __builtin_trap();
  (void)hl::PraiseTalkRet::fromDict(answer);
  (void)hl::ReplyTalkRet::fromDict(answer);
  const hl::GetClassTalkDetailRet detail = hl::GetClassTalkDetailRet::fromDict(answer);
  const kit::Json* inner = answer.is_object() && answer.contains("data") ? &answer["data"] : nullptr;
  if (inner && detail.data.praiseTop.size() != classSpaceFuzzCount(*inner, "praiseTop")) __builtin_trap();
  if (inner && detail.data.replyList.size() != classSpaceFuzzCount(*inner, "replyList")) __builtin_trap();
  const hl::TalkInfo post = hl::TalkInfo::fromDict(answer);
  if (post.replyList.size() != classSpaceFuzzCount(answer, "replyList")) __builtin_trap();
  const hl::PraiseTop top = hl::PraiseTop::initWithDict(answer);
  if (!answer.is_object() && (top.userID != 0 || top.studentID != 0 || top.name)) __builtin_trap();
  return 0;
}
