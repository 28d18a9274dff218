#pragma once
// The alert: a title, a message, buttons (an optional cancel button first, then the
// others in order) and, in the input styles, text fields. show() puts it in a
// window of its own above the app's (the key window stays the app's); a tap on a
// button tells the delegate (clicked, will-dismiss, did-dismiss) and the completion
// handler the button's index, then the alert goes away. Shown alerts are kept alive
// by the list of visible alerts. The delegate is weak. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class AlertView;
class Button;
class Label;
class TextField;
class Window;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(AlertView& alert, int buttonIndex) {
    (void)alert;
    (void)buttonIndex;
  }
  virtual void willPresentAlertView(AlertView& alert) { (void)alert; }
  virtual void didPresentAlertView(AlertView& alert) { (void)alert; }
  virtual void willDismissWithButtonIndex(AlertView& alert, int buttonIndex) {
    (void)alert;
    (void)buttonIndex;
  }
  virtual void didDismissWithButtonIndex(AlertView& alert, int buttonIndex) {
    (void)alert;
    (void)buttonIndex;
  }
  virtual bool shouldEnableFirstOtherButton(AlertView& alert) {
    (void)alert;
    return true;
  }
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public View {
 public:
  using Completion = std::function<void(AlertView& alert, int buttonIndex)>;

  // An empty cancel title means no cancel button.
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate = {},
            std::string cancelButtonTitle = {}, std::vector<std::string> otherButtonTitles = {});
  ~AlertView() override;

  // --- Content ----------------------------------------------------------------------------
  const std::string& title() const { return m_title; }
  void setTitle(std::string title);
  const std::string& message() const { return m_message; }
  void setMessage(std::string message);
  // Appends a button; its index.
  int addButtonWithTitle(const std::string& title);
  std::string buttonTitleAtIndex(int index) const;
  int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
  // -1 when there is none.
  int cancelButtonIndex() const { return m_cancelIndex; }
  void setCancelButtonIndex(int index);
  int firstOtherButtonIndex() const;
  AlertViewStyle alertViewStyle() const { return m_style; }
  void setAlertViewStyle(AlertViewStyle style);
  // The input style's fields (null for other indices or styles).
  std::shared_ptr<TextField> textFieldAtIndex(int index) const;

  std::weak_ptr<AlertViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }
  // Called with the tapped button's index, after the delegate's clicked call.
  void setCompletion(Completion completion) { m_completion = std::move(completion); }

  // --- Showing ------------------------------------------------------------------------------
  void show();
  bool isVisible() const { return m_visible; }
  // Dismisses in code: will/did-dismiss with the index, no clicked call.
  void dismissWithClickedButtonIndex(int index, bool animated);
  // What a tap on button `index` does; false when there is no such button or the
  // alert is not shown.
  bool tapButton(int index);
  // The same by title.
  bool tapButton(const std::string& title);

  // The shown alerts, oldest first.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
  // Takes every alert off the screen without telling anyone (tests).
  static void removeAll();

  std::shared_ptr<Window> alertWindow() const { return m_window; }
  void layoutSubviews() override;

 private:
  void rebuildButtons();

  std::string m_title;
  std::string m_message;
  std::vector<std::string> m_buttons;
  int m_cancelIndex = -1;
  AlertViewStyle m_style = AlertViewStyle::Default;
  std::weak_ptr<AlertViewDelegate> m_delegate;
  Completion m_completion;
  bool m_visible = false;
  std::shared_ptr<Window> m_window;
  std::shared_ptr<Label> m_titleLabel;
  std::shared_ptr<Label> m_messageLabel;
  std::vector<std::shared_ptr<Button>> m_buttonViews;
  std::vector<std::shared_ptr<TextField>> m_fields;
};

}  // namespace kit
