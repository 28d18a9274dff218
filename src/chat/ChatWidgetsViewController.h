#pragma once
// The developer menu's page of the chat's views that no chat shows: the emoji
// keyboard (a pick goes into the field above it), the expanding picture viewer
// (opened by a button, closed by a tap), the unused recording overlay and the
// answer row. Made by the developer menu; owned by the navigation controller that
// shows it. Main thread only.
#include <memory>

#include "chat/ChatBubbleCells.h"
#include "chat/InputAndUploadView.h"
#include "chat/SelectEmojiScrollerView.h"
#include "kit/ui/ViewController.h"

namespace hl {

class ChatWidgetsViewController : public kit::ViewController, public SelectEmojiScrollerViewDelegate {
 public:
  void viewDidLoad() override;
  void selectedOriEmoji(const std::string& picture, const std::string& code, int index) override;
  void openViewer();

  const std::shared_ptr<kit::RichTextInput>& field() const { return m_field; }
  const std::shared_ptr<SelectEmojiScrollerView>& keyboard() const { return m_keyboard; }

 private:
  std::shared_ptr<kit::RichTextInput> m_field;
  std::shared_ptr<SelectEmojiScrollerView> m_keyboard;
  std::shared_ptr<ChatAnswerAtTableViewCell> m_answer;
};

}  // namespace hl
