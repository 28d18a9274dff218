/*
 * Runs an address book screen with a friend tab and a class tab. Appearing and changing tabs call
 * initData, which fetches for the tab named by m_isClassTab. A friend answer goes into the store,
 * is queried back in groups into m_friendGroups and filtered into m_friendListArr, which the table
 * callbacks read; section 0 holds the fixed entries, so group n sits in section n + 1. Class
 * answers fill the class view's own table. Searches on both tabs refill the shown lists from the
 * store without a request. viewDidLoad must have run before the other methods touch the views.
 */
#include "contacts/ContactsViewController.h"

#include <cstdint>

#include "app/VORDataTool.h"
#include "chat/ADTChatMessage.h"
#include "chat/ADTIMGroup.h"
#include "chat/ChatMainViewController.h"
#include "classes/ClassCreateViewController.h"
#include "classes/SearchClassViewController.h"
#include "classes/waitAuditListViewController.h"
#include "contacts/AddNewFriendsViewController.h"
#include "contacts/ClassroomAddressListViewController.h"
#include "contacts/ContactsSearchStrip.h"
#include "contacts/ContactsTableViewCell.h"
#include "contacts/FriendClassDownloader.h"
#include "contacts/SchoolAddressListViewController.h"
#include "contacts/SearchFriendViewController.h"
#include "contacts/UserDetailViewController.h"
#include "contacts/sortByFirstChat.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kContactsEntryCell = "spe";
constexpr const char* kContactsFriendCell = "speCell";
// Just above zero rather than zero, for a header that shows nothing.
constexpr double kContactsNoHeight = 0.000001;
constexpr double kContactsFooterHeight = 0.00001;

// A hex text that gives no colour becomes clear, so callers get a usable colour without testing an
// optional.
kit::Color contactsColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

// Makes one half of the tab switch. The normal and the selected look are both set here, so
// changing tabs needs no more than setSelected on the two buttons.
std::shared_ptr<kit::Button> contactsTabButton(const kit::Rect& frame, const char* title, const char* image,
                                               const char* selectedImage) {
  auto button = std::make_shared<kit::Button>(frame);
  button->setTitle(title);
  button->setTitleColor(kit::Color::whiteColor());
  button->setTitleColor(contactsColour("#66CCFF"), kit::controlState::Selected);
  button->titleLabel()->setFont(kit::Font::system(15));
  button->setBackgroundImage(kit::Image::named(image));
  button->setBackgroundImage(kit::Image::named(selectedImage), kit::controlState::Selected);
  return button;
}

// The signed-in user's id as a decimal text, as the store's owner column holds it.
std::string contactsOwnerId() { return std::to_string(LoginUserUtil::loginUserId()); }

// The bare user id of a chat id: the part after the last "_" ("1062_1001" → "1001").
std::string contactsBareUserId(const std::string& chatId) {
  // Searching from the right drops a prefix that has underscores of its own: "a_b_7" gives "7". A
  // text without "_" comes back unchanged, and one that ends in "_" gives an empty id.
  const std::size_t at = chatId.rfind('_');
  return at == std::string::npos ? chatId : chatId.substr(at + 1);
}

// Reads the leading digits of a school id, with an optional minus, and stops at the first other
// character: "45" goes 4, then 4 * 10 + 5 = 45; "12a" gives 12 and "abc" gives 0. Missing or empty
// text gives nullopt, and as two nullopts compare equal, refreshSchoolList puts the schools
// without an id into one group.
std::optional<std::int64_t> contactsSchoolNumber(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::int64_t value = 0;
  std::size_t i = 0;
  const bool negative = (*text)[0] == '-';
  if (negative) i = 1;
  for (; i < text->size(); ++i) {
    const char c = (*text)[i];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace

// --- Creation -------------------------------------------------------------------------------------------

ContactsViewController::ContactsViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Grouped, true, false, false) {}

ContactsViewController::~ContactsViewController() = default;

// Builds the screen once: table, lasting observers, bar, tab switch, right-hand buttons and then
// the two tabs. shared_from(this) needs the screen to be owned by a shared pointer already, which
// is not yet so in the constructor. The button actions hold the screen weakly, because the screen
// owns the buttons and a strong pointer back would keep both alive for good.
void ContactsViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = shared_from(this);
  std::weak_ptr<ContactsViewController> weak = self;
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  tableView()->setBackgroundColor(kit::Color::clear());
  if (m_bgView) m_bgView->setHidden(true);

  // Lasting observations: made once, kept until the screen goes.
  observeForLifetime("UpdateUseImage", [weak](const kit::Notification&) {
    if (auto screen = weak.lock()) screen->loadHeadImage();
  });
  observeForLifetime(KBDPushToNotify, [weak](const kit::Notification&) {
    // cellForRowAtIndexPath asks for waiting friend requests while it fills the entry rows, so a
    // reload is enough to bring the badge up to date.
    if (auto screen = weak.lock()) screen->tableView()->reloadData();
  });

  // The bar: the head image (and a clear button over the corner) leaves the screen.
  auto avatar = showLeftViewBtn();
  avatar->setFrame(kit::Rect(15, 25, 32, 32));
  avatar->setHidden(false);
  avatar->setExDelegate(std::static_pointer_cast<LumoImageViewExDelegate>(self));
  navigationBG->addSubview(avatar);
  // A 60 by 64 point target over the 32 by 32 head image. It is added after the image and so lies
  // on top of it.
  auto corner = std::make_shared<kit::Button>(kit::Rect(0, 0, 60, 64));
  corner->setBackgroundColor(kit::Color::clear());
  corner->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->showLeftViewBtnAction();
  });
  navigationBG->addSubview(corner);
  if (m_backBtn) m_backBtn->setHidden(true);
  loadHeadImage();

  // The tab switch: two 55 by 25 point buttons side by side in the middle of the bar.
  const double w = kit::Screen::mainBounds().width();
  // On a 320 point wide screen the switch runs from 105 to 215, centred on 160.
  m_segmentedView = std::make_shared<kit::View>(kit::Rect(w / 2 - 55, 32, 110, 25));
  m_segmentedView->setBackgroundColor(kit::Color::clear());
  m_classBtn = contactsTabButton(kit::Rect(0, 0, 55, 25), "班级", "navigationBG_left_image",
                                 "navigationBG_left_image_press");
  m_friendBtn = contactsTabButton(kit::Rect(55, 0, 55, 25), "好友", "navigationBG_right_image",
                                  "navigationBG_right_image_press");
  // The look of the two buttons has to agree with m_isClassTab, which is what initData goes by.
  m_friendBtn->setSelected(true);
  m_friendBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->friendBtnAction();
  });
  m_classBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->classBtnAction();
  });
  m_segmentedView->addSubview(m_classBtn);
  m_segmentedView->addSubview(m_friendBtn);
  navigationBG->addSubview(m_segmentedView);
  m_titleLabel->setHidden(true);

  // The right of the bar: "+" on the friend tab, the class settings on the class tab.
  m_searchFrinedBtn = std::make_shared<kit::Button>(kit::Rect(w - 50, 20, 44, 44));
  m_searchFrinedBtn->setImage(kit::Image::named("mm_title_group_config_plus"));
  m_searchFrinedBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->searchFrinedBtnAction();
  });
  navigationBG->addSubview(m_searchFrinedBtn);
  // Takes the same frame as m_searchFrinedBtn, so one of the two must be hidden at any time;
  // classBtnAction and friendBtnAction swap them.
  m_rightBtn->setFrame(kit::Rect(w - 50, 20, 44, 44));
  m_rightBtn->setImage(kit::Image::named("settings"));
  m_rightBtn->setTitle("");
  m_rightBtn->setHidden(true);

  buildFriendTab();
  classView();  // made with the screen, hidden until its tab is chosen
}

// Puts the search strip under the bar and gives the table the rest of the screen. The screen is
// the field's delegate, which is how the return key and the end of editing reach the search.
void ContactsViewController::buildFriendTab() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();
  auto self = shared_from(this);
  std::weak_ptr<ContactsViewController> weak = self;
  ContactsSearchStrip strip =
      ContactsSearchStrip::make(kBarHeight, w, std::static_pointer_cast<kit::TextFieldDelegate>(self));
  m_searchBackgroundView = strip.background;
  m_searchTextField = strip.field;
  m_searchBtn = strip.button;
  view()->addSubview(m_searchBackgroundView);
  // The strip has no button for select types other than "1" and "2"; those users search with the
  // return key or by ending the editing.
  if (m_searchBtn) {
    m_searchBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto screen = weak.lock()) screen->searchBtnAction();
    });
  }

  // kSearchStripHeight has to equal the strip's own kHeight of 45, or the table would cover part
  // of the band or leave a gap below it.
  const double top = kBarHeight + kSearchStripHeight;
  tableView()->setFrame(kit::Rect(0, top, w, screen.height() - top));
}

// Reads the picture's address from the user defaults at each call, so the "UpdateUseImage"
// notification needs to carry nothing. defaultHeadImage goes along as the local picture.
void ContactsViewController::loadHeadImage() {
  showLeftViewBtn()->setImageForAllSDK(kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or(""),
                                       kit::Image::named("defaultHeadImage"));
}

// Fetches at each appearance, so a change made on a screen pushed from here shows after coming
// back.
void ContactsViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  initData();
}

void ContactsViewController::viewDidAppear(bool animated) {
  // After the base has started the observations of the time on screen (it first
  // drops every earlier one of this screen): observed with `this`, this one ends
  // with them when the screen begins to disappear. A friend who ended the
  // friendship is gone from the list and the tip says so.
  SpeRefreshAndLoadViewController::viewDidAppear(animated);
  std::weak_ptr<ContactsViewController> weak = shared_from(this);
  kit::NotificationCenter::defaultCenter().addObserver(this, keydissolvefriend, [weak](const kit::Notification& n) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->initData();
    // The list is fetched again whatever the notification carries; the tip needs a text, so any
    // other payload refreshes silently.
    if (n.userInfo.is_string()) {
      PubllicMaskViewHelper::showTipViewWith(n.userInfo.get<std::string>(), screen->view(), 2);
    }
  });
}

// --- Loading ---------------------------------------------------------------------------------------------

void ContactsViewController::initData() {
  // Appearing, tab taps, an ended friendship and requestData all arrive here, so the flag alone
  // picks the fetch.
  if (m_isClassTab) {
    fetchClasses(false);
  } else {
    fetchFriends();
  }
}

// Neither fetch takes a page, so a first and a later page lead to the same request.
void ContactsViewController::requestData(bool firstPage) {
  (void)firstPage;
  initData();
}

// Asks the platform for the friends. Both callbacks hold the screen strongly, so it lives until
// the answer even if it was left meanwhile. Whatever the outcome, the waiting view has to go and
// reloadDeals has to run; a refused or failed request shows a tip and leaves the lists as they
// were.
void ContactsViewController::fetchFriends() {
  showWaitingView();
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().getJoinedFriendList(
      [self](const kit::Json& answer) {
        self->removeAllWaitingView();
        if (!envelope::retSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
        } else {
          const auto data = answer.find("data");
          // A missing "data" goes on as a null value, so the rule for a missing list is kept in
          // refreshFriendList alone.
          self->refreshFriendList(data == answer.end() ? kit::Json() : *data);
        }
        self->reloadDeals();
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kFailed), self->view(), 1);
        self->removeWaitingView();
        self->reloadDeals();
      });
}

// Turns a friend answer into the screen's lists. The answer is stored first and the groups are
// then read back with the query that searchBtnAction uses, so a fetched list and a search result
// have the same form.
void ContactsViewController::refreshFriendList(const kit::Json& data) {
  // A missing list says nothing about the friends: the table and lists stay. An
  // empty list means the user has none left.
  const std::optional<std::vector<ADT_JoinedFriendInfo>> stored = FriendClassDownloader::storeFriendList(data);
  if (!stored) return;
  // The friends of type "2" come from the answer, not from the query, so a search leaves them
  // alone. They have no section here: didSelectRowAtIndexPath hands them to the school address
  // book.
  m_schoolFriendListArr.clear();
  for (const ADT_JoinedFriendInfo& f : *stored) {
    if (f.usertype == "2") m_schoolFriendListArr.push_back(f);
  }
  m_friendGroups = sqliteADO::queryFriendWithNameOrFriendPhone(std::string(), contactsOwnerId());
  rebuildFriendListArr();
}

// Derives the table's groups from m_friendGroups and must follow each change to it. Friends of
// type "1" stay, and a group left with none is dropped, so no section starts out empty. Groups
// with the types {1, 2}, {2} and {1} become two sections of one row each.
void ContactsViewController::rebuildFriendListArr() {
  m_friendListArr.clear();
  for (const auto& group : m_friendGroups) {
    std::vector<ADT_JoinedFriendInfo> friends;
    for (const ADT_JoinedFriendInfo& f : group) {
      if (f.usertype == "1") friends.push_back(f);
    }
    if (!friends.empty()) m_friendListArr.push_back(std::move(friends));
  }
}

// Reads school records from an array and gathers them by school into m_schoolGroups. Anything
// other than a filled array leaves the present groups in place.
void ContactsViewController::refreshSchoolList(const kit::Json& schools) {
  if (!schools.is_array() || schools.empty()) return;
  std::vector<ADT_JoinedClassInfo> records;
  for (const kit::Json& element : schools) {
    ADT_JoinedClassInfo& school = records.emplace_back();
    // Serves as the "already placed" mark of the grouping below, so it has to start false.
    school.m_isSearch = false;
    // An element that is not an object keeps its place as a record with nothing filled in.
    if (!element.is_object()) continue;
    school.m_strAvatar = DictStringForKey(element, "avatar");
    school.m_strClassId = DictStringForKey(element, "600000121");
    school.m_strClassName = DictStringForKey(element, "friendName");
    school.m_strClassPopId = DictStringForKey(element, "friendPhone");
    school.m_strLeaderId = DictStringForKey(element, "leaderId");
    school.m_strSchoolId = DictStringForKey(element, "schoolId");
    school.m_strSchoolName = DictStringForKey(element, "schoolName");
  }
  // The friend grouping's way: the first unplaced record opens a group and takes
  // every later record of its school.
  std::vector<std::vector<ADT_JoinedClassInfo>> groups;
  // With the ids 7, 8, 7 the first record opens a group and takes the third, the second opens its
  // own, and the third is skipped as marked: {7, 7}, {8}. A record thus lands in one group, and
  // groups stand in the order of their first records until they are sorted. Numbers are compared
  // rather than texts, so "07" and "7" are one school.
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].m_isSearch) continue;
    const auto id = contactsSchoolNumber(records[i].m_strSchoolId);
    std::vector<ADT_JoinedClassInfo> group{records[i]};
    for (std::size_t j = i + 1; j < records.size(); ++j) {
      if (records[j].m_isSearch || contactsSchoolNumber(records[j].m_strSchoolId) != id) continue;
      records[j].m_isSearch = true;
      group.push_back(records[j]);
    }
    groups.push_back(std::move(group));
  }
  m_schoolGroups = sortByFirstChat::sortedSchoolArray(std::move(groups));
}

// --- The tabs --------------------------------------------------------------------------------------------

void ContactsViewController::classBtnAction() {
  m_classBtn->setSelected(true);
  m_friendBtn->setSelected(false);
  classView()->setHidden(false);
  m_rightBtn->setHidden(false);
  m_searchFrinedBtn->setHidden(true);
  // Has to be set before initData, which reads it to choose the fetch.
  m_isClassTab = true;
  // If the friend search field was being edited, ending it runs a search through
  // textFieldDidEndEditing before the class fetch starts.
  view()->endEditing(true);
  initData();
}

void ContactsViewController::friendBtnAction() {
  m_friendBtn->setSelected(true);
  m_classBtn->setSelected(false);
  classView()->setHidden(true);
  // The panel belongs to the class tab and would otherwise stay open over the friend list. The
  // accessor builds it here if it was not opened before, and it starts hidden.
  classSettingView()->setHidden(true);
  m_rightBtn->setHidden(true);
  m_searchFrinedBtn->setHidden(false);
  m_isClassTab = false;
  view()->endEditing(true);
  initData();
}

// --- The friend tab --------------------------------------------------------------------------------------

int ContactsViewController::entryRowCount() const {
  // Type "1" gets all three entries, type "2" the friend confirmation alone and any other type
  // none. Entries are told apart by row number, so a smaller count cuts them off from the end and
  // the rows that stay keep their meaning.
  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  if (selectType == "1") return 3;
  if (selectType == "2") return 1;
  return 0;
}

// Finds the friend behind a table row, or null if there is none. Section 2, row 0 is the first
// friend of m_friendListArr[1]. The signs are tested before the casts, since -1 as a size_t would
// be a huge index. The pointer leads into m_friendListArr and is void after a rebuild or an erase,
// so whatever a later callback needs must be copied out.
const ADT_JoinedFriendInfo* ContactsViewController::friendAt(const kit::IndexPath& indexPath) const {
  if (indexPath.section < 1 || indexPath.row < 0) return nullptr;
  const auto* group = sortByFirstChat::safeObjectAtIndex(m_friendListArr, static_cast<std::size_t>(indexPath.section - 1));
  return group ? sortByFirstChat::safeObjectAtIndex(*group, static_cast<std::size_t>(indexPath.row)) : nullptr;
}

// Section 0 is there even without friends: three groups make four sections.
int ContactsViewController::numberOfSectionsInTableView(kit::TableView&) {
  return 1 + static_cast<int>(m_friendListArr.size());
}

int ContactsViewController::numberOfRowsInSection(kit::TableView&, int section) {
  if (section == 0) return entryRowCount();
  const auto* group = sortByFirstChat::safeObjectAtIndex(m_friendListArr, static_cast<std::size_t>(section - 1));
  return group ? static_cast<int>(group->size()) : 0;
}

// Entry rows and friend rows have different cell types, hence two reuse names. When the queue
// gives nothing or the cast fails, a new cell is made; a reused one is filled again before it is
// returned.
std::shared_ptr<kit::TableViewCell> ContactsViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                   const kit::IndexPath& indexPath) {
  if (indexPath.section == 0) {
    auto cell = std::dynamic_pointer_cast<ContactsTableViewCell>(table.dequeueReusableCell(kContactsEntryCell));
    if (!cell) {
      cell = std::make_shared<ContactsTableViewCell>(kit::TableViewCellStyle::Default, kContactsEntryCell);
      cell->setSelectionStyle(kit::CellSelectionStyle::None);
    }
    // This leaves the badge as the cell's last use had it, so the visibility has to be set for all
    // entry rows and not for row 0 alone.
    cell->creatContactsCellItem(nullptr, indexPath);
    // The badge of waiting friend requests, read again at every reload.
    cell->notifyflag()->setHidden(!(indexPath.row == 0 && VORDataTool::sharedVORDataTool().checkHaveMenuOne()));
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell(kContactsFriendCell));
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, kContactsFriendCell);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  // Makes this screen the receiver of a tap on the row's head image, which arrives in
  // imageExViewDidOkClassListTableViewCellDelegate.
  cell->delegate = std::static_pointer_cast<ClassListTableViewCellDelegate>(shared_from(this));
  if (const ADT_JoinedFriendInfo* f = friendAt(indexPath)) cell->setContactsTableView(*f, indexPath);
  return cell;
}

double ContactsViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return kRowHeight; }

// A delete can empty a group while its section remains, and such a section gets no visible header.
// The test has to match the one in viewForHeaderInSection, or a blank band would be left.
double ContactsViewController::heightForHeaderInSection(kit::TableView&, int section) {
  if (section == 0) return kContactsNoHeight;
  const auto* group = sortByFirstChat::safeObjectAtIndex(m_friendListArr, static_cast<std::size_t>(section - 1));
  return group && !group->empty() ? kLetterHeaderHeight : kContactsNoHeight;
}

double ContactsViewController::heightForFooterInSection(kit::TableView&, int) { return kContactsFooterHeight; }

std::string ContactsViewController::titleForHeaderInSection(kit::TableView&, int section) {
  return section == 0 ? std::string(" ") : std::string();
}

// Heads a section with the m_strFirstChar of its first shown friend, read from the filtered list
// because the query's own first friend may have been left out. The entries and an emptied group
// get no view.
std::shared_ptr<kit::View> ContactsViewController::viewForHeaderInSection(kit::TableView&, int section) {
  if (section == 0) return nullptr;
  const auto* group = sortByFirstChat::safeObjectAtIndex(m_friendListArr, static_cast<std::size_t>(section - 1));
  if (!group || group->empty()) return nullptr;
  const double w = kit::Screen::mainBounds().width();
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, w, kLetterHeaderHeight));
  header->setBackgroundColor(contactsColour("#EFFAFE"));
  auto letter = std::make_shared<kit::Label>(kit::Rect(10, 0, w - 20, kLetterHeaderHeight));
  letter->setText(group->front().m_strFirstChar.value_or(""));
  letter->setFont(kit::Font::system(14));
  letter->setTextAlignment(kit::TextAlignment::Left);
  letter->setBackgroundColor(kit::Color::clear());
  header->addSubview(letter);
  return header;
}

// Opens what stands behind a row: one of the entry screens for section 0, a chat for a friend. The
// row numbers are those of creatContactsCellItem, so a change to the order of the entries has to
// be made in both places.
void ContactsViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  auto navigation = navigationController();
  if (!navigation) return;
  if (indexPath.section == 0) {
    if (indexPath.row == 0) {
      VORDataTool::sharedVORDataTool().checkBPushMinus(kit::Json{{"type", "3"}, {"sub_type", "20"}});
      navigation->pushViewController(std::make_shared<AddNewFriendsViewController>(), true);
    } else if (indexPath.row == 1) {
      auto school = std::make_shared<SchoolAddressListViewController>();
      // The list is as the last stored friend answer left it, and empty if none has come yet.
      school->setSchoolFriendArr(m_schoolFriendListArr);
      navigation->pushViewController(school, true);
    } else {
      navigation->pushViewController(std::make_shared<ClassroomAddressListViewController>(), true);
    }
    return;
  }
  const ADT_JoinedFriendInfo* f = friendAt(indexPath);
  if (!f) return;
  // In a chat with a friend the same id serves as the chat id and as the opposite side's id; a
  // class chat has two different ones.
  ADTChatMessage chat;
  chat.m_oppositeChaterId = f->m_strFriendId.value_or("");
  chat.m_strOppositeSideName = f->m_strNickName.value_or("");
  chat.m_chatId = f->m_strFriendId.value_or("");
  auto screen = std::make_shared<ChatMainViewController>(chat);
  // The picture is looked up in the store by friend and owner, not taken from the row's
  // m_strHeadUrl.
  screen->setFriendHeadImage(sqliteADO::queryFriendHeadImageUrl(f->m_strFriendId, contactsOwnerId()));
  navigation->pushViewController(screen, true);
}

// A tap on the head image opens the friend's profile, while a tap on the rest of the row opens the
// chat. Without an index path, a friend at it or a navigation controller, nothing happens.
void ContactsViewController::imageExViewDidOkClassListTableViewCellDelegate(LumoImageViewEx&,
                                                                           const std::optional<kit::IndexPath>& index) {
  if (!index) return;
  const ADT_JoinedFriendInfo* f = friendAt(*index);
  auto navigation = navigationController();
  if (!f || !navigation) return;
  AddFriendListDTO person;
  person.friendUserId = f->m_strFriendId.value_or("");  // the chat id: the profile cuts it
  person.friendRole = "";
  person.friendName = f->m_strNickName.value_or("");
  person.friendImage = f->m_strHeadUrl.value_or("");
  auto detail = std::make_shared<UserDetailViewController>();
  detail->setMyNewFriendListDTO(person);
  navigation->pushViewController(detail, true);
}

// Friend rows can be deleted; the fixed entries of section 0 cannot.
bool ContactsViewController::canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  return indexPath.section > 0;
}

std::string ContactsViewController::titleForDeleteConfirmationButton(kit::TableView&, const kit::IndexPath&) {
  return "删除";
}

// The row stays in the table for now: deleteFriendAt takes it out once the platform has agreed.
void ContactsViewController::commitEditingStyle(kit::TableView&, kit::CellEditingStyle style,
                                                const kit::IndexPath& indexPath) {
  if (style != kit::CellEditingStyle::Delete) return;
  deleteFriendAt(indexPath);
}

// Deletes a friend on the platform first and then, if the answer is a success, in the store, the
// list and the table, so a refusal or a failed request changes nothing here. The callback gets
// copies of both ids, because the record found here may be gone when the answer comes.
void ContactsViewController::deleteFriendAt(const kit::IndexPath& indexPath) {
  const ADT_JoinedFriendInfo* f = friendAt(indexPath);
  if (!f) return;
  // The platform names a friend by the bare user id, the part after the last "_"
  // (for the stored "1062_<id>" the same as dropping its first five characters, and
  // still the id for any other prefix).
  const std::string chatId = f->m_strFriendId.value_or("");
  const std::string userId = contactsBareUserId(chatId);
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().deleteFriend(
      userId,
      [self, chatId, userId](const kit::Json& answer) {
        if (!envelope::retSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
          return;
        }
        // The store is addressed by "1062_" and the bare id, whatever prefix the row had:
        // "1062_1001" is cut to "1001" and put together again. The search through the list below
        // compares the uncut chat id instead.
        const std::string localId = "1062_" + userId;
        sqliteADO::deleteFriendInfoWithFriendId(localId);
        sqliteADO::deleteAllMessagesWith(localId);
        // The row may have moved while the answer travelled: find it again by id.
        for (std::size_t s = 0; s < self->m_friendListArr.size(); ++s) {
          auto& group = self->m_friendListArr[s];
          for (std::size_t r = 0; r < group.size(); ++r) {
            if (group[r].m_strFriendId != chatId) continue;
            // The group stays in the list even when this takes its last friend, so the section
            // numbers do not shift during the loop.
            group.erase(group.begin() + static_cast<std::ptrdiff_t>(r));
            // List index s is table section s + 1, because of the entries in section 0. The friend
            // is erased before the table is told, so the row counts the table asks for already fit
            // the deletion.
            self->tableView()->deleteRowsAtIndexPaths(
                {kit::IndexPath::forRow(static_cast<int>(r), static_cast<int>(s + 1))},
                kit::TableViewRowAnimation::Left);
            // Leaves this group only, as the erase has moved its later friends; the outer loop
            // goes on and also finds the friend in another group.
            break;
          }
        }
        self->tableView()->reloadData();
        PubllicMaskViewHelper::showTipViewWith(std::string(kDeleted), self->view(), 1);
        // Observers receive the bare user id, without the "1062_".
        kit::NotificationCenter::defaultCenter().post(kFriendDeleteFinish, &userId, kit::Json(userId));
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kFailed), self->view(), 1);
      });
}

void ContactsViewController::searchFrinedBtnAction() {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<SearchFriendViewController>(), true);
  }
}

// Searches the store by the field's text and shows the hits in the friend table. The search
// button, the return key and the end of editing all come here.
void ContactsViewController::searchBtnAction() {
  // Ending the editing searches too: the search under way is the one.
  if (m_searching) return;
  // endEditing calls textFieldDidEndEditing, which calls this method again. The inner call finds
  // the flag set and returns, so one tap makes one search and at most one tip.
  m_searching = true;
  view()->endEditing(true);
  m_searching = false;
  hiddenKeyboardBtn()->setHidden(true);
  const std::string text = m_searchTextField->text();
  // A text of exactly kMaxSearchLength still passes. A longer one ends here with the last result
  // still shown.
  if (kit::text::length(text) > static_cast<std::size_t>(kMaxSearchLength)) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kTooLong), view(), 1);
    return;
  }
  m_friendGroups = sqliteADO::queryFriendWithNameOrFriendPhone(text, contactsOwnerId());
  rebuildFriendListArr();
  // Tested after the filter, so a text that matches only friends of type "2" also brings this tip.
  // The table is reloaded all the same and then shows the entries alone.
  if (m_friendListArr.empty()) PubllicMaskViewHelper::showTipViewWith(std::string(kNoFriendFound), view(), 1);
  tableView()->reloadData();
}

// The button has to lie in front of the other views to take the tap that ends the editing.
void ContactsViewController::textFieldDidBeginEditing(kit::TextField& field) {
  SpeRefreshAndLoadViewController::textFieldDidBeginEditing(field);
  hiddenKeyboardBtn()->setHidden(false);
  view()->bringSubviewToFront(hiddenKeyboardBtn().get());
}

// However the editing ends, the friend search field's text is searched. Fields are told apart by
// address, so the end of editing in another field starts nothing here.
void ContactsViewController::textFieldDidEndEditing(kit::TextField& field) {
  SpeRefreshAndLoadViewController::textFieldDidEndEditing(field);
  if (&field == m_searchTextField.get()) searchBtnAction();
}

bool ContactsViewController::textFieldShouldReturn(kit::TextField& field) {
  if (&field != m_searchTextField.get()) return true;
  // Tested before searchBtnAction, which would end the editing first and look at the length
  // afterwards.
  if (kit::text::length(field.text()) > static_cast<std::size_t>(kMaxSearchLength)) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kTooLong), view(), 1);
    return true;
  }
  searchBtnAction();
  return true;
}

// Putting the keyboard away also searches if the friend search field was being edited, since
// ending the editing reports to textFieldDidEndEditing.
void ContactsViewController::hiddenKeyboardBtnAction(kit::Button&) {
  hiddenKeyboardBtn()->setHidden(true);
  view()->endEditing(true);
}

// Shows a notice of text alone, which hides after `Delay`. It leaves its superview when it hides,
// so repeated notices do not pile up in the view.
void ContactsViewController::showMsg(const std::string& msg, double Delay) {
  auto root = view();
  auto hud = std::make_shared<kit::ProgressHUD>(root->bounds());
  root->addSubview(hud);
  hud->setMode(kit::HUDMode::Text);
  hud->setLabelText(msg);
  hud->setMargin(10);
  hud->setYOffset(150);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->show(true);
  hud->hide(true, Delay);
}

// --- Leaving -----------------------------------------------------------------------------------------------

void ContactsViewController::backBtnToClicked() {
  // The opener is held weakly and may be gone. It is told before the pop, while this screen is
  // still on the stack.
  if (auto opener = mDelegate.lock()) opener->onShowLeftView();
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// The head image works as the bar's back button.
void ContactsViewController::imageExViewDidOk(LumoImageViewEx&) { backBtnToClicked(); }

// --- The class tab -----------------------------------------------------------------------------------------

const std::shared_ptr<ClassView>& ContactsViewController::classView() {
  // Built at the first call and then kept. It starts hidden, so asking for the view does not show
  // it. Use this accessor rather than m_classView, which is null until then.
  if (!m_classView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    m_classView = ClassView::initWithFrame(kit::Rect(0, 64, screen.width(), screen.height() - 64));
    m_classView->setBackgroundColor(contactsColour("#F4F4F4"));
    m_classView->setHidden(true);
    m_classView->delegate = std::static_pointer_cast<ClassViewDelegate>(shared_from(this));
    view()->addSubview(m_classView);
  }
  return m_classView;
}

const std::shared_ptr<ClassSettingView>& ContactsViewController::classSettingView() {
  // Built at the first call, hidden, and then kept. The panel starts at the bar's lower edge, so
  // navigationBG must have its frame by now. The user type is read from the defaults once, before
  // the items are made.
  if (!m_classSettingView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    m_classSettingView = std::make_shared<ClassSettingView>();
    m_classSettingView->setFrame(
        kit::Rect(0, navigationBG->frame().y() + navigationBG->frame().height(), screen.width(), screen.height() - 64));
    m_classSettingView->setUserType(kit::UserDefaults::standard().stringForKey("userType").value_or(""));
    m_classSettingView->creatClassSettingViewItem();
    // The panel is the white strip over a dim of the screen below: its own background
    // stays clear, as a red one shows through the dim as a maroon page.
    m_classSettingView->setBackgroundColor(kit::Color::clear());
    m_classSettingView->setHidden(true);
    m_classSettingView->delegate = std::static_pointer_cast<ClassSettingViewDelegate>(shared_from(this));
    view()->addSubview(m_classSettingView);
  }
  return m_classSettingView;
}

// Other views are brought forward while the screen is in use, such as the keyboard button, so the
// panel is raised again each time it opens.
void ContactsViewController::rightBtnAction() {
  classSettingView()->setHidden(false);
  view()->bringSubviewToFront(classSettingView().get());
}

// Fetches the classes and fills the class view's table. `fromPullDown` says that a pull on that
// table started it, so the table's header has to be told when it ends. A refused or failed request
// leaves the shown classes as they are.
void ContactsViewController::fetchClasses(bool fromPullDown) {
  showWaitingView();
  auto self = shared_from(this);
  // The ending shared by both callbacks. It holds the screen strongly, so the views it touches are
  // still there when the answer comes.
  const auto finish = [self, fromPullDown] {
    self->removeAllWaitingView();
    // Both pull-downs end with the fetch, answered or not.
    if (const auto& header = self->classView()->classListTableView()->_header()) {
      // The second test covers a header that is still refreshing when the fetch was started from
      // elsewhere, for instance by requestData.
      if (fromPullDown || header->isRefreshing()) header->endRefreshing();
    }
    self->reloadDeals();
  };
  HttpConnctionManager::sharedInstance().getJoinedClassroomList(
      [self, finish](const kit::Json& answer) {
        // Runs before finish, so the lists are already new when reloadDeals is called.
        if (envelope::retSucceeded(answer)) self->parseJoinedClassroomListReturnData(answer);
        finish();
      },
      [finish](const RequestOperationPtr&, const PlatformError&) { finish(); });
}

// Stores the classes of an answer and shows them in two sections, managed before joined;
// searchClasses keeps the same order. Storing comes first, so a later search, which reads the
// store alone, finds what is shown here. The class view gets its own copy, which a search replaces
// while m_classListdataArr keeps the fetched lists.
void ContactsViewController::parseJoinedClassroomListReturnData(const kit::Json& answer) {
  FriendClassDownloader::ClassLists lists = FriendClassDownloader::storeClassLists(answer);
  m_classroomMemberList.clear();
  m_classListdataArr = {std::move(lists.managed), std::move(lists.joined)};
  classView()->classListdataArr = m_classListdataArr;
  classView()->classListTableView()->reloadData();
}

// --- The class tab's reports -------------------------------------------------------------------------------

void ContactsViewController::textFieldDidBeginEditingClassViewDelegate(kit::TextField& textField) {
  // The delegate call passes a bare reference; taking a shared pointer from it keeps the field
  // alive for as long as it is remembered here.
  m_editingField = std::static_pointer_cast<kit::TextField>(textField.shared_from_this());
  hiddenKeyboardBtn()->setHidden(false);
  view()->bringSubviewToFront(hiddenKeyboardBtn().get());
}

std::optional<bool> ContactsViewController::textFieldShouldReturnClassViewDelegate(kit::TextField& textField) {
  searchClasses(textField.text());
  return true;
}

void ContactsViewController::searchBtnActionClassViewDelegate(kit::Button&, kit::TextField& searchTextField) {
  searchClasses(searchTextField.text());
}

// The return key and the search button of the class tab both end here. Two store queries, for
// managed and for joined classes, replace the lists of the class view until the next fetch fills
// them again. A text that is too long is turned away first, with the keyboard still up and the
// shown lists untouched.
void ContactsViewController::searchClasses(const std::string& text) {
  if (kit::text::length(text) > static_cast<std::size_t>(kMaxSearchLength)) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kTooLong), view(), 1);
    return;
  }
  hiddenKeyboardBtn()->setHidden(true);
  view()->endEditing(true);
  const std::string me = contactsOwnerId();
  auto managed = sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(text, me);
  auto joined = sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel(text, me);
  // Has to be asked before the moves below, which take the contents out of both lists.
  const bool none = managed.empty() && joined.empty();
  classView()->classListdataArr = {std::move(managed), std::move(joined)};
  classView()->classListTableView()->reloadData();
  if (none) showMsg(kNoClassFound);
}

// Opens the group chat of a tapped class. The rows are read from the class view's own lists, since
// after a search these differ from m_classListdataArr. An index path outside them is ignored.
void ContactsViewController::tableViewClassViewDelegate(kit::TableView&, const kit::IndexPath& indexPath) {
  const auto& lists = classView()->classListdataArr;
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(lists.size())) return;
  const auto& rows = lists[indexPath.section];
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) return;
  const MyClassListDTO& room = rows[indexPath.row];
  // The chat is the class's chat group (taskid): a class without a classroom id or
  // without a group has no chat to open, and no empty group is stored.
  if (room.classroomIdStr.value_or("").empty() || room.taskid.value_or("").empty()) {
    showMsg(kNoClassChat);
    return;
  }
  // Stored under taskid, the id that the chat below carries as its group id, so the two can be
  // matched.
  ADTIMGroup group;
  group.m_strGroupId = room.taskid.value_or("");
  group.m_strGroupName = room.classNameStr.value_or("");
  group.m_strCount = room.classNumberStr.value_or("");
  group.m_strSchoolName = room.schoolNameStr.value_or("");
  group.m_strClassPicture = room.classImageUrl.value_or("");
  sqliteADO::saveGroupToDB(group);

  ADTChatMessage chat;
  chat.m_chatId = room.taskid.value_or("");
  chat.m_groupId = room.taskid.value_or("");
  // Set for a class chat and left at its default in a chat with a friend. Here taskid is both chat
  // id and group id, while the opposite side is the classroom id.
  chat.m_chatType = 1;
  chat.m_strOppositeSideName = room.classNameStr.value_or("");
  chat.m_oppositeChaterId = room.classroomIdStr.value_or("");
  chat.m_strGroupName = room.classNameStr.value_or("");
  chat.m_strGroupCount = room.classNumberStr.value_or("");
  chat.m_strGroupAvatar = room.classImageUrl.value_or("");
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ChatMainViewController>(chat), true);
  }
}

// The class view's pull-down fetches the classes again and ends with the answer.
void ContactsViewController::requestDataClassViewDelegate(bool isRefresh) { fetchClasses(isRefresh); }

void ContactsViewController::waitauditListBtnActionClassViewDelegate(kit::Control*) {
  auto approvals = std::make_shared<waitAuditListViewController>();
  approvals->setIsAllWaitAudit(true);
  if (auto navigation = navigationController()) navigation->pushViewController(approvals, true);
}

// --- The class panel ---------------------------------------------------------------------------------------

void ContactsViewController::creatClassBtnActionDelegate(kit::Button&) {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ClassCreateViewController>(), true);
  }
}

void ContactsViewController::searchClassBtnActionDelegate(kit::Button&) {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<SearchClassViewController>(), true);
  }
}

// Tapping the background closes the panel, as does going to the friend tab; the panel's create and
// search actions above push their screens without hiding it.
void ContactsViewController::backgroundBtnActionDelegate(kit::Button&) { classSettingView()->setHidden(true); }

}  // namespace hl
