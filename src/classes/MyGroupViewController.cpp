/*
 * Runs the group list from two vectors: m_groups holds the last fetched list, and m_shown the rows
 * the table draws, which a search narrows. Appearing, pulling down, creating a group and the two
 * notifications lead to dataFromServerForGroup, except when an appearance can settle a rename from
 * the store. A successful answer goes through parseGroupList into both vectors and the store, and
 * the table reload is posted to the main loop. Overlapping fetches share one waiting view, counted
 * by m_fetches. The notification observers live from viewWillAppear to viewWillDisappear.
 */
#include "classes/MyGroupViewController.h"

#include "chat/ChatMainViewController.h"
#include "classes/GroupInfo.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kMyGroupCellId = "cellId";

// A text that is no colour gives a transparent one instead of failing.
kit::Color myGroupColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

// ASCII letters in lower case; every other byte as it is (full-width and accented
// Latin letters keep their case, so the search matches them only as typed).
std::string myGroupLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

// --- The row ---------------------------------------------------------------------------------------------

MyGroupCell::MyGroupCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kMyGroupCellId) {
  const double w = kit::Screen::mainBounds().width();
  contentView()->setBackgroundColor(kit::Color::whiteColor());
  m_nameLabel = std::make_shared<kit::Label>(kit::Rect(15, 20, w - 15, 22));
  m_nameLabel->setFont(kit::Font::system(20));
  m_nameLabel->setTextColor(kit::Color::black());
  m_nameLabel->setBackgroundColor(kit::Color::clear());
  contentView()->addSubview(m_nameLabel);
  // At 62 and 1 high, the line fills the last point of the 63-point row, so it has to move if
  // heightForRowAtIndexPath changes.
  auto line = std::make_shared<kit::ImageView>(kit::Rect(0, 62, w, 1));
  line->setImage(kit::Image::named("line_2.png"));
  contentView()->addSubview(line);
}

void MyGroupCell::setData(const ADTIMGroup& group) { m_nameLabel->setText(group.m_strGroupName); }

// --- The screen ----------------------------------------------------------------------------------------

MyGroupViewController::MyGroupViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, true, false, true) {}

MyGroupViewController::~MyGroupViewController() {
  // Covers a screen destroyed without having disappeared first: the observations are keyed by this
  // member's address, which means nothing once the object is gone.
  kit::NotificationCenter::defaultCenter().removeObserver(&m_visibleObserver);
}

void MyGroupViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  const double w = kit::Screen::mainBounds().width();
  setTitle("我的群组");
  if (titleLabel()) titleLabel()->setText("我的群组");
  m_rightBtn->setFrame(kit::Rect(w - 100, 20, 100, 44));
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  // Drops the tap actions the button already carries, so that a press does not run them besides
  // createGroup. The new action is on TouchDown and so fires as soon as the finger lands.
  m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
  // The screen holds the button and the button holds the action, so a strong pointer here would
  // keep the screen alive in a cycle.
  std::weak_ptr<MyGroupViewController> weak = kit::shared_from(this);
  m_rightBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->createGroup();
  });
  // 85 points wide in a 100-point button: the right-aligned text ends 15 points before the
  // screen's edge.
  m_createLabel = std::make_shared<kit::Label>(kit::Rect(0, 0, 100 - 15, 44));
  m_createLabel->setText("创建");
  m_createLabel->setTextColor(kit::Color::whiteColor());
  m_createLabel->setTextAlignment(kit::TextAlignment::Right);
  m_rightBtn->addSubview(m_createLabel);
  createSearchAndTableView();
}

// Stacks the search bar and the table without overlap: the bar starts at 64 and is 45 high, so the
// table starts at 109 and takes the rest of the screen's height. The two numbers have to change
// together.
void MyGroupViewController::createSearchAndTableView() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();
  auto self = kit::shared_from(this);
  m_searchBackgroundView = std::make_shared<kit::View>(kit::Rect(0, 64, w, 45));
  m_searchBackgroundView->setBackgroundColor(myGroupColour("#EBECED"));
  auto box = std::make_shared<kit::View>(kit::Rect(10, 5, w - 100, 35));
  box->setBackgroundColor(kit::Color::whiteColor());
  box->setCornerRadius(8);
  m_searchTextField = std::make_shared<kit::TextField>(kit::Rect(10, 0, w - 120, 35));
  m_searchTextField->setPlaceholder("搜索");
  auto icon = std::make_shared<kit::ImageView>(kit::Rect(0, 5, 20, 20));
  icon->setImage(kit::Image::named("search-class"));
  m_searchTextField->setLeftView(icon);
  m_searchTextField->setLeftViewMode(kit::TextFieldViewMode::Always);
  m_searchTextField->setBackgroundColor(kit::Color::clear());
  m_searchTextField->setReturnKeyType(kit::ReturnKeyType::Search);
  m_searchTextField->setFont(kit::Font::system(14));
  m_searchTextField->setClearsOnBeginEditing(true);
  m_searchTextField->setCornerRadius(8);
  m_searchTextField->setClearButtonMode(kit::TextFieldViewMode::Always);
  m_searchTextField->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
  box->addSubview(m_searchTextField);
  m_searchBackgroundView->addSubview(box);

  // The login type picks the look of the search button. With a type other than "1" or "2", or none
  // stored, no button is made and m_searchBtn stays null, so users of searchBtn() must check it.
  const std::string type = LoginUserUtil::userLoginSelectType().value_or("");
  const kit::Rect buttonFrame(w - 80, 7, 73, 30);
  if (type == "1") {
    m_searchBtn = std::make_shared<kit::Button>(buttonFrame);
    m_searchBtn->setBackgroundImage(kit::Image::named("search_class_image"));
  } else if (type == "2") {
    m_searchBtn = std::make_shared<kit::Button>(buttonFrame);
    m_searchBtn->setBackgroundColor(myGroupColour("#60CDF6"));
    m_searchBtn->setImage(kit::Image::named("search@2x 16-34-30-141"));
    // Leaves the icon an area of 19 by 20 in the 73 by 30 button: 73 - 27 - 27 and 30 - 5 - 5.
    m_searchBtn->setImageEdgeInsets(kit::EdgeInsets{5, 27, 5, 27});
    m_searchBtn->setCornerRadius(8);
    m_searchBtn->setBorderColor(kit::Color::whiteColor());
    m_searchBtn->setBorderWidth(0.5);
    m_searchBtn->titleLabel()->setFont(kit::Font::system(14));
    m_searchBtn->setTitleColor(kit::Color::rgb255(0, 130, 204));
  }
  if (m_searchBtn) {
    std::weak_ptr<MyGroupViewController> weak = self;
    m_searchBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto screen = weak.lock()) screen->searchBtnAction();
    });
    m_searchBackgroundView->addSubview(m_searchBtn);
  }
  view()->addSubview(m_searchBackgroundView);

  tableView()->setFrame(kit::Rect(0, 109, w, screen.height() - 109));
  tableView()->setBackgroundColor(myGroupColour("#EBECED"));
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
}

void MyGroupViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  std::optional<ADTIMGroup> stored;
  // m_selectGroup is the group whose chat was opened last, so this runs on the way back from that
  // chat, where the name in the store may have changed.
  if (m_selectGroup) stored = sqliteADO::queryGroupWith(m_selectGroup->m_strGroupId);
  // A selected group that is missing from the store, is not self-made or has kept its name leads
  // to a normal fetch, as does having no selection. After a rename is taken over the names agree
  // again, so the next appearance fetches.
  if (stored && stored->isSelfCreateGroup && stored->m_strGroupName != m_selectGroup->m_strGroupName) {
    // Renamed meanwhile: the stored name, without asking the platform.
    for (auto* list : {&m_groups, &m_shown}) {
      for (auto& group : *list) {
        if (group.m_strGroupId == stored->m_strGroupId) group.m_strGroupName = stored->m_strGroupName;
      }
    }
    m_selectGroup->m_strGroupName = stored->m_strGroupName;
    tableView()->reloadData();
  } else {
    dataFromServerForGroup();
  }
  std::weak_ptr<MyGroupViewController> weak = kit::shared_from(this);
  auto& center = kit::NotificationCenter::defaultCenter();
  // Two appearances without a disappearance between them would otherwise register the observers
  // twice, and one notification would then show two tips and start two fetches.
  center.removeObserver(&m_visibleObserver);
  center.addObserver(&m_visibleObserver, groups::kDissolveNotification, [weak](const kit::Notification& n) {
    if (auto screen = weak.lock()) {
      // The text to show travels in userInfo; anything but a string there becomes an empty tip,
      // and the list is fetched all the same.
      screen->handleDissolveGroup(n.userInfo.is_string() ? n.userInfo.get<std::string>() : "");
    }
  });
  center.addObserver(&m_visibleObserver, groups::kCreateNotification, [weak](const kit::Notification& n) {
    auto screen = weak.lock();
    if (!screen) return;
    // The cast is unchecked: whoever posts this notification must pass an ADTIMGroup or null as
    // its object. The pointer is used just during the call and not kept.
    const auto* group = static_cast<const ADTIMGroup*>(n.object);
    screen->handleCreateGroup(group ? group->m_strGroupName : "");
  });
}

void MyGroupViewController::viewWillDisappear(bool animated) {
  kit::NotificationCenter::defaultCenter().removeObserver(&m_visibleObserver);
  SpeRefreshAndLoadViewController::viewWillDisappear(animated);
}

// --- Fetching ------------------------------------------------------------------------------------------

void MyGroupViewController::requestData(bool) { dataFromServerForGroup(); }

void MyGroupViewController::createGrouSucToUpdateGroupList() { dataFromServerForGroup(); }

void MyGroupViewController::endFetch() {
  // One waiting view for the fetches in flight (the first appearance and the automatic
  // pull-down overlap); it hides itself after half a second, and the last answer ends it
  // sooner.
  if (m_fetches > 0 && --m_fetches == 0 && m_spinner) {
    m_spinner->hide(true);
    m_spinner.reset();
  }
}

void MyGroupViewController::dataFromServerForGroup() {
  // Just the fetch that finds the count at 0 puts up a waiting view. It has to be shown before
  // HUDForView looks it up, since m_spinner is what endFetch later hides.
  if (m_fetches++ == 0) {
    showWaitingView();
    m_spinner = kit::ProgressHUD::HUDForView(view());
  }
  // The strong pointer keeps the screen alive until the answer comes, even if it was popped
  // meanwhile, so the callbacks can use it without a check.
  auto self = kit::shared_from(this);
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      groups::findGroupList(),
      [self](const kit::Json& answer) {
        // Runs first in the success and the failure callback alike; an outcome that skipped it
        // would leave isFetching() true and the waiting view without its early end.
        self->endFetch();
        if (!groups::succeeded(answer)) {
          // A refusal by the platform shows its own message and leaves both vectors and the store
          // as they were.
          PubllicMaskViewHelper::showTipViewWith(groups::textOf(answer, "msg"), self->view(), 1);
        } else {
          auto it = answer.find("data");
          if (it != answer.end() && it->is_array()) {
            self->parseGroupList(*it);
          } else {
            // No list at all says nothing of the user's groups: the stored ones stay.
            self->m_groups.clear();
            self->m_shown.clear();
          }
          // Reached for an empty list as well as for an answer without one.
          if (self->m_groups.empty()) PubllicMaskViewHelper::showTipViewWith(std::string("无内容"), self->view(), 1);
        }
        // Posted, not called, so the vectors are already changed while the table still counts its
        // old rows; cellForRowAtIndexPath and didSelectRowAtIndexPath check their index for that
        // reason. A failed fetch posts it too.
        kit::RunLoop::main().post([self] { self->reloadDeals(); });
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->endFetch();
        PubllicMaskViewHelper::showTipViewWith(std::string(groups::kRequestFailed), self->view(), 1);
        kit::RunLoop::main().post([self] { self->reloadDeals(); });
      });
}

void MyGroupViewController::parseGroupList(const kit::Json& data) {
  m_groups = groups::listedGroups(data);
  // A fresh list is shown in full, whatever was searched before; the next search filters it again.
  m_shown = m_groups;
  // The platform's list is the truth for self-made groups, an empty one too.
  groups::replaceSelfMadeGroups(m_groups);
}

// --- Actions -------------------------------------------------------------------------------------------

void MyGroupViewController::createGroup() {
  auto create = std::make_shared<CreateGroupViewController>();
  create->delegate = std::static_pointer_cast<CreateGroupViewControllerDelegate>(kit::shared_from(this));
  if (auto navigation = navigationController()) navigation->pushViewController(create, true);
}

std::vector<ADTIMGroup> MyGroupViewController::matching(const std::vector<ADTIMGroup>& groups,
                                                        const std::string& text) {
  // Searching for nothing brings the full list back.
  if (text.empty()) return groups;
  const std::string needle = myGroupLower(text);
  std::vector<ADTIMGroup> out;
  for (const auto& group : groups) {
    // Both sides are lowered before comparing: the text "ab" finds "LAB 3", because "lab 3"
    // contains "ab".
    if (group.m_strGroupName.empty() || myGroupLower(group.m_strGroupName).find(needle) != std::string::npos) {
      out.push_back(group);
    }
  }
  return out;
}

void MyGroupViewController::searchBtnAction() {
  m_searchTextField->resignFirstResponder();
  const std::string text = m_searchTextField->text();
  // Exactly 100 units still pass; 101 show the tip and leave the rows as they are.
  if (kit::text::length(text) > kMaxSearchLength) {
    PubllicMaskViewHelper::showTipViewWith(std::string("搜索文字不能大于100"), view(), 1);
    return;
  }
  // Filters the full list and not the rows on show, so a second search does not narrow the result
  // of the first.
  m_shown = matching(m_groups, text);
  tableView()->reloadData();
}

// Just closes the keyboard; the rows change when searchBtnAction runs.
bool MyGroupViewController::textFieldShouldReturn(kit::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void MyGroupViewController::textFieldDidEndEditing(kit::TextField& field) {
  SpeRefreshAndLoadViewController::textFieldDidEndEditing(field);
  field.resignFirstResponder();
}

void MyGroupViewController::handleDissolveGroup(const std::string& text) {
  // The tip goes up before the fetch, whose answer then removes the dissolved group from the rows
  // if the platform no longer lists it.
  PubllicMaskViewHelper::showTipViewWith(text, view(), 2);
  dataFromServerForGroup();
}

void MyGroupViewController::handleCreateGroup(const std::string& name) {
  PubllicMaskViewHelper::showTipViewWith("您已被加入新的群组:" + name, view(), 2);
  dataFromServerForGroup();
}

// --- The table -------------------------------------------------------------------------------------------

int MyGroupViewController::numberOfRowsInSection(kit::TableView&, int) { return static_cast<int>(m_shown.size()); }

std::shared_ptr<kit::TableViewCell> MyGroupViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                  const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<MyGroupCell>(table.dequeueReusableCell(kMyGroupCellId));
  if (!cell) {
    cell = std::make_shared<MyGroupCell>();
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    cell->setBackgroundColor(kit::Color::clear());
  }
  // An index past the end can come up between a shorter answer and the posted reload; the cell
  // then keeps whatever name it had.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(m_shown.size())) cell->setData(m_shown[indexPath.row]);
  return cell;
}

double MyGroupViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return 63; }
double MyGroupViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.00001; }
double MyGroupViewController::heightForFooterInSection(kit::TableView&, int) { return 0.00001; }

void MyGroupViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_shown.size())) return;
  // Copied, so it outlasts later changes to m_shown; viewWillAppear compares its name with the
  // stored one on return.
  m_selectGroup = m_shown[indexPath.row];
  // The group's conversation from the row's own record: a group the store could not
  // keep still opens as the user's own group, under its listed name.
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ChatMainViewController>(*m_selectGroup), true);
  }
}

}  // namespace hl
