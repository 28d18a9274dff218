#include "classes/CreateOwnChildViewController.h"

#include "kit/ui/Color.h"
#include "kit/ui/Label.h"

namespace hl {

void CreateOwnChildViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(m_group ? kChangeTitle : kCreateTitle);
  titleLabel()->setTextColor(kit::Color::black());
}

}  // namespace hl
