/*
 * Shows the user's classes as sections that open into their members, and collects the people
 * ticked for a group. requestData() fills the class list; members are fetched per class when it is
 * first opened or ticked, and the ticks live in these models, not in the cells. Cells report taps,
 * the toggle methods change the models and redraw, and updateAllSelect() derives the overall mark.
 * finishInsert() gathers the new people, sends them if the group already exists, and gives the
 * combined list to the delegate before leaving.
 */
#include "classes/AddGroupMemberViewController.h"

#include <algorithm>
#include <set>

#include "app/ChatContactViewController.h"
#include "classes/MyGroupViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "ui/LumoImageView.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

// The two kinds of row are pooled under separate identifiers, so a class row is not handed out
// where a member row is wanted.
constexpr const char* kAddGroupClassCellId = "CLASSCELL";
constexpr const char* kAddGroupStudentCellId = "STUDENTCELL";

double addGroupPickerW() { return kit::Screen::mainBounds().width(); }
double addGroupPickerH() { return kit::Screen::mainBounds().height(); }
// Heights scale with the screen from a height of 667: there a class row is 62 and a member row 50;
// on a 568-point screen they are about 52.8 and 42.6.
double addGroupClassRowHeight() { return 62 * addGroupPickerH() / 667; }
double addGroupMemberRowHeight() { return 50 * addGroupPickerH() / 667; }

std::shared_ptr<kit::ImageView> addGroupPickerLine(const kit::Rect& frame) {
  auto line = std::make_shared<kit::ImageView>(frame);
  line->setImage(kit::Image::named("line_2"));
  return line;
}

}  // namespace

// --- Cells -------------------------------------------------------------------------------------------

AddGroupClassCell::AddGroupClassCell(const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier) {
  const double w = addGroupPickerW();
  const double c = addGroupClassRowHeight();
  auto content = contentView();
  // The button fills the full row height and 44 points of width, while the visible mark inside it
  // is 22 square, so a tap beside the mark counts too.
  m_circleBtn = std::make_shared<kit::Button>(kit::Rect(0, 0, 44, c));
  m_circleBtn->setTag(kCircleTag);
  m_circleBtn->setBackgroundColor(kit::Color::clear());
  m_circleHot = std::make_shared<kit::ImageView>(kit::Rect(10, (c - 22) / 2, 22, 22));
  m_circleHot->setImage(kit::Image::named(AddGroupMemberViewController::kUntickedImage));
  m_circleBtn->addSubview(m_circleHot);
  content->addSubview(m_circleBtn);

  m_classLabel = std::make_shared<kit::Label>(kit::Rect(44, (c - 22) / 2, 200, 22));
  m_classLabel->setFont(kit::Font::system(19));
  m_classLabel->setTextColor(kit::Color::black());
  content->addSubview(m_classLabel);

  m_dropDownBtn = std::make_shared<kit::Button>(kit::Rect(w - 44, 0, 44, c));
  m_dropDownBtn->setTag(kDropDownTag);
  m_dropDownBtn->setBackgroundColor(kit::Color::clear());
  m_dropDownHot = std::make_shared<kit::ImageView>(kit::Rect(4, (c - 12) / 2, 9, 12));
  m_dropDownHot->setImage(kit::Image::named("group_05"));
  m_dropDownBtn->addSubview(m_dropDownHot);
  content->addSubview(m_dropDownBtn);
  content->addSubview(addGroupPickerLine(kit::Rect(0, c - 1, w, 1)));

  // Both buttons share one action and are told apart by their tags, so the tags must stay
  // different. The action holds a plain pointer to the cell and must not run after the cell is
  // gone.
  for (const auto& button : {m_circleBtn, m_dropDownBtn}) {
    button->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control& control) { btnClick(control.tag()); });
  }
}

// Writes everything that varies between classes, both marks included, so nothing of the class
// shown before survives in a reused cell.
void AddGroupClassCell::setDataForClass(const AddGroupClassModel& room) {
  m_classLabel->setText(room.m_strClassName);
  m_circleHot->setImage(kit::Image::named(room.isCircleSelect ? AddGroupMemberViewController::kTickedImage
                                                              : AddGroupMemberViewController::kUntickedImage));
  m_dropDownHot->setImage(
      kit::Image::named(room.isDropDownSelect ? "Add_Recipient_Image_Press2" : "Add_Recipient_Image_Nomarl2"));
}

void AddGroupClassCell::btnClick(int tag) {
  if (tag == kDropDownTag) {
    handleDropDown();
  } else if (tag == kCircleTag) {
    // The cell passes itself, and the screen reads its `section` to find the class;
    // cellForRowAtIndexPath must therefore have set that field.
    if (auto listener = delegate.lock()) listener->clickCircleBtnForClass(*this);
  }
}

void AddGroupClassCell::handleDropDown() {
  if (auto listener = delegate.lock()) listener->clickDropDownBtnForClass(*this);
}

AddGroupStuCell::AddGroupStuCell(const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier) {
  const double w = addGroupPickerW();
  const double m = addGroupMemberRowHeight();
  auto content = contentView();
  // An image, not a button: ticking a member goes through the row's selection and toggleMember().
  m_circleBtn = std::make_shared<kit::ImageView>(kit::Rect(46, (m - 22) / 2, 22, 22));
  content->addSubview(m_circleBtn);
  m_stuHeader = std::make_shared<LumoImageView>(kit::Rect(83, (m - 30) / 2, 30, 30));
  m_stuHeader->setPlaceholderImage(kit::Image::named("defaultHeadImage"));
  content->addSubview(m_stuHeader);
  m_studentLabel = std::make_shared<kit::Label>(kit::Rect(128, (m - 20) / 2, 200, 20));
  m_studentLabel->setFont(kit::Font::system(16));
  m_studentLabel->setTextColor(kit::Color::black());
  content->addSubview(m_studentLabel);
  content->addSubview(addGroupPickerLine(kit::Rect(46, m - 1, w, 1)));
}

void AddGroupStuCell::setDataForStudent(const AddGroupStuModel& member) {
  // The mark follows isTicked(), the same test toggleMember() uses to decide whether a whole class
  // is ticked.
  m_circleBtn->setImage(kit::Image::named(AddGroupMemberViewController::isTicked(member)
                                              ? AddGroupMemberViewController::kTickedImage
                                              : AddGroupMemberViewController::kUntickedImage));
  m_studentLabel->setText(member.m_strName);
  m_stuHeader->setImageURL(member.m_headerStr);
}

// --- The screen ------------------------------------------------------------------------------------------

AddGroupMemberViewController::AddGroupMemberViewController(std::shared_ptr<GroupInfo> group)
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, true, false, true),
      m_groupInfo(group ? std::move(group) : std::make_shared<GroupInfo>()) {
  // Shares the group's list instead of copying it. For a group without members the pointer stays
  // null, which handBack() treats as an empty list. m_groupInfo itself is not null even when the
  // caller passed null, as a blank record takes its place.
  if (m_groupInfo->memArr && !m_groupInfo->memArr->empty()) m_memArrInGroupArr = m_groupInfo->memArr;
}

AddGroupMemberViewController::~AddGroupMemberViewController() {
  // Covers a screen destroyed while its observer is still registered; the field's address is the
  // key for adding and removing.
  kit::NotificationCenter::defaultCenter().removeObserver(&m_dissolveObserver);
}

void AddGroupMemberViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  returnArr.clear();
  const double w = addGroupPickerW();
  const double h = addGroupPickerH();
  auto self = kit::shared_from(this);
  // On a screen 667 high the table starts at 64 and is 541 high, leaving 62 points free at the
  // bottom.
  tableView()->setFrame(kit::Rect(0, 64, w, h - 64 - 62 * h / 667));
  tableView()->setBackgroundColor(kit::Color::whiteColor());
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  setTitle("添加群组成员");
  if (titleLabel()) titleLabel()->setText("添加群组成员");

  m_rightBtn->setFrame(kit::Rect(w - 60, 20, 60, 44));
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  // Takes off the TouchUpInside actions already on the button, so that a tap on "完成" runs
  // finishInsert() alone.
  m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
  m_finishLabel = std::make_shared<kit::Label>(kit::Rect(0, 0, 60, 44));
  m_finishLabel->setText("完成");
  m_finishLabel->setTextColor(kit::Color::whiteColor());
  m_finishLabel->setTextAlignment(kit::TextAlignment::Center);
  m_finishLabel->setBackgroundColor(kit::Color::clear());
  m_rightBtn->addSubview(m_finishLabel);
  // The screen holds the button, so a strong capture in its action would keep the screen alive for
  // good.
  std::weak_ptr<AddGroupMemberViewController> weak = self;
  m_rightBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->finishInsert();
  });

  // The select-all bar: the mark and "全部"; the screen does not place it.
  m_allSelectBar = std::make_shared<kit::View>(kit::Rect(0, 0, w, 44));
  m_allHot = std::make_shared<kit::ImageView>(kit::Rect(10, 11, 22, 22));
  m_allHot->setImage(kit::Image::named(kUntickedImage));
  m_allSelectBar->addSubview(m_allHot);
  auto all = std::make_shared<kit::Label>(kit::Rect(44, 11, 100, 22));
  all->setText("全部");
  m_allSelectBar->addSubview(all);
}

void AddGroupMemberViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  std::weak_ptr<AddGroupMemberViewController> weak = kit::shared_from(this);
  auto& center = kit::NotificationCenter::defaultCenter();
  // Removing first keeps it at one observer when the screen appears again, so one notification is
  // handled once.
  center.removeObserver(&m_dissolveObserver);
  center.addObserver(&m_dissolveObserver, groups::kDissolveNotification, [weak](const kit::Notification& n) {
    // A notification whose userInfo is not a string is still handled, with an empty text.
    if (auto screen = weak.lock()) screen->handleDissolve(n.userInfo.is_string() ? n.userInfo.get<std::string>() : "");
  });
}

void AddGroupMemberViewController::viewWillDisappear(bool animated) {
  // The screen listens only between appearing and disappearing; while covered by another screen it
  // does not react.
  kit::NotificationCenter::defaultCenter().removeObserver(&m_dissolveObserver);
  SpeRefreshAndLoadViewController::viewWillDisappear(animated);
}

void AddGroupMemberViewController::handleDissolve(const std::string& text) {
  // The test accepts either of two screen classes as the place to return to, and the text goes
  // along.
  groups::returnToFirst(
      *this,
      [](const kit::ViewController& screen) {
        return dynamic_cast<const MyGroupViewController*>(&screen) ||
               dynamic_cast<const ChatContactViewController*>(&screen);
      },
      text);
}

// --- Loading ------------------------------------------------------------------------------------------

void AddGroupMemberViewController::requestData(bool) {
  showWaitingView();
  auto self = kit::shared_from(this);
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      groups::getClassOrgs(),
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        if (groups::succeeded(answer)) {
          // Replaces the models whole, so the ticks, opened sections and loaded members they held
          // go with them; the overall flag is reset to match. After a refusal the old list and its
          // ticks remain.
          self->m_classArr = groups::parseClassData(answer);
          self->m_isAllSelect = false;
          if (self->m_classArr.empty()) PubllicMaskViewHelper::showTipViewWith(std::string("无内容"), self->view(), 1);
        } else {
          PubllicMaskViewHelper::showTipViewWith(groups::textOf(answer, "msg"), self->view(), 1);
        }
        kit::RunLoop::main().post([self] { self->reloadDeals(); });
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string(groups::kRequestFailed), self->view(), 1);
        self->reloadDeals();
      });
}

// The class is named by id, not by section number or reference, because both could point to
// another class by the time the answer comes.
void AddGroupMemberViewController::requestStudentData(const std::string& classroomId) {
  showWaitingView();
  auto self = kit::shared_from(this);
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      groups::getClassMembers(classroomId),
      [self, classroomId](const kit::Json& answer) {
        self->removeWaitingView();
        if (!groups::succeeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(groups::textOf(answer, "msg"), self->view(), 1);
        } else {
          // The class as it is now (a pull-down may have replaced the list meanwhile).
          for (auto& room : self->m_classArr) {
            // A class that already has members is left alone. Opening, closing and opening again
            // before the first answer sends two requests; the second answer is skipped here, so
            // ticks made after the first are not lost.
            if (room.m_strClassId != classroomId || !room.m_arrMember.empty()) continue;
            // The class tick is read when the answer arrives, not when the request left, so a tick
            // set or cleared in between is the one passed on.
            auto members = groups::parseWithClass(classroomId, answer, LoginUserUtil::remoteId(),
                                                 self->m_memArrInGroupArr.get(), room.isCircleSelect);
            // If nothing could be parsed the member list stays empty.
            if (members) room.m_arrMember = std::move(*members);
            break;
          }
          self->updateAllSelect();
        }
        kit::RunLoop::main().post([self] { self->reloadDeals(); });
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string(groups::kRequestFailed), self->view(), 1);
        self->reloadDeals();
      });
}

// --- Ticks ---------------------------------------------------------------------------------------------

void AddGroupMemberViewController::clickCircleBtnForClass(AddGroupClassCell& cell) { toggleClassTick(cell.section); }

void AddGroupMemberViewController::clickDropDownBtnForClass(AddGroupClassCell& cell) {
  toggleClassExpansion(cell.section);
}

void AddGroupMemberViewController::toggleClassExpansion(int section) {
  if (section < 0 || section >= static_cast<int>(m_classArr.size())) return;
  AddGroupClassModel& room = m_classArr[section];
  room.isDropDownSelect = !room.isDropDownSelect;
  // Opening and ticking share one load. If the class was closed and is ticked first,
  // toggleClassTick() sends the request and opening it then sends none; if it is opened first, the
  // request goes out here and the later tick sends none.
  if (room.isDropDownSelect && room.m_arrMember.empty() && !room.isCircleSelect) {
    requestStudentData(room.m_strClassId);
    // No redraw here; reloadDeals() follows the answer or the failure, and the class row shows its
    // new state then.
    return;
  }
  tableView()->reloadData();
}

void AddGroupMemberViewController::toggleClassTick(int section) {
  if (section < 0 || section >= static_cast<int>(m_classArr.size())) return;
  AddGroupClassModel& room = m_classArr[section];
  // Flipped before the request, because the answer's handler reads this flag for the members it
  // loads.
  room.isCircleSelect = !room.isCircleSelect;
  if (room.isCircleSelect && room.m_arrMember.empty() && !room.isDropDownSelect) {
    requestStudentData(room.m_strClassId);
    return;
  }
  // Loaded members take over the class's tick. People already in the group are set as well, which
  // has no effect on the result since newlyTicked() leaves them out.
  for (auto& member : room.m_arrMember) member.isSelected = room.isCircleSelect;
  updateAllSelect();
  tableView()->reloadData();
}

// `index` counts members from 0, the class row not included.
void AddGroupMemberViewController::toggleMember(int section, int index) {
  if (section < 0 || section >= static_cast<int>(m_classArr.size())) return;
  AddGroupClassModel& room = m_classArr[section];
  if (index < 0 || index >= static_cast<int>(room.m_arrMember.size())) return;
  AddGroupStuModel& member = room.m_arrMember[index];
  // People already in the group stay ticked.
  if (member.isExistInGroup) return;
  member.isSelected = !member.isSelected;
  // Both lines are needed, as the second can only set the tick. In a ticked class of three,
  // unticking one member clears the class; ticking that member again makes all three ticked and
  // restores it.
  if (!member.isSelected) room.isCircleSelect = false;
  if (std::all_of(room.m_arrMember.begin(), room.m_arrMember.end(), isTicked)) room.isCircleSelect = true;
  updateAllSelect();
  tableView()->reloadData();
}

void AddGroupMemberViewController::updateAllSelect() {
  // The empty check matters because all_of is true for an empty range, which would show everything
  // ticked with no class loaded.
  m_isAllSelect = !m_classArr.empty() && std::all_of(m_classArr.begin(), m_classArr.end(),
                                                     [](const AddGroupClassModel& room) { return room.isCircleSelect; });
  // The mark is made in viewDidLoad, so it may still be null if ticks are worked out earlier.
  if (m_allHot) m_allHot->setImage(kit::Image::named(m_isAllSelect ? kTickedImage : kUntickedImage));
}

// Works downwards, from the overall flag to classes and members, where updateAllSelect() works
// upwards. It sends no request, so in a class not yet loaded only the class itself is marked.
void AddGroupMemberViewController::allSelectClick() {
  m_isAllSelect = !m_isAllSelect;
  if (m_allHot) m_allHot->setImage(kit::Image::named(m_isAllSelect ? kTickedImage : kUntickedImage));
  for (auto& room : m_classArr) {
    room.isCircleSelect = m_isAllSelect;
    for (auto& member : room.m_arrMember) member.isSelected = room.isCircleSelect;
  }
  tableView()->reloadData();
}

GroupMemberList AddGroupMemberViewController::newlyTicked() const {
  GroupMemberList out;
  std::set<std::string> seen;
  for (const auto& room : m_classArr) {
    for (const auto& member : room.m_arrMember) {
      if (!member.isSelected || member.isExistInGroup) continue;
      // Someone who belongs to two ticked classes is taken once, from the class that comes first:
      // with id "7" in both, the second insert fails and the entry is skipped.
      if (!seen.insert(member.m_strId).second) continue;
      out.push_back(member);
    }
  }
  return out;
}

// --- "完成" -----------------------------------------------------------------------------------------

void AddGroupMemberViewController::handBack(const GroupMemberList& added) {
  // A copy, so the group's own list is not changed here. Earlier members come first: three in the
  // group and two added give the delegate five. The two parts do not overlap as far as people are
  // marked as existing, since newlyTicked() skips those.
  GroupMemberList all = m_memArrInGroupArr ? *m_memArrInGroupArr : GroupMemberList{};
  all.insert(all.end(), added.begin(), added.end());
  if (auto listener = delegate.lock()) listener->AddGroup(all);
}

void AddGroupMemberViewController::finishInsert() {
  if (m_sending) return;
  // A snapshot of the ticks; the success callback hands back this same list, so ticks changed
  // while the request is out do not alter what is reported.
  const GroupMemberList added = newlyTicked();
  // A group being made (even one with people picked before) only gets the people back.
  if (m_groupInfo->groupId.empty()) {
    handBack(added);
    if (auto navigation = navigationController()) navigation->popViewController(true);
    return;
  }
  // For an existing group with nobody new, the screen just closes; no request is sent and the
  // delegate is not called.
  if (added.empty()) {
    if (auto navigation = navigationController()) navigation->popViewController(true);
    return;
  }
  m_sending = true;
  // The waiting view hides itself after half a second; `m_sending` keeps a second
  // "完成" from adding the people again while the answer is out.
  showWaitingView();
  auto self = kit::shared_from(this);
  const std::string groupId = m_groupInfo->groupId;
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      groups::addOrDeleteTempGroupMembers(groupId, groups::memberListText(added)),
      [self, added, groupId](const kit::Json& answer) {
        // Cleared first in both callbacks; if either left it set, "完成" would do nothing from then
        // on.
        self->m_sending = false;
        self->removeWaitingView();
        if (!groups::succeeded(answer)) {
          // Refused: nobody new is handed back and the picker stays for another try.
          PubllicMaskViewHelper::showTipViewWith(groups::msgOrDesc(answer, "添加失败"), self->view(), 1);
          return;
        }
        PubllicMaskViewHelper::showTipViewWith(groups::textOf(answer, "msg"), self->view(), 1);
        // The list is handed over before the pop starts, so the delegate has it before the screen
        // goes away.
        self->handBack(added);
        if (auto navigation = self->navigationController()) navigation->popViewController(true);
        // Sent only once the platform has accepted the people, so a refused request notifies
        // nobody.
        groups::sendMessageToNotifyOtherMemberWith(self->m_groupInfo->groupName, groupId);
        kit::RunLoop::main().post([self] { self->tableView()->reloadData(); });
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        // After a failed request the screen stays open with its ticks, and "完成" can be pressed
        // again.
        self->m_sending = false;
        self->removeWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string(groups::kRequestFailed), self->view(), 1);
        self->tableView()->reloadData();
      });
}

// --- The table ---------------------------------------------------------------------------------------

int AddGroupMemberViewController::numberOfSectionsInTableView(kit::TableView&) {
  return static_cast<int>(m_classArr.size());
}

int AddGroupMemberViewController::numberOfRowsInSection(kit::TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(m_classArr.size())) return 0;
  const AddGroupClassModel& room = m_classArr[section];
  // One row for the class itself plus one per member while it is open: three members give 4 rows
  // open and 1 closed. An open class whose members are still loading has 1.
  return room.isDropDownSelect ? 1 + static_cast<int>(room.m_arrMember.size()) : 1;
}

std::shared_ptr<kit::TableViewCell> AddGroupMemberViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // An index from before a reload may lie outside the present list; such a row still gets a cell,
  // but no data.
  const bool valid = indexPath.section >= 0 && indexPath.section < static_cast<int>(m_classArr.size());
  if (indexPath.row == 0) {
    auto cell = std::dynamic_pointer_cast<AddGroupClassCell>(table.dequeueReusableCell(kAddGroupClassCellId));
    if (!cell) {
      cell = std::make_shared<AddGroupClassCell>(kAddGroupClassCellId);
      cell->setSelectionStyle(kit::CellSelectionStyle::None);
    }
    cell->delegate = std::static_pointer_cast<AddGroupClassCellDelegate>(kit::shared_from(this));
    // Renewed on every pass, since a reused cell may come from another section and its taps would
    // otherwise act on the wrong class.
    cell->section = indexPath.section;
    if (valid) cell->setDataForClass(m_classArr[indexPath.section]);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<AddGroupStuCell>(table.dequeueReusableCell(kAddGroupStudentCellId));
  if (!cell) {
    cell = std::make_shared<AddGroupStuCell>(kAddGroupStudentCellId);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  if (valid) {
    const auto& members = m_classArr[indexPath.section].m_arrMember;
    // Row 0 is the class, so row 1 shows member 0; didSelectRowAtIndexPath makes the same shift.
    const int index = indexPath.row - 1;
    if (index < static_cast<int>(members.size())) cell->setDataForStudent(members[index]);
  }
  return cell;
}

double AddGroupMemberViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  return indexPath.row == 0 ? addGroupClassRowHeight() : addGroupMemberRowHeight();
}

double AddGroupMemberViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.00001; }
double AddGroupMemberViewController::heightForFooterInSection(kit::TableView&, int) { return 0.00001; }

void AddGroupMemberViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  // A tap on the class row outside its two buttons changes nothing.
  if (indexPath.row == 0) return;
  toggleMember(indexPath.section, indexPath.row - 1);
}

}  // namespace hl
