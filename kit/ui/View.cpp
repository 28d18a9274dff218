/*
 * Keeps each view's untransformed rectangle, scroll origin and transform, and derives frames,
 * point conversions and hit testing from them. Size changes pass through resizeSubviews, which
 * autoresizes the children and marks layout as pending; attach and detachFromSuperview change
 * parents and fire the move hooks around the change. The window is found by walking superview
 * links to the root, so focus, layout scheduling and input views depend on a view's place in the
 * tree. Tree walks that call hooks go over a copy of the child list, since a hook may change it.
 * Animations apply their changes at once and only time the callback, with shared state for the
 * whole process.
 */
#include "kit/ui/View.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit {

View::View() = default;

View::View(const Rect& frame) : m_frame(frame) {}

// Subviews and recognizers are shared, so others may still hold them after this view is gone;
// clearing their back links keeps those from dangling. No move hooks run here.
View::~View() {
  for (auto& child : m_subviews) child->m_superview = nullptr;
  for (auto& recognizer : m_recognizers) recognizer->setView(nullptr);
}

// --- Geometry -----------------------------------------------------------------------------

Rect View::frame() const {
  // Without a transform the stored rectangle is returned as it is, which also avoids rounding from
  // going through the centre.
  if (m_transform.isIdentity()) return m_frame;
  // About the centre: the bounds centred on the origin, transformed, then moved to the
  // centre.
  const Size s = m_frame.size;
  // A 50 by 25 view centred at (50, 25) with a scale of 2 gives a box of (-50, -25, 100, 50) here,
  // which the next step moves to (0, 0, 100, 50).
  const Rect box = m_transform.apply(Rect(-s.width / 2, -s.height / 2, s.width, s.height));
  return Rect(box.x() + m_frame.midX(), box.y() + m_frame.midY(), box.width(), box.height());
}

// Under a transform m_frame can't simply take the new value, as it holds the untransformed
// rectangle. Asking for (0, 0, 100, 50) with a scale of 2 stores size 50 by 25 around the centre
// (50, 25), that is (25, 12.5, 50, 25), and frame() then gives back what was asked.
void View::setFrame(const Rect& frame) {
  Size oldSize = m_frame.size;
  if (m_transform.isIdentity()) {
    m_frame = frame;
  } else {
    // The transform's own shift moves frame() off the centre; take it back out so
    // that frame() lands on `frame`.
    Size size = oldSize;
    // Only a plain scale can be undone by division; the checks on a and d also keep out a division
    // by zero. The absolute values matter for mirrored views, where a factor of -1 would otherwise
    // make the size negative.
    if (m_transform.b == 0 && m_transform.c == 0 && m_transform.a != 0 && m_transform.d != 0)
      size = {frame.width() / std::abs(m_transform.a), frame.height() / std::abs(m_transform.d)};
    const Point c{frame.midX() - m_transform.tx, frame.midY() - m_transform.ty};
    m_frame = Rect(c.x - size.width / 2, c.y - size.height / 2, size.width, size.height);
  }
  // The untransformed sizes are compared, so a mere move leaves the subviews and their layout
  // alone.
  if (oldSize != m_frame.size) resizeSubviews(oldSize);
}

void View::setTransform(const AffineTransform& transform) { m_transform = transform; }

// The centre has to be read before the size is overwritten, because center() is computed from
// m_frame. Widening from 100 to 200 around a centre at x = 50 moves the origin from 0 to -50. A
// change of origin alone scrolls the content without asking for layout.
void View::setBounds(const Rect& bounds) {
  Size oldSize = m_frame.size;
  m_boundsOrigin = bounds.origin;
  // The centre stays where it was, as a bounds change grows the view around it.
  Point c = center();
  m_frame.size = bounds.size;
  m_frame.origin = {c.x - bounds.size.width / 2, c.y - bounds.size.height / 2};
  if (oldSize != bounds.size) resizeSubviews(oldSize);
}

// Writes the origin directly, past the virtual setFrame; the size stays the same, so nothing needs
// resizing.
void View::setCenter(Point c) { m_frame.origin = {c.x - m_frame.size.width / 2, c.y - m_frame.size.height / 2}; }

// The hook runs first, so a subclass can react before its children move. Each child is then
// resized against the old and new sizes, and layoutSubviews gets the last word on the next pass.
void View::resizeSubviews(Size oldSize) {
  frameSizeDidChange(oldSize);
  if (m_autoresizesSubviews) {
    auto children = m_subviews;
    for (auto& child : children) child->applyAutoresizing(oldSize, m_frame.size);
  }
  setNeedsLayout();
}

namespace {

// Spreads `delta` over the flexible parts of one axis in proportion to their sizes
// (evenly when they are all zero), as the platform's autoresizing does.
void distribute(double delta, bool flexLead, bool flexSize, bool flexTrail, double& lead, double& size, double trail) {
  // Rigid parts count as zero so that they take no share. The trailing margin is passed by value,
  // as it is simply what remains once lead and size are set.
  double parts[3] = {flexLead ? lead : 0, flexSize ? size : 0, flexTrail ? trail : 0};
  bool flexible[3] = {flexLead, flexSize, flexTrail};
  int count = flexLead + flexSize + flexTrail;
  // With nothing flexible the lead and size stay as they are, which pins the view to the left or
  // top edge.
  if (count == 0) return;
  double total = 0;
  for (int i = 0; i < 3; ++i)
    if (flexible[i]) total += std::max(0.0, parts[i]);
  // Negative parts, such as the margin of a view reaching past its superview, weigh nothing. With
  // lead 20, size 60 and trail 20 in a width growing from 100 to 140, flexible size and trail give
  // the size 40 * 60 / 80 = 30; the trail gains the other 10.
  auto share = [&](int i) { return total > 0 ? delta * std::max(0.0, parts[i]) / total : delta / count; };
  double leadShare = flexible[0] ? share(0) : 0;
  double sizeShare = flexible[1] ? share(1) : 0;
  lead += leadShare;
  size += sizeShare;
}

}  // namespace

// Each axis is worked out on its own from the frame before the change. The result goes through
// setFrame, so a child whose size changes resizes its own subviews in turn. Extents are held at
// zero when the superview shrinks by more than the child can give.
void View::applyAutoresizing(Size oldSuper, Size newSuper) {
  unsigned m = m_autoresizingMask;
  if (m == autoresizing::None) return;
  // A transformed view follows with what it covers (its frame), as setFrame reads it.
  Rect f = frame();
  double x = f.x(), w = f.width();
  distribute(newSuper.width - oldSuper.width, m & autoresizing::FlexibleLeftMargin, m & autoresizing::FlexibleWidth,
             m & autoresizing::FlexibleRightMargin, x, w, oldSuper.width - f.x() - f.width());
  double y = f.y(), h = f.height();
  distribute(newSuper.height - oldSuper.height, m & autoresizing::FlexibleTopMargin, m & autoresizing::FlexibleHeight,
             m & autoresizing::FlexibleBottomMargin, y, h, oldSuper.height - f.y() - f.height());
  setFrame(Rect(x, y, std::max(0.0, w), std::max(0.0, h)));
}

// Takes off the scroll origin, then adds the place in the superview: y = 110 with a bounds origin
// of 100 and a frame origin of 30 gives 40. This and convertFromSuperview must stay exact
// inverses, or touches and drawing would disagree.
Point View::convertToSuperview(Point p) const {
  if (m_transform.isIdentity())
    return {p.x - m_boundsOrigin.x + m_frame.origin.x, p.y - m_boundsOrigin.y + m_frame.origin.y};
  // The transform works about the centre of the bounds.
  const Point fromCentre{p.x - m_boundsOrigin.x - m_frame.width() / 2, p.y - m_boundsOrigin.y - m_frame.height() / 2};
  const Point moved = m_transform.apply(fromCentre);
  return {moved.x + m_frame.midX(), moved.y + m_frame.midY()};
}

Point View::convertFromSuperview(Point p) const {
  if (m_transform.isIdentity())
    return {p.x - m_frame.origin.x + m_boundsOrigin.x, p.y - m_frame.origin.y + m_boundsOrigin.y};
  // A singular transform has no inverse, so this must be tested before inverted() is used below.
  if (!m_transform.isInvertible()) {
    // Squashed to a line or a point: nothing of the superview lies in the view.
    const double none = std::numeric_limits<double>::quiet_NaN();
    return {none, none};
  }
  const Point fromCentre = m_transform.inverted().apply({p.x - m_frame.midX(), p.y - m_frame.midY()});
  return {fromCentre.x + m_boundsOrigin.x + m_frame.width() / 2,
          fromCentre.y + m_boundsOrigin.y + m_frame.height() / 2};
}

// Stops at the root without applying the root's own frame, so the result is in the root's
// coordinates. For a view outside a window that root is its topmost ancestor.
Point View::convertToWindow(Point p) const {
  for (const View* v = this; v->m_superview; v = v->m_superview) p = v->convertToSuperview(p);
  return p;
}

// The links only lead upwards, but the conversion has to start at the outermost view, so the chain
// is gathered first and walked backwards.
Point View::convertFromWindow(Point p) const {
  std::vector<const View*> chain;
  for (const View* v = this; v->m_superview; v = v->m_superview) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->convertFromSuperview(p);
  return p;
}

// Goes through root coordinates, so the result only has meaning when both views hang from the same
// root.
Point View::convertPoint(Point point, const View* to) const {
  Point w = convertToWindow(point);
  return to ? to->convertFromWindow(w) : w;
}

Point View::convertPointFrom(Point point, const View* from) const {
  Point w = from ? from->convertToWindow(point) : point;
  return convertFromWindow(w);
}

namespace {

// Whether a conversion through `view` and its ancestors (the window aside) can turn
// or stretch a rectangle.
bool transformedOnTheWay(const View* view) {
  // The root is left out because the conversions don't apply its transform either. A null view
  // gives false, which lets convertRect pass a null target.
  for (const View* v = view; v && v->superviewPtr(); v = v->superviewPtr())
    if (!v->transform().isIdentity()) return true;
  return false;
}

}  // namespace

Rect View::convertRect(const Rect& rect, const View* to) const {
  // Without transforms the conversion is a pure shift, so one corner is enough and the size is
  // kept exactly.
  if (!transformedOnTheWay(this) && !transformedOnTheWay(to)) return Rect(convertPoint(rect.origin, to), rect.size);
  // A rotation or mirroring can turn any corner into the leftmost or topmost one, so all four are
  // converted before the extremes are taken.
  const Point corners[4] = {convertPoint({rect.minX(), rect.minY()}, to), convertPoint({rect.maxX(), rect.minY()}, to),
                            convertPoint({rect.minX(), rect.maxY()}, to), convertPoint({rect.maxX(), rect.maxY()}, to)};
  double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (const Point& p : corners) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return Rect(left, top, right - left, bottom - top);
}

// --- Drawing ------------------------------------------------------------------------------

void View::setAlpha(double alpha) { m_alpha = std::clamp(alpha, 0.0, 1.0); }

void View::insertGradientLayer(GradientLayer layer, std::size_t index) {
  index = std::min(index, m_gradientLayers.size());
  m_gradientLayers.insert(m_gradientLayers.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
}

void View::setHidden(bool hidden) { m_hidden = hidden; }

// --- Identity -----------------------------------------------------------------------------

std::shared_ptr<View> View::viewWithTag(int tag) {
  // The view itself is tested before its children. Tags start at 0, so searching for 0 finds the
  // first view that was never given a tag.
  if (m_tag == tag) return shared_from_this();
  for (auto& child : m_subviews)
    if (auto found = child->viewWithTag(tag)) return found;
  return nullptr;
}

// --- The tree -----------------------------------------------------------------------------

std::shared_ptr<View> View::superview() const { return m_superview ? m_superview->weak_from_this().lock() : nullptr; }

// The root counts as a window only if it really is one; a detached tree ends in a plain view and
// gives null.
Window* View::windowPtr() const {
  const View* v = this;
  while (v->m_superview) v = v->m_superview;
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

std::shared_ptr<Window> View::window() const {
  Window* w = windowPtr();
  if (!w) return nullptr;
  // windowPtr has already checked the type, so a static cast is enough. The result is null when no
  // shared_ptr owns the window.
  return std::static_pointer_cast<Window>(w->weak_from_this().lock());
}

std::shared_ptr<ViewController> View::viewController() const { return m_controller.lock(); }

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->m_superview)
    if (v == view) return true;
  return false;
}

// Called once before and once after the tree changes, going from parent to children. A move within
// one window, or between two detached trees, calls no window hooks.
void View::moveToWindow(Window* oldWindow, Window* newWindow, bool after) {
  if (oldWindow == newWindow) return;
  if (after) {
    didMoveToWindow();
  } else {
    willMoveToWindow(newWindow);
  }
  auto children = m_subviews;
  for (auto& child : children) child->moveToWindow(oldWindow, newWindow, after);
}

// With `notify` false the hooks of the moved subtree are skipped, but the parent's
// willRemoveSubview still runs.
void View::detachFromSuperview(bool notify) {
  View* parent = m_superview;
  if (!parent) return;
  // The parent's list may hold the last reference, and the hooks after the erase still need the
  // object alive.
  auto keep = shared_from_this();
  Window* oldWindow = windowPtr();
  if (oldWindow) {
    // A view leaving the window cannot keep the focus, whatever its delegate says.
    if (auto responder = oldWindow->firstResponder(); responder && responder->isDescendantOf(this)) {
      // This must happen while the view is still linked, since resignFirstResponder finds its
      // window through the superviews. A refusal is overridden by clearing the focus.
      if (!responder->resignFirstResponder()) oldWindow->clearFirstResponder(responder.get());
    }
  }
  if (notify) {
    willMoveToSuperview(nullptr);
    moveToWindow(oldWindow, nullptr, false);
  }
  parent->willRemoveSubview(this);
  auto& siblings = parent->m_subviews;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
  m_superview = nullptr;
  if (notify) {
    didMoveToSuperview();
    moveToWindow(oldWindow, nullptr, true);
  }
}

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
  // isDescendantOf also walks the ancestors, so putting a view into its own subtree is ignored.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;  // no cycles
  auto keep = view;
  if (view->m_superview == this) {
    // Only the order changes here, so no hooks run and no layout is asked for. The index counts
    // positions after the view was taken out: moving A in [A, B, C] to 3 leaves [B, C], the index
    // is cut to 2, and the result is [B, C, A].
    auto& list = m_subviews;
    list.erase(std::remove(list.begin(), list.end(), view), list.end());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), view);
    return;
  }
  Window* oldWindow = view->windowPtr();
  Window* newWindow = windowPtr();
  if (view->m_superview) {
    // A move inside the same window keeps the focus; it is given up only when the view leaves that
    // window.
    if (oldWindow && oldWindow != newWindow) {
      if (auto responder = oldWindow->firstResponder(); responder && responder->isDescendantOf(view.get())) {
        if (!responder->resignFirstResponder()) oldWindow->clearFirstResponder(responder.get());
      }
    }
    View* old = view->m_superview;
    old->willRemoveSubview(view.get());
    auto& siblings = old->m_subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
    view->m_superview = nullptr;
  }
  view->willMoveToSuperview(this);
  view->moveToWindow(oldWindow, newWindow, false);
  // The index is limited at this point because the hooks above may have changed the list since the
  // caller chose it.
  m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
  // Set before the "did" hooks, so that they see the view in its new place and windowPtr finds the
  // new window.
  view->m_superview = this;
  view->didMoveToSuperview();
  view->moveToWindow(oldWindow, newWindow, true);
  didAddSubview(view.get());
  view->setNeedsLayout();
  setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, m_subviews.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) { attach(view, index); }

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
  for (std::size_t i = 0; i < m_subviews.size(); ++i) {
    if (m_subviews[i].get() == sibling) {
      // Moving a view inside the list shifts the index of those after it.
      bool movingFromBelow = view->m_superview == this &&
                             std::find(m_subviews.begin(), m_subviews.begin() + static_cast<std::ptrdiff_t>(i), view) !=
                                 m_subviews.begin() + static_cast<std::ptrdiff_t>(i);
      // In [A, B, C], putting A above B finds i = 1; once A is out, B sits at 0, so index 1 gives
      // [B, A, C]. Putting C above A uses i + 1 = 1 and gives [A, C, B].
      attach(view, movingFromBelow ? i : i + 1);
      return;
    }
  }
  // An unknown sibling is not an error: the view goes on top.
  addSubview(view);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
  for (std::size_t i = 0; i < m_subviews.size(); ++i) {
    if (m_subviews[i].get() == sibling) {
      bool movingFromBelow = view->m_superview == this &&
                             std::find(m_subviews.begin(), m_subviews.begin() + static_cast<std::ptrdiff_t>(i), view) !=
                                 m_subviews.begin() + static_cast<std::ptrdiff_t>(i);
      // In [A, B, C], putting A below C finds i = 2 and uses 1, giving [B, A, C]. The subtraction
      // can't wrap, as a view found before position i means i is at least 1.
      attach(view, movingFromBelow ? i - 1 : i);
      return;
    }
  }
  // Here too an unknown sibling puts the view on top, not at the back.
  addSubview(view);
}

void View::removeFromSuperview() { detachFromSuperview(true); }

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
  if (it == m_subviews.end()) return;
  // Copied first, because the erase drops the list's reference and invalidates the iterator. No
  // hooks run for a change of order.
  auto keep = *it;
  m_subviews.erase(it);
  m_subviews.push_back(keep);
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
  if (it == m_subviews.end()) return;
  auto keep = *it;
  m_subviews.erase(it);
  m_subviews.insert(m_subviews.begin(), keep);
}

void View::exchangeSubviews(std::size_t first, std::size_t second) {
  if (first < m_subviews.size() && second < m_subviews.size()) std::swap(m_subviews[first], m_subviews[second]);
}

// --- Layout -------------------------------------------------------------------------------

void View::setNeedsLayout() {
  m_needsLayout = true;
  if (Window* w = windowPtr()) w->scheduleLayout();
}

void View::layoutIfNeeded() {
  auto keep = shared_from_this();
  if (m_needsLayout) {
    // Cleared before layoutSubviews, so that a setNeedsLayout made during it stays pending instead
    // of being wiped out.
    m_needsLayout = false;
    layoutSubviews();
  }
  // Copied after layoutSubviews, so that subviews it has just added are laid out too. Children are
  // visited even when this view had nothing pending.
  auto children = m_subviews;
  for (auto& child : children) child->layoutIfNeeded();
}

void View::sizeToFit() {
  Size fit = sizeThatFits(m_frame.size);
  // setFrame would take the fitted size as the transformed extent and divide it by the scale, so
  // the size goes in as bounds here.
  if (!m_transform.isIdentity()) {
    setBounds(Rect(m_boundsOrigin, fit));
    return;
  }
  setFrame(Rect(m_frame.origin, fit));
}

// --- Events -------------------------------------------------------------------------------

bool View::acceptsTouches() const { return !m_hidden && m_userInteractionEnabled && m_alpha >= 0.01; }

// Children are tried from the front, each with the point in its own coordinates, and the view
// itself comes last. Since its own bounds are tested first, the part of a subview that sticks out
// of them gets no touches.
std::shared_ptr<View> View::hitTest(Point point) {
  if (!acceptsTouches() || !pointInside(point)) return nullptr;
  auto children = m_subviews;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (auto hit = (*it)->hitTest((*it)->convertFromSuperview(point))) return hit;
  }
  return shared_from_this();
}

// The controller of a root view sits between that view and its superview in the responder chain.
Responder* View::nextResponder() const {
  if (auto controller = m_controller.lock()) return controller.get();
  return m_superview;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view at a time. The old view lets go first because its removal
  // sets the recognizer's view to null, which would undo the setView below if it came later.
  if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(recognizer.get());
  if (std::find(m_recognizers.begin(), m_recognizers.end(), recognizer) == m_recognizers.end())
    m_recognizers.push_back(recognizer);
  recognizer->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  auto it = std::find_if(m_recognizers.begin(), m_recognizers.end(), [&](auto& r) { return r.get() == recognizer; });
  if (it == m_recognizers.end()) return;
  (*it)->setView(nullptr);
  m_recognizers.erase(it);
}

// --- First responder ----------------------------------------------------------------------

bool View::takeFocus() {
  Window* w = windowPtr();
  if (!w || !canBecomeFirstResponder() || !isVisibleOnScreen()) return false;
  return w->makeFirstResponder(this);
}

bool View::giveUpFocus() {
  Window* w = windowPtr();
  // Not holding the focus counts as success, so canResignFirstResponder is asked only of the
  // actual holder.
  if (!w || w->firstResponder().get() != this) return true;
  if (!canResignFirstResponder()) return false;
  w->clearFirstResponder(this);
  return true;
}

void View::announceInputViews() const {
  // Only a bar the window hosts above the keys covers the screen with them; one left
  // where its owner put it (it holds this responder) is the owner's to move.
  auto accessory = inputAccessoryView();
  Window* w = windowPtr();
  auto host = w ? w->inputViewHost() : nullptr;
  const bool hosted = accessory && host && accessory->superviewPtr() == host.get();
  Keyboard::show(hosted ? accessory->frame().height() : 0);
}

bool View::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!takeFocus()) return false;
  // The focus is checked again, as it may have moved on while takeFocus ran.
  if (inputView() && isFirstResponder()) announceInputViews();
  return true;
}

bool View::resignFirstResponder() {
  Window* w = windowPtr();
  if (!w || w->firstResponder().get() != this) return true;
  // Another responder taking over brings up its own input; the keyboard's place
  // is not given up in between.
  const bool handingOver = w->isHandingOverFocus();
  // Read before giveUpFocus, so that it describes the view as it was while it held the focus.
  const bool hadInputView = inputView() != nullptr;
  if (!giveUpFocus()) return false;
  if (hadInputView && !handingOver) Keyboard::hide();
  return true;
}

void View::reloadInputViews() {
  Window* w = windowPtr();
  if (!w || !isFirstResponder()) return;
  // announceInputViews looks at the accessory's superview and height, so the window has to install
  // the new views before it is called.
  w->installInputViews();
  if (Keyboard::isVisible() || inputView()) announceInputViews();
}

bool View::isFirstResponder() const {
  Window* w = windowPtr();
  return w && w->firstResponder().get() == this;
}

bool View::endEditing(bool force) {
  Window* w = windowPtr();
  if (!w) return true;
  auto responder = w->firstResponder();
  if (!responder || !responder->isDescendantOf(this)) return true;
  if (responder->resignFirstResponder()) return true;
  if (force) {
    w->clearFirstResponder(responder.get());
    return true;
  }
  return false;
}

// Each alpha from the view up to the root is tested alone, not multiplied: 0.1 inside 0.05 counts
// as visible although the product is 0.005.
bool View::isVisibleOnScreen() const {
  if (!windowPtr()) return false;
  for (const View* v = this; v; v = v->m_superview)
    if (v->m_hidden || v->m_alpha < 0.01) return false;
  return true;
}

// --- Animations ---------------------------------------------------------------------------

namespace {

struct AnimationState {
  int running = 0;
  std::uint64_t generation = 0;  // timers of an earlier generation were dropped by a reset
  std::vector<std::string> committedNames;
  struct Open {
    std::string name;
    double duration = 0.2;  // the platform's default for begin/commit animations
    double delay = 0;
    std::function<void()> didStop;
  };
  // A stack, so that begin/commit pairs can be nested; the setters and the commit act on the
  // innermost one.
  std::vector<Open> open;
};

AnimationState& animations() {
  static AnimationState state;
  return state;
}

void finishAfter(double seconds, std::function<void()> done) {
  auto& state = animations();
  ++state.running;
  std::uint64_t generation = state.generation;
  RunLoop::main().after(seconds, [generation, done = std::move(done)] {
    auto& s = animations();
    // Keeps timers from before a reset out of the new count. With one running at generation 0, a
    // reset gives 0 running at generation 1; a new animation makes it 1, and the old timer then
    // leaves it at 1. The callback runs either way, after the count is lowered.
    if (s.generation == generation && s.running > 0) --s.running;
    if (done) done();
  });
}

}  // namespace

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
  animate(duration, 0, changes, std::move(completion));
}

void View::animate(double duration, double delay, const std::function<void()>& changes,
                   std::function<void(bool)> completion) {
  if (changes) changes();
  // Negative values are cut to zero one by one, so a delay of -1 doesn't shorten a duration of
  // 0.3.
  finishAfter(std::max(0.0, delay) + std::max(0.0, duration), [completion = std::move(completion)] {
    if (completion) completion(true);
  });
}

void View::beginAnimations(const std::string& name) { animations().open.push_back({name, 0.2, 0, {}}); }

void View::setAnimationDuration(double seconds) {
  if (!animations().open.empty()) animations().open.back().duration = seconds;
}

void View::setAnimationDelay(double seconds) {
  if (!animations().open.empty()) animations().open.back().delay = seconds;
}

void View::setAnimationDidStop(std::function<void()> callback) {
  if (!animations().open.empty()) animations().open.back().didStop = std::move(callback);
}

// Without an open animation this does nothing. Names are recorded at commit, so beginning "a",
// then "b", and committing both lists "b" before "a".
void View::commitAnimations() {
  auto& state = animations();
  if (state.open.empty()) return;
  auto open = std::move(state.open.back());
  state.open.pop_back();
  state.committedNames.push_back(open.name);
  finishAfter(std::max(0.0, open.delay) + std::max(0.0, open.duration), std::move(open.didStop));
}

int View::runningAnimations() { return animations().running; }

const std::vector<std::string>& View::committedAnimationNames() { return animations().committedNames; }

void View::resetAnimations() {
  auto& state = animations();
  state.running = 0;
  ++state.generation;
  state.committedNames.clear();
  state.open.clear();
}

}  // namespace kit
