#pragma once
// The pop-up of five shortcuts (find a teacher, ask a question, scan, join a
// class, attendance) over a background picture, with a close button. Choosing a
// shortcut tells the delegate its tag; choosing and closing slide the pop-up
// down and remove it. Touches on the pop-up itself go nowhere further.
//
// Owned by the view it is added to. Main thread only.
#include <memory>
#include <vector>

#include "kit/ui/ImageView.h"

namespace kit {
class Button;
}  // namespace kit

namespace hl {

class SelectMoreFunctionViewDelegate {
 public:
  virtual ~SelectMoreFunctionViewDelegate() = default;
  virtual void onSelectFun(int tag) { (void)tag; }
};

class SelectMoreFunctionView : public kit::ImageView {
 public:
  static constexpr double kSlideDuration = 0.8;
  static constexpr int kShortcutCount = 5;
  // The shortcuts' labels by tag.
  static const std::vector<const char*>& shortcutTitles();

  explicit SelectMoreFunctionView(const kit::Rect& frame);

  std::weak_ptr<SelectMoreFunctionViewDelegate> m_delegate;

  // A shortcut: the delegate hears its tag, then the pop-up slides away.
  void selectFun(kit::Button& button);
  void removeSelf(kit::Button& button);

  const std::vector<std::shared_ptr<kit::Button>>& shortcutButtons() const { return m_buttons; }
  std::shared_ptr<kit::Button> closeButton() const { return m_closeButton; }

  // Swallowed.
  void touchesBegan(const kit::Touch& touch) override { (void)touch; }
  void touchesMoved(const kit::Touch& touch) override { (void)touch; }
  void touchesEnded(const kit::Touch& touch) override { (void)touch; }

 private:
  void slideAway();

  std::vector<std::shared_ptr<kit::Button>> m_buttons;
  std::shared_ptr<kit::Button> m_closeButton;
};

}  // namespace hl
