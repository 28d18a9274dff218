/*
 * Builds the form for each message command and posts it with the caller's two callbacks. Most
 * methods go through postToClient, which uses one command name for both the URL and the form. The
 * two attachment uploads use multipart transports instead and wrap their success callback first,
 * and the template commands post to the terminal address. The class has no data members, so calls
 * are independent of each other, and results come back only through the callbacks. Arguments are
 * forwarded as given: nothing here validates them or drops empty ones.
 */
#include "platform/HttpMessageCommands.h"

#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"

namespace hl {

// An unchecked downcast, valid because this class exists only as a base of HttpConnctionManager.
// It costs nothing at run time, so the methods call it as often as they need.
HttpConnctionManager& HttpMessageCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

// The shared path for client commands. The command name is used twice, to pick the URL and to
// label the form, so the two cannot drift apart. The keys and both callbacks are taken by value
// and moved on, which spares copies when callers pass temporaries or moved arguments.
void HttpMessageCommands::postToClient(const char* command, kit::Json keys, SuccessedBlock successBlock,
                                       FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().newUrlWithCommandType(command),
                                catalogue::terminalForm(command, std::move(keys)), std::move(successBlock),
                                std::move(failedBolck));
}

// --- Lists and details --------------------------------------------------------------------------------

void HttpMessageCommands::getMessageList(const std::string& month, const std::string& searchPage,
                                         const std::string& type, const std::string& keyValue,
                                         const std::string& smsMessageType, SuccessedBlock successBlock,
                                         FailedBolck failedBolck) {
  // The parameter order differs from the key order, and all five are strings, so the compiler
  // cannot catch a swap. With month "202403" and searchPage "2" the form has time "202403", page
  // "2" and pageSize "10": the second page of ten for that month.
  postToClient("getMessageList",
               {{"time", month},
                {"type", type},
                {"keyValue", keyValue},
                {"smsMessageType", smsMessageType},
                {"page", searchPage},
                {"pageSize", "10"}},
               std::move(successBlock), std::move(failedBolck));
}

// Uses the same command as getMessageList. What sets the two requests apart is the added
// "studentid" and a page size chosen by the caller, so a change to the shared keys belongs in both
// methods. When paging, keep pageSize the same from call to call, or the page numbers will no
// longer line up.
void HttpMessageCommands::getParentMessageList(const std::string& month, const std::string& searchPage,
                                               const std::string& type, const std::string& keyValue,
                                               const std::string& smsMessageType, const std::string& childrenId,
                                               const std::string& pageSize, SuccessedBlock successBlock,
                                               FailedBolck failedBolck) {
  postToClient("getMessageList",
               {{"time", month},
                {"type", type},
                {"keyValue", keyValue},
                {"smsMessageType", smsMessageType},
                {"page", searchPage},
                {"pageSize", pageSize},
                {"studentid", childrenId}},
               std::move(successBlock), std::move(failedBolck));
}

// A separate command with the parent form's keys, but with the page size fixed at ten as in the
// teacher's list.
void HttpMessageCommands::getOfficeMessageList(const std::string& month, const std::string& searchPage,
                                               const std::string& type, const std::string& keyValue,
                                               const std::string& smsMessageType, const std::string& childrenId,
                                               SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("getOfficeMessageList",
               {{"time", month},
                {"type", type},
                {"keyValue", keyValue},
                {"smsMessageType", smsMessageType},
                {"page", searchPage},
                {"pageSize", "10"},
                {"studentid", childrenId}},
               std::move(successBlock), std::move(failedBolck));
}

void HttpMessageCommands::getMessageDetail(const std::string& messageId, const std::string& type,
                                           const std::string& smsMessageType, SuccessedBlock successBlock,
                                           FailedBolck failedBolck) {
  postToClient("getMessageDetail", {{"id", messageId}, {"type", type}, {"smsMessageType", smsMessageType}},
               std::move(successBlock), std::move(failedBolck));
}

// Shares its command with getMessageDetail and adds "studentid", so the form says which child the
// message is being opened for.
void HttpMessageCommands::getParentMessageDetail(const std::string& messageId, const std::string& type,
                                                 const std::string& smsMessageType, const std::string& childrenId,
                                                 SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("getMessageDetail",
               {{"id", messageId}, {"type", type}, {"smsMessageType", smsMessageType}, {"studentid", childrenId}},
               std::move(successBlock), std::move(failedBolck));
}

// The keys match those of getMessageDetail; only the command name differs, and with it the URL and
// the form's label.
void HttpMessageCommands::getMessageDetailNew(const std::string& messageId, const std::string& type,
                                              const std::string& smsMessageType, SuccessedBlock successBlock,
                                              FailedBolck failedBolck) {
  postToClient("getMessageDetailNew", {{"id", messageId}, {"type", type}, {"smsMessageType", smsMessageType}},
               std::move(successBlock), std::move(failedBolck));
}

// Unlike getMessageDetailNew, this form carries "studentid" as well.
void HttpMessageCommands::getOfficeMessageDetail(const std::string& messageId, const std::string& type,
                                                 const std::string& smsMessageType, const std::string& childrenId,
                                                 SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("getOfficeMessageDetail",
               {{"id", messageId}, {"type", type}, {"smsMessageType", smsMessageType}, {"studentid", childrenId}},
               std::move(successBlock), std::move(failedBolck));
}

// The key is written "studentid", all in lower case, whatever the C++ parameter is called:
// studentId here, childrenId or userChildrenId elsewhere. Keep that spelling when adding commands.
void HttpMessageCommands::getTheLatestOneMessage(const std::string& smsMessageType, const std::string& studentId,
                                                 SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("getTheLatestOneMessage", {{"smsMessageType", smsMessageType}, {"studentid", studentId}},
               std::move(successBlock), std::move(failedBolck));
}

// Takes the same two keys as getTheLatestOneMessage, so the command name alone decides which
// answer comes back. There is no date in the form, so what counts as today is not chosen here.
void HttpMessageCommands::getTodayMessage(const std::string& smsMessageType, const std::string& studentId,
                                          SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("getTodayMessage", {{"smsMessageType", smsMessageType}, {"studentid", studentId}},
               std::move(successBlock), std::move(failedBolck));
}

// --- Sending, attachments and votes ------------------------------------------------------------------

void HttpMessageCommands::sendMessage(const std::string& smsMessageType, const std::string& classroomIds,
                                      const std::string& userIds, const std::string& subjectId,
                                      const std::string& messageContent, const std::string& picUrls,
                                      const std::string& voiceUrl, const std::string& timing,
                                      const std::string& voicenum, const std::string& voteJson,
                                      SuccessedBlock successBlock, FailedBolck failedBolck) {
  // All ten keys are sent on each call, so a part the message lacks still goes out with whatever
  // string the caller gave, such as an empty one. Only text travels here: picUrls and voiceUrl are
  // strings, while the bytes go through the attachment methods below. voteJson is placed in the
  // form as a string and is not parsed. Note that subjectId is the fourth parameter but the last
  // key, so match by name and not by position.
  postToClient("sendMessage",
               {{"smsMessageType", smsMessageType},
                {"classroomIds", classroomIds},
                {"userIds", userIds},
                {"messageContent", messageContent},
                {"picUrls", picUrls},
                {"voiceUrl", voiceUrl},
                {"timing", timing},
                {"voteJson", voteJson},
                {"voicenum", voicenum},
                {"subjectId", subjectId}},
               std::move(successBlock), std::move(failedBolck));
}

// The office form replaces classroomIds with group and user-group lists, adds msgId, and has no
// vote or subject. Ids and their types travel as separate strings, and nothing here compares them,
// so the caller must keep each pair of lists in step.
void HttpMessageCommands::sendOfficeMessage(const std::string& smsMessageType, const std::string& groupIds,
                                            const std::string& groupTypes, const std::string& userIds,
                                            const std::string& userGroupIds, const std::string& userGroupTypes,
                                            const std::string& messageContent, const std::string& picUrls,
                                            const std::string& voiceUrl, const std::string& timing,
                                            const std::string& voicenum, const std::string& msgId,
                                            SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("sendOfficeMessage",
               {{"smsMessageType", smsMessageType},
                {"groupIds", groupIds},
                {"groupTypes", groupTypes},
                {"userIds", userIds},
                {"userGroupIds", userGroupIds},
                {"userGroupTypes", userGroupTypes},
                {"messageContent", messageContent},
                {"picUrls", picUrls},
                {"voiceUrl", voiceUrl},
                {"voicenum", voicenum},
                {"timing", timing},
                {"msgId", msgId}},
               std::move(successBlock), std::move(failedBolck));
}

// Uploads through a multipart transport rather than postToClient, so it has to arrange the
// expired-session handling itself. The optional is handed on as it is: an absent image is not
// caught here, and the request is still passed to the transport.
void HttpMessageCommands::sendMessageAttachment(const std::optional<std::string>& imageData,
                                                SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Build the wrapper before the post. failedBolck is needed twice, here and as the transport's
  // own callback, and it is moved away in the call below. Inlining this step into that call would
  // leave the order of the two uses unspecified, so the wrapper could receive a callback that had
  // already been emptied.
  SuccessedBlock ending = manager().endingExpiredSession(std::move(successedBlock), failedBolck);
  // The form holds no keys beyond those terminalForm supplies; the image travels beside it as its
  // own argument.
  manager().startMulitDataPost(manager().newUrlWithCommandType("sendMessageAttachment"), imageData,
                               catalogue::terminalForm("sendMessageAttachment"),
                               std::move(ending), std::move(failedBolck));
}

// Sends the same command as the photo upload, to the same URL. Only the transport differs, and
// that is what makes the multipart a voice clip, so picking the wrong method would label the bytes
// wrongly.
void HttpMessageCommands::sendVoiceMessageAttachment(const std::optional<std::string>& voiceData,
                                                     SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // As with photos, the wrapper must be made while failedBolck is still intact, before it is moved
  // into the transport.
  SuccessedBlock ending = manager().endingExpiredSession(std::move(successedBlock), failedBolck);
  manager().startVoiceMulitDataPost(manager().newUrlWithCommandType("sendMessageAttachment"), voiceData,
                                    catalogue::terminalForm("sendMessageAttachment"),
                                    std::move(ending), std::move(failedBolck));
}

void HttpMessageCommands::sendVote(const std::string& messageId, const std::string& voteOption,
                                   const std::string& childrenId, SuccessedBlock successBlock,
                                   FailedBolck failedBolck) {
  // The message goes under "id" and the choice under "option", so the vote is tied to its message
  // and to one child.
  postToClient("sendVote", {{"id", messageId}, {"option", voteOption}, {"studentid", childrenId}},
               std::move(successBlock), std::move(failedBolck));
}

// --- Managing messages and recipients ------------------------------------------------------------------

void HttpMessageCommands::deleteMessage(const std::string& messageId, const std::string& messageType,
                                        const std::string& smsMessageType, SuccessedBlock successBlock,
                                        FailedBolck failedBolck) {
  // The parameter messageType is sent as "type", the key the list and detail forms also use, so a
  // caller can reuse the value it fetched the message with.
  postToClient("deleteMessage", {{"id", messageId}, {"type", messageType}, {"smsMessageType", smsMessageType}},
               std::move(successBlock), std::move(failedBolck));
}

// Reports reading only. Replying is a separate command with the same two keys, and neither method
// triggers the other, so a caller wanting both must make both calls.
void HttpMessageCommands::messageRead(const std::string& messageId, const std::string& userChildrenId,
                                      SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("messageRead", {{"id", messageId}, {"studentid", userChildrenId}}, std::move(successBlock),
               std::move(failedBolck));
}

void HttpMessageCommands::messageReplied(const std::string& messageId, const std::string& userChildrenId,
                                         SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The form equals the one for messageRead; the command name carries the whole difference.
  postToClient("messageReplied", {{"id", messageId}, {"studentid", userChildrenId}}, std::move(successBlock),
               std::move(failedBolck));
}

void HttpMessageCommands::getMessageUnreadList(const std::string& messageId, SuccessedBlock successBlock,
                                               FailedBolck failedBolck) {
  postToClient("getMessageUnreadList", {{"id", messageId}}, std::move(successBlock), std::move(failedBolck));
}

void HttpMessageCommands::getMessageUnRePlyListNew(const std::string& messageId, const std::string& time,
                                                   SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The uneven capitals in "UnRePly" are part of the command string sent to the server, so tidying
  // them would change the request. Unlike the older command below, this one also needs the
  // message's month, in "time".
  postToClient("getMessageUnRePlyListNew", {{"id", messageId}, {"time", time}}, std::move(successBlock),
               std::move(failedBolck));
}

void HttpMessageCommands::getMessageUnRePlyList(const std::string& messageId, SuccessedBlock successBlock,
                                                FailedBolck failedBolck) {
  // Identifies the message by id alone, with no month.
  postToClient("getMessageUnRePlyList", {{"id", messageId}}, std::move(successBlock), std::move(failedBolck));
}

void HttpMessageCommands::getHomeSchoolGroupInfo(SuccessedBlock successBlock, FailedBolck failedBolck) {
  // postToClient has no default for its keys, so a command without any passes an explicit empty
  // object. The form then holds just what terminalForm puts in.
  postToClient("getHomeSchoolGroupInfo", kit::Json::object(), std::move(successBlock), std::move(failedBolck));
}

void HttpMessageCommands::getOfficeGroupInfo(SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("getOfficeGroupInfo", kit::Json::object(), std::move(successBlock), std::move(failedBolck));
}

void HttpMessageCommands::getSubjectList(SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("getSubjectList", kit::Json::object(), std::move(successBlock), std::move(failedBolck));
}

// --- Text templates -----------------------------------------------------------------------------------

void HttpMessageCommands::templateManageList(const std::string& page, const std::string& templateType,
                                             SuccessedBlock successBlock, FailedBolck failedBolck) {
  // Template commands skip postToClient because that helper posts to the client address, while
  // these belong at the terminal address. The command is "userTemplateList", not the method's
  // name. Pages are fixed at ten entries, so page "3" asks for the third group of ten.
  manager().startNormalPostWith(
      manager().terminalAddress(),
      catalogue::terminalForm("userTemplateList", {{"page", page}, {"pageSize", "10"}, {"type", templateType}}),
      std::move(successBlock), std::move(failedBolck));
}

void HttpMessageCommands::templateSave(const std::string& title, const std::string& templateText,
                                       const std::string& templateType, SuccessedBlock successBlock,
                                       FailedBolck failedBolck) {
  // The form carries no template id, so it cannot name an existing template to change. The
  // template's body goes under "text".
  manager().startNormalPostWith(
      manager().terminalAddress(),
      catalogue::terminalForm("userTemplateSave", {{"title", title}, {"text", templateText}, {"type", templateType}}),
      std::move(successBlock), std::move(failedBolck));
}

void HttpMessageCommands::userTemplateDelete(const std::string& templateId, SuccessedBlock successBlock,
                                             FailedBolck failedBolck) {
  // Only the id is sent; unlike deleteMessage, no type goes with it.
  manager().startNormalPostWith(manager().terminalAddress(),
                                catalogue::terminalForm("userTemplateDelete", {{"id", templateId}}),
                                std::move(successBlock), std::move(failedBolck));
}

void HttpMessageCommands::userTemplateSearch(const std::string& keyword, const std::string& searchPage,
                                             const std::string& templateType, SuccessedBlock successBlock,
                                             FailedBolck failedBolck) {
  // The list form plus "keyword". Page size and type work as in templateManageList, so a caller
  // can page through matches the same way, keeping keyword and type unchanged between pages.
  manager().startNormalPostWith(
      manager().terminalAddress(),
      catalogue::terminalForm("userTemplateSearch",
                              {{"keyword", keyword}, {"page", searchPage}, {"pageSize", "10"}, {"type", templateType}}),
      std::move(successBlock), std::move(failedBolck));
}

}  // namespace hl
