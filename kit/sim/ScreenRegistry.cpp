#include "kit/sim/ScreenRegistry.h"

#include <algorithm>

#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit::sim {

ScreenRegistry& ScreenRegistry::shared() {
  static ScreenRegistry registry;
  return registry;
}

void ScreenRegistry::add(const std::string& name, Factory factory) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
  if (it != m_entries.end()) {
    it->factory = std::move(factory);
    return;
  }
  m_entries.push_back({name, std::move(factory)});
}

std::vector<std::string> ScreenRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& e : m_entries) out.push_back(e.name);
  return out;
}

bool ScreenRegistry::contains(const std::string& name) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
}

std::shared_ptr<ViewController> ScreenRegistry::make(const std::string& name) const {
  for (const auto& e : m_entries)
    if (e.name == name && e.factory) return e.factory();
  return nullptr;
}

bool ScreenRegistry::open(const std::string& name) const {
  auto window = Application::shared().keyWindow();
  if (!window) return false;
  auto screen = make(name);
  if (!screen) return false;
  std::shared_ptr<ViewController> shown = screen;
  if (!std::dynamic_pointer_cast<NavigationController>(screen))
    shown = m_container ? m_container(screen) : std::make_shared<NavigationController>(screen);
  if (!shown) shown = screen;
  auto top = window->topViewController();
  if (!top) {
    window->setRootViewController(shown);
    return true;
  }
  top->presentViewController(shown, false);
  return true;
}

}  // namespace kit::sim
