#include "kit/sim/ScreenRegistry.h"

#include <algorithm>

#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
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

namespace {

// The empty first screen under a screen the registry opens. The screen is pushed
// over it, so every way the screen leaves (its back button, a "确认" or a send that
// pops it) works as where the app pushes it; once this shows again the whole
// presentation goes.
class ScreenRegistryHost : public ViewController {
 public:
  void viewDidAppear(bool animated) override {
    ViewController::viewDidAppear(animated);
    if (auto navigation = navigationController()) navigation->dismissViewController(false);
  }
};

}  // namespace

bool ScreenRegistry::open(const std::string& name) const {
  auto window = Application::shared().keyWindow();
  if (!window) return false;
  auto screen = make(name);
  if (!screen) return false;
  std::shared_ptr<ViewController> shown = screen;
  // Containers (a tab bar, a navigation controller) are shown as they are.
  if (!std::dynamic_pointer_cast<NavigationController>(screen) && !std::dynamic_pointer_cast<TabBarController>(screen)) {
    auto host = std::make_shared<ScreenRegistryHost>();
    shown = m_container ? m_container(host) : std::make_shared<NavigationController>(host);
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(shown))
      navigation->pushViewController(screen, false);
    else
      shown = m_container ? m_container(screen) : std::make_shared<NavigationController>(screen);
  }
  if (!shown) shown = screen;
  m_opened.push_back(shown);
  auto top = window->topViewController();
  if (!top) {
    window->setRootViewController(shown);
    return true;
  }
  top->presentViewController(shown, false);
  return true;
}

bool ScreenRegistry::closeOpened() const {
  // The first opened screen still shown takes every later one down with it.
  for (const auto& weak : m_opened) {
    auto opened = weak.lock();
    if (!opened || !opened->presentingViewController()) continue;
    m_opened.clear();
    opened->dismissViewController(false);
    return true;
  }
  m_opened.clear();
  return false;
}

}  // namespace kit::sim
