#pragma once
// One row of any home-school message list (sent or received box, every kind).
// A missing key leaves its field unset: the rows tell "not given" from "".
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class HomeworkListOutboxListDTO : public DataBaseModel {
 public:
  std::optional<std::string> dataMarkId;      // "id": opens, deletes, asks read and reply lists
  std::optional<std::string> subjectName;     // "subjectName" of a homework or score message
  std::optional<std::string> recvTime;        // "recvTime", shown in the row
  std::optional<std::string> sendUserId;      // "sendUserId"
  std::optional<std::string> sendUserName;    // "sendUserName"
  std::optional<std::string> recvUserName;    // "recvUserName" (sent box rows)
  std::optional<std::string> messageContent;  // "messageContent"
  std::optional<std::string> readFlag;        // "readFlag", kept, not shown
  std::optional<std::string> messageType;     // "messageType": the row's kind

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
