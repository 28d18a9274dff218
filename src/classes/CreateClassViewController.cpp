#include "classes/CreateClassViewController.h"

#include "kit/ui/Color.h"
#include "kit/ui/Label.h"

namespace hl {

void CreateClassViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(m_currentGroup ? kChangeTitle : kCreateTitle);
  titleLabel()->setTextColor(kit::Color::black());
}

}  // namespace hl
