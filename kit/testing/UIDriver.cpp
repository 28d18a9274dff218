#include "kit/testing/UIDriver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <typeinfo>
#include <utility>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

// The characters of a UTF-8 text, one code point each (what one key press types).
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    n = std::min(n, text.size() - i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// Where a finger on `point` of `view` (its centre when none) lands: the window in
// front at that spot (an alert's or a sheet's over the app's, as the window's clicks
// go) and the point in it, laid out as the touch will find it. A window that is not
// on screen (a test's own tree) keeps its touches.
std::pair<std::shared_ptr<Window>, Point> fingerOn(const View& view, std::optional<Point> point = std::nullopt) {
  auto own = view.window();
  if (own) own->layoutPass();
  const Rect b = view.bounds();
  const Point inWindow = view.convertToWindow(point.value_or(Point{b.midX(), b.midY()}));
  if (!own || !own->isShown()) return {own, inWindow};
  auto front = Application::shared().inputWindow();
  if (!front || front == own) return {own, inWindow};
  Point onScreen{inWindow.x + own->frame().x(), inWindow.y + own->frame().y()};
  front->layoutPass();
  return {front, Point{onScreen.x - front->frame().x(), onScreen.y - front->frame().y()}};
}

// The part of `view`'s height that the window shows, in window coordinates: its
// visible bounds cut by every clipping view above it and by the window.
std::pair<double, double> shownRangeInWindow(const View& view) {
  double top = view.convertToWindow({0, view.bounds().minY()}).y;
  double bottom = top + view.bounds().height();
  for (const View* v = view.superviewPtr(); v; v = v->superviewPtr()) {
    if (!v->clipsToBounds() && v->superviewPtr()) continue;
    const double vTop = v->convertToWindow({0, v->bounds().minY()}).y;
    top = std::max(top, vTop);
    bottom = std::min(bottom, vTop + v->bounds().height());
  }
  return {top, bottom};
}

// Whether a touch that the hit-test gives to `target` reached `view`: the target is
// the view or lies inside it; or it holds the view, and nothing from the view up to
// it means to take touches (a label or picture passes them to the cell or card it
// sits in), so the touch went through it and not past it. A control, or a view with
// a gesture recogniser, that let the touch through was not reached: it is disabled,
// covered by its own container's settings, or takes no touches while it should.
bool reached(const View* target, const View& view) {
  if (!target) return false;
  if (target == &view || target->isDescendantOf(&view)) return true;
  if (!view.isDescendantOf(target)) return false;
  for (const View* v = &view; v && v != target; v = v->superviewPtr()) {
    if (dynamic_cast<const Control*>(v) || !v->gestureRecognizers().empty()) return false;
  }
  return true;
}

// A button that draws nothing (no title, picture or background): a person sees the
// screen behind it, as with the screen-wide button some screens spread under the
// keyboard to put it away.
bool drawsNothing(const View& view);

// Whether `view` puts anything on the screen: a colour, a text, a picture, a view that
// draws itself, or such a view among its own.
bool showsSomething(const View& view) {
  if (view.isHidden() || view.alpha() <= 0) return false;
  if (!view.backgroundColor().isClear()) return true;
  if (auto* label = dynamic_cast<const Label*>(&view)) return !label->text().empty() || label->hasAttributedText();
  if (auto* image = dynamic_cast<const ImageView*>(&view)) return image->image() != nullptr;
  if (dynamic_cast<const Button*>(&view)) return !drawsNothing(view);
  if (typeid(view) != typeid(View)) return true;
  for (const auto& sub : view.subviews())
    if (sub && showsSomething(*sub)) return true;
  return false;
}

// A button with no title, picture or colour of its own, and none among the views put
// on it (an icon or a label added beside its own).
bool drawsNothing(const View& view) {
  auto* button = dynamic_cast<const Button*>(&view);
  if (!button || !button->currentTitle().empty() || button->currentImage() || button->currentBackgroundImage() ||
      !button->backgroundColor().isClear())
    return false;
  for (const auto& sub : button->subviews()) {
    if (!sub || sub == button->titleLabel() || sub == button->imageView()) continue;
    if (showsSomething(*sub)) return false;
  }
  return true;
}

// Whether a finger held still on `view` sets off a gesture of its own: a tap or a
// long press (a swipe or a pan, such as a list's swipe to delete, needs a drag).
bool takesStillFinger(const View& view) {
  for (const auto& r : view.gestureRecognizers()) {
    if (r && r->isEnabled() &&
        (dynamic_cast<const TapGestureRecognizer*>(r.get()) || dynamic_cast<const LongPressGestureRecognizer*>(r.get())))
      return true;
  }
  return false;
}

// A view that shows only its own colour where the finger is: a plain view, nothing
// of its own drawn (a background a screen spreads behind its fields).
bool plainBackground(const View& view) { return typeid(view) == typeid(View); }

// Whether a touch on `target` lands on an empty part of `view`: `target` is the view
// or lies inside it, and nothing drawn below the view on the way handles touches of
// its own (a control, a table or collection cell, a view a tap or a hold sets off).
// The background of a list or a scroll view is empty. With `backgrounds`, a plain
// background that a tap sets off (a screen's "put the keyboard away" backdrop) is
// empty too when the finger lands on it and not on something it holds.
bool emptyUpTo(const View* target, const View& view, bool backgrounds) {
  for (const View* v = target; v; v = v->superviewPtr()) {
    if (v == &view) return true;
    if (drawsNothing(*v)) continue;
    if (dynamic_cast<const Control*>(v) || dynamic_cast<const TableViewCell*>(v) ||
        dynamic_cast<const CollectionViewCell*>(v))
      return false;
    if (takesStillFinger(*v) && !(backgrounds && v == target && plainBackground(*v))) return false;
  }
  return false;
}

}  // namespace

UIDriver::UIDriver() = default;

UIDriver::UIDriver(std::shared_ptr<View> root) : m_root(std::move(root)) {}

std::shared_ptr<View> UIDriver::root() const {
  if (m_root) return m_root;
  return Application::shared().keyWindow();
}

std::shared_ptr<Window> UIDriver::window() const {
  auto r = root();
  return r ? r->window() : nullptr;
}

std::vector<std::shared_ptr<View>> UIDriver::roots() const {
  // Front first: sheets and alerts lie over the app's window.
  std::vector<std::shared_ptr<View>> out;
  if (!m_root) {
    auto alerts = AlertView::visibleAlerts();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it)
      if (auto w = (*it)->alertWindow()) out.push_back(w);
    auto sheets = ActionSheet::visibleSheets();
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
      if (auto w = (*it)->sheetWindow()) out.push_back(w);
  }
  if (auto r = root()) out.push_back(r);
  for (auto& r : out)
    if (auto w = std::dynamic_pointer_cast<Window>(r)) w->layoutPass();
  return out;
}

// --- Finding ----------------------------------------------------------------------------------

void UIDriver::collect(View& view, const std::function<bool(View&)>& match,
                       std::vector<std::shared_ptr<View>>& out) const {
  if (view.isHidden() || view.alpha() < 0.01) return;
  auto children = view.subviews();
  for (auto it = children.rbegin(); it != children.rend(); ++it) collect(**it, match, out);
  if (match(view)) out.push_back(view.shared_from_this());
}

std::vector<std::shared_ptr<View>> UIDriver::findAll(const std::function<bool(View&)>& match) const {
  std::vector<std::shared_ptr<View>> out;
  for (auto& r : roots()) collect(*r, match, out);
  return out;
}

std::shared_ptr<View> UIDriver::find(const std::function<bool(View&)>& match) const {
  auto all = findAll(match);
  return all.empty() ? nullptr : all.front();
}

std::vector<std::shared_ptr<View>> UIDriver::findAllByText(const std::string& text) const {
  return findAll([&](View& v) {
    auto texts = v.displayedTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  });
}

std::shared_ptr<View> UIDriver::findByText(const std::string& text) const {
  auto all = findAllByText(text);
  return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> UIDriver::findByTextContaining(const std::string& part) const {
  return find([&](View& v) {
    for (auto& t : v.displayedTexts())
      if (t.find(part) != std::string::npos) return true;
    return false;
  });
}

std::shared_ptr<View> UIDriver::findByTag(int tag) const {
  return find([tag](View& v) { return v.tag() == tag; });
}

std::shared_ptr<View> UIDriver::findByAccessibilityLabel(const std::string& label) const {
  return find([&](View& v) { return v.accessibilityLabel() == label; });
}

std::vector<std::string> UIDriver::visibleTexts() const {
  std::vector<std::string> texts;
  auto views = findAll([](View& v) { return !v.displayedTexts().empty(); });
  // Tree order reads better back to front.
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    for (auto& t : (*it)->displayedTexts()) texts.push_back(t);
  return texts;
}

// --- Acting ---------------------------------------------------------------------------------------

bool UIDriver::touch(const std::shared_ptr<View>& view, bool mustReach, std::optional<Point> point,
                     const std::function<bool(Window&, Point)>& send) {
  if (!view || !view->isVisibleOnScreen()) return false;
  auto [w, at] = fingerOn(*view, point);
  if (!w) return false;
  const bool reachedView = !mustReach || reached(w->hitTest(at).get(), *view);
  const bool taken = send(*w, at);
  settle();
  return taken && reachedView;
}

bool UIDriver::tap(const std::shared_ptr<View>& view, int tapCount) {
  return touch(view, true, std::nullopt, [&](Window& w, Point at) { return w.sendTap(at, tapCount); });
}

bool UIDriver::tapAt(const std::shared_ptr<View>& view, std::optional<Point> point, int tapCount) {
  return touch(view, false, point, [&](Window& w, Point at) { return w.sendTap(at, tapCount); });
}

bool UIDriver::tapEmptySpot(const std::shared_ptr<View>& view) {
  if (!view || !view->isVisibleOnScreen()) return false;
  auto own = view->window();
  if (!own) return false;
  own->layoutPass();
  const Rect keys = Keyboard::isVisible() ? Keyboard::shownFrame() : Rect();
  const Rect b = view->bounds();
  // Spots on an 8-point grid, the ones nearest the middle first.
  constexpr double kStep = 8;
  auto nearestMiddleFirst = [&](double from, double to) {
    std::vector<double> spots;
    for (double at = from + kStep / 2; at < to; at += kStep) spots.push_back(at);
    const double middle = (from + to) / 2;
    std::stable_sort(spots.begin(), spots.end(),
                     [middle](double a, double b) { return std::abs(a - middle) < std::abs(b - middle); });
    return spots;
  };
  const std::vector<double> xs = nearestMiddleFirst(b.minX(), b.maxX());
  const std::vector<double> ys = nearestMiddleFirst(b.minY(), b.maxY());
  // A spot where nothing at all takes the finger first; else a backdrop that a tap
  // sets off.
  for (bool backgrounds : {false, true}) {
    for (double y : ys) {
      for (double x : xs) {
        auto [w, at] = fingerOn(*view, Point{x, y});
        if (!w) return false;
        if (Keyboard::isVisible()) {
          const Point onScreen{at.x + w->frame().x(), at.y + w->frame().y()};
          if (keys.contains(onScreen)) continue;
        }
        if (at.x < 0 || at.y < 0 || at.x >= w->bounds().width() || at.y >= w->bounds().height()) continue;
        auto target = w->hitTest(at);
        if (!target || !emptyUpTo(target.get(), *view, backgrounds)) continue;
        const bool taken = w->sendTap(at);
        settle();
        return taken;
      }
    }
  }
  return false;
}

bool UIDriver::tapText(const std::string& text) { return tap(findByText(text)); }

bool UIDriver::pickRow(const std::shared_ptr<PickerView>& picker, int row, int component) {
  if (!picker || !picker->isVisibleOnScreen()) return false;
  if (component < 0 || component >= picker->numberOfComponents()) return false;
  if (row < 0 || row >= picker->numberOfRowsInComponent(component)) return false;
  picker->layoutIfNeeded();
  double x = 0;
  for (int c = 0; c < component; ++c) x += picker->widthForComponent(c);
  const Point centre{x + picker->widthForComponent(component) / 2, picker->bounds().height() / 2};
  auto [w, at] = fingerOn(*picker, centre);
  if (!w || !reached(w->hitTest(at).get(), *picker)) return false;
  // The wheel follows the finger a row per row height: up brings later rows into the
  // band. A wheel left on its row is spun a row away and back.
  const double rowHeight = picker->rowHeightForComponent(component);
  const int rows = row - picker->selectedRowInComponent(component);
  std::vector<Point> points{at};
  if (rows == 0) {
    points.push_back({at.x, at.y + rowHeight});
    points.push_back(at);
  } else {
    for (int i = 1; i <= 4; ++i) points.push_back({at.x, at.y - rows * rowHeight * i / 4});
  }
  return dragAt(points) && picker->selectedRowInComponent(component) == row;
}

bool UIDriver::tapToolbarItem(const std::shared_ptr<Toolbar>& toolbar, const std::string& title) {
  if (!toolbar) return false;
  auto item = toolbar->itemTitled(title);
  if (!item) return false;
  toolbar->layoutIfNeeded();
  return tap(toolbar->buttonForItem(*item));
}

bool UIDriver::longPress(const std::shared_ptr<View>& view, double seconds) { return hold(view, seconds); }

bool UIDriver::hold(const std::shared_ptr<View>& view, double seconds) {
  return holdWhile(view, [&] { advance(seconds); });
}

bool UIDriver::holdAndSlideOut(const std::shared_ptr<View>& view, double seconds) {
  return holdWhile(view, [&] { advance(seconds); }, /*slideOut=*/true);
}

bool UIDriver::holdWhile(const std::shared_ptr<View>& view, const std::function<void()>& whileDown, bool slideOut) {
  if (!view) return false;
  const Point outside = view->convertToWindow({view->bounds().midX(), -60});
  const Point centre = view->convertToWindow({view->bounds().midX(), view->bounds().midY()});
  return touch(view, true, std::nullopt, [&](Window& w, Point at) {
    auto keep = w.shared_from_this();
    if (!w.touchDown(at)) return false;
    settle();
    if (whileDown) whileDown();
    Point lift = at;
    if (slideOut) {
      const Point by{outside.x - centre.x, outside.y - centre.y};
      for (int i = 1; i <= 3; ++i) w.touchMove({at.x + by.x * i / 3, at.y + by.y * i / 3});
      lift = {at.x + by.x, at.y + by.y};
    }
    w.touchUp(lift);
    return true;
  });
}

bool UIDriver::dragAt(const std::vector<Point>& points, double holdFirst) {
  if (points.empty()) return false;
  auto w = Application::shared().inputWindow();
  if (!w) w = window();
  if (!w) return false;
  if (!w->touchDown(points.front())) return false;
  if (holdFirst > 0) advance(holdFirst);
  for (std::size_t i = 1; i < points.size(); ++i) w->touchMove(points[i]);
  w->touchUp(points.back());
  settle();
  return true;
}

bool UIDriver::swipe(const std::shared_ptr<View>& view, unsigned direction) {
  return touch(view, true, std::nullopt, [&](Window& w, Point at) { return w.sendSwipe(at, direction); });
}

bool UIDriver::pan(const std::shared_ptr<View>& view, Point translation, int steps) {
  return touch(view, true, std::nullopt, [&](Window& w, Point at) { return w.sendPan(at, translation, steps); });
}

bool UIDriver::press(const std::shared_ptr<View>& view, const std::vector<Point>& offsets) {
  return touch(view, true, std::nullopt, [&](Window& w, Point at) {
    std::vector<Point> path;
    for (const Point& by : offsets) path.push_back({at.x + by.x, at.y + by.y});
    return w.sendTouchPath(at, path);
  });
}

bool UIDriver::tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
  if (!table || !table->isVisibleOnScreen()) return false;
  if (indexPath.section >= table->numberOfSections() ||
      indexPath.row >= table->numberOfRowsInSection(indexPath.section))
    return false;
  table->scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
  if (auto w = table->window()) w->layoutPass();
  auto cell = table->cellForRowAtIndexPath(indexPath);
  return cell && tap(cell);
}

bool UIDriver::deleteRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
  if (!table || !table->isVisibleOnScreen()) return false;
  if (indexPath.section < 0 || indexPath.row < 0 || indexPath.section >= table->numberOfSections() ||
      indexPath.row >= table->numberOfRowsInSection(indexPath.section))
    return false;
  if (!dragRowIntoView(table, indexPath)) return false;
  auto cell = table->cellForRowAtIndexPath(indexPath);
  if (!cell || !swipe(cell, swipe::Left)) return false;
  auto button = table->deleteConfirmationButton();
  if (!button || table->indexPathForDeleteConfirmation() != indexPath) return false;
  return tap(button);
}

bool UIDriver::dragRowIntoView(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
  // A finger drags the list a stroke at a time, each within the part of the table
  // that shows, until the whole row is there and nothing covers it.
  for (int stroke = 0; stroke < 40; ++stroke) {
    auto w = table->window();
    if (!w) return false;
    w->layoutPass();
    const auto [top, bottom] = shownRangeInWindow(*table);
    if (bottom - top < 1) return false;
    const Rect row = table->rectForRowAtIndexPath(indexPath);
    const double rowTop = table->convertToWindow({0, row.minY()}).y;
    const double rowBottom = rowTop + row.height();
    const double rowMid = (rowTop + rowBottom) / 2;
    const bool inside = row.height() > bottom - top ? rowTop <= top + 1 && rowBottom >= bottom - 1
                                                    : rowTop >= top - 0.5 && rowBottom <= bottom + 0.5;
    if (inside) {
      auto cell = table->cellForRowAtIndexPath(indexPath);
      const Point middle = table->convertToWindow({table->bounds().midX(), row.midY()});
      if (cell && reached(w->hitTest(middle).get(), *cell)) return true;
    }
    // Towards the middle of what shows, at most most of its height per stroke.
    const double reach = (bottom - top) * 0.8;
    const double move = std::clamp((top + bottom) / 2 - rowMid, -reach, reach);
    const double before = table->contentOffset().y;
    if (!drag(table, {0, move}) || table->contentOffset().y == before) return inside;
  }
  return false;
}

bool UIDriver::tapItem(const std::shared_ptr<CollectionView>& collection, const IndexPath& indexPath) {
  if (!collection || !collection->isVisibleOnScreen()) return false;
  if (indexPath.section >= collection->numberOfSections() ||
      indexPath.row >= collection->numberOfItemsInSection(indexPath.section))
    return false;
  collection->scrollToItemAtIndexPath(indexPath, CollectionViewScrollPosition::None, false);
  if (auto w = collection->window()) w->layoutPass();
  auto cell = collection->cellForItemAtIndexPath(indexPath);
  return cell && tap(cell);
}

bool UIDriver::typeText(const std::shared_ptr<TextField>& field, const std::string& text, int* typed) {
  if (typed) *typed = 0;
  if (!field) return false;
  if (!field->isFirstResponder()) tap(field);
  if (!field->isFirstResponder()) return false;
  for (const auto& c : characters(text))
    if (field->insertText(c) && typed) ++*typed;
  settle();
  return true;
}

bool UIDriver::typeText(const std::shared_ptr<TextView>& view, const std::string& text, int* typed) {
  if (typed) *typed = 0;
  if (!view) return false;
  if (!view->isFirstResponder()) tap(view);
  if (!view->isFirstResponder()) return false;
  for (const auto& c : characters(text))
    if (view->insertText(c) && typed) ++*typed;
  settle();
  return true;
}

bool UIDriver::deleteBackward(const std::shared_ptr<TextField>& field, int count) {
  if (!field || !field->isFirstResponder()) return false;
  bool any = false;
  for (int i = 0; i < count; ++i) any = field->deleteBackward() || any;
  settle();
  return any;
}

bool UIDriver::retype(const std::shared_ptr<TextField>& field, const std::string& text) {
  if (!typeText(field, "")) return false;
  // One press a byte is at least one a character.
  if (!field->text().empty()) deleteBackward(field, static_cast<int>(field->text().size()));
  if (!field->text().empty()) return false;
  return text.empty() || typeText(field, text);
}

bool UIDriver::deleteBackward(const std::shared_ptr<TextView>& view, int count) {
  if (!view || !view->isFirstResponder()) return false;
  bool any = false;
  for (int i = 0; i < count; ++i) any = view->deleteBackward() || any;
  settle();
  return any;
}

bool UIDriver::typeComposed(const std::shared_ptr<TextView>& view, const std::string& keys,
                            const std::string& candidate) {
  if (!view) return false;
  if (!view->isFirstResponder()) tap(view);
  if (!view->isFirstResponder()) return false;
  std::string shown;
  for (const auto& c : characters(keys)) {
    shown += c;
    if (!view->setMarkedText(shown)) return false;
  }
  if (!candidate.empty()) view->insertText(candidate);
  settle();
  return true;
}

bool UIDriver::pressReturn(const std::shared_ptr<TextField>& field) {
  if (!field || !field->isFirstResponder()) return false;
  bool ok = field->pressReturn();
  settle();
  return ok;
}

namespace {

// A spot of `scroll` (its coordinates) where a finger starts a drag that only the
// scroll view takes: the hit-test ends inside it, and from there up to it no
// control or recogniser would claim the finger. Its centre when none is free.
std::optional<Point> freeSpotOf(ScrollView& scroll, Window& own, Window& w, Point windowOffset) {
  const Rect b = scroll.bounds();
  const Rect screen = own.convertRect(own.bounds(), &scroll);
  const double left = std::max(b.minX(), screen.minX()), right = std::min(b.maxX(), screen.maxX());
  const double top = std::max(b.minY(), screen.minY()), bottom = std::min(b.maxY(), screen.maxY());
  if (right <= left || bottom <= top) return std::nullopt;
  const Rect shown(left, top, right - left, bottom - top);
  std::optional<Point> inside;
  for (double fy : {0.5, 0.3, 0.7, 0.15, 0.85, 0.05, 0.95}) {
    for (double fx : {0.5, 0.25, 0.75, 0.1, 0.9}) {
      const Point spot{shown.x() + shown.width() * fx, shown.y() + shown.height() * fy};
      const Point inWindow = scroll.convertToWindow(spot);
      auto hit = w.hitTest({inWindow.x + windowOffset.x, inWindow.y + windowOffset.y});
      if (!hit || (hit.get() != &scroll && !hit->isDescendantOf(&scroll))) continue;
      if (!inside) inside = spot;
      bool claimed = false;
      for (View* v = hit.get(); v && v != &scroll; v = v->superviewPtr()) {
        if (dynamic_cast<Control*>(v) || !v->gestureRecognizers().empty() || dynamic_cast<ScrollView*>(v))
          claimed = true;
      }
      if (!claimed) return spot;
    }
  }
  return inside;
}

}  // namespace

bool UIDriver::drag(const std::shared_ptr<View>& view, Point distance) {
  if (!view || !view->isVisibleOnScreen()) return false;
  auto scroll = std::dynamic_pointer_cast<ScrollView>(view);
  std::optional<Point> spot;
  if (scroll) {
    auto own = scroll->window();
    if (!own) return false;
    own->layoutPass();
    auto [front, probe] = fingerOn(*scroll);
    const Point centreInOwn = scroll->convertToWindow({scroll->bounds().midX(), scroll->bounds().midY()});
    spot = freeSpotOf(*scroll, *own, *front, {probe.x - centreInOwn.x, probe.y - centreInOwn.y});
    if (!spot) return false;
  }
  // The content follows the finger from where it went down, once it has moved a
  // little: a short drag goes out past that and comes back.
  std::vector<Point> by;
  const double length = std::hypot(distance.x, distance.y);
  if (length > 0 && length <= Window::kTouchSlop + 1) {
    const double out = (Window::kTouchSlop + 2) / length;
    by.push_back({distance.x * out, distance.y * out});
  }
  for (int i = 1; i <= 4; ++i) by.push_back({distance.x * i / 4, distance.y * i / 4});
  bool dragged = false;
  const bool taken = touch(view, !scroll, spot, [&](Window& w, Point at) {
    auto keep = w.shared_from_this();
    if (!w.touchDown(at)) return false;
    for (const Point& step : by) {
      w.touchMove({at.x + step.x, at.y + step.y});
      dragged = dragged || (scroll && scroll->isDragging());
    }
    w.touchUp({at.x + distance.x, at.y + distance.y});
    return true;
  });
  return scroll ? taken && (dragged || length == 0) : taken;
}

bool UIDriver::scrollTo(const std::shared_ptr<ScrollView>& scrollView, Point offset) {
  if (!scrollView) return false;
  Point now = scrollView->contentOffset();
  // Already there: a finger has nothing to drag (a drag of nothing would land as a tap).
  if (std::abs(now.x - offset.x) <= 0.5 && std::abs(now.y - offset.y) <= 0.5) return scrollView->window() != nullptr;
  return drag(scrollView, {now.x - offset.x, now.y - offset.y});
}

bool UIDriver::pullUp(const std::shared_ptr<ScrollView>& scrollView, double distance) {
  if (!scrollView) return false;
  scrollView->layoutIfNeeded();
  const double foot = std::max(0.0, scrollView->maximumContentOffset().y);
  return scrollTo(scrollView, {scrollView->contentOffset().x, foot}) && drag(scrollView, {0, -distance});
}

bool UIDriver::pullDown(const std::shared_ptr<ScrollView>& scrollView, double distance) {
  if (!scrollView) return false;
  return scrollTo(scrollView, {scrollView->contentOffset().x, 0}) && drag(scrollView, {0, distance});
}

// --- Alerts, sheets and HUDs -------------------------------------------------------------------------

std::vector<std::shared_ptr<AlertView>> UIDriver::alerts() const { return AlertView::visibleAlerts(); }

std::shared_ptr<AlertView> UIDriver::topAlert() const {
  auto all = alerts();
  return all.empty() ? nullptr : all.back();
}

bool UIDriver::tapAlertButton(const std::string& title) {
  auto alert = topAlert();
  if (!alert) return false;
  // Through the alert's window, as a finger would.
  UIDriver inAlert(alert->alertWindow());
  auto buttons = inAlert.findAll([&](View& v) {
    auto* b = dynamic_cast<Button*>(&v);
    return b && b->currentTitle() == title;
  });
  if (buttons.empty()) return false;
  return tap(buttons.front());
}

std::vector<std::shared_ptr<ActionSheet>> UIDriver::actionSheets() const { return ActionSheet::visibleSheets(); }

bool UIDriver::tapSheetButton(const std::string& title) {
  auto sheets = actionSheets();
  if (sheets.empty()) return false;
  UIDriver inSheet(sheets.back()->sheetWindow());
  auto buttons = inSheet.findAll([&](View& v) {
    auto* b = dynamic_cast<Button*>(&v);
    return b && b->currentTitle() == title;
  });
  if (buttons.empty()) return false;
  return tap(buttons.front());
}

std::vector<std::string> UIDriver::hudTexts() const {
  std::vector<std::string> texts;
  for (auto& hud : findAllOf<ProgressHUD>()) {
    if (hud->isHiding()) continue;
    if (!hud->labelText().empty()) texts.push_back(hud->labelText());
    if (!hud->detailsLabelText().empty()) texts.push_back(hud->detailsLabelText());
  }
  return texts;
}

// --- Controllers ----------------------------------------------------------------------------------------

std::shared_ptr<ViewController> UIDriver::topViewController() const {
  auto w = window();
  return w ? w->topViewController() : nullptr;
}

std::shared_ptr<NavigationController> UIDriver::navigationController() const {
  auto top = topViewController();
  for (int depth = 0; top && depth < 8; ++depth) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(top)) {
      // A navigation controller whose top is a tab bar hands over to the tab's.
      if (auto tabs = std::dynamic_pointer_cast<TabBarController>(nav->topViewController())) {
        if (auto inner = std::dynamic_pointer_cast<NavigationController>(tabs->selectedViewController())) return inner;
      }
      return nav;
    }
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(top)) {
      top = tabs->selectedViewController();
      continue;
    }
    return top->navigationController();
  }
  return nullptr;
}

std::vector<std::shared_ptr<ViewController>> UIDriver::navigationStack() const {
  auto nav = navigationController();
  return nav ? nav->viewControllers() : std::vector<std::shared_ptr<ViewController>>{};
}

std::shared_ptr<ViewController> UIDriver::visibleViewController() const {
  auto top = topViewController();
  for (int depth = 0; top && depth < 8; ++depth) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(top)) {
      top = nav->topViewController();
    } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(top)) {
      top = tabs->selectedViewController();
    } else {
      break;
    }
  }
  return top;
}

std::shared_ptr<TabBarController> UIDriver::visibleTabBarController() const {
  // Down the controllers on screen: a navigation controller's top, a container's
  // children whose views show (the side menu's main view, say).
  std::function<std::shared_ptr<TabBarController>(const std::shared_ptr<ViewController>&, int)> search =
      [&search](const std::shared_ptr<ViewController>& controller, int depth) -> std::shared_ptr<TabBarController> {
    if (!controller || depth > 16) return nullptr;
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller)) return tabs;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(controller))
      return search(nav->topViewController(), depth + 1);
    for (const auto& child : controller->childViewControllers()) {
      auto v = child->viewIfLoaded();
      if (!v || !v->isVisibleOnScreen()) continue;
      if (auto tabs = search(child, depth + 1)) return tabs;
    }
    return nullptr;
  };
  return search(topViewController(), 0);
}

bool UIDriver::tapTab(int index) {
  auto tabs = visibleTabBarController();
  auto button = tabs ? tabs->tabButton(index) : nullptr;
  return button && tap(button);
}

// --- Time -------------------------------------------------------------------------------------------------

void UIDriver::settle() {
  RunLoop::main().drain();
  for (auto& r : roots()) (void)r;  // roots() lays each window out
}

void UIDriver::advance(double seconds) {
  RunLoop::main().advance(seconds);
  settle();
}

bool UIDriver::runUntil(const std::function<bool()>& condition, double realSeconds) {
  bool ok = RunLoop::main().runUntil(condition, realSeconds);
  settle();
  return ok;
}

bool UIDriver::waitFor(const std::function<bool()>& condition, bool moveClock) {
  for (int round = 0; round < 40; ++round) {
    if (runUntil(condition, 0.25)) return true;
    if (moveClock) advance(0.5);
  }
  return condition();
}

}  // namespace kit
