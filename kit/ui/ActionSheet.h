#pragma once
// The action sheet: a title and a column of buttons sliding up from the bottom: the
// destructive button first (its title red), then the others, the cancel button
// last. The default style draws a light sheet with tinted titles; the
// black styles a dark one, translucent or opaque, with white titles. Shown in a
// window of its own above the app's; a tap on a button tells the delegate
// (clicked, will-dismiss, did-dismiss) and the completion handler its index; a tap
// outside the buttons is the cancel button. Shown sheets are kept alive by the list
// of visible sheets. The delegate is weak. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/View.h"

namespace kit {

class ActionSheet;
class Button;
class Label;
class Window;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void clickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {
    (void)sheet;
    (void)buttonIndex;
  }
  virtual void willPresentActionSheet(ActionSheet& sheet) { (void)sheet; }
  virtual void didPresentActionSheet(ActionSheet& sheet) { (void)sheet; }
  virtual void willDismissWithButtonIndex(ActionSheet& sheet, int buttonIndex) {
    (void)sheet;
    (void)buttonIndex;
  }
  virtual void didDismissWithButtonIndex(ActionSheet& sheet, int buttonIndex) {
    (void)sheet;
    (void)buttonIndex;
  }
  virtual void actionSheetCancel(ActionSheet& sheet) { (void)sheet; }
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public View {
 public:
  using Completion = std::function<void(ActionSheet& sheet, int buttonIndex)>;

  // Empty titles mean no such button.
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate = {}, std::string cancelButtonTitle = {},
              std::string destructiveButtonTitle = {}, std::vector<std::string> otherButtonTitles = {});
  ~ActionSheet() override;

  const std::string& title() const { return m_title; }
  void setTitle(std::string title);
  // Appends a button (before the cancel button when there is one); its index.
  int addButtonWithTitle(const std::string& title);
  std::string buttonTitleAtIndex(int index) const;
  // A picture shown left of the button's title (a share menu's targets).
  void setButtonImage(int index, ImagePtr image);
  int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
  int cancelButtonIndex() const { return m_cancelIndex; }
  void setCancelButtonIndex(int index);
  int destructiveButtonIndex() const { return m_destructiveIndex; }
  void setDestructiveButtonIndex(int index);
  int firstOtherButtonIndex() const;
  ActionSheetStyle actionSheetStyle() const { return m_style; }
  // The red of a destructive button's title.
  static Color destructiveTitleColor() { return Color::rgb255(255, 59, 48); }
  void setActionSheetStyle(ActionSheetStyle style);

  std::weak_ptr<ActionSheetDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { m_delegate = std::move(delegate); }
  void setCompletion(Completion completion) { m_completion = std::move(completion); }

  // --- Showing ------------------------------------------------------------------------------
  // `view` is where it was shown from (kept for reading back).
  void showInView(const std::shared_ptr<View>& view);
  void showFromTabBar(const std::shared_ptr<View>& tabBar) { showInView(tabBar); }
  void showFromToolbar(const std::shared_ptr<View>& toolbar) { showInView(toolbar); }
  bool isVisible() const { return m_visible; }
  std::shared_ptr<View> shownInView() const { return m_shownIn.lock(); }
  void dismissWithClickedButtonIndex(int index, bool animated);
  bool tapButton(int index);
  bool tapButton(const std::string& title);
  // A tap outside the buttons: the cancel button (nothing when there is none).
  bool tapOutside();

  static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();
  static void removeAll();

  std::shared_ptr<Window> sheetWindow() const { return m_window; }
  void layoutSubviews() override;

 private:
  void rebuildButtons();
  // Colours the sheet, its title and its buttons for the style and their roles.
  void applyStyle();

  std::string m_title;
  std::vector<std::string> m_buttons;
  std::vector<ImagePtr> m_images;  // by button index; shorter when the last ones have none
  int m_cancelIndex = -1;
  int m_destructiveIndex = -1;
  ActionSheetStyle m_style = ActionSheetStyle::Automatic;
  std::weak_ptr<ActionSheetDelegate> m_delegate;
  Completion m_completion;
  bool m_visible = false;
  std::weak_ptr<View> m_shownIn;
  std::shared_ptr<Window> m_window;
  std::shared_ptr<Label> m_titleLabel;
  std::vector<std::shared_ptr<Button>> m_buttonViews;
};

}  // namespace kit
