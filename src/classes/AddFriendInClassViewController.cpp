/*
 * Loads a class's members and shows them as rows that open a profile. requestData() sends the
 * class id, parseWaitAuditReturnList() rebuilds the list from the answer, and the table methods
 * read that list. Row taps and picture taps meet in openMember(). Removal runs in steps: the
 * cell's report stores the member id, an alert asks for confirmation, kickoffMember() sends the
 * request, and success loads the list anew.
 */
#include "classes/AddFriendInClassViewController.h"

#include "contacts/PersonalDetailViewController.h"
#include "contacts/UserDetailViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/RemindUnDataView.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kMemberListCellIdentifier = "waitAuditViewCell";

void memberListTip(const std::shared_ptr<kit::View>& view, const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view, 1);
}

}  // namespace

AddFriendInClassViewController::AddFriendInClassViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, true, false, false) {}

void AddFriendInClassViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  setTitle("成员列表");
  view()->setBackgroundColor(Expanded::colorWithHexString("#EFFAFE").value_or(kit::Color::whiteColor()));
}

// --- Loading -----------------------------------------------------------------------------------------------

void AddFriendInClassViewController::requestData(bool isRefresh) {
  (void)isRefresh;
  // The class record has to be set before loading; it supplies the id for the request.
  if (!m_dto) {
    // No class to ask about: nothing is sent, the list shows that it has nothing.
    reloadDeals();
    remindUnDataView()->setHidden(false);
    return;
  }
  showWaitingView();
  // The callbacks hold the screen strongly, so it stays alive until the answer arrives, even if it
  // has been popped by then.
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().getClassroomMemberListAll(
      m_dto->classroomIDStr.value_or(""),
      [self](const kit::Json& answer) {
        // The waiting view goes first: hiding it takes the top HUD, the tip included.
        self->removeWaitingView();
        // A refusal shows the platform's message and leaves the members already listed as they
        // are.
        if (!envelope::retSucceeded(answer)) {
          memberListTip(self->view(), envelope::msg(answer));
        } else {
          self->parseWaitAuditReturnList(answer);
        }
        // Reached after a success and a refusal alike; the failure callback makes the same call,
        // so no outcome skips it.
        self->reloadDeals();
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        memberListTip(self->view(), "请求失败");
        self->reloadDeals();
      });
}

void AddFriendInClassViewController::parseWaitAuditReturnList(const kit::Json& answer) {
  // Emptied before "data" is looked up, so an accepted answer without that array leaves an empty
  // list rather than the old one.
  m_addFriendList.clear();
  if (const kit::Json* data = DictArrayForKey(answer, "data")) {
    // Each element becomes one record in the order received, so row n shows element n.
    for (const kit::Json& element : *data) m_addFriendList.emplace_back().encodeFromDictionary(element);
  }
  tableView()->reloadData();
}

// --- Opening a member --------------------------------------------------------------------------------------

void AddFriendInClassViewController::openMember(int row) {
  // The row comes from a cell or the table and is checked against the present list, which a reload
  // may have shortened.
  if (row < 0 || row >= static_cast<int>(m_addFriendList.size())) return;
  const AddFriendListDTO& member = m_addFriendList[row];
  auto navigation = navigationController();
  if (!navigation) return;
  const auto me = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID");
  // The user's own row is found by comparing ids: with "42" stored, the member whose friendUserId
  // is "42" opens the personal page and the others the general one. With no stored id, every row
  // opens the general page.
  if (me && member.friendUserId == *me) {
    auto own = std::make_shared<PersonalDetailViewController>();
    own->setShowEditBtnStr("1");
    navigation->pushViewController(own, true);
    return;
  }
  auto other = std::make_shared<UserDetailViewController>();
  other->setMyNewFriendListDTO(member);
  navigation->pushViewController(other, true);
}

void AddFriendInClassViewController::imageExViewDidOkClassListTableViewCellDelegate(
    LumoImageViewEx&, const std::optional<kit::IndexPath>& index) {
  // A picture that carries no index path is ignored.
  if (index) openMember(index->row);
}

void AddFriendInClassViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  openMember(indexPath.row);
}

// --- Removing a member -------------------------------------------------------------------------------------

bool AddFriendInClassViewController::cellBtnActionAddFriendTableViewCellDelegate(kit::Button&,
                                                                                 const std::string& classMemberId) {
  // Stored before the alert is shown, because the alert's answer brings only a button index;
  // kickoffMember() takes the id from here.
  m_deleteMemberID = classMemberId;
  auto alert = std::make_shared<kit::AlertView>("删除班级成员列表", "是否确定删除该成员",
                                                std::static_pointer_cast<kit::AlertViewDelegate>(shared_from(this)),
                                                "取消", std::vector<std::string>{"确定"});
  alert->show();
  return true;
}

void AddFriendInClassViewController::clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) {
  // Decided by the title, not the index, so the test does not depend on the order of the buttons.
  // The title must match the one given to the alert above.
  if (alert.buttonTitleAtIndex(buttonIndex) == "确定") kickoffMember();
}

// Relies on m_deleteMemberID, set when the alert was raised. Without a class record the class id
// goes out as an empty string.
void AddFriendInClassViewController::kickoffMember() {
  showWaitingView();
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().kickoffClassroomMember(
      m_deleteMemberID, m_dto ? m_dto->classroomIDStr.value_or("") : std::string(),
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        if (envelope::retSucceeded(answer)) {
          memberListTip(self->view(), "删除成功");
          // The row is not taken out locally; the whole list is fetched again, so what is shown is
          // the platform's own state.
          self->requestData(true);
        } else {
          memberListTip(self->view(), envelope::msg(answer));
        }
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        memberListTip(self->view(), "网络请求失败");
      });
}

// --- The table ---------------------------------------------------------------------------------------------

int AddFriendInClassViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(m_addFriendList.size());
}

std::shared_ptr<kit::TableViewCell> AddFriendInClassViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The cast gives null both when no cell can be reused and when the cell is of another class;
  // either way a new one is made.
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell(kMemberListCellIdentifier));
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, kMemberListCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    cell->setAccessoryType(kit::CellAccessoryType::DisclosureIndicator);
  }
  // Set on reused cells as well, so that the cell reports to this screen.
  cell->delegate = std::static_pointer_cast<ClassListTableViewCellDelegate>(shared_from(this));
  // A row beyond the list still gets a cell, only without new data, since the table needs a cell
  // back.
  if (indexPath.row < static_cast<int>(m_addFriendList.size())) {
    cell->classAddFriendListViewItem(m_addFriendList[indexPath.row], m_classState, indexPath);
  }
  return cell;
}

double AddFriendInClassViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return 65; }

// Tiny but not zero; the header takes no visible room.
double AddFriendInClassViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.0000001; }

}  // namespace hl
