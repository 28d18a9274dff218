/*
 * Forwards the class-space commands to the one shared HttpConnctionManager. A request method here
 * only wraps the caller's two callbacks, with answerTo for the answer object and failureTo for a
 * transport failure, and passes its fields on as the strings it was given. No method keeps state
 * of its own, checks a field or looks at the answer's `ret`; that is left to the callers.
 */
#include "feed/ClassSpaceClients.h"

#include "platform/HttpConnctionManager.h"

namespace hl {

namespace {

HttpConnctionManager& classSpaceManager() { return HttpConnctionManager::sharedInstance(); }

}  // namespace

void GetClassTalkClient::getClassTalk(const std::string& classId, const std::string& page, const std::string& pageSize,
                                      ClassSpaceSuccess<GetClassTalkRet> success, FailureBlock failure) {
  // The type given to answerTo must be the one in the signature of `success`, here and in the
  // methods below. Both callbacks are moved on, so nothing may use them after this statement.
  classSpaceManager().getClassTalk(classId, page, pageSize, answerTo<GetClassTalkRet>(std::move(success)),
                                   failureTo(std::move(failure)));
}

void GetClassTalkDetailClient::getClassTalkDetail(const std::string& talkId,
                                                  ClassSpaceSuccess<GetClassTalkDetailRet> success,
                                                  FailureBlock failure) {
  classSpaceManager().getClassTalkDetail(talkId, answerTo<GetClassTalkDetailRet>(std::move(success)),
                                         failureTo(std::move(failure)));
}

void GetClassTalkReplyClient::getClassTalkReply(const std::string& talkId, const std::string& fromId,
                                                const std::string& size,
                                                ClassSpaceSuccess<GetClassTalkReplyRet> success,
                                                FailureBlock failure) {
  classSpaceManager().getClassTalkReply(talkId, fromId, size, answerTo<GetClassTalkReplyRet>(std::move(success)),
                                        failureTo(std::move(failure)));
}

void PraiseTalkClient::praiseTalk(const std::string& talkId, const std::string& type,
                                  ClassSpaceSuccess<PraiseTalkRet> success, FailureBlock failure) {
  (void)type;  // the older command carries the post only
  // With `type` dropped, a request is a plain toggle: sending it twice for one post turns the
  // praise on and off again, so it must not be repeated blindly after an unclear failure.
  classSpaceManager().praiseTalk(talkId, answerTo<PraiseTalkRet>(std::move(success)), failureTo(std::move(failure)));
}

void ReplyTalkClient::replyTalk(const std::string& talkId, const std::string& studentId, const std::string& toId,
                                const std::string& toStudentId, const std::string& content,
                                ClassSpaceSuccess<ReplyTalkRet> success, FailureBlock failure) {
  // Five strings in a row: the compiler won't notice two swapped ids, so keep this order in step
  // with the declaration.
  classSpaceManager().replyTalk(talkId, studentId, toId, toStudentId, content,
                                answerTo<ReplyTalkRet>(std::move(success)), failureTo(std::move(failure)));
}

void DeleteTalkClient::deleteTalk(const std::string& talkId, ClassSpaceSuccess<CommonRet> success,
                                  FailureBlock failure) {
  classSpaceManager().deleteTalk(talkId, answerTo<CommonRet>(std::move(success)), failureTo(std::move(failure)));
}

void DeleteReplyTalkClient::deleteReplyTalk(const std::string& commentId, ClassSpaceSuccess<ReplyTalkRet> success,
                                            FailureBlock failure) {
  // Takes the comment's id, not the post's, and is answered with ReplyTalkRet where deleteTalk
  // gets a CommonRet.
  classSpaceManager().deleteReplyTalk(commentId, answerTo<ReplyTalkRet>(std::move(success)),
                                      failureTo(std::move(failure)));
}

void GetClassAlbumClient::getClassAlbum(const std::string& classId, const std::string& page,
                                        const std::string& pageSize, ClassSpaceSuccess<GetClassAlbumRet> success,
                                        FailureBlock failure) {
  classSpaceManager().getClassAlbum(classId, page, pageSize, answerTo<GetClassAlbumRet>(std::move(success)),
                                    failureTo(std::move(failure)));
}

}  // namespace hl
