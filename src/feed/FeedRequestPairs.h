#pragma once
// The request pairs of the post's two commands, which no screen uses (the composer
// calls the request manager itself):
//
//   SendClassChatAttachmentClient::sharedClient().sendClassChatAttachment(bytes, "0",
//       [](const SendClassChatAttachmentRet& ret) { ... ret.data["url"] ... }, failed);
//   SendTalkClient::sharedClient().sendTalk(classIds, userId, content, type, picurl, vidourl,
//       [](const CommonRet& ret) { ... }, failed);
//
// The request manager has no post operation without picture sizes, so SendTalkClient
// posts "sendTalk " with empty "pic_w" and "pic_h". Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "platform/RequestPair.h"

namespace hl {

// The upload's answer: `ret` and `msg` as texts, `data` as the answer carried it
// (null when missing; the composer reads "url", "width" and "height" from it).
struct SendClassChatAttachmentRet : CommonRet {
  kit::Json data;

  static SendClassChatAttachmentRet fromDict(const kit::Json& envelope);
};

class SendClassChatAttachmentClient : public RequestClient<SendClassChatAttachmentClient> {
 public:
  // The bytes as a picture (`filetype` "0") or a video ("1").
  void sendClassChatAttachment(const std::optional<std::string>& data, const std::string& filetype,
                               std::function<void(const SendClassChatAttachmentRet&)> success, FailureBlock failure);

 private:
  friend RequestClient;
  SendClassChatAttachmentClient() = default;
};

class SendTalkClient : public RequestClient<SendTalkClient> {
 public:
  void sendTalk(const std::string& classIds, const std::string& userid, const std::string& content,
                const std::string& type, const std::string& picurl, const std::string& vidourl,
                std::function<void(const CommonRet&)> success, FailureBlock failure);

 private:
  friend RequestClient;
  SendTalkClient() = default;
};

}  // namespace hl
