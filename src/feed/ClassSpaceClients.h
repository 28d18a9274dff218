#pragma once
// The request pairs of the older class space: one client per command (a
// process-wide singleton, sharedClient) whose request sends the command to the
// older terminal address and hands its answer object to `success` whatever its
// "ret" says; a transport failure goes to `failure`. A missing callback is skipped.
// The screens compare `ret` with "0" themselves.
//
// Main thread: requests are made and answered on the main run loop.
#include <functional>
#include <string>

#include "feed/ClassSpaceRecords.h"
#include "platform/RequestPair.h"

namespace hl {

template <class Ret>
using ClassSpaceSuccess = std::function<void(const Ret&)>;

// "getClassTalk": `classid`, `page`, `pageSize`.
class GetClassTalkClient : public RequestClient<GetClassTalkClient> {
 public:
  void getClassTalk(const std::string& classId, const std::string& page, const std::string& pageSize,
                    ClassSpaceSuccess<GetClassTalkRet> success, FailureBlock failure);

 private:
  friend RequestClient;
  GetClassTalkClient() = default;
};

// "getClassTalkDetail": `id` (the post).
class GetClassTalkDetailClient : public RequestClient<GetClassTalkDetailClient> {
 public:
  void getClassTalkDetail(const std::string& talkId, ClassSpaceSuccess<GetClassTalkDetailRet> success,
                          FailureBlock failure);

 private:
  friend RequestClient;
  GetClassTalkDetailClient() = default;
};

// "getClassTalkReply": `id` (the post), `fromId`, `size`. Nothing sends it.
class GetClassTalkReplyClient : public RequestClient<GetClassTalkReplyClient> {
 public:
  void getClassTalkReply(const std::string& talkId, const std::string& fromId, const std::string& size,
                         ClassSpaceSuccess<GetClassTalkReplyRet> success, FailureBlock failure);

 private:
  friend RequestClient;
  GetClassTalkReplyClient() = default;
};

// "praiseTalk": `id` (the post) only; the server turns the user's praise on or off.
// `type` is not sent.
class PraiseTalkClient : public RequestClient<PraiseTalkClient> {
 public:
  void praiseTalk(const std::string& talkId, const std::string& type, ClassSpaceSuccess<PraiseTalkRet> success,
                  FailureBlock failure);

 private:
  friend RequestClient;
  PraiseTalkClient() = default;
};

// "replyTalk": `id` (the post), `studentId`, `toId`, `toStudentId`, `content`.
class ReplyTalkClient : public RequestClient<ReplyTalkClient> {
 public:
  void replyTalk(const std::string& talkId, const std::string& studentId, const std::string& toId,
                 const std::string& toStudentId, const std::string& content, ClassSpaceSuccess<ReplyTalkRet> success,
                 FailureBlock failure);

 private:
  friend RequestClient;
  ReplyTalkClient() = default;
};

// "deleteTalk": `id` (the post).
class DeleteTalkClient : public RequestClient<DeleteTalkClient> {
 public:
  void deleteTalk(const std::string& talkId, ClassSpaceSuccess<CommonRet> success, FailureBlock failure);

 private:
  friend RequestClient;
  DeleteTalkClient() = default;
};

// "deleteReplyTalk": `id` (the comment). Nothing sends it.
class DeleteReplyTalkClient : public RequestClient<DeleteReplyTalkClient> {
 public:
  void deleteReplyTalk(const std::string& commentId, ClassSpaceSuccess<ReplyTalkRet> success, FailureBlock failure);

 private:
  friend RequestClient;
  DeleteReplyTalkClient() = default;
};

// "getClassAlbum" at the terminal address: `classid`, `page`, `pageSize`; at most
// `pageSize` photos of the class's posts per page.
class GetClassAlbumClient : public RequestClient<GetClassAlbumClient> {
 public:
  void getClassAlbum(const std::string& classId, const std::string& page, const std::string& pageSize,
                     ClassSpaceSuccess<GetClassAlbumRet> success, FailureBlock failure);

 private:
  friend RequestClient;
  GetClassAlbumClient() = default;
};

}  // namespace hl
