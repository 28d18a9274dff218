#pragma once
// The shared edit menu: a small black strip of item buttons shown at a point of a
// view (the touch of a long press, say) for the responder that asked for it. An item
// is shown only when that responder can become first responder and allows the
// item's action; a tap on an item hides the menu and sends the action to the
// responder. A finger put down anywhere else in the menu's window hides it (the
// touch then goes on to what lies there), and so does a menu shown for another
// responder; each way, the responder hears editMenuDidHide. One menu at a time;
// main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Geometry.h"

namespace kit {

class View;
class Button;

// What the menu asks of the responder it is shown for. A view controller or view
// that offers menu actions adopts it; its canBecomeFirstResponder also overrides the
// responder's.
class EditMenuResponder {
 public:
  virtual ~EditMenuResponder() = default;
  virtual bool canBecomeFirstResponder() const = 0;
  // Whether `action` (an item's action name) may be offered now.
  virtual bool canPerformAction(const std::string& action) const = 0;
  // The item with `action` was tapped.
  virtual void performMenuAction(const std::string& action) = 0;
  // The menu shown for this responder has gone, whatever hid it (an item's tap, a
  // touch elsewhere, the next menu, hideMenu).
  virtual void editMenuDidHide() {}
};

struct MenuItem {
  std::string title;
  std::string action;
};

class MenuController {
 public:
  static constexpr double kItemHeight = 36;
  static constexpr double kItemPadding = 12;

  static MenuController& sharedMenuController();

  const std::vector<MenuItem>& menuItems() const { return m_items; }
  void setMenuItems(std::vector<MenuItem> items) { m_items = std::move(items); }
  // Where the menu points: `rect` in `view`'s coordinates (a zero size for a point).
  void setTargetRect(const Rect& rect, const std::shared_ptr<View>& view);

  // Shows the menu for `responder` above the target (below it when there is no room
  // above), in the target view's window. Nothing is shown, and false is returned,
  // when the responder cannot become first responder, allows none of the items, or
  // the target view is in no window.
  bool showMenu(const std::shared_ptr<EditMenuResponder>& responder, bool animated);
  // Hides the strip, if one shows, and tells its responder.
  void hideMenu(bool animated);
  // A finger went down at `point` (window coordinates) in `window`: outside the
  // strip of a menu shown there, the menu hides. Called by the window before it
  // hands the touch on.
  void touchWentDown(const View& window, Point point);
  bool isMenuVisible() const { return m_menuView != nullptr; }

  // The strip while it is shown (tests and the driver find its items by title).
  const std::shared_ptr<View>& menuView() const { return m_menuView; }
  // The titles of the items shown.
  std::vector<std::string> visibleTitles() const;

 private:
  MenuController() = default;
  void itemTapped(const std::string& action);

  std::vector<MenuItem> m_items;
  Rect m_targetRect;
  std::weak_ptr<View> m_targetView;
  std::weak_ptr<EditMenuResponder> m_responder;
  std::shared_ptr<View> m_menuView;
  std::vector<std::string> m_visibleTitles;
};

}  // namespace kit
