#pragma once
// A rectangle on screen and the node of the view tree: its geometry, how it is drawn
// (colours, alpha, borders, corners) and how it takes part in touches.
//
// Ownership: a superview owns its subviews (std::shared_ptr); the superview link is
// weak (a view's destruction detaches its subviews, so a subview never points at a
// dead parent) and may be made inside a constructor, so views can build their
// subviews as they are created. The root of a tree shown on screen is a Window.
// Views are not thread-safe and must only be used on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/AffineTransform.h"
#include "kit/ui/Color.h"
#include "kit/ui/Geometry.h"
#include "kit/ui/GradientLayer.h"
#include "kit/ui/Responder.h"

namespace kit {

class GestureRecognizer;
class GraphicsContext;
class ViewController;
class Window;

// How content (an image) is fitted into the view's bounds.
enum class ContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight
};

// Which of a view's margins and extents follow its superview's size.
namespace autoresizing {
inline constexpr unsigned None = 0;
inline constexpr unsigned FlexibleLeftMargin = 1 << 0;
inline constexpr unsigned FlexibleWidth = 1 << 1;
inline constexpr unsigned FlexibleRightMargin = 1 << 2;
inline constexpr unsigned FlexibleTopMargin = 1 << 3;
inline constexpr unsigned FlexibleHeight = 1 << 4;
inline constexpr unsigned FlexibleBottomMargin = 1 << 5;
}  // namespace autoresizing

class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(const Rect& frame);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // --- Geometry ---------------------------------------------------------------------
  // The centre (in the superview's coordinates), the bounds and the transform are
  // the view's state; the frame is derived from them. Without a transform the frame
  // is the rectangle of the bounds' size around the centre. With one it is the
  // smallest upright rectangle holding the transformed bounds: what the view covers
  // on screen, not a size to lay out in (lay out in bounds()).
  Rect frame() const;
  // Without a transform: places the view (centre and size). With one the platform
  // leaves the outcome undefined; here the centre moves so that frame() is centred
  // on `frame`, and for a plain scale the size becomes `frame`'s size divided by the
  // scale, so that frame() is `frame` again. Any other transform keeps the size.
  virtual void setFrame(const Rect& frame);
  // Own coordinate space: the origin is where the content is scrolled to.
  Rect bounds() const { return Rect(m_boundsOrigin, m_frame.size); }
  virtual void setBounds(const Rect& bounds);
  Point center() const { return {m_frame.midX(), m_frame.midY()}; }
  void setCenter(Point center);
  // Scales, rotates and shifts the view and its subtree about its centre, for
  // drawing, touches and conversions between views; bounds and centre stay as they
  // are, so nothing is laid out again. Inside an animation block it is set at once,
  // as every animated property is.
  const AffineTransform& transform() const { return m_transform; }
  void setTransform(const AffineTransform& transform);
  unsigned autoresizingMask() const { return m_autoresizingMask; }
  void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
  bool autoresizesSubviews() const { return m_autoresizesSubviews; }
  void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }

  // Points between this view's coordinates and another's (null: the window's),
  // through the transforms of both views and their ancestors. A point cannot come
  // into a view whose transform (or an ancestor's) is singular: it comes out NaN.
  Point convertPoint(Point point, const View* to) const;
  Point convertPointFrom(Point point, const View* from) const;
  // Through a transform, the smallest upright rectangle holding the converted one.
  Rect convertRect(const Rect& rect, const View* to) const;
  Point convertToWindow(Point point) const;
  Point convertFromWindow(Point point) const;
  // One step: between this view's coordinates and its superview's.
  Point convertToSuperview(Point point) const;
  Point convertFromSuperview(Point point) const;

  // --- Drawing ------------------------------------------------------------------------
  const Color& backgroundColor() const { return m_backgroundColor; }
  virtual void setBackgroundColor(const Color& color) { m_backgroundColor = color; }
  double alpha() const { return m_alpha; }
  void setAlpha(double alpha);
  bool isHidden() const { return m_hidden; }
  virtual void setHidden(bool hidden);
  bool isOpaque() const { return m_opaque; }
  void setOpaque(bool opaque) { m_opaque = opaque; }
  bool clipsToBounds() const { return m_clipsToBounds; }
  void setClipsToBounds(bool clips) { m_clipsToBounds = clips; }
  ContentMode contentMode() const { return m_contentMode; }
  void setContentMode(ContentMode mode) { m_contentMode = mode; }
  const Color& tintColor() const { return m_tintColor; }
  void setTintColor(const Color& color) { m_tintColor = color; }
  // The layer's corners, border and shadow.
  double cornerRadius() const { return m_cornerRadius; }
  void setCornerRadius(double radius) { m_cornerRadius = radius; }
  double borderWidth() const { return m_borderWidth; }
  void setBorderWidth(double width) { m_borderWidth = width; }
  const Color& borderColor() const { return m_borderColor; }
  void setBorderColor(const Color& color) { m_borderColor = color; }
  const Color& shadowColor() const { return m_shadowColor; }
  void setShadowColor(const Color& color) { m_shadowColor = color; }
  Size shadowOffset() const { return m_shadowOffset; }
  void setShadowOffset(Size offset) { m_shadowOffset = offset; }
  double shadowOpacity() const { return m_shadowOpacity; }
  void setShadowOpacity(double opacity) { m_shadowOpacity = opacity; }
  double shadowRadius() const { return m_shadowRadius; }
  void setShadowRadius(double radius) { m_shadowRadius = radius; }
  // Gradient layers, back to front. Inserting at 0 puts a layer below the others;
  // an index past the end appends it.
  const std::vector<GradientLayer>& gradientLayers() const { return m_gradientLayers; }
  void insertGradientLayer(GradientLayer layer, std::size_t index);
  void removeGradientLayers() { m_gradientLayers.clear(); }
  // Asks for a redraw; counted so that tests can see it was asked.
  void setNeedsDisplay() { ++m_displayRequests; }
  int displayRequests() const { return m_displayRequests; }
  // Content a view class draws itself, over what its kit class shows (background,
  // text, image) and under its subviews. Coordinates are the view's own: `rect` is
  // its bounds (for a scrolled view the drawing moves with the content). Drawing is
  // clipped to the bounds, rounded when the view clips to them, and faded with the
  // view. It only reads the view. Draws nothing by default.
  virtual void draw(GraphicsContext& context, const Rect& rect) const {
    (void)context;
    (void)rect;
  }

  // --- Identity -----------------------------------------------------------------------
  int tag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }
  // This view or the first descendant (depth first, back to front) with `tag`.
  std::shared_ptr<View> viewWithTag(int tag);
  const std::string& accessibilityLabel() const { return m_accessibilityLabel; }
  void setAccessibilityLabel(std::string label) { m_accessibilityLabel = std::move(label); }
  // The texts the view shows, for finding it on screen (labels, buttons, fields).
  virtual std::vector<std::string> displayedTexts() const { return {}; }

  // --- The tree -----------------------------------------------------------------------
  std::shared_ptr<View> superview() const;
  View* superviewPtr() const { return m_superview; }
  // Back to front.
  const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
  // Adds `view` on top; a view already elsewhere is moved, one already here goes to
  // the front.
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void exchangeSubviews(std::size_t first, std::size_t second);
  bool isDescendantOf(const View* view) const;
  // The window the view is shown in, if any.
  std::shared_ptr<Window> window() const;
  Window* windowPtr() const;
  // The controller whose root view this is (null for other views).
  std::shared_ptr<ViewController> viewController() const;
  void setViewController(const std::weak_ptr<ViewController>& controller) { m_controller = controller; }

  // --- Tree and layout hooks ------------------------------------------------------------
  virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* subview) { (void)subview; }
  virtual void willRemoveSubview(View* subview) { (void)subview; }
  // Lays out the subviews; called on the next layout pass after setNeedsLayout (and
  // after a change of size), or at once by layoutIfNeeded.
  virtual void layoutSubviews() {}
  void setNeedsLayout();
  bool needsLayout() const { return m_needsLayout; }
  // Runs pending layout of this view and its subtree now.
  void layoutIfNeeded();
  // The size the view would like within `size`; by default its current size.
  virtual Size sizeThatFits(Size size) const {
    (void)size;
    return m_frame.size;
  }
  // Resizes the view to sizeThatFits(its size), keeping its top-left corner (with a
  // transform, its centre).
  virtual void sizeToFit();

  // --- Events -------------------------------------------------------------------------
  bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
  void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
  bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
  void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
  bool isExclusiveTouch() const { return m_exclusiveTouch; }
  void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }
  // The deepest visible, interactive view containing `point` (own coordinates).
  virtual std::shared_ptr<View> hitTest(Point point);
  virtual bool pointInside(Point point) const { return bounds().contains(point); }
  // Whether touches can reach this view at all (shown, interactive, not transparent).
  bool acceptsTouches() const;
  Responder* nextResponder() const override;

  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_recognizers; }

  // --- First responder ----------------------------------------------------------------
  // Takes the keyboard focus; false when the view cannot or is in no window. A view
  // with an input view brings it up as a text input brings up the keyboard (the
  // keyboard notifications announce it) and puts it down when it resigns.
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // Makes the first responder inside this subtree resign; true when none is left.
  bool endEditing(bool force);
  // For the first responder whose input view or accessory view changed: its window
  // shows the new ones (and the keyboard's frame is announced again).
  void reloadInputViews();

  // --- Visibility -----------------------------------------------------------------------
  // Shown on screen: in a window, neither it nor an ancestor hidden or transparent.
  bool isVisibleOnScreen() const;

  // --- Animations -----------------------------------------------------------------------
  // Runs `changes` at once (the final values of every property, frame and
  // transform alike, are set immediately) and calls `completion(true)` after
  // `delay + duration` on the main run loop's clock.
  static void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion = {});
  static void animate(double duration, double delay, const std::function<void()>& changes,
                      std::function<void(bool)> completion = {});
  // The older begin/commit form: changes between the two are applied at once; the
  // animation's stop callback runs after the duration.
  static void beginAnimations(const std::string& name);
  static void setAnimationDuration(double seconds);
  static void setAnimationDelay(double seconds);
  static void setAnimationDidStop(std::function<void()> callback);
  static void commitAnimations();
  // Animations started and not yet finished (tests).
  static int runningAnimations();
  // Names of the begin/commit animations committed so far, oldest first (tests).
  static const std::vector<std::string>& committedAnimationNames();
  static void resetAnimations();

 protected:
  // Called after the frame's size changed (before subviews are resized).
  virtual void frameSizeDidChange(Size oldSize) { (void)oldSize; }

  // The focus alone, for text inputs that announce the keyboard at their own point
  // of beginning and ending editing: the window still shows and removes the input
  // views with the focus, but nothing is announced.
  bool takeFocus();
  bool giveUpFocus();
  // Announces the keyboard (or the input view in its place) with this view's
  // accessory bar.
  void announceInputViews() const;

 private:
  friend class Window;
  void detachFromSuperview(bool notify);
  void attach(const std::shared_ptr<View>& view, std::size_t index);
  void moveToWindow(Window* oldWindow, Window* newWindow, bool after);
  void resizeSubviews(Size oldSize);
  void applyAutoresizing(Size oldSuperSize, Size newSuperSize);

  // The frame the view has without its transform: its centre and bounds size.
  Rect m_frame;
  Point m_boundsOrigin;
  AffineTransform m_transform;
  unsigned m_autoresizingMask = autoresizing::None;
  bool m_autoresizesSubviews = true;

  Color m_backgroundColor = Color::clear();
  double m_alpha = 1.0;
  bool m_hidden = false;
  bool m_opaque = true;
  bool m_clipsToBounds = false;
  ContentMode m_contentMode = ContentMode::ScaleToFill;
  Color m_tintColor = Color::rgb255(0, 122, 255);
  double m_cornerRadius = 0;
  double m_borderWidth = 0;
  Color m_borderColor = Color::black();
  Color m_shadowColor = Color::black();
  Size m_shadowOffset{0, -3};
  double m_shadowOpacity = 0;
  double m_shadowRadius = 3;
  std::vector<GradientLayer> m_gradientLayers;
  int m_displayRequests = 0;

  int m_tag = 0;
  std::string m_accessibilityLabel;

  View* m_superview = nullptr;  // weak: cleared by the superview when it lets go
  std::vector<std::shared_ptr<View>> m_subviews;
  std::weak_ptr<ViewController> m_controller;
  std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;

  bool m_needsLayout = true;
  bool m_userInteractionEnabled = true;
  bool m_multipleTouchEnabled = false;
  bool m_exclusiveTouch = false;
};

// A shared_ptr to `self` typed as its own class, for callbacks made inside member
// functions of a class that derives from View or ViewController.
template <class T>
std::shared_ptr<T> shared_from(T* self) {
  return std::shared_ptr<T>(self->shared_from_this(), self);
}
template <class T>
std::weak_ptr<T> weak_from(T* self) {
  return shared_from(self);
}

}  // namespace kit
