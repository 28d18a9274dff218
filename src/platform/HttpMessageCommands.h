#pragma once
// The home-school message commands of the request manager: the teachers' and
// parents' mailboxes and message details, sending a message with its photos, voice
// clip and vote, uploading those attachments, deleting, marking read or replied,
// who has read or replied, the recipient groups, the latest and today's message,
// votes, subjects and the senders' text templates. Each method only assembles a
// terminal form and hands it with the caller's callbacks to one of the manager's
// transports: the template commands go to the terminal address, all others to the
// client address.
//
// A base of HttpConnctionManager; reached as
// HttpConnctionManager::sharedInstance().getParentMessageList(…). Main thread;
// callbacks run on the main run loop.
#include <functional>
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class HttpConnctionManager;
class FailedBolck;  // HttpConnctionManager.h
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

class HttpMessageCommands {
 public:
  // --- Lists and details ---------------------------------------------------------------------
  // "getMessageList", the teacher's form: `time` (month "yyyyMM"), `type` (mailbox),
  // `keyValue`, `smsMessageType`, `page`, `pageSize` "10".
  void getMessageList(const std::string& month, const std::string& searchPage, const std::string& type,
                      const std::string& keyValue, const std::string& smsMessageType, SuccessedBlock successBlock,
                      FailedBolck failedBolck);
  // "getMessageList", the parent's form: as the teacher's with the caller's
  // `pageSize` and `studentid`.
  void getParentMessageList(const std::string& month, const std::string& searchPage, const std::string& type,
                            const std::string& keyValue, const std::string& smsMessageType,
                            const std::string& childrenId, const std::string& pageSize, SuccessedBlock successBlock,
                            FailedBolck failedBolck);
  // "getOfficeMessageList": as the teacher's list, plus `studentid`.
  void getOfficeMessageList(const std::string& month, const std::string& searchPage, const std::string& type,
                            const std::string& keyValue, const std::string& smsMessageType,
                            const std::string& childrenId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getMessageDetail": `id`, `type`, `smsMessageType`. Nothing sends it.
  void getMessageDetail(const std::string& messageId, const std::string& type, const std::string& smsMessageType,
                        SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getMessageDetail" with `studentid`.
  void getParentMessageDetail(const std::string& messageId, const std::string& type, const std::string& smsMessageType,
                              const std::string& childrenId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getMessageDetailNew": `id`, `type`, `smsMessageType`.
  void getMessageDetailNew(const std::string& messageId, const std::string& type, const std::string& smsMessageType,
                           SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getOfficeMessageDetail": `id`, `type`, `smsMessageType`, `studentid`.
  void getOfficeMessageDetail(const std::string& messageId, const std::string& type, const std::string& smsMessageType,
                              const std::string& childrenId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getTheLatestOneMessage": `smsMessageType` (kinds), `studentid`.
  void getTheLatestOneMessage(const std::string& smsMessageType, const std::string& studentId,
                              SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getTodayMessage": `smsMessageType` (kinds), `studentid`.
  void getTodayMessage(const std::string& smsMessageType, const std::string& studentId, SuccessedBlock successBlock,
                       FailedBolck failedBolck);

  // --- Sending, attachments and votes ---------------------------------------------------------------
  // "sendMessage": `smsMessageType`, `classroomIds`, `userIds`, `messageContent`,
  // `picUrls`, `voiceUrl`, `timing`, `voteJson`, `voicenum`, `subjectId`.
  void sendMessage(const std::string& smsMessageType, const std::string& classroomIds, const std::string& userIds,
                   const std::string& subjectId, const std::string& messageContent, const std::string& picUrls,
                   const std::string& voiceUrl, const std::string& timing, const std::string& voicenum,
                   const std::string& voteJson, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "sendOfficeMessage": `smsMessageType`, `groupIds`, `groupTypes`, `userIds`,
  // `userGroupIds`, `userGroupTypes`, `messageContent`, `picUrls`, `voiceUrl`,
  // `voicenum`, `timing`, `msgId`.
  void sendOfficeMessage(const std::string& smsMessageType, const std::string& groupIds, const std::string& groupTypes,
                         const std::string& userIds, const std::string& userGroupIds, const std::string& userGroupTypes,
                         const std::string& messageContent, const std::string& picUrls, const std::string& voiceUrl,
                         const std::string& timing, const std::string& voicenum, const std::string& msgId,
                         SuccessedBlock successBlock, FailedBolck failedBolck);
  // "sendMessageAttachment" as a photo multipart ("pic.jpg") with the JPEG bytes. An
  // expired-token answer ends the session as form POSTs do.
  void sendMessageAttachment(const std::optional<std::string>& imageData, SuccessedBlock successedBlock,
                             FailedBolck failedBolck);
  // "sendMessageAttachment" as a voice multipart ("voice.spx", typed "image/jpg" as
  // the server expects) with the voice file's bytes; expired sessions as above.
  void sendVoiceMessageAttachment(const std::optional<std::string>& voiceData, SuccessedBlock successedBlock,
                                  FailedBolck failedBolck);
  // "sendVote": `id` (message), `option`, `studentid`.
  void sendVote(const std::string& messageId, const std::string& voteOption, const std::string& childrenId,
                SuccessedBlock successBlock, FailedBolck failedBolck);

  // --- Managing messages and recipients ----------------------------------------------------------
  // "deleteMessage": `id`, `type`, `smsMessageType`.
  void deleteMessage(const std::string& messageId, const std::string& messageType, const std::string& smsMessageType,
                     SuccessedBlock successBlock, FailedBolck failedBolck);
  // "messageRead": `id`, `studentid`.
  void messageRead(const std::string& messageId, const std::string& userChildrenId, SuccessedBlock successBlock,
                   FailedBolck failedBolck);
  // "messageReplied": `id`, `studentid`.
  void messageReplied(const std::string& messageId, const std::string& userChildrenId, SuccessedBlock successBlock,
                      FailedBolck failedBolck);
  // "getMessageUnreadList": `id`. Nothing sends it.
  void getMessageUnreadList(const std::string& messageId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getMessageUnRePlyListNew": `id`, `time` (the message's month).
  void getMessageUnRePlyListNew(const std::string& messageId, const std::string& time, SuccessedBlock successBlock,
                                FailedBolck failedBolck);
  // "getMessageUnRePlyList": `id`.
  void getMessageUnRePlyList(const std::string& messageId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getHomeSchoolGroupInfo", "getOfficeGroupInfo", "getSubjectList": no keys.
  void getHomeSchoolGroupInfo(SuccessedBlock successBlock, FailedBolck failedBolck);
  void getOfficeGroupInfo(SuccessedBlock successBlock, FailedBolck failedBolck);
  void getSubjectList(SuccessedBlock successBlock, FailedBolck failedBolck);

  // --- Text templates (terminal address) -----------------------------------------------------------
  // "userTemplateList": `page`, `pageSize` "10", `type`.
  void templateManageList(const std::string& page, const std::string& templateType, SuccessedBlock successBlock,
                          FailedBolck failedBolck);
  // "userTemplateSave": `title`, `text`, `type`.
  void templateSave(const std::string& title, const std::string& templateText, const std::string& templateType,
                    SuccessedBlock successBlock, FailedBolck failedBolck);
  // "userTemplateDelete": `id`.
  void userTemplateDelete(const std::string& templateId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "userTemplateSearch": `keyword`, `page`, `pageSize` "10", `type`.
  void userTemplateSearch(const std::string& keyword, const std::string& searchPage, const std::string& templateType,
                          SuccessedBlock successBlock, FailedBolck failedBolck);

 protected:
  HttpMessageCommands() = default;
  ~HttpMessageCommands() = default;

 private:
  HttpConnctionManager& manager();
  // A signed terminal POST of `command` with `keys` to the client address.
  void postToClient(const char* command, kit::Json keys, SuccessedBlock successBlock, FailedBolck failedBolck);
};

}  // namespace hl
