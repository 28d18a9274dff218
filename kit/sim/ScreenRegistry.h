#pragma once
// Every screen class the app has, by name, with a way to make one: the developer
// menu lists them so that a person can open screens that nothing in the app opens
// any more, and scripts can open them by name. The app registers its screens at
// start-up; the kit knows none of them. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class ViewController;
}

namespace kit::sim {

class ScreenRegistry {
 public:
  using Factory = std::function<std::shared_ptr<ViewController>()>;

  static ScreenRegistry& shared();

  // Adds (or replaces) a screen class.
  void add(const std::string& name, Factory factory);
  // Names in the order added.
  std::vector<std::string> names() const;
  bool contains(const std::string& name) const;
  // A new screen of the class; null for an unknown name.
  std::shared_ptr<ViewController> make(const std::string& name) const;
  // Makes the screen and presents it over the key window's top controller, pushed
  // over an empty first screen of a navigation controller, so it has its bar and
  // leaves by back or by popping itself (the presentation then goes). False when
  // unknown or there is no window.
  bool open(const std::string& name) const;
  // Takes down every screen open() showed that is still presented (with whatever
  // they presented in turn); false when none is.
  bool closeOpened() const;

  // What an opened screen is put in (the app's own navigation controller); a plain
  // navigation controller by default.
  using Container = std::function<std::shared_ptr<ViewController>(std::shared_ptr<ViewController> screen)>;
  void setContainer(Container container) { m_container = std::move(container); }

  void clear() { m_entries.clear(); }

 private:
  struct Entry {
    std::string name;
    Factory factory;
  };
  std::vector<Entry> m_entries;
  Container m_container;
  mutable std::vector<std::weak_ptr<ViewController>> m_opened;  // what open() presented
};

}  // namespace kit::sim
