/*
 * Lists contacts and searches them in the local store. One vector feeds the row count, the cells
 * and both tap handlers; it is filled from outside through the setter and replaced by each
 * accepted search, which then reloads the table. The search button and the return key lead to the
 * same search. While the field is being edited, a keyboard-hiding button lies in front of the
 * page, and it is hidden again by a tap on it or by a search.
 */
#include "contacts/SchoolAddressListViewController.h"

#include "chat/ADTChatMessage.h"
#include "chat/ChatMainViewController.h"
#include "contacts/ContactsSearchStrip.h"
#include "contacts/UserDetailViewController.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/RemindUnDataView.h"

namespace hl {
namespace {

// Dequeuing and making a cell must use the same identifier, or no cell would be found for reuse.
constexpr const char* kSchoolBookCell = "speCell";

// The signed-in user's id as text, passed as the owner to both store lookups of this page.
std::string schoolBookOwnerId() { return std::to_string(LoginUserUtil::loginUserId()); }

}  // namespace

SchoolAddressListViewController::SchoolAddressListViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Grouped, false, false, false) {}

void SchoolAddressListViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  // The page can hand out shared pointers to itself only once one owns it, so this wiring is done
  // here and not in the constructor.
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  tableView()->setShowsVerticalScrollIndicator(false);

  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();
  // The strip's field gets this page as its delegate, which is how the return key and the start of
  // editing reach the methods below.
  ContactsSearchStrip strip =
      ContactsSearchStrip::make(kBarHeight, w, std::static_pointer_cast<kit::TextFieldDelegate>(self));
  m_searchBackgroundView = strip.background;
  m_searchTextField = strip.field;
  m_searchBtn = strip.button;
  view()->addSubview(m_searchBackgroundView);
  // The strip may come without a button; the return key still searches then.
  if (m_searchBtn) {
    // The page holds the button and the button holds this action, so a strong pointer would keep
    // both alive for good.
    std::weak_ptr<SchoolAddressListViewController> weak = self;
    m_searchBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto page = weak.lock()) page->searchBtnAction();
    });
  }
  // The table starts right under the bar and the strip, and taking `top` off its height puts its
  // lower edge at the bottom of the screen.
  const double top = kBarHeight + ContactsSearchStrip::kHeight;
  tableView()->setFrame(kit::Rect(0, top, w, screen.height() - top));
}

// Replaces the shown contacts with the store's matches. The list handed over by the caller is not
// kept, so a search cannot return to it.
void SchoolAddressListViewController::searchBtnAction() {
  view()->endEditing(true);
  // Undoes what textFieldDidBeginEditing did; left visible, the button would stay in front of the
  // results.
  hiddenKeyboardBtn()->setHidden(true);
  const std::string text = m_searchTextField->text();
  // A text of 100 units passes and one of 101 is refused. The return comes before the list is
  // cleared, so the earlier contacts stay on screen.
  if (kit::text::length(text) > static_cast<std::size_t>(kMaxSearchLength)) {
    PubllicMaskViewHelper::showTipViewWith(std::string("搜索文字不能大于100"), view(), 1);
    return;
  }
  m_schoolFriendArr.clear();
  // The matches come in groups and are flattened in their order, keeping usertype "2" only: groups
  // with the types {"1", "2"} and {"2"} give two rows.
  for (const auto& group : sqliteADO::queryFriendWithNameOrFriendPhone(text, schoolBookOwnerId())) {
    for (const ADT_JoinedFriendInfo& f : group) {
      if (f.usertype == "2") m_schoolFriendArr.push_back(f);
    }
  }
  // The table and the no-data hint take opposite states, so just one of them shows after a search.
  const bool none = m_schoolFriendArr.empty();
  tableView()->setHidden(none);
  remindUnDataView()->setHidden(!none);
  // Has to follow the change of the vector, since the table takes its row count and cells from it.
  tableView()->reloadData();
}

bool SchoolAddressListViewController::textFieldShouldReturn(kit::TextField&) {
  searchBtnAction();
  return true;
}

void SchoolAddressListViewController::textFieldDidBeginEditing(kit::TextField& field) {
  SpeRefreshAndLoadViewController::textFieldDidBeginEditing(field);
  hiddenKeyboardBtn()->setHidden(false);
  // Showing the button is not enough: views added later would cover it, and it must receive the
  // tap that ends editing.
  view()->bringSubviewToFront(hiddenKeyboardBtn().get());
}

void SchoolAddressListViewController::hiddenKeyboardBtnAction(kit::Button&) {
  hiddenKeyboardBtn()->setHidden(true);
  view()->endEditing(true);
}

int SchoolAddressListViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(m_schoolFriendArr.size());
}

std::shared_ptr<kit::TableViewCell> SchoolAddressListViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The cast gives null both when there is no cell to reuse and when the cell is of another type;
  // either way a new one is made.
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell(kSchoolBookCell));
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, kSchoolBookCell);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  cell->delegate = std::static_pointer_cast<ClassListTableViewCellDelegate>(shared_from(this));
  // A row outside the list gets its cell without a contact being set, instead of a read past the
  // vector.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(m_schoolFriendArr.size())) {
    cell->setSchoolAddressTableView(m_schoolFriendArr[indexPath.row], indexPath);
  }
  return cell;
}

double SchoolAddressListViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}
// Too small to see, so the grouped table's header and footer leave no gap around the rows.
double SchoolAddressListViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.00001; }
double SchoolAddressListViewController::heightForFooterInSection(kit::TableView&, int) { return 0.00001; }

void SchoolAddressListViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  auto navigation = navigationController();
  // The indexing below relies on this check; without a navigation controller there is nowhere to
  // push, so the tap does nothing.
  if (!navigation || indexPath.row < 0 || indexPath.row >= static_cast<int>(m_schoolFriendArr.size())) return;
  const ADT_JoinedFriendInfo& contact = m_schoolFriendArr[indexPath.row];
  ADTChatMessage chat;
  // The contact's id serves as both the other side's id and the chat id: a contact "7" opens chat
  // "7". A missing id or name becomes "".
  chat.m_oppositeChaterId = contact.m_strFriendId.value_or("");
  chat.m_strOppositeSideName = contact.m_strNickName.value_or("");
  chat.m_chatId = contact.m_strFriendId.value_or("");
  chat.m_chatType = 0;
  auto screen = std::make_shared<ChatMainViewController>(chat);
  // The picture's address is looked up in the store here, while the avatar tap below passes on the
  // one held in the contact.
  screen->setFriendHeadImage(sqliteADO::queryFriendHeadImageUrl(contact.m_strFriendId, schoolBookOwnerId()));
  navigation->pushViewController(screen, true);
}

void SchoolAddressListViewController::imageExViewDidOkClassListTableViewCellDelegate(
    LumoImageViewEx&, const std::optional<kit::IndexPath>& index) {
  auto navigation = navigationController();
  // The cell may report without an index path, so that is checked before the row is read.
  if (!navigation || !index || index->row < 0 || index->row >= static_cast<int>(m_schoolFriendArr.size())) return;
  const ADT_JoinedFriendInfo& contact = m_schoolFriendArr[index->row];
  AddFriendListDTO person;
  person.friendUserId = contact.m_strFriendId.value_or("");
  person.friendName = contact.m_strNickName.value_or("");
  person.friendImage = contact.m_strHeadUrl.value_or("");
  person.friendRole = "";
  auto detail = std::make_shared<UserDetailViewController>();
  // The person is set before the push, so the detail page already has it when it comes on screen.
  detail->setMyNewFriendListDTO(std::move(person));
  navigation->pushViewController(detail, true);
}

}  // namespace hl
