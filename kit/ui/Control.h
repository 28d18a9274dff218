#pragma once
// The base of views that turn touches into actions (buttons, switches, segmented
// controls, text fields): enabled / selected / highlighted state and target–action,
// with actions kept per control event and run in the order added. A disabled
// control takes no touches: they go to the view behind it. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

// Control events (a mask).
namespace controlEvent {
inline constexpr unsigned TouchDown = 1u << 0;
inline constexpr unsigned TouchDownRepeat = 1u << 1;
inline constexpr unsigned TouchDragInside = 1u << 2;
inline constexpr unsigned TouchDragOutside = 1u << 3;
inline constexpr unsigned TouchDragEnter = 1u << 4;
inline constexpr unsigned TouchDragExit = 1u << 5;
inline constexpr unsigned TouchUpInside = 1u << 6;
inline constexpr unsigned TouchUpOutside = 1u << 7;
inline constexpr unsigned TouchCancel = 1u << 8;
inline constexpr unsigned ValueChanged = 1u << 12;
inline constexpr unsigned EditingDidBegin = 1u << 16;
inline constexpr unsigned EditingChanged = 1u << 17;
inline constexpr unsigned EditingDidEnd = 1u << 18;
inline constexpr unsigned EditingDidEndOnExit = 1u << 19;
inline constexpr unsigned AllTouchEvents = 0x00000FFFu;
inline constexpr unsigned AllEditingEvents = 0x000F0000u;
inline constexpr unsigned AllEvents = 0xFFFFFFFFu;
}  // namespace controlEvent

// Control states (a mask); Normal is the absence of the others.
namespace controlState {
inline constexpr unsigned Normal = 0;
inline constexpr unsigned Highlighted = 1u << 0;
inline constexpr unsigned Disabled = 1u << 1;
inline constexpr unsigned Selected = 1u << 2;
}  // namespace controlState

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  using ActionId = std::uint64_t;

  Control();
  explicit Control(const Rect& frame);

  // --- Target–action --------------------------------------------------------------------
  // Runs `action` for each of `events`; the id removes it again.
  ActionId addAction(unsigned events, Action action);
  void removeAction(ActionId id);
  // Removes every action registered for any of `events`.
  void removeActions(unsigned events);
  bool hasActions(unsigned events) const;
  // Runs the actions of `events`, in the order they were added.
  void sendActions(unsigned events);

  // --- State ----------------------------------------------------------------------------
  bool isEnabled() const { return m_enabled; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return m_selected; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return m_highlighted; }
  virtual void setHighlighted(bool highlighted);
  // The controlState mask of the three flags.
  unsigned state() const;
  bool isTracking() const { return m_tracking; }
  ContentHorizontalAlignment contentHorizontalAlignment() const { return m_horizontal; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a) {
    m_horizontal = a;
    setNeedsLayout();
  }
  ContentVerticalAlignment contentVerticalAlignment() const { return m_vertical; }
  void setContentVerticalAlignment(ContentVerticalAlignment a) {
    m_vertical = a;
    setNeedsLayout();
  }

  // --- Touches: down highlights, up inside sends TouchUpInside --------------------------------
  std::shared_ptr<View> hitTest(Point point) override;
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 protected:
  // Called for a touch that ended inside the control, before TouchUpInside is sent
  // (switches and segmented controls change their value here).
  virtual void touchUpInside(const Touch& touch) { (void)touch; }
  // Called whenever the state mask may have changed.
  virtual void stateDidChange() {}

 private:
  struct Entry {
    ActionId id;
    unsigned events;
    Action action;
  };
  std::vector<Entry> m_actions;
  ActionId m_nextId = 1;
  bool m_enabled = true;
  bool m_selected = false;
  bool m_highlighted = false;
  bool m_tracking = false;
  bool m_touchInside = false;  // where the tracked touch was last
  ContentHorizontalAlignment m_horizontal = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment m_vertical = ContentVerticalAlignment::Center;
};

}  // namespace kit
