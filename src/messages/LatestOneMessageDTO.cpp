/*
 * Copies five text values out of a message's JSON object, each under a key spelled like its field.
 */
#include "messages/LatestOneMessageDTO.h"

namespace hl {

void LatestOneMessageDTO::decodeFields(const kit::Json &dictionary) {
  smsMessageType = textFor(dictionary, "smsMessageType");
  messageId = textFor(dictionary, "messageId");
  messageContent = textFor(dictionary, "messageContent");
  sendTime = textFor(dictionary, "sendTime");
  readFlag = textFor(dictionary, "readFlag");
}

}  // namespace hl
