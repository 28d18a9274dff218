#pragma once
// An item of a navigation bar: a title, an image or a custom view, with an action.
// Owned by the navigation item that shows it. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "kit/ui/Color.h"
#include "kit/ui/Image.h"

namespace kit {

class View;

enum class BarButtonStyle { Plain, Bordered, Done };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  using Action = std::function<void(BarButtonItem& item)>;

  BarButtonItem() = default;
  BarButtonItem(std::string title, BarButtonStyle style, Action action = {})
      : m_title(std::move(title)), m_style(style), m_action(std::move(action)) {}
  BarButtonItem(ImagePtr image, BarButtonStyle style, Action action = {})
      : m_image(std::move(image)), m_style(style), m_action(std::move(action)) {}
  explicit BarButtonItem(std::shared_ptr<View> customView) : m_customView(std::move(customView)) {}
  // The toolbar's stretching gap: no title, no action, the room the other items leave.
  static std::shared_ptr<BarButtonItem> flexibleSpace() {
    auto item = std::make_shared<BarButtonItem>();
    item->m_flexible = true;
    return item;
  }
  bool isFlexibleSpace() const { return m_flexible; }

  const std::string& title() const { return m_title; }
  void setTitle(std::string title) { m_title = std::move(title); }
  const ImagePtr& image() const { return m_image; }
  void setImage(ImagePtr image) { m_image = std::move(image); }
  const std::shared_ptr<View>& customView() const { return m_customView; }
  void setCustomView(std::shared_ptr<View> view) { m_customView = std::move(view); }
  BarButtonStyle style() const { return m_style; }
  void setStyle(BarButtonStyle style) { m_style = style; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  const Color& tintColor() const { return m_tintColor; }
  void setTintColor(const Color& color) { m_tintColor = color; }
  int tag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }
  void setAction(Action action) { m_action = std::move(action); }
  // What a tap on the item does: runs the action when enabled.
  void trigger() {
    if (m_enabled && m_action) {
      auto keep = shared_from_this();
      auto action = m_action;
      action(*this);
    }
  }

 private:
  std::string m_title;
  ImagePtr m_image;
  std::shared_ptr<View> m_customView;
  BarButtonStyle m_style = BarButtonStyle::Plain;
  Action m_action;
  bool m_enabled = true;
  Color m_tintColor = Color::clear();
  int m_tag = 0;
  bool m_flexible = false;
};

}  // namespace kit
