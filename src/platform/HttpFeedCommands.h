#pragma once
// The class-feed, topic and activity commands of the request manager. The class
// feed has two generations that share command names: the current commands at the
// client address, which carry the current child, and the older ones at the terminal
// address. Each method only assembles a terminal form and hands it with the
// caller's callbacks to one of the manager's transports; the attachment upload
// chooses the photo or the video multipart by its file type.
//
// Two command names end in one blank ("sendTalk ", the several-class
// "getClassAlbum "): the form carries the blank, the client address the bare name.
//
// A base of HttpConnctionManager; reached as
// HttpConnctionManager::sharedInstance().getClassTalk(…). Main thread; callbacks run
// on the main run loop.
#include <functional>
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class HttpConnctionManager;
class FailedBolck;  // HttpConnctionManager.h
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

class HttpFeedCommands {
 public:
  // --- Class feed, current commands (client address) -----------------------------------------------
  // "getClassTalk": `classid`, `studentid`, and `page`, `pageSize`, `position` (0
  // the class's posts, 1 the user's own) as numbers.
  void getClassTalk(const std::string& classId, const std::string& studentid, int page, int pageSize, int position,
                    SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getClassTalkDetail": `id` (post), `studentid`.
  void getClassTalkDetail(const std::string& talkId, const std::string& studentid, SuccessedBlock successBlock,
                          FailedBolck failedBolck);
  // "sendTalk ": `classids`, `userid`, `content`, `picurl`, `pic_w`, `pic_h`,
  // `vidourl`, `type`.
  void sendTalk(const std::string& classIds, const std::string& userId, const std::string& content,
                const std::string& type, const std::string& picurl, const std::string& pic_w, const std::string& pic_h,
                const std::string& vidourl, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "sendClassChatAttachment": `filetype`; the bytes go up as a photo ("pic.jpg")
  // when `filetype` is "0", else as a video ("video.mp4").
  void sendClassChatAttachment(const std::optional<std::string>& fileData, const std::string& filetype,
                               SuccessedBlock successBlock, FailedBolck failedBolck);
  // "praiseTalk": `id`, `type` (1 praise, 2 take it back) as a number, `studentid`.
  void praiseTalk(const std::string& talkId, int type, const std::string& studentid, SuccessedBlock successBlock,
                  FailedBolck failedBolck);
  // "replyTalk": `id`, `toId`, `studentId`, `toStudentId`, `content`.
  void classReplyTalk(const std::string& talkId, const std::string& studentId, const std::string& toId,
                      const std::string& toStudentId, const std::string& content, SuccessedBlock successBlock,
                      FailedBolck failedBolck);
  // "deleteTalk": `id`, `studentid`.
  void deleteTalk(const std::string& talkId, const std::string& studentId, SuccessedBlock successBlock,
                  FailedBolck failedBolck);
  // "deleteReplyTalk": `id` (comment), `studentid`.
  void deleteReplyTalk(const std::string& replyId, const std::string& studentId, SuccessedBlock successBlock,
                       FailedBolck failedBolck);
  // "getClassAlbum": `classid`, `page`, `pageSize`, `studentid`.
  void getClassAlbum(const std::string& classId, const std::string& studentId, const std::string& page,
                     const std::string& pageSize, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getClassAlbum " (several classes): `classids`, `page`, `pageSize` "10". Nothing
  // sends it.
  void getClassAlbum(const std::string& classIds, const std::string& page, SuccessedBlock successBlock,
                     FailedBolck failedBolck);
  // "shareToClass": `id`, `studentId`, `picurl`, `title`, `sub_title`, `content`,
  // `url`, `classIds`, `type`.
  void shareToClass(const std::string& itemId, const std::string& studentId, const std::string& picurl,
                    const std::string& title, const std::string& sub_title, const std::string& content,
                    const std::string& url, const std::string& classIds, const std::string& type,
                    SuccessedBlock successBlock, FailedBolck failedBolck);
  // "shareToPhotoWall": `picUrl`, `thumbnailUrl` ← the first argument, `content`.
  // Nothing sends it.
  void shareToPhotoWall(const std::string& thumbnailUrl, const std::string& picUrl, const std::string& content,
                        SuccessedBlock successBlock, FailedBolck failedBolck);

  // --- Class feed, older commands (terminal address) -----------------------------------------------
  // "getClassTalk": `classid`, `page`, `pageSize`.
  void getClassTalk(const std::string& classId, const std::string& page, const std::string& pageSize,
                    SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getClassTalkDetail": `id`.
  void getClassTalkDetail(const std::string& talkId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getClassTalkReply": `id`, `fromId`, `size`.
  void getClassTalkReply(const std::string& talkId, const std::string& fromId, const std::string& size,
                         SuccessedBlock successBlock, FailedBolck failedBolck);
  // "praiseTalk": `id`.
  void praiseTalk(const std::string& talkId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "replyTalk": `id`, `toId`, `content`, `studentId`, `toStudentId`.
  void replyTalk(const std::string& talkId, const std::string& studentId, const std::string& toId,
                 const std::string& toStudentId, const std::string& content, SuccessedBlock successBlock,
                 FailedBolck failedBolck);
  // "deleteTalk": `id`.
  void deleteTalk(const std::string& talkId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "deleteReplyTalk": `id`.
  void deleteReplyTalk(const std::string& replyId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getClassAlbum": `classid`, `page`, `pageSize` — the older class album's pages.
  void getClassAlbum(const std::string& classId, const std::string& page, const std::string& pageSize,
                     SuccessedBlock successBlock, FailedBolck failedBolck);

  // --- Topics ---------------------------------------------------------------------------------------
  // "getTopic" (terminal): no keys.
  void getTopic(SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getTopicList" (client): `page`, `pageSize` "10".
  void getTopicList(const std::string& page, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "sendTopicComment" (client): `content`, `id` (topic), `commentId` ("-1" for the
  // topic itself).
  void sendTopicComment(const std::string& topicId, const std::string& topicContent, const std::string& commentId,
                        SuccessedBlock successBlock, FailedBolck failedBolck);
  // The rest at the terminal address; nothing sends them.
  // "sendTopicClick": `id`.
  void sendTopicClick(const std::string& topicId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "shareTopicToClass": `id`, `picurl`, `contont`, `classIds`.
  void shareTopicToClass(const std::string& topicId, const std::string& topicPicurl, const std::string& topicContont,
                         const std::string& topicClassIds, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getCityList": no keys.
  void getCityList(SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getTopicCommentList", "getTopicDetails": `cityid` ← the first argument,
  // `page`, `pageSize` "10".
  void getTopicCommentList(const std::string& cityId, const std::string& searchPage, SuccessedBlock successBlock,
                           FailedBolck failedBolck);
  void getTopicDetails(const std::string& cityId, const std::string& searchPage, SuccessedBlock successBlock,
                       FailedBolck failedBolck);

  // --- Activities -------------------------------------------------------------------------------------
  // "getActivityList" (client): `page`, `pageSize`.
  void getActivityList(const std::string& page, const std::string& pageSize, SuccessedBlock successBlock,
                       FailedBolck failedBolck);
  // The rest at the terminal address; nothing sends them.
  // "getActivityDetails": `id`.
  void getActivityDetails(const std::string& activityId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getActivityCommentList": `page`, `pageSize`, `id`.
  void getActivityCommentList(const std::string& page, const std::string& pageSize, const std::string& activityId,
                              SuccessedBlock successBlock, FailedBolck failedBolck);
  // "sendActivityComment": `id`, `content`.
  void sendActivityComment(const std::string& activityId, const std::string& content, SuccessedBlock successBlock,
                           FailedBolck failedBolck);
  // "sendActivityPraise": `id`, `type`.
  void sendActivityPraise(const std::string& activityId, const std::string& type, SuccessedBlock successBlock,
                          FailedBolck failedBolck);
  // "joinActivity": `id`.
  void joinActivity(const std::string& activityId, SuccessedBlock successBlock, FailedBolck failedBolck);

 protected:
  HttpFeedCommands() = default;
  ~HttpFeedCommands() = default;

 private:
  HttpConnctionManager& manager();
  // A signed terminal POST of `command` with `keys`: to the client address of the
  // command's name without a trailing blank, or to the terminal address.
  void postToClient(const std::string& command, kit::Json keys, SuccessedBlock successBlock, FailedBolck failedBolck);
  void postToTerminal(const std::string& command, kit::Json keys, SuccessedBlock successBlock, FailedBolck failedBolck);
};

}  // namespace hl
