/*
 * Builds the topic a message travels on and judges a delivered publish by rebuilding the topic
 * from the payload's parties and comparing whole strings, so the delivered topic is not parsed.
 */
#include "im/net/QuvTopics.h"

namespace hl::im {
namespace {

bool topicsPlainId(const std::optional<std::string>& id) {
  // A separator inside an id would shift the levels: group "9/0" would build g/m/9/0/t12.
  return id && !id->empty() && id->find_first_of("/+#") == std::string::npos;
}

}  // namespace

std::string QuvTopicFor(std::int32_t chatType, const std::string& toid, const std::string& fromid,
                        const std::string& prefix) {
  if (chatType == kQuvChatGroup) return "g/m/" + toid + "/" + prefix + fromid;
  return "u/m/" + prefix + toid + "/" + prefix + fromid;
}

std::string QuvMessageTopic(const QuvMessage& message, const std::string& prefix) {
  return QuvTopicFor(message.chatType, message.toid.value_or(""), message.fromid.value_or(""), prefix);
}

bool QuvTopicAgrees(std::string_view topic, const QuvPayloadParties& parties, const std::string& prefix,
                    const std::string& ownUserIdf) {
  if (!topicsPlainId(parties.fromid) || !topicsPlainId(parties.toid) || ownUserIdf.empty()) return false;
  if (parties.chatType == kQuvChatGroup) return topic == QuvTopicFor(kQuvChatGroup, *parties.toid, *parties.fromid, prefix);
  // Chat type 2 would also build the one-to-one form, so it is refused before the comparison.
  if (parties.chatType != kQuvChatSingle || *parties.toid != ownUserIdf) return false;
  return topic == QuvTopicFor(kQuvChatSingle, ownUserIdf, *parties.fromid, prefix);
}

}  // namespace hl::im
