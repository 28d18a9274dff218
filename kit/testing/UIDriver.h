#pragma once
// Drives the screens in tests as a person would: finds what is shown (by text,
// class, tag or accessibility label, visible views only), taps buttons, views with
// tap recognisers and table rows, types into fields through their delegates,
// holds, drags and scrolls with a finger through the window's touches, and reads
// the visible alerts, action sheets, HUD texts and the navigation stack. Taps go
// through the hit-testing of the window in front, as the
// simulator window's clicks do, so a hidden, covered or disabled control is not
// reached and an open alert takes what falls on its dimming, the on-screen keyboard
// what falls on its keys; a tap on a control is reported done only when it reached
// that control (tapAt taps a spot instead).
// Time moves only when the test advances the main run loop's manual clock. Main
// thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/IndexPath.h"
#include "kit/ui/View.h"

namespace kit {

class ActionSheet;
class AlertView;
class CollectionView;
class NavigationController;
class PickerView;
class Toolbar;
class ScrollView;
class TabBarController;
class TableView;
class TextField;
class TextView;
class ViewController;
class Window;

class UIDriver {
 public:
  // Works on the application's key window (looked up at each call).
  UIDriver();
  // Works on the tree under `root` (a window or any view).
  explicit UIDriver(std::shared_ptr<View> root);

  // The tree searched: the given root, else the key window.
  std::shared_ptr<View> root() const;
  std::shared_ptr<Window> window() const;

  // --- Finding (visible views only, back to front, depth first) ------------------------------
  std::vector<std::shared_ptr<View>> findAll(const std::function<bool(View&)>& match) const;
  std::shared_ptr<View> find(const std::function<bool(View&)>& match) const;
  // Views showing `text` exactly (a label, a button's title, a field's text or
  // placeholder, a segment).
  std::vector<std::shared_ptr<View>> findAllByText(const std::string& text) const;
  std::shared_ptr<View> findByText(const std::string& text) const;
  // Views whose shown text contains `part`.
  std::shared_ptr<View> findByTextContaining(const std::string& part) const;
  std::shared_ptr<View> findByTag(int tag) const;
  std::shared_ptr<View> findByAccessibilityLabel(const std::string& label) const;
  template <class T>
  std::vector<std::shared_ptr<T>> findAllOf() const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& v : findAll([](View& view) { return dynamic_cast<T*>(&view) != nullptr; }))
      out.push_back(std::static_pointer_cast<T>(v));
    return out;
  }
  template <class T>
  std::shared_ptr<T> findOf() const {
    auto all = findAllOf<T>();
    return all.empty() ? nullptr : all.front();
  }
  // Every text shown, in tree order (for failure messages).
  std::vector<std::string> visibleTexts() const;

  // --- Acting ----------------------------------------------------------------------------------
  // Taps the centre of `view` as a finger would: through the window in front at that
  // spot (an open alert's or sheet's dimming takes it from the app's window), and the
  // view or whatever covers that point gets it. True only when the touch reached
  // `view`: the hit-test ended on it or inside it (or, for a label or picture that
  // takes no touches itself, on the view holding it). False when the view is not
  // shown, or something in front of it, or its container, took the touch, or it is
  // a disabled control. The long press, swipe, pan and press go the same way.
  bool tap(const std::shared_ptr<View>& view, int tapCount = 1);
  // Taps a spot, whatever takes it there: `point` in `view`'s coordinates (its
  // centre when none). For a test that means the place, not a control (the dimming
  // around a pop-up, the cover over a list). False when nothing takes the touch.
  bool tapAt(const std::shared_ptr<View>& view, std::optional<Point> point = std::nullopt, int tapCount = 1);
  // Touches an empty part of `view` as a person does to put the keyboard away: the
  // spot nearest its middle, on an 8-point grid and clear of the keyboard, where
  // nothing drawn in `view` that handles touches lies under the finger (no control,
  // table or collection cell, or view that a tap or a hold sets off; a list's or a
  // scroll view's own background is empty, as is a button that draws nothing). When
  // there is none, a plain backdrop that a tap sets off (one spread behind a
  // screen's fields to put the keyboard away) will do. False when every spot is
  // taken.
  bool tapEmptySpot(const std::shared_ptr<View>& view);
  // Taps the (front-most) view showing `text`; false when there is none.
  bool tapText(const std::string& text);
  // Holds a finger on the centre of `view` for `seconds` of the main run loop's clock
  // (moved on while it is down: long presses fire, hold buttons see the whole hold)
  // and lifts it there.
  bool longPress(const std::shared_ptr<View>& view, double seconds = 1.0);
  bool hold(const std::shared_ptr<View>& view, double seconds);
  // The same hold, then the finger slides up off the view and lifts outside it (a
  // hold-to-talk or hold-to-record given up).
  bool holdAndSlideOut(const std::shared_ptr<View>& view, double seconds);
  // Puts a finger on the centre of `view`, lets `whileDown` run (the test's own way of
  // letting time pass, such as a recording clock) and lifts it there, or, with
  // `slideOut`, slides it up off the view first and lifts it outside. True when the
  // hit-test reached the view.
  bool holdWhile(const std::shared_ptr<View>& view, const std::function<void()>& whileDown, bool slideOut = false);
  // A finger put down on the first point (window coordinates of the window in front),
  // moved through the others and lifted at the last; `holdFirst` seconds pass on the
  // clock before it moves. False when nothing takes the touch.
  bool dragAt(const std::vector<Point>& points, double holdFirst = 0);
  bool swipe(const std::shared_ptr<View>& view, unsigned direction);
  bool pan(const std::shared_ptr<View>& view, Point translation, int steps = 1);
  // Puts a finger on the centre of `view`, moves it by each offset in turn (from where
  // it went down) and lifts it at the last: hold-to-talk dragged out and back in.
  bool press(const std::shared_ptr<View>& view, const std::vector<Point>& offsets);
  // Scrolls the row into view if needed and taps its cell.
  bool tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
  // Spins a picker's component to `row` by dragging its wheel and lets it settle (the
  // delegate hears the pick). False when the picker is not shown or has no such row.
  bool pickRow(const std::shared_ptr<PickerView>& picker, int row, int component = 0);
  // Taps the item titled `title` on the toolbar. False when the bar is not shown or
  // has no such item.
  bool tapToolbarItem(const std::shared_ptr<Toolbar>& toolbar, const std::string& title);
  // Deletes a row as a person does: drags the list until the row shows in the window,
  // swipes it left and taps the delete button that comes in. False when the row is
  // not there, cannot be swiped or the button was not reached.
  bool deleteRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
  bool tapItem(const std::shared_ptr<CollectionView>& collection, const IndexPath& indexPath);
  // Focuses the field (a tap) and types `text` one character at a time, each through
  // the delegate's should-change. True when the field took focus; `typed` counts
  // the characters that the delegate let in.
  bool typeText(const std::shared_ptr<TextField>& field, const std::string& text, int* typed = nullptr);
  bool typeText(const std::shared_ptr<TextView>& view, const std::string& text, int* typed = nullptr);
  // Deletes `count` characters before the caret.
  bool deleteBackward(const std::shared_ptr<TextField>& field, int count = 1);
  bool deleteBackward(const std::shared_ptr<TextView>& view, int count = 1);
  // Focuses the field, empties it with the delete key and types `text`. True when the
  // field took focus and was emptied; what the delegate let in of `text` is the field's.
  bool retype(const std::shared_ptr<TextField>& field, const std::string& text);
  // Types through an input method, as a person writing pinyin does: the view (focused
  // by a tap when it is not) shows each longer part of `keys` as the composition, then
  // the chosen `candidate` is committed (an empty candidate leaves the composition
  // open). True when the view took focus and the composition.
  bool typeComposed(const std::shared_ptr<TextView>& view, const std::string& keys, const std::string& candidate);
  bool pressReturn(const std::shared_ptr<TextField>& field);
  // A quick finger drag by `distance` over `view` (a finger moving up scrolls down:
  // negative y). On a scroll view the finger goes down on a spot of it that nothing
  // else inside claims (no control or recogniser on the way), so the scroll view
  // takes the drag through the window's touches, its delegate hearing it as from a
  // person; true when it did. On another view, true when the touch reached it.
  bool drag(const std::shared_ptr<View>& view, Point distance);
  // Drags until the content offset is `offset` (no bounce past the edges unless asked).
  bool scrollTo(const std::shared_ptr<ScrollView>& scrollView, Point offset);
  // A finger pulls the list up past its foot by `distance` (as for its next page), or
  // down past its top (as for its first page again): the list is dragged to that end
  // first when it is not there. True when the pull reached the list.
  bool pullUp(const std::shared_ptr<ScrollView>& scrollView, double distance = 100);
  bool pullDown(const std::shared_ptr<ScrollView>& scrollView, double distance = 120);

  // --- Alerts, sheets and HUDs -------------------------------------------------------------------
  std::vector<std::shared_ptr<AlertView>> alerts() const;
  std::shared_ptr<AlertView> topAlert() const;
  bool tapAlertButton(const std::string& title);
  std::vector<std::shared_ptr<ActionSheet>> actionSheets() const;
  bool tapSheetButton(const std::string& title);
  // The label and details texts of the shown, not yet hiding progress HUDs.
  std::vector<std::string> hudTexts() const;

  // --- Controllers -------------------------------------------------------------------------------
  // The window's topmost controller (presented ones included).
  std::shared_ptr<ViewController> topViewController() const;
  // The navigation controller that shows the current screen: the top presented one
  // if it is one, else the root, else the one in the selected tab.
  std::shared_ptr<NavigationController> navigationController() const;
  std::vector<std::shared_ptr<ViewController>> navigationStack() const;
  // The controller on screen: the top of the visible navigation stack, or the top one.
  std::shared_ptr<ViewController> visibleViewController() const;
  // The tab bar controller on screen: the top controller, or the first found down
  // the shown children of containers and the tops of navigation controllers.
  std::shared_ptr<TabBarController> visibleTabBarController() const;
  // Taps the button of tab `index` on the visible tab bar controller's bar (its own
  // drawn bar where it has one), as a finger would. False when there is no such
  // tab, its bar is not shown or nothing takes the tap.
  bool tapTab(int index);

  // --- Time ----------------------------------------------------------------------------------------
  // Moves the manual clock on, then lays out what changed.
  void advance(double seconds);
  // Runs posted work and lays out, without moving the clock.
  void settle();
  bool runUntil(const std::function<bool()>& condition, double realSeconds = 5.0);
  // Waits for `condition` on the app's own work: up to 40 rounds of a quarter second
  // of real time, the manual clock moved on 0.5 s after each (unless `moveClock` is
  // false), then the condition's last answer.
  bool waitFor(const std::function<bool()>& condition, bool moveClock = true);

 private:
  void collect(View& view, const std::function<bool(View&)>& match, std::vector<std::shared_ptr<View>>& out) const;
  std::vector<std::shared_ptr<View>> roots() const;
  // Drags the table until the row lies whole in the part the window shows and a touch
  // on it reaches it. False when no drag gets it there.
  bool dragRowIntoView(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
  // Lays the windows out, puts a finger on `point` of `view` (its centre when none)
  // through the window in front and lets `send` deliver it. True when something took
  // the touch and, if `mustReach`, the hit-test reached `view`.
  bool touch(const std::shared_ptr<View>& view, bool mustReach, std::optional<Point> point,
             const std::function<bool(Window&, Point)>& send);

  std::shared_ptr<View> m_root;
};

}  // namespace kit
