#pragma once
// The emoji keyboard: seven columns of 40-point emoji buttons over a pale green,
// scrolling vertically, showing the first 47 entries of the emoji table in the
// table's order. A tap tells the delegate the picture name, the code and the index.
// The buttons are made once, on the next turn of the run loop after the keyboard
// first reaches a window. Owned by its superview; the delegate is weak. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/ScrollView.h"

namespace kit {
class Button;
}

namespace hl {

class SelectEmojiScrollerViewDelegate {
 public:
  virtual ~SelectEmojiScrollerViewDelegate() = default;
  virtual void selectedOriEmoji(const std::string& picture, const std::string& code, int index) = 0;
};

class SelectEmojiScrollerView : public kit::ScrollView {
 public:
  static constexpr int kButtonCount = 47;
  static constexpr int kColumns = 7;
  static constexpr double kButtonSide = 40;

  explicit SelectEmojiScrollerView(const kit::Rect& frame);

  std::shared_ptr<SelectEmojiScrollerViewDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<SelectEmojiScrollerViewDelegate> delegate) { m_delegate = std::move(delegate); }
  // The table's display names and codes, in the table's order.
  const std::vector<std::string>& m_arrOri() const { return m_ori; }
  const std::vector<std::string>& m_arrTran() const { return m_tran; }

  // The emoji buttons, index = tag (empty until they are made).
  const std::vector<std::shared_ptr<kit::Button>>& emojiButtons() const { return m_buttons; }

  void didMoveToWindow() override;

 private:
  void makeButtons();
  void buttonTapped(int index);

  std::weak_ptr<SelectEmojiScrollerViewDelegate> m_delegate;
  std::vector<std::string> m_ori;
  std::vector<std::string> m_tran;
  std::vector<std::shared_ptr<kit::Button>> m_buttons;
  bool m_buttonsQueued = false;
};

}  // namespace hl
