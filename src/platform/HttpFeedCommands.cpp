/*
 * Turns each feed, topic and activity call into one POST: the arguments become a JSON object of
 * keys, catalogue::terminalForm wraps it together with the command name, and a transport of the
 * manager sends it with the caller's callbacks. Nearly all methods go through one of two helpers
 * that differ only in the address, a URL per command or the one shared terminal address. The
 * attachment upload bypasses both because it needs a multipart transport. Nothing is stored here
 * and no answer is inspected, so results reach the caller only through the two callbacks.
 */
#include "platform/HttpFeedCommands.h"

#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"

namespace hl {
namespace {

// The client address names the command without the trailing blank some forms carry.
std::string bareName(std::string command) {
  while (!command.empty() && command.back() == ' ') command.pop_back();
  // Takes its argument by value, so the caller's string keeps its blanks. The empty test must come
  // first, since back() on an empty string is undefined; a name made only of blanks comes out
  // empty.
  return command;
}

}  // namespace

// A downcast without a runtime check. It holds only while this object is the base part of an
// HttpConnctionManager; the protected constructor and destructor keep a bare HttpFeedCommands from
// being created on its own. The cast needs the complete manager type, which is why the manager's
// header is included here while the class header only forward-declares it.
HttpConnctionManager& HttpFeedCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

// The command is used twice on purpose, stripped for the address and untouched for the form. Keys
// and callbacks are taken by value and moved onward, so they are spent after this call.
void HttpFeedCommands::postToClient(const std::string& command, kit::Json keys, SuccessedBlock successBlock,
                                    FailedBolck failedBolck) {
  // For "sendTalk " the address is built from "sendTalk" while the form is given "sendTalk " with
  // its blank; for a name without a blank both are the same.
  manager().startNormalPostWith(manager().newUrlWithCommandType(bareName(command)),
                                catalogue::terminalForm(command, std::move(keys)), std::move(successBlock),
                                std::move(failedBolck));
}

// All commands sent this way share one address, so the name inside the form is what tells them
// apart. It goes in exactly as written, with no stripping.
void HttpFeedCommands::postToTerminal(const std::string& command, kit::Json keys, SuccessedBlock successBlock,
                                      FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(), catalogue::terminalForm(command, std::move(keys)),
                                std::move(successBlock), std::move(failedBolck));
}

// --- Class feed, current commands -------------------------------------------------------------------------

void HttpFeedCommands::getClassTalk(const std::string& classId, const std::string& studentid, int page, int pageSize,
                                    int position, SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The three paging values stay JSON numbers here, whereas the older overload sends page and
  // pageSize as strings. The argument list alone picks the generation, and with it the address.
  postToClient(
      "getClassTalk",
      {{"classid", classId}, {"studentid", studentid}, {"page", page}, {"pageSize", pageSize}, {"position", position}},
      std::move(successBlock), std::move(failedBolck));
}

// The studentid argument is what selects this overload. A call that leaves it out still compiles,
// but goes to the terminal address through the older one.
void HttpFeedCommands::getClassTalkDetail(const std::string& talkId, const std::string& studentid,
                                          SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("getClassTalkDetail", {{"id", talkId}, {"studentid", studentid}}, std::move(successBlock),
               std::move(failedBolck));
}

void HttpFeedCommands::sendTalk(const std::string& classIds, const std::string& userId, const std::string& content,
                                const std::string& type, const std::string& picurl, const std::string& pic_w,
                                const std::string& pic_h, const std::string& vidourl, SuccessedBlock successBlock,
                                FailedBolck failedBolck) {
  // The trailing blank belongs to the command name and must stay: the form carries it, and
  // postToClient removes it for the address. All eight values are strings, the picture sizes
  // included, so arguments passed in the wrong order would compile; note that type is the fourth
  // argument but the last key.
  postToClient("sendTalk ",
               {{"classids", classIds},
                {"userid", userId},
                {"content", content},
                {"picurl", picurl},
                {"pic_w", pic_w},
                {"pic_h", pic_h},
                {"vidourl", vidourl},
                {"type", type}},
               std::move(successBlock), std::move(failedBolck));
}

void HttpFeedCommands::sendClassChatAttachment(const std::optional<std::string>& fileData, const std::string& filetype,
                                               SuccessedBlock successBlock, FailedBolck failedBolck) {
  // Only the exact string "0" means photo; "1", "00" and an empty string all take the video path.
  // The file data plays no part in the choice, and an absent value is passed on as it is.
  const bool photo = filetype == "0";
  // Address and form are built once for both branches, so photo and video differ only in the
  // transport. The name has no trailing blank, hence no stripping is needed here.
  std::string url = manager().newUrlWithCommandType("sendClassChatAttachment");
  kit::Json form = catalogue::terminalForm("sendClassChatAttachment", {{"filetype", filetype}});
  // The callbacks are moved in whichever branch runs, so neither may be used after this statement.
  if (photo) {
    manager().startMulitDataPost(url, fileData, form, std::move(successBlock), std::move(failedBolck));
  } else {
    manager().startVideoMulitDataPost(url, fileData, form, std::move(successBlock), std::move(failedBolck));
  }
}

// Type travels as a number and gives the direction of the change. The older overload has no such
// key and sends the post's id alone.
void HttpFeedCommands::praiseTalk(const std::string& talkId, int type, const std::string& studentid,
                                  SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("praiseTalk", {{"id", talkId}, {"type", type}, {"studentid", studentid}}, std::move(successBlock),
               std::move(failedBolck));
}

// Sends "replyTalk" although the method is named differently: its parameter list is identical to
// that of the older replyTalk, so the two could not be overloads of one name. Both send the same
// five keys, and only the address differs.
void HttpFeedCommands::classReplyTalk(const std::string& talkId, const std::string& studentId, const std::string& toId,
                                      const std::string& toStudentId, const std::string& content,
                                      SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient(
      "replyTalk",
      {{"id", talkId}, {"toId", toId}, {"studentId", studentId}, {"toStudentId", toStudentId}, {"content", content}},
      std::move(successBlock), std::move(failedBolck));
}

// The key is spelled "studentid" although the parameter is studentId; the reply command above uses
// "studentId". Keys are plain strings, so the compiler will not catch a changed spelling.
void HttpFeedCommands::deleteTalk(const std::string& talkId, const std::string& studentId, SuccessedBlock successBlock,
                                  FailedBolck failedBolck) {
  postToClient("deleteTalk", {{"id", talkId}, {"studentid", studentId}}, std::move(successBlock),
               std::move(failedBolck));
}

// The comment's id goes under the same "id" key that deleteTalk uses for a post, so the command
// name decides which kind of id is meant.
void HttpFeedCommands::deleteReplyTalk(const std::string& replyId, const std::string& studentId,
                                       SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("deleteReplyTalk", {{"id", replyId}, {"studentid", studentId}}, std::move(successBlock),
               std::move(failedBolck));
}

// Three overloads share this name and are told apart by how many strings precede the callbacks:
// four here, three for the older terminal command, two for the several-class form. Dropping
// studentId from a call therefore silently selects the older command.
void HttpFeedCommands::getClassAlbum(const std::string& classId, const std::string& studentId, const std::string& page,
                                     const std::string& pageSize, SuccessedBlock successBlock,
                                     FailedBolck failedBolck) {
  postToClient("getClassAlbum",
               {{"classid", classId}, {"page", page}, {"pageSize", pageSize}, {"studentid", studentId}},
               std::move(successBlock), std::move(failedBolck));
}

// After stripping, this reaches the same address as the single-class command. The blank in the
// form's name and the "classids" key in place of "classid" are what set the request apart.
void HttpFeedCommands::getClassAlbum(const std::string& classIds, const std::string& page, SuccessedBlock successBlock,
                                     FailedBolck failedBolck) {
  postToClient("getClassAlbum ", {{"classids", classIds}, {"page", page}, {"pageSize", "10"}}, std::move(successBlock),
               std::move(failedBolck));
}

// The keys here are "studentId" and "classIds", while sendTalk uses "classids" and the talk
// commands "studentid". Keep each command's own spelling when copying keys between them.
void HttpFeedCommands::shareToClass(const std::string& itemId, const std::string& studentId, const std::string& picurl,
                                    const std::string& title, const std::string& sub_title, const std::string& content,
                                    const std::string& url, const std::string& classIds, const std::string& type,
                                    SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("shareToClass",
               {{"id", itemId},
                {"studentId", studentId},
                {"picurl", picurl},
                {"title", title},
                {"sub_title", sub_title},
                {"content", content},
                {"url", url},
                {"classIds", classIds},
                {"type", type}},
               std::move(successBlock), std::move(failedBolck));
}

// The thumbnail comes first among the arguments but the full picture first among the keys. Both
// are strings, so swapped arguments would go unnoticed by the compiler.
void HttpFeedCommands::shareToPhotoWall(const std::string& thumbnailUrl, const std::string& picUrl,
                                        const std::string& content, SuccessedBlock successBlock,
                                        FailedBolck failedBolck) {
  postToClient("shareToPhotoWall", {{"picUrl", picUrl}, {"thumbnailUrl", thumbnailUrl}, {"content", content}},
               std::move(successBlock), std::move(failedBolck));
}

// --- Class feed, older commands -----------------------------------------------------------------------------

void HttpFeedCommands::getClassTalk(const std::string& classId, const std::string& page, const std::string& pageSize,
                                    SuccessedBlock successBlock, FailedBolck failedBolck) {
  // Page and pageSize are strings in this generation, and neither a child nor a position is sent.
  postToTerminal("getClassTalk", {{"classid", classId}, {"page", page}, {"pageSize", pageSize}},
                 std::move(successBlock), std::move(failedBolck));
}

void HttpFeedCommands::getClassTalkDetail(const std::string& talkId, SuccessedBlock successBlock,
                                          FailedBolck failedBolck) {
  postToTerminal("getClassTalkDetail", {{"id", talkId}}, std::move(successBlock), std::move(failedBolck));
}

// Pages by a starting id and a count, not by page number and page size as the list commands do.
void HttpFeedCommands::getClassTalkReply(const std::string& talkId, const std::string& fromId, const std::string& size,
                                         SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("getClassTalkReply", {{"id", talkId}, {"fromId", fromId}, {"size", size}}, std::move(successBlock),
                 std::move(failedBolck));
}

void HttpFeedCommands::praiseTalk(const std::string& talkId, SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("praiseTalk", {{"id", talkId}}, std::move(successBlock), std::move(failedBolck));
}

// Has the same keys as classReplyTalk; choosing this method means choosing the terminal address.
void HttpFeedCommands::replyTalk(const std::string& talkId, const std::string& studentId, const std::string& toId,
                                 const std::string& toStudentId, const std::string& content,
                                 SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal(
      "replyTalk",
      {{"id", talkId}, {"toId", toId}, {"content", content}, {"studentId", studentId}, {"toStudentId", toStudentId}},
      std::move(successBlock), std::move(failedBolck));
}

void HttpFeedCommands::deleteTalk(const std::string& talkId, SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("deleteTalk", {{"id", talkId}}, std::move(successBlock), std::move(failedBolck));
}

void HttpFeedCommands::deleteReplyTalk(const std::string& replyId, SuccessedBlock successBlock,
                                       FailedBolck failedBolck) {
  postToTerminal("deleteReplyTalk", {{"id", replyId}}, std::move(successBlock), std::move(failedBolck));
}

// This is the overload with three strings; adding a student id as the second argument switches to
// the current command at the client address.
void HttpFeedCommands::getClassAlbum(const std::string& classId, const std::string& page, const std::string& pageSize,
                                     SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("getClassAlbum", {{"classid", classId}, {"page", page}, {"pageSize", pageSize}},
                 std::move(successBlock), std::move(failedBolck));
}

// --- Topics -----------------------------------------------------------------------------------------------

void HttpFeedCommands::getTopic(SuccessedBlock successBlock, FailedBolck failedBolck) {
  // With no keys to send, an explicit empty object is passed, so terminalForm still receives an
  // object.
  postToTerminal("getTopic", kit::Json::object(), std::move(successBlock), std::move(failedBolck));
}

void HttpFeedCommands::getTopicList(const std::string& page, SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The caller chooses only the page; the size is fixed here as the string "10". Page "3" thus
  // gives page "3" and pageSize "10".
  postToClient("getTopicList", {{"page", page}, {"pageSize", "10"}}, std::move(successBlock), std::move(failedBolck));
}

void HttpFeedCommands::sendTopicComment(const std::string& topicId, const std::string& topicContent,
                                        const std::string& commentId, SuccessedBlock successBlock,
                                        FailedBolck failedBolck) {
  // The topic goes under "id" and the comment being answered under "commentId", so both are
  // present in each request.
  postToClient("sendTopicComment", {{"content", topicContent}, {"id", topicId}, {"commentId", commentId}},
               std::move(successBlock), std::move(failedBolck));
}

void HttpFeedCommands::sendTopicClick(const std::string& topicId, SuccessedBlock successBlock,
                                      FailedBolck failedBolck) {
  postToTerminal("sendTopicClick", {{"id", topicId}}, std::move(successBlock), std::move(failedBolck));
}

void HttpFeedCommands::shareTopicToClass(const std::string& topicId, const std::string& topicPicurl,
                                         const std::string& topicContont, const std::string& topicClassIds,
                                         SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("shareTopicToClass",
                 {{"id", topicId}, {"picurl", topicPicurl}, {"contont", topicContont}, {"classIds", topicClassIds}},
                 std::move(successBlock), std::move(failedBolck));
}

void HttpFeedCommands::getCityList(SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("getCityList", kit::Json::object(), std::move(successBlock), std::move(failedBolck));
}

// Sends the same three keys as getTopicDetails, with the page size fixed at "10"; only the command
// name separates the two requests.
void HttpFeedCommands::getTopicCommentList(const std::string& cityId, const std::string& searchPage,
                                           SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("getTopicCommentList", {{"cityid", cityId}, {"page", searchPage}, {"pageSize", "10"}},
                 std::move(successBlock), std::move(failedBolck));
}

void HttpFeedCommands::getTopicDetails(const std::string& cityId, const std::string& searchPage,
                                       SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("getTopicDetails", {{"cityid", cityId}, {"page", searchPage}, {"pageSize", "10"}},
                 std::move(successBlock), std::move(failedBolck));
}

// --- Activities -------------------------------------------------------------------------------------------

void HttpFeedCommands::getActivityList(const std::string& page, const std::string& pageSize,
                                       SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The one activity command that goes to the client address. Unlike getTopicList, it leaves the
  // page size to the caller.
  postToClient("getActivityList", {{"page", page}, {"pageSize", pageSize}}, std::move(successBlock),
               std::move(failedBolck));
}

void HttpFeedCommands::getActivityDetails(const std::string& activityId, SuccessedBlock successBlock,
                                          FailedBolck failedBolck) {
  postToTerminal("getActivityDetails", {{"id", activityId}}, std::move(successBlock), std::move(failedBolck));
}

// The activity id is the last argument here, after the paging values, while the other activity
// commands take it first. All three are strings, so a mixed-up order would compile.
void HttpFeedCommands::getActivityCommentList(const std::string& page, const std::string& pageSize,
                                              const std::string& activityId, SuccessedBlock successBlock,
                                              FailedBolck failedBolck) {
  postToTerminal("getActivityCommentList", {{"page", page}, {"pageSize", pageSize}, {"id", activityId}},
                 std::move(successBlock), std::move(failedBolck));
}

void HttpFeedCommands::sendActivityComment(const std::string& activityId, const std::string& content,
                                           SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("sendActivityComment", {{"id", activityId}, {"content", content}}, std::move(successBlock),
                 std::move(failedBolck));
}

// Type is a string here, unlike in the current praiseTalk, which sends it as a number.
void HttpFeedCommands::sendActivityPraise(const std::string& activityId, const std::string& type,
                                          SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("sendActivityPraise", {{"id", activityId}, {"type", type}}, std::move(successBlock),
                 std::move(failedBolck));
}

// Names only the activity; who is joining is not among the keys passed here.
void HttpFeedCommands::joinActivity(const std::string& activityId, SuccessedBlock successBlock,
                                    FailedBolck failedBolck) {
  postToTerminal("joinActivity", {{"id", activityId}}, std::move(successBlock), std::move(failedBolck));
}

}  // namespace hl
