#include "chat/ADTChatMessage.h"

#include "kit/foundation/Date.h"

namespace hl {

ADTChatMessage ADTChatMessage::copy() const {
  ADTChatMessage copied = *this;
  static const kit::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
  copied.m_strTime = formatter.format(kit::Date::now());
  copied.m_bIsHistoryMsg = false;
  return copied;
}

void ADTChatMessage::setContentTypeWithAlertMsg(const std::string& alert) {
  if (alert == "您收到一条消息!") {
    m_contentType = kContentText;
  } else if (alert == "您收到一条语音消息!") {
    m_contentType = kContentVoice;
  } else if (alert == "您收到一条图片消息!") {
    m_contentType = kContentPicture;
  } else {
    m_contentType = kContentOther;
  }
}

void ADTChatMessage::setContentTypeWithMsgType(const std::string& type) {
  if (type == "1") {
    m_contentType = kContentText;
  } else if (type == "2") {
    m_contentType = kContentPicture;
  } else if (type == "3") {
    m_contentType = kContentVoice;
  } else {
    m_contentType = kContentOther;
  }
}

}  // namespace hl
