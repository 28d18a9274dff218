/*
 * Shows class members as a table with one section per class. The first appearance sends the
 * request, and loadData() turns the answer into the groups in m_classroomsData, which the table
 * callbacks read directly. Each group carries its own open flag: a header tap changes it and
 * clickHeadView() reloads, so closed classes give no rows. Row and avatar taps find their member
 * through memberAt() and hand a copied record to the detail page. The page registers itself as
 * data source and delegate through shared_from(), so it must be owned by a shared pointer before
 * its view loads.
 */
#include "contacts/ClassroomAddressListViewController.h"

#include "contacts/PersonalDetailViewController.h"
#include "contacts/UserDetailViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

constexpr const char* kClassBookCell = "cell";

// `ret` read as a long integer, as the envelope reads it (0 when missing).
bool classBookSucceeded(const kit::Json& answer) { return answer.is_object() && envelope::retSucceeded(answer); }

}  // namespace

ClassroomAddressListViewController::ClassroomAddressListViewController() = default;

void ClassroomAddressListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  // The table fills the screen below the bar; taking kBarHeight off the height as well keeps its
  // lower edge at the screen's bottom.
  m_recipientTableView = std::make_shared<kit::TableView>(
      kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight), kit::TableViewStyle::Plain);
  auto self = shared_from(this);
  m_recipientTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_recipientTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_recipientTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_recipientTableView->setShowsVerticalScrollIndicator(false);
  view()->addSubview(m_recipientTableView);
}

void ClassroomAddressListViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Once per page: the base's request flag is set at creation and cleared here.
  if (!isRequest) return;
  // Cleared before the request goes out, so coming back while it is pending sends no second one.
  isRequest = false;
  showWaitingView();
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().classroomAddressList(
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        if (!classBookSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
          return;
        }
        self->loadData(answer);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string("请求失败"), self->view(), 1);
      });
}

void ClassroomAddressListViewController::loadData(const kit::Json& answer) {
  // The new list is built aside and moved in whole; an answer without "classdata" leaves the page
  // empty. Because the groups are new objects, open flags from an earlier load are not carried
  // over.
  std::vector<std::shared_ptr<ClassroomGroupDTO>> classes;
  m_friendsDataDic.clear();
  if (const kit::Json* list = DictArrayForKey(answer, "classdata")) {
    for (const kit::Json& element : *list) {
      auto group = std::make_shared<ClassroomGroupDTO>();
      group->encodeFromDictionary(element);
      // Keyed by classroom id: two classes of one name are two entries.
      m_friendsDataDic[group->classroomId.value_or("")] = group->classMemberList;
      // Moving empties group, so the map entry above has to be made first. Classes without an id
      // share the key "", where the last one stays; the list keeps them all.
      classes.push_back(std::move(group));
    }
  }
  m_classroomsData = std::move(classes);
  // A load before viewDidLoad() has no table to refresh; the groups are kept for it.
  if (m_recipientTableView) m_recipientTableView->reloadData();
}

// The pointer aims into a group's member list and holds only until loadData() replaces the groups.
// Out-of-range paths give null: with 2 classes, section 2 fails the first check, and row 0 of an
// empty class fails the second.
const ClassroomMemberDTo* ClassroomAddressListViewController::memberAt(const kit::IndexPath& indexPath) const {
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(m_classroomsData.size())) return nullptr;
  const auto& members = m_classroomsData[indexPath.section]->classMemberList;
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(members.size())) return nullptr;
  return &members[indexPath.row];
}

// Unset texts become empty ones, and both name fields take the nickname. The phone, classroom id
// and index stay unset.
AddFriendListDTO ClassroomAddressListViewController::personOf(const ClassroomMemberDTo& member) {
  AddFriendListDTO person;
  person.friendImage = member.avatar.value_or("");
  person.friendName = member.nickName.value_or("");
  person.friendUserId = member.userId.value_or("");
  person.friendRole = member.userRole.value_or("");
  person.userTureName = member.nickName.value_or("");
  person.ruf_auditStatus = "";
  return person;
}

int ClassroomAddressListViewController::numberOfSectionsInTableView(kit::TableView&) {
  return static_cast<int>(m_classroomsData.size());
}

int ClassroomAddressListViewController::numberOfRowsInSection(kit::TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(m_classroomsData.size())) return 0;
  const auto& group = m_classroomsData[section];
  // Each section shows its own class's members: two classes of one name keep theirs.
  return group->isOpened() ? static_cast<int>(group->classMemberList.size()) : 0;
}

std::shared_ptr<kit::TableViewCell> ClassroomAddressListViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<RecipientListTableViewCell>(table.dequeueReusableCell(kClassBookCell));
  if (!cell) {
    cell = std::make_shared<RecipientListTableViewCell>(kit::TableViewCellStyle::Default, kClassBookCell);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  cell->delegate = std::static_pointer_cast<RecipientListTableViewCellDelegate>(shared_from(this));
  if (const ClassroomMemberDTo* member = memberAt(indexPath)) {
    // The cell is given plain texts, with unset ones made empty.
    struct {
      std::string avatar, nickName, phone;
    } shown{member->avatar.value_or(""), member->nickName.value_or(""), member->phone.value_or("")};
    cell->creatClassroomAddressRecipientListCellItem(shown, indexPath);
  }
  return cell;
}

double ClassroomAddressListViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}

double ClassroomAddressListViewController::heightForHeaderInSection(kit::TableView&, int) { return kHeaderHeight; }

double ClassroomAddressListViewController::heightForFooterInSection(kit::TableView&, int) { return 0.00001; }

std::shared_ptr<kit::View> ClassroomAddressListViewController::viewForHeaderInSection(kit::TableView& table,
                                                                                      int section) {
  if (section < 0 || section >= static_cast<int>(m_classroomsData.size())) return nullptr;
  auto header = HeadView::headViewWithTableView(table);
  header->setFrame(kit::Rect(0, 0, kit::Screen::mainBounds().width(), kHeaderHeight));
  header->setDelegate(std::static_pointer_cast<HeadViewDelegate>(shared_from(this)));
  header->setClassroomGroup(m_classroomsData[section]);
  // On a 320-point screen the arrow starts at x 290 and ends at 310, 10 points from the edge; 10
  // above and below centre its 20 points in the 40-point header.
  header->accessoryArrowImageView()->setFrame(kit::Rect(kit::Screen::mainBounds().width() - 30, 10, 20, 20));
  return header;
}

void ClassroomAddressListViewController::clickHeadView() {
  // The header has changed its group's flag itself; reloading makes numberOfRowsInSection() read
  // it again.
  if (m_recipientTableView) m_recipientTableView->reloadData();
}

void ClassroomAddressListViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  const ClassroomMemberDTo* member = memberAt(indexPath);
  auto navigation = navigationController();
  if (!member || !navigation) return;
  AddFriendListDTO person = personOf(*member);
  const std::string me = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("");
  // Without the check for an empty id, a member whose id is missing would equal a missing own id
  // and open the user's own profile.
  if (!me.empty() && person.friendUserId == me) {
    auto own = std::make_shared<PersonalDetailViewController>();
    own->setShowEditBtnStr("1");
    navigation->pushViewController(own, true);
    return;
  }
  auto detail = std::make_shared<UserDetailViewController>();
  detail->setMyNewFriendListDTO(std::move(person));
  navigation->pushViewController(detail, true);
}

void ClassroomAddressListViewController::imageExViewDidOkRecipientListTableViewCellDelegate(
    LumoImageViewEx&, const kit::IndexPath& indexPath) {
  // Looked up afresh, since the path may no longer lie within the current classes.
  const ClassroomMemberDTo* member = memberAt(indexPath);
  auto navigation = navigationController();
  if (!member || !navigation) return;
  auto detail = std::make_shared<UserDetailViewController>();
  detail->setMyNewFriendListDTO(personOf(*member));
  navigation->pushViewController(detail, true);
}

}  // namespace hl
