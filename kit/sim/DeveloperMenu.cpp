#include "kit/sim/DeveloperMenu.h"

#include <algorithm>

#include "kit/sim/ScreenRegistry.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"

namespace kit::sim {

bool DeveloperMenu::present() {
  auto window = Application::shared().keyWindow();
  auto top = window ? window->topViewController() : nullptr;
  if (!top) return false;
  auto menu = std::make_shared<DeveloperMenu>();
  top->presentViewController(std::make_shared<NavigationController>(menu), false);
  return true;
}

void DeveloperMenu::viewDidLoad() {
  setTitle("Screens");
  auto self = std::static_pointer_cast<DeveloperMenu>(shared_from_this());
  navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(
      "关闭", BarButtonStyle::Plain, [weak = std::weak_ptr<DeveloperMenu>(self)](BarButtonItem&) {
        if (auto menu = weak.lock()) menu->close({});
      }));
  // Back to the app from any depth: a screen opened here that has no way back of its
  // own (a tab page's bar holds other buttons) goes with the menu.
  navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(
      "回到应用", BarButtonStyle::Plain, [weak = std::weak_ptr<DeveloperMenu>(self)](BarButtonItem&) {
        if (auto menu = weak.lock()) menu->close([] { ScreenRegistry::shared().closeOpened(); });
      }));
  // Below the status bar and the navigation bar, which lie over the view's top.
  constexpr double kBarsHeight = 64;
  Rect frame = view()->bounds();
  frame.origin.y = kBarsHeight;
  frame.size.height = std::max(0.0, frame.size.height - kBarsHeight);
  m_table = std::make_shared<TableView>(frame);
  m_table->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  m_table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
  m_table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
  view()->addSubview(m_table);
}

void DeveloperMenu::close(std::function<void()> then) {
  // The menu was presented inside a navigation controller: that is what goes.
  std::shared_ptr<ViewController> presented = navigationController();
  if (!presented) presented = shared_from_this();
  presented->dismissViewController(false, std::move(then));
}

int DeveloperMenu::numberOfRowsInSection(TableView&, int) {
  return static_cast<int>(ScreenRegistry::shared().names().size());
}

std::shared_ptr<TableViewCell> DeveloperMenu::cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell("screen");
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "screen");
  auto names = ScreenRegistry::shared().names();
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(names.size())) {
    cell->textLabel()->setText(names[static_cast<std::size_t>(indexPath.row)]);
    cell->textLabel()->setFont(Font::system(15));
  }
  cell->setAccessoryType(CellAccessoryType::DisclosureIndicator);
  return cell;
}

void DeveloperMenu::didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  auto names = ScreenRegistry::shared().names();
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(names.size())) return;
  std::string name = names[static_cast<std::size_t>(indexPath.row)];
  // The chosen screen replaces the menu.
  close([name] { ScreenRegistry::shared().open(name); });
}

}  // namespace kit::sim
