#pragma once
// What a controller shows in a navigation bar while it is on top: a title or title
// view and the left, right and back items. Owned by its controller. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/BarButtonItem.h"

namespace kit {

class View;

class NavigationItem {
 public:
  const std::string& title() const { return m_title; }
  void setTitle(std::string title) { m_title = std::move(title); }
  const std::shared_ptr<View>& titleView() const { return m_titleView; }
  void setTitleView(std::shared_ptr<View> view) { m_titleView = std::move(view); }
  const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return m_left; }
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) { m_left = std::move(item); }
  const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return m_right; }
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) { m_right = std::move(item); }
  const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return m_back; }
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { m_back = std::move(item); }
  bool hidesBackButton() const { return m_hidesBackButton; }
  void setHidesBackButton(bool hides) { m_hidesBackButton = hides; }
  const std::string& prompt() const { return m_prompt; }
  void setPrompt(std::string prompt) { m_prompt = std::move(prompt); }

 private:
  std::string m_title;
  std::string m_prompt;
  std::shared_ptr<View> m_titleView;
  std::shared_ptr<BarButtonItem> m_left;
  std::shared_ptr<BarButtonItem> m_right;
  std::shared_ptr<BarButtonItem> m_back;
  bool m_hidesBackButton = false;
};

}  // namespace kit
