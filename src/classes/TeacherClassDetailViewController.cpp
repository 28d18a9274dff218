/*
 * Shows one class group below the navigation bar and turns the title of a tapped button into the
 * next screen. The content view reports taps to this controller as its delegate, and each screen
 * pushed receives the same group. For the roll call the members are first read from the local
 * database and cut into pages.
 */
#include "classes/TeacherClassDetailViewController.h"

#include "attendance/RollCallViewController.h"
#include "chat/SelectContactToChatViewController.h"
#include "classes/ClassNewMsgViewController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "store/sqliteADO.h"

namespace hl {

void TeacherClassDetailViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(kTitle);
  titleLabel()->setTextColor(kit::Color::black());
  view()->setBackgroundColor(kit::Color::rgb255(248, 248, 240));
  const kit::Rect screen = kit::Screen::mainBounds();
  const double top = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  // The height loses the same `top` that the origin gains, so the view ends at the bottom of the
  // screen.
  m_content = ClassDetailView::initWithFrame(kit::Rect(0, top, screen.width(), screen.height() - top), m_currentGroup);
  m_content->m_delegate = std::static_pointer_cast<ClassDetailViewDelegate>(shared_from(this));
  view()->addSubview(m_content);
}

std::vector<std::vector<ADTIMContacter>> TeacherClassDetailViewController::rollCallPages(
    std::vector<ADTIMContacter> members) {
  std::vector<std::vector<ADTIMContacter>> pages;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Twelve members give pages of 5, 5 and 2, and the one at i = 7 lands on the second page with
    // m_index 2. A page is opened only when a member is there to fill it, so back() is valid below
    // and an empty list gives no pages.
    if (i % 5 == 0) pages.emplace_back();
    members[i].m_index = static_cast<std::int32_t>(i % 5);
    pages.back().push_back(std::move(members[i]));
  }
  return pages;
}

void TeacherClassDetailViewController::onSelectBtn(const std::string& title) {
  auto navigation = navigationController();
  if (!navigation) return;
  std::shared_ptr<kit::ViewController> next;
  if (title == "对话家长") {
    next = std::make_shared<SelectContactToChatViewController>(m_currentGroup);
  } else if (title == "评点表现") {
    next = std::make_shared<SelectContactToChatViewController>(m_currentGroup, true);
  } else if (title == "点名学生") {
    next = std::make_shared<RollCallViewController>(
        rollCallPages(sqliteADO::queryAllContactFromDBWith(m_currentGroup.m_strGroupId)), m_currentGroup);
  } else {
    // Every title not matched above ends here.
    next = std::make_shared<ClassNewMsgViewController>(m_currentGroup);
  }
  navigation->pushViewController(next, true);
}

}  // namespace hl
