#pragma once
// The simulator's developer menu: a list of every registered screen class; a tap
// opens that screen over the app (see ScreenRegistry), "关闭" closes the menu and
// "回到应用" closes it with every screen it opened.
// Presented by the simulator window's menu key. Main thread only.
#include <functional>
#include <memory>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit::sim {

class DeveloperMenu : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  // Presents the menu over the key window's top controller; false without a window.
  static bool present();

  void viewDidLoad() override;
  int numberOfRowsInSection(TableView& table, int section) override;
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;

 private:
  // Takes the menu off the screen, then runs `then`.
  void close(std::function<void()> then);

  std::shared_ptr<TableView> m_table;
};

}  // namespace kit::sim
