#include "chat/InputContentInChatViewManger.h"

#include <algorithm>

#include "kit/foundation/Text.h"

namespace hl {
namespace {

int inputBufferUnits(std::string_view utf8) { return static_cast<int>(kit::text::toUtf16(utf8).size()); }

}  // namespace

InputContentInChatViewManger& InputContentInChatViewManger::sharedInstance() {
  static InputContentInChatViewManger* manager = new InputContentInChatViewManger();  // lives for the process
  return *manager;
}

void InputContentInChatViewManger::setCurrentWordContent(const std::optional<std::string>& text) {
  if (!text) return;
  std::u16string words = kit::text::toUtf16(*text);
  if (static_cast<int>(words.size()) + m_length > kMaxLength) return;
  m_strInputContent = std::move(words);
}

std::optional<std::string> InputContentInChatViewManger::currentWordContent() const {
  if (!m_strInputContent) return std::nullopt;
  return kit::text::fromUtf16(*m_strInputContent);
}

bool InputContentInChatViewManger::canInsertEmoji(std::string_view code) const {
  return length() + inputBufferUnits(code) + 1 <= kMaxLength;
}

void InputContentInChatViewManger::insertEmojiNode(ADTInsertEmojiCellNode node) {
  m_length += inputBufferUnits(node.m_tranEmo);
  m_arrEmoji.push_back(std::move(node));
}

void InputContentInChatViewManger::deleteEmojisWith(int location, int length) {
  for (auto& node : m_arrEmoji) {
    if (location + 1 <= node.m_insertIndex && node.m_insertIndex <= location + length) {
      node.m_isDeleted = true;
      m_length -= inputBufferUnits(node.m_tranEmo);
    }
  }
  std::erase_if(m_arrEmoji, [](const ADTInsertEmojiCellNode& node) { return node.m_isDeleted; });
}

void InputContentInChatViewManger::refreshInsertIndexOfEmodeWith(int location, int length) {
  for (auto& node : m_arrEmoji) {
    if (node.m_insertIndex > location) node.m_insertIndex -= length;
  }
}

std::optional<std::string> InputContentInChatViewManger::getFinalSendString() const {
  if (!m_strInputContent) return std::nullopt;
  std::u16string text = *m_strInputContent;
  std::size_t offset = 0;
  for (const auto& node : m_arrEmoji) {
    const std::u16string code = kit::text::toUtf16(node.m_tranEmo);
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(node.m_insertIndex, 0)) + offset, text.size());
    text.insert(at, code);
    offset += code.size();
  }
  return kit::text::fromUtf16(text);
}

void InputContentInChatViewManger::clearInputConten() {
  m_strInputContent.reset();
  m_arrEmoji.clear();
  m_length = 0;
}

}  // namespace hl
