#pragma once
// The detail of one home-school message of any kind, with its attachments split
// into pictures and voices and its vote options with their voters. Plain records:
// a missing text is "", a missing or malformed list is empty, and a list element
// that is no dictionary is skipped.
#include <string>
#include <vector>

#include "platform/DataBaseModel.h"

namespace hl {

// One attachment: "0" is a picture, any other type ("" included) a voice.
class MessageDetailMsgAttachmentHomeAndSchoolDTO : public DataBaseModel {
 public:
  std::string attachmentType;  // "attachmentType"
  std::string attachmentUrl;   // "attachmentUrl"
  std::string voiceTime;       // "voiceTime": whole seconds

  bool isPicture() const { return attachmentType == "0"; }

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

// One voter of a vote option.
class MessageDetailVoteJsonPersonHomeAndSchoolDTO : public DataBaseModel {
 public:
  std::string userName;  // "userName"
  std::string userId;    // "userId"
  std::string picture;   // "picture": head picture address

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

// One vote option of a notice.
class MessageDetailVoteJsonHomeAndSchoolDTO : public DataBaseModel {
 public:
  std::string voteOption;   // "voteOption": the key sent back when voting
  std::string voteContent;  // "voteContent"
  std::string voteNum;      // "voteNum"
  std::string messageId;    // "messageId"
  std::vector<MessageDetailVoteJsonPersonHomeAndSchoolDTO> userList;  // "userList", in answer order

  // The parent's choice on the vote screen; false after decoding.
  bool isSelected() const { return m_isSelected; }
  void setIsSelected(bool selected) { m_isSelected = selected; }

 protected:
  void decodeFields(const kit::Json& dictionary) override;

 private:
  bool m_isSelected = false;
};

class MessageDetailHomeAndSchoolDTO : public DataBaseModel {
 public:
  std::string subject;     // subject name of a homework
  std::string sendName;    // sender's name
  std::string sendUserId;  // sender's user id
  std::string sendPhone;   // sender's phone number
  std::string recvName;    // recipients' names
  std::string msgContent;  // message text
  std::string sendTime;
  std::string readNum;
  std::string unReadNum;
  std::string replyNum;
  std::string unReplyNum;
  std::vector<MessageDetailVoteJsonHomeAndSchoolDTO> voteJson;  // in answer order
  std::string voteStatus;  // "0": the current parent has not voted yet
  std::vector<MessageDetailMsgAttachmentHomeAndSchoolDTO> msgAttachmentPicture;
  std::vector<MessageDetailMsgAttachmentHomeAndSchoolDTO> msgAttachmentVoice;
  std::string presendTime;  // a timed send's time, "" when it went at once
  std::string userGroupIds;
  std::string userGroupTypes;
  std::string webNum;
  std::string smsNum;
  std::string phoneNum;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
