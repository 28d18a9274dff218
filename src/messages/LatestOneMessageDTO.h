#pragma once
// The newest home-school message of given kinds for a child: the answer of the
// newest-message and today's-message requests. A plain record (empty text for
// missing keys).
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class LatestOneMessageDTO : public DataBaseModel {
 public:
  std::string smsMessageType;  // "smsMessageType": the message's kind
  std::string messageId;       // "messageId": opens the detail
  std::string messageContent;  // "messageContent"
  std::string sendTime;        // "sendTime"
  std::string readFlag;        // "readFlag", as the server gives it

 protected:
  void decodeFields(const kit::Json &dictionary) override;
};

}  // namespace hl
