/*
 * Forwards the post's two commands to the shared request manager. Each caller's success block goes
 * through answerTo, typed by the answer it expects, and its failure block through failureTo;
 * nothing is kept here between calls.
 */
#include "feed/FeedRequestPairs.h"

#include <utility>

#include "platform/HttpConnctionManager.h"

namespace hl {

void SendClassChatAttachmentClient::sendClassChatAttachment(
    const std::optional<std::string>& data, const std::string& filetype,
    std::function<void(const SendClassChatAttachmentRet&)> success, FailureBlock failure) {
  HttpConnctionManager::sharedInstance().sendClassChatAttachment(
      data, filetype, answerTo<SendClassChatAttachmentRet>(std::move(success)), failureTo(std::move(failure)));
}

void SendTalkClient::sendTalk(const std::string& classIds, const std::string& userid, const std::string& content,
                              const std::string& type, const std::string& picurl, const std::string& vidourl,
                              std::function<void(const CommonRet&)> success, FailureBlock failure) {
  // The two empty texts sit between picture and video address. Nearly all arguments are plain
  // texts, so a swapped pair would still compile.
  HttpConnctionManager::sharedInstance().sendTalk(classIds, userid, content, type, picurl, "", "", vidourl,
                                                  answerTo<CommonRet>(std::move(success)),
                                                  failureTo(std::move(failure)));
}

}  // namespace hl
