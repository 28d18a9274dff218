/*
 * Lets the user choose people from groups that the server sends, one table section per group, and
 * hands the choice to the delegate when done is tapped. viewDidLoad builds the screen and asks for
 * the groups; loadData stores them and starts an empty selection for each. A choice lives in three
 * places that must agree: the flag in each person's record, the group's select-all flag and the
 * list in selectFriendDataDic. The tap handlers update these first, then reload the table, which
 * draws ticks from the flags.
 */
#include "messages/RecipientListViewController.h"

#include <algorithm>
#include <cstdlib>

#include "kit/ui/Color.h"
#include "kit/ui/Control.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

// Cuts at each comma and keeps empty pieces, so the result has at least one element: "12,7" gives
// "12" and "7", "12," gives "12" and an empty piece, and empty text gives one empty piece.
std::vector<std::string> recipientListSplit(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // For "12,7" the first comma is at 2, so the piece is two characters from 0 and the search
    // goes on at 3. When no comma is left, the rest of the text is the last piece.
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

}  // namespace

RecipientListViewController::RecipientListViewController(const std::string& initWithClassroomIds,
                                                         const std::string& friendIds)
    : classroomIdsArr(recipientListSplit(initWithClassroomIds)), friendIdsArr(recipientListSplit(friendIds)) {}

RecipientListViewController::~RecipientListViewController() {
  // The table exists only once viewDidLoad has run. It may be held elsewhere for longer than this
  // controller, so its links back are cut here.
  if (recipientTableView) {
    recipientTableView->setDelegate({});
    recipientTableView->setDataSource({});
  }
}

// --- Building and loading -------------------------------------------------------------------------

void RecipientListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();
  // For the button actions: the controller owns the buttons, and a strong pointer in an action
  // would form a cycle that keeps it alive.
  std::weak_ptr<RecipientListViewController> weak =
      std::static_pointer_cast<RecipientListViewController>(shared_from_this());

  m_rightBtn->setFrame(kit::Rect(w - 60, 32, 60, 20));
  m_rightBtn->setTitle(kDoneTitle);
  m_rightBtn->setBackgroundImage(nullptr);
  // The button comes from the base class, so actions already on it are dropped first and a tap
  // runs only doneBtnAction.
  m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
  m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
    if (auto self = weak.lock()) self->doneBtnAction(static_cast<kit::Button&>(sender));
  });

  selectAllGroupBackgroundView = std::make_shared<kit::View>(kit::Rect(0, kBarHeight, w, 40));
  selectAllGroupBackgroundView->setBackgroundColor(kit::Color::whiteColor());
  selectAllGroupBtn = std::make_shared<kit::Button>(kit::Rect(15, 5, 30, 30));
  selectAllGroupBtn->setSelected(false);
  selectAllGroupBtn->setImage(kit::Image::named("Add_Recipient_Image_Nomarl"));
  selectAllGroupBtn->setImage(kit::Image::named("Add_Recipient_Image_Press"), kit::controlState::Selected);
  selectAllGroupBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
    if (auto self = weak.lock()) self->selectAllGroupBtnAction(static_cast<kit::Button&>(sender));
  });
  selectAllGroupBackgroundView->addSubview(selectAllGroupBtn);
  // 15 + 30 + 10 = 55, the same left edge as the avatars in the rows, just as the button lines up
  // with their ticks.
  const double labelLeft = selectAllGroupBtn->frame().maxX() + 10;
  selectAllGroupLabel = std::make_shared<kit::Label>(kit::Rect(labelLeft, 0, w - 10 - labelLeft, 40));
  selectAllGroupLabel->setText(kAllTitle);
  selectAllGroupBackgroundView->addSubview(selectAllGroupLabel);
  view()->addSubview(selectAllGroupBackgroundView);

  const double top = selectAllGroupBackgroundView->frame().maxY();
  // Takes all the height left below the select-all bar, which ends at kBarHeight + 40.
  recipientTableView = std::make_shared<kit::TableView>(kit::Rect(0, top, w, screen.height() - top));
  recipientTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  recipientTableView->setShowsVerticalScrollIndicator(false);
  recipientTableView->setSectionHeaderHeight(kHeaderHeight);
  auto self = weak.lock();
  recipientTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  recipientTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(recipientTableView);
  view()->setBackgroundColor(kit::Color::whiteColor());

  // A waiting view that stays until the answer: the choices are made on the list it brings.
  showWaitNotHideView();
  // Both callbacks hold the controller strongly, so it and its view still exist if the user leaves
  // before the answer comes. They are not stored in the controller here.
  auto done = [self](const kit::Json& answer) {
    self->removeWaitingView();
    // Any code other than 0 is a refusal: the server's own message is shown and the list stays
    // unloaded.
    if (static_cast<long>(envelope::code(answer, "ret")) != 0) {
      self->requestFailed(DictStringForKey(answer, "msg").value_or(""));
      return;
    }
    self->loadData(answer);
  };
  // Takes whatever arguments the request passes on failure and ignores them. The waiting view must
  // go on this path too, since it doesn't hide by itself.
  auto failed = [self](auto&&...) {
    self->removeWaitingView();
    self->requestFailed(kRequestFailed);
  };
  HttpConnctionManager& manager = HttpConnctionManager::sharedInstance();
  // The office flag wins over invitation mode. Both must be set before the view loads and stay
  // unchanged until the answer, because loadData asks invitationMode() again to pick the key it
  // reads.
  if (isOfficeMessageRecipient) {
    manager.getOfficeGroupInfo(done, failed);
  } else if (invitationMode()) {
    manager.invitationClassListSuccessedBlock(done, failed);
  } else {
    manager.getHomeSchoolGroupInfo(done, failed);
  }
}

void RecipientListViewController::requestFailed(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

void RecipientListViewController::loadData(const kit::Json& answer) {
  const bool invitation = invitationMode();
  std::vector<std::shared_ptr<FriendGroup>> groups;
  // An answer without the array still counts as loaded, with no groups, and gives an empty table.
  if (const kit::Json* list = DictArrayForKey(answer, invitation ? "list" : "groupList")) {
    for (const kit::Json& element : *list) {
      auto group = FriendGroup::friendGroupWithDict(element, invitation);
      // Keyed by the group's id, not its name: two groups of one name keep their own
      // members and choices.
      friendsDataDic[group->group_id] = group->group_members;
      // Gives each group an entry even if nobody is chosen, so the delegate finds an empty list
      // for it.
      selectFriendDataDic[group->group_id] = {};
      groups.push_back(std::move(group));
    }
  }
  // Replaced in one step after the loop, so the table callbacks see either no data or the full
  // list.
  _friendsData = std::move(groups);
  recipientTableView->reloadData();
}

// --- Choosing ---------------------------------------------------------------------------------------

std::shared_ptr<FriendGroup> RecipientListViewController::groupAt(int section) const {
  // Gives null before loading and for a section out of range; callers test for that. The negative
  // check must come before the cast, which would turn -1 into a huge index.
  if (!_friendsData || section < 0 || static_cast<std::size_t>(section) >= _friendsData->size()) return nullptr;
  return (*_friendsData)[static_cast<std::size_t>(section)];
}

// The reload makes numberOfRowsInSection read each group's opened state again.
void RecipientListViewController::clickHeadView() { recipientTableView->reloadData(); }

void RecipientListViewController::selectBtnAction(kit::Button&, const kit::IndexPath& indexPath, bool selectState) {
  auto group = groupAt(indexPath.section);
  // The path comes from a cell's last fill, so it is checked against the current data before use.
  if (!group || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= group->group_members.size()) return;
  std::shared_ptr<Friend> person = group->group_members[static_cast<std::size_t>(indexPath.row)];
  // The cell has already flipped the person's own flag, which is the same shared record; only the
  // selection list and the group's flag are left to update.
  auto& selection = selectFriendDataDic[group->group_id];
  if (selectState) {
    selection.push_back(person);
    // Compares counts only, which works because a person is added once per tick. In a group of
    // three, the third tick brings the list to 3 and marks the whole group.
    if (selection.size() == group->group_members.size()) group->setIsSelectAll(true);
  } else {
    group->setIsSelectAll(false);
    // By user id: un-ticking one of two namesakes leaves the other chosen.
    std::erase_if(selection, [&](const std::shared_ptr<Friend>& chosen) { return chosen->userId == person->userId; });
  }
  updateSelectAllGroupBtn();
  recipientTableView->reloadData();
}

void RecipientListViewController::clearWholeGroup(FriendGroup& group) {
  // Flag, list and each person's record change together; the rows would show ticks that the
  // delegate never gets if one were left out.
  group.setIsSelectAll(false);
  selectFriendDataDic[group.group_id].clear();
  for (const auto& person : group.group_members) person->isSelsected = false;
}

void RecipientListViewController::chooseWholeGroup(FriendGroup& group) {
  group.setIsSelectAll(true);
  auto& selection = selectFriendDataDic[group.group_id];
  // Emptied first, so people ticked one by one before aren't in the list twice. The list then
  // follows the group's order, not the order of taps.
  selection.clear();
  for (const auto& person : group.group_members) {
    person->isSelsected = true;
    selection.push_back(person);
  }
}

void RecipientListViewController::selectAllFriendBtnAction(kit::Button& button) {
  // The tag is the section number that viewForHeaderInSection put on the button.
  auto group = groupAt(button.tag());
  if (!group) return;
  // Opens the group so that the rows whose ticks change can be seen, also when the choice is
  // cleared.
  group->setOpened(true);
  if (group->isSelectAll()) {
    clearWholeGroup(*group);
    button.setBackgroundImage(kit::Image::named("select_backgroundView"));
  } else {
    chooseWholeGroup(*group);
    button.setBackgroundImage(kit::Image::named("selected_status"));
  }
  updateSelectAllGroupBtn();
  recipientTableView->reloadData();
}

void RecipientListViewController::selectAllGroupBtnAction(kit::Button& button) {
  // The new state decides for all groups alike: a partly chosen list becomes fully chosen on the
  // first tap and empty on the next. updateSelectAllGroupBtn isn't needed here, as the button
  // itself leads.
  button.setSelected(!button.isSelected());
  if (_friendsData) {
    for (const auto& group : *_friendsData) {
      group->setOpened(true);
      if (button.isSelected()) {
        chooseWholeGroup(*group);
      } else {
        clearWholeGroup(*group);
      }
    }
  }
  recipientTableView->reloadData();
}

void RecipientListViewController::updateSelectAllGroupBtn() {
  // One group that isn't fully chosen is enough to untick the button. The callers have found a
  // group before they get here, so the list is loaded and not empty.
  bool all = true;
  if (_friendsData) {
    all = std::all_of(_friendsData->begin(), _friendsData->end(),
                      [](const std::shared_ptr<FriendGroup>& g) { return g->isSelectAll(); });
  }
  selectAllGroupBtn->setSelected(all);
}

void RecipientListViewController::doneBtnAction(kit::Button& button) {
  // Leaving the navigation stack may drop the last other owner, so this pointer keeps the
  // controller alive until the method ends.
  auto keep = shared_from_this();
  if (delegate) {
    if (invitationMode()) {
      // Parents already invited or being invited are not invited again, whichever
      // class they are chosen in.
      for (auto& [groupId, chosen] : selectFriendDataDic) {
        // Works on the selection only; friendsDataDic still lists these people. A login_type of
        // "1" or "2" is removed, while "0" or text without a number stays.
        std::erase_if(chosen, [](const std::shared_ptr<Friend>& person) {
          return std::strtol(person->login_type.c_str(), nullptr, 10) != 0;
        });
      }
    }
    // Stands in when done is tapped before the groups have loaded. It is static so that the
    // reference passed on stays valid after the call.
    static const std::vector<std::shared_ptr<FriendGroup>> kNoGroups;
    delegate->doneBtnActionDelegate(button, selectFriendDataDic, friendsDataDic, _friendsData ? *_friendsData : kNoGroups);
  }
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// --- The list ---------------------------------------------------------------------------------------

int RecipientListViewController::numberOfSectionsInTableView(kit::TableView&) {
  return _friendsData ? static_cast<int>(_friendsData->size()) : 0;
}

int RecipientListViewController::numberOfRowsInSection(kit::TableView&, int section) {
  auto group = groupAt(section);
  // A closed group reports no rows but keeps its section, so its header stays in place to be
  // tapped.
  return group && group->isOpened() ? static_cast<int>(group->group_members.size()) : 0;
}

std::shared_ptr<kit::TableViewCell> RecipientListViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<RecipientListTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
  if (!cell) cell = std::make_shared<RecipientListTableViewCell>(kit::TableViewCellStyle::Subtitle, kCellIdentifier);
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  // Set on reused cells as well as new ones, before the fill, so that taps reach this controller.
  cell->delegate = std::static_pointer_cast<RecipientListViewController>(shared_from_this());
  // Stays null if the path doesn't fit the data; the cell then fills itself as a blank row.
  std::shared_ptr<Friend> person;
  if (auto group = groupAt(indexPath.section);
      group && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < group->group_members.size()) {
    person = group->group_members[static_cast<std::size_t>(indexPath.row)];
  }
  cell->creatRecipientListCellItem(person, indexPath, invitationMode());
  return cell;
}

double RecipientListViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}

double RecipientListViewController::heightForHeaderInSection(kit::TableView&, int) { return kHeaderHeight; }

std::shared_ptr<kit::View> RecipientListViewController::viewForHeaderInSection(kit::TableView& table, int section) {
  auto header = HeadView::headViewWithTableView(table);
  header->setDelegate(std::static_pointer_cast<RecipientListViewController>(shared_from_this()));
  auto group = groupAt(section);
  header->setFriendGroup(group);
  auto tick = std::make_shared<kit::Button>(kit::Rect(15, 5, 30, 30));
  // The action captures no group, only this number, so the group is looked up again at the time of
  // the tap.
  tick->setTag(section);
  // Read from the group's flag on each build, which is why the handlers set the flag before they
  // reload.
  tick->setBackgroundImage(kit::Image::named(group && group->isSelectAll() ? "Add_Recipient_Image_Press"
                                                                           : "Add_Recipient_Image_Nomarl"));
  std::weak_ptr<RecipientListViewController> weak =
      std::static_pointer_cast<RecipientListViewController>(shared_from_this());
  tick->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
    if (auto self = weak.lock()) self->selectAllFriendBtnAction(static_cast<kit::Button&>(sender));
  });
  header->addSubview(tick);
  return header;
}

}  // namespace hl
