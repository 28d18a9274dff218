// The answer objects of the feed's request pairs, apart from the requests so that
// the fuzz targets can read answers without the request manager.
#include "feed/FeedRequestPairs.h"
#include "platform/DecodeFromDict.h"

namespace hl {

SendClassChatAttachmentRet SendClassChatAttachmentRet::fromDict(const kit::Json& envelope) {
  SendClassChatAttachmentRet out;
  out.readRetAndMsg(envelope);
  if (const kit::Json* data = DecodeFromDict::objectFrom(envelope, "data")) out.data = *data;
  return out;
}

}  // namespace hl
