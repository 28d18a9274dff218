#pragma once
// A bar of items along the bottom of a screen or above an input view: titled items
// (shown as buttons, bordered or plain) and flexible spaces that share the room the
// titled items leave. A tap on an item's button triggers the item.
//
// Owned by its superview or by the responder whose accessory it is. Main thread only.
#include <memory>
#include <vector>

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/View.h"

namespace kit {

enum class BarStyle { Default, Black };

class Toolbar : public View {
 public:
  static constexpr double kDefaultHeight = 44;
  static constexpr double kItemPadding = 10;

  Toolbar();
  explicit Toolbar(const Rect& frame);

  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return m_items; }
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items);
  BarStyle barStyle() const { return m_barStyle; }
  void setBarStyle(BarStyle style) { m_barStyle = style; }

  // The button that shows `item` (null for a flexible space or an item not on the bar).
  std::shared_ptr<Button> buttonForItem(const BarButtonItem& item) const;
  // The first item titled `title`, or null.
  std::shared_ptr<BarButtonItem> itemTitled(const std::string& title) const;

  void layoutSubviews() override;
  // The width it is given (the screen's when it has none yet), 44 high.
  Size sizeThatFits(Size size) const override;

 private:
  std::vector<std::shared_ptr<BarButtonItem>> m_items;
  std::vector<std::shared_ptr<Button>> m_buttons;  // one per item; null for spaces
  BarStyle m_barStyle = BarStyle::Default;
};

}  // namespace kit
