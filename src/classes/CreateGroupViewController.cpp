/*
 * Draws a chat group as seven fixed table rows and sends the create, load and exit requests for
 * it. The screen keeps the group in m_gi, and each reload builds new cells from it, so the editor
 * and picker callbacks change m_gi and then reload the table. Taps on the last row's button travel
 * from the cell through its weak delegate back to the screen. m_sending is shared by the create
 * and exit requests and lets one of them run at a time. Row heights are computed apart from the
 * cells' drawing, so a change to one layout needs the same change in the other.
 */
#include "classes/CreateGroupViewController.h"

#include <algorithm>
#include <cmath>

#include "app/ChatContactViewController.h"
#include "app/MainTabBarViewController.h"
#include "classes/MyGroupViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/FontSizeUtil.h"
#include "ui/LumoImageView.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

double createGroupW() { return kit::Screen::mainBounds().width(); }
// The member strip is 84 high on a 375 wide screen and scales with the width, rounded down: 414
// wide gives 92.736, so 92.
double createGroupStripHeight() { return std::floor(84 * createGroupW() / 375); }

// A text that cannot be read as a colour becomes clear instead of failing.
kit::Color createGroupColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::clear());
}

// The width leaves 15 on each side, the same margins the introduction label has in row 2.
double createGroupDescHeight(const std::string& text) {
  return kit::measureText(text, kit::Font::system(13), std::floor(createGroupW() - 30), kit::LineBreak::WordWrap)
      .height;
}

// The member list pointer may be null, which counts as no members.
bool createGroupHasMembers(const GroupInfo& group) { return group.memArr && !group.memArr->empty(); }

std::shared_ptr<kit::Label> createGroupLabel(const kit::Rect& frame, const std::string& text, double size,
                                             const kit::Color& colour) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setText(text);
  label->setFont(kit::Font::system(size));
  label->setTextColor(colour);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

std::shared_ptr<kit::ImageView> createGroupImage(const kit::Rect& frame, const char* name) {
  auto image = std::make_shared<kit::ImageView>(frame);
  image->setImage(kit::Image::named(name));
  return image;
}

}  // namespace

// --- The row cell --------------------------------------------------------------------------------------

CreateGroupCell::CreateGroupCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, "cellId") {
  // Both labels exist from the start, so their text can be read whatever row the cell shows. The
  // count label, button and arrow stay null until a row that has them is built.
  m_titleLabel = std::make_shared<kit::Label>();
  m_desLabel = std::make_shared<kit::Label>();
  m_titleLabel->setText("");
  m_desLabel->setText("");
}

void CreateGroupCell::createLine(double y) {
  // y is the bottom edge of the line, not its top: createLine(39) fills 38 to 39, the last unit of
  // a row 39 high.
  contentView()->addSubview(createGroupImage(kit::Rect(0, y - 1, createGroupW(), 1), "line_2.png"));
}

// Only adds subviews and never removes any, so it has to run once per cell; a second call would
// stack another row on top of the first. An empty group id selects the creation texts and button.
void CreateGroupCell::setDataWithRow(int row, const GroupInfo& group) {
  const double w = createGroupW();
  const bool creating = group.groupId.empty();
  const kit::Color grey = kit::Color::white(0.5);
  auto content = contentView();
  switch (row) {
    case 0: {
      content->setBackgroundColor(kit::Color::whiteColor());
      content->addSubview(createGroupLabel(kit::Rect(15, 11, 70, 17), "群组名称", 15, kit::Color::black()));
      m_titleLabel->setFrame(kit::Rect(100, 11, w - 135, 17));
      m_titleLabel->setFont(kit::Font::system(15));
      m_titleLabel->setTextColor(grey);
      m_titleLabel->setTextAlignment(kit::TextAlignment::Right);
      // The placeholder appears only while creating; an existing group without a name shows an
      // empty label. didSelectRowAtIndexPath reads this text back to fill the editor.
      m_titleLabel->setText(!group.groupName.empty() ? group.groupName
                            : creating               ? GroupNameDescViewController::kNamePlaceholder
                                                     : "");
      content->addSubview(m_titleLabel);
      // Drawn whether or not the user owns the group; the ownership check happens when the row is
      // tapped.
      m_arrow = createGroupImage(kit::Rect(w - 20, 13, 9, 12), "group_05");
      content->addSubview(m_arrow);
      createLine(39);
      break;
    }
    case 1:
    case 3: {
      auto gap = std::make_shared<kit::View>(kit::Rect(0, 0, w, 11));
      gap->setBackgroundColor(kit::Color::clear());
      content->addSubview(gap);
      createLine(11);
      break;
    }
    case 2: {
      content->setBackgroundColor(kit::Color::whiteColor());
      content->addSubview(createGroupLabel(kit::Rect(15, 11, 70, 17), "群组介绍", 15, kit::Color::black()));
      const std::string text = !group.groupDesc.empty() ? group.groupDesc
                               : creating               ? GroupNameDescViewController::kDescPlaceholder
                                                        : "";
      const double height = createGroupDescHeight(text);
      m_desLabel->setFrame(kit::Rect(15, 37, w - 30, height));
      m_desLabel->setFont(kit::Font::system(13));
      m_desLabel->setTextColor(grey);
      m_desLabel->setNumberOfLines(0);
      m_desLabel->setText(text);
      content->addSubview(m_desLabel);
      m_arrow = createGroupImage(kit::Rect(w - 20, 13, 9, 12), "group_05");
      content->addSubview(m_arrow);
      // The text starts at 37 and has 12 below it, hence 49 plus its height: a text 16 high puts
      // the line at 64 to 65.
      createLine(49 + height);
      break;
    }
    case 4: {
      content->setBackgroundColor(kit::Color::whiteColor());
      content->addSubview(
          createGroupLabel(kit::Rect(15, 11, 100, 17), creating ? "添加群组成员" : "群成员", 15, kit::Color::black()));
      // A count below 1 is left blank instead of showing a zero. The label ends 35 before the
      // right edge, which keeps it clear of the arrow at w - 20.
      m_countLabel = createGroupLabel(kit::Rect(130, 11, w - 165, 17),
                                      group.memNum >= 1 ? std::to_string(group.memNum) + "人" : "", 15,
                                      kit::Color::black());
      content->addSubview(m_countLabel);
      const bool members = createGroupHasMembers(group);
      if (members) {
        const double strip = 84 * w / 375;
        auto view = std::make_shared<kit::View>(kit::Rect(0, 28, w, strip));
        view->setBackgroundColor(kit::Color::whiteColor());
        const double s = 60 * w / 375;
        // Five slots share the width between margins of 15. At 375 wide s is 60 and g is (345 -
        // 300) / 4 = 11.25, so the slots start at 15, 86.25, 157.5, 228.75 and 300, and the last
        // ends at 360.
        const double g = (w - 30 - 5 * s) / 4;
        // At most four avatars leave the fifth place for the add image. The loop runs up to and
        // including shown, and that extra turn draws the image: two members give two avatars and
        // the image third, six members give four avatars and the image fifth.
        const std::size_t shown = std::min<std::size_t>(group.memArr->size(), 4);
        for (std::size_t i = 0; i <= shown; ++i) {
          const kit::Rect frame(15 + static_cast<double>(i) * (s + g), 12 * w / 375, s, s);
          std::shared_ptr<kit::ImageView> slot;
          if (i == shown) {
            slot = createGroupImage(frame, "group_add");
          } else {
            auto avatar = std::make_shared<LumoImageView>(frame);
            avatar->setPlaceholderImage(kit::Image::named("group_big_default"));
            avatar->setImageURL((*group.memArr)[i].m_headerStr);
            slot = avatar;
          }
          m_slots.push_back(slot);
          view->addSubview(slot);
        }
        content->addSubview(view);
      }
      // Unlike the arrows of rows 0 and 2, this one is kept for the owner of an existing group.
      if (!creating && groups::isOwner(group)) {
        m_arrow = createGroupImage(kit::Rect(w - 20, 13, 9, 12), "Add_Recipient_Image_Nomarl2");
        content->addSubview(m_arrow);
      }
      // Without members the line closes the 39 high row. With members it moves below the strip, to
      // 123 on a 375 wide screen, and only for an existing group.
      if (!members) {
        createLine(39);
      } else if (!creating) {
        createLine(39 + 84 * w / 375);
      }
      break;
    }
    case 5: {
      auto gap = std::make_shared<kit::View>(kit::Rect(0, 0, w, 51));
      gap->setBackgroundColor(kit::Color::clear());
      content->addSubview(gap);
      break;
    }
    case 6: {
      m_button = std::make_shared<kit::Button>(kit::Rect((w - 180) / 2, 0, 180, 41));
      m_button->setBackgroundImage(kit::Image::named("group_btn"));
      m_button->setCornerRadius(5);
      m_button->setBackgroundColor(createGroupColour("#66CCFF"));
      if (creating) {
        m_button->setTitle("完成群组创建");
        // The action holds the bare cell pointer, so the button must not be tapped after its cell
        // is gone.
        m_button->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { finishGroupCreate(); });
      } else {
        // The title follows the user's own role in the member list, where 1 dissolves and any
        // other role leaves. Without an own entry the button keeps no title. Both titles lead to
        // the same exitGroup request.
        if (const AddGroupStuModel* entry = groups::ownEntry(group)) {
          m_button->setTitle(entry->m_strRole == 1 ? "解散群组" : "退出群组");
        }
        m_button->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { exitGroup(); });
      }
      content->addSubview(m_button);
      break;
    }
    default:
      break;
  }
}

// The screen sets the delegate on row 6 only, so on other rows, or once the screen is gone, this
// does nothing.
void CreateGroupCell::finishGroupCreate() {
  if (auto listener = delegate.lock()) listener->createGroup();
}

void CreateGroupCell::exitGroup() {
  if (auto listener = delegate.lock()) listener->exitGroup();
}

// --- The screen ----------------------------------------------------------------------------------------

CreateGroupViewController::CreateGroupViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Plain, false, false, false) {}

// The observation is keyed by the address of a member, so it has to be removed before that memory
// is released, even if the screen goes away without a viewWillDisappear.
CreateGroupViewController::~CreateGroupViewController() {
  kit::NotificationCenter::defaultCenter().removeObserver(&m_dissolveObserver);
}

void CreateGroupViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  const kit::Rect screen = kit::Screen::mainBounds();
  auto self = kit::shared_from(this);
  tableView()->setFrame(kit::Rect(0, 64, screen.width(), screen.height() - 64));
  tableView()->setBackgroundColor(createGroupColour("#EBECED"));
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_rightBtn->setHidden(true);
}

void CreateGroupViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  const std::string title = groupId.empty() ? "创建群组" : "群组设置";
  setTitle(title);
  if (titleLabel()) titleLabel()->setText(title);
  // A group still being created has nothing to load and cannot be dissolved, so it gets neither
  // the request nor the observation.
  if (groupId.empty()) return;
  loadGroup();
  std::weak_ptr<CreateGroupViewController> weak = kit::shared_from(this);
  auto& center = kit::NotificationCenter::defaultCenter();
  // Removing first keeps a single observation when the screen appears twice without disappearing
  // in between; otherwise one notification could be handled twice.
  center.removeObserver(&m_dissolveObserver);
  // The weak pointer keeps the notification centre from holding the screen alive. A payload that
  // is not a string is passed on as an empty text.
  center.addObserver(&m_dissolveObserver, groups::kDissolveNotification, [weak](const kit::Notification& n) {
    if (auto screen = weak.lock()) screen->handleDissolve(n.userInfo.is_string() ? n.userInfo.get<std::string>() : "");
  });
}

void CreateGroupViewController::viewWillDisappear(bool animated) {
  kit::NotificationCenter::defaultCenter().removeObserver(&m_dissolveObserver);
  SpeRefreshAndLoadViewController::viewWillDisappear(animated);
}

void CreateGroupViewController::loadGroup() {
  // The waiting view that hides itself: the rows stay usable while the detail is on
  // its way (only the create step keeps its spinner until the answer).
  showWaitingView();
  auto self = kit::shared_from(this);
  // The id is copied so the answer is read as the group that was asked for, even if groupId is
  // changed meanwhile.
  const std::string id = groupId;
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      groups::getTempGroupDetail(id),
      [self, id](const kit::Json& answer) {
        self->removeWaitingView();
        if (groups::succeeded(answer)) {
          // The pointer is replaced, not the object behind it, so anyone who kept the earlier
          // GroupInfo does not see the loaded values. A refused answer keeps the group as it was.
          self->m_gi = std::make_shared<GroupInfo>(groups::groupFromDetail(answer, id));
        } else {
          PubllicMaskViewHelper::showTipViewWith(groups::textOf(answer, "desc"), self->view(), 1);
        }
        kit::RunLoop::main().post([self] { self->reloadDeals(); });
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string(groups::kRequestFailed), self->view(), 1);
        self->reloadDeals();
      });
}

void CreateGroupViewController::handleDissolve(const std::string& text) {
  // Any of the three screen types is accepted as a place to return to, and dynamic_cast lets their
  // subclasses match as well.
  groups::returnToFirst(
      *this,
      [](const kit::ViewController& screen) {
        return dynamic_cast<const MyGroupViewController*>(&screen) ||
               dynamic_cast<const ChatContactViewController*>(&screen) ||
               dynamic_cast<const MainTabBarViewController*>(&screen);
      },
      text);
}

// --- From the editor and the picker -------------------------------------------------------------------

void CreateGroupViewController::setGroupNameAndDesc(const std::string& text, bool isDesc) {
  (isDesc ? m_gi->groupDesc : m_gi->groupName) = text;
  // Reloading rebuilds the cells and also asks for the heights again, which row 2 needs when the
  // introduction grows or shrinks.
  tableView()->reloadData();
}

void CreateGroupViewController::AddGroup(const GroupMemberList& members) {
  // The picked list replaces the earlier one instead of adding to it. From here on m_gi->memArr
  // and m_stuArr are the same list, so clearing or changing one shows in the other.
  m_stuArr->assign(members.begin(), members.end());
  m_gi->memNum = static_cast<std::int32_t>(members.size());
  m_gi->memArr = m_stuArr;
  tableView()->reloadData();
}

// --- The button ----------------------------------------------------------------------------------------

std::shared_ptr<kit::ViewController> CreateGroupViewController::screenBelow() const {
  auto navigation = navigationController();
  if (!navigation) return nullptr;
  const auto& stack = navigation->viewControllers();
  // Needs two screens at least: in [list, this] it is list, and with this screen alone, or without
  // a navigation controller, it is null.
  return stack.size() >= 2 ? stack[stack.size() - 2] : nullptr;
}

// Checks the name, builds the member entries and sends the request. The name check comes before
// m_sending is set, so a rejected name leaves the button usable.
void CreateGroupViewController::createGroup() {
  if (m_sending) return;
  const std::string name = m_gi->groupName;
  const std::size_t length = kit::text::length(name);
  if (length == 0 || length > groups::kMaxNameLength) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kBadName), view(), 1);
    return;
  }
  // Entries of an earlier attempt are dropped, so a retry does not send people twice. Two picked
  // members give three entries, with the creator last.
  m_stuDicArr.clear();
  for (const auto& member : *m_stuArr) m_stuDicArr.emplace_back(member.m_strId, member.m_strName);
  // The creator's name from the login file's "userName", written from the same login
  // answer as the default of that name.
  m_stuDicArr.emplace_back(LoginUserUtil::remoteId(), LoginUserUtil::nameOfCurrentLoginer().value_or(""));
  // Set before the request goes out, and cleared by both callbacks; a path that forgot to clear it
  // would block creating and exiting for the life of the screen.
  m_sending = true;
  showWaitNotHideView();
  auto self = kit::shared_from(this);
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      groups::tempGroupCreate(name, m_gi->groupDesc, groups::memberListText(m_stuDicArr)),
      [self](const kit::Json& answer) {
        self->m_sending = false;
        self->removeWaitingView();
        if (!groups::succeeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(groups::textOf(answer, "desc"), self->view(), 1);
          return;
        }
        // This also empties m_gi->memArr when AddGroup has made them one list. After a refusal or
        // a failure the picks stay, so the user can try again.
        self->m_stuArr->clear();
        if (auto listener = self->delegate.lock()) listener->createGrouSucToUpdateGroupList();
        if (auto made = groups::createdGroup(answer)) groups::sendMessageToNotifyOtherMemberWith(made->second, made->first);
        // The tip goes on the screen below because this one is about to leave. It has to be looked
        // up before the pop, while this screen is still on top of the stack.
        if (auto below = self->screenBelow()) {
          PubllicMaskViewHelper::showTipViewWith(groups::textOf(answer, "msg"), below->view(), 2);
        }
        if (auto navigation = self->navigationController()) navigation->popViewController(true);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->m_sending = false;
        PubllicMaskViewHelper::showTipViewWith(std::string(groups::kRequestFailed), self->view(), 1);
        self->removeWaitingView();
        self->tableView()->reloadData();
      });
}

// Expects this screen as the last element. With [root, list, chat, this] the third from the end is
// list, which skips the chat of the group that was left. A shorter stack is searched downwards
// from the element below the top.
std::shared_ptr<kit::ViewController> CreateGroupViewController::exitTarget(
    const std::vector<std::shared_ptr<kit::ViewController>>& stack) {
  if (stack.empty()) return nullptr;
  if (stack.size() >= 3) return stack[stack.size() - 3];
  for (auto it = stack.rbegin() + 1; it < stack.rend(); ++it) {
    if (dynamic_cast<MyGroupViewController*>(it->get()) || dynamic_cast<ChatContactViewController*>(it->get())) {
      return *it;
    }
  }
  // With a single screen in the stack the search has nothing to look at and this returns that same
  // screen, which is why exitGroup compares the target with itself before popping.
  return stack.front();
}

// Serves both the owner's dissolve and a member's leave with the same request. The local group and
// its messages are deleted only after the platform has agreed.
void CreateGroupViewController::exitGroup() {
  if (m_sending) return;
  const std::string id = m_gi->groupId;
  m_sending = true;
  showWaitingView();  // hides itself; m_sending holds off a second tap meanwhile
  auto self = kit::shared_from(this);
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      groups::exitTempGroup(id),
      [self, id](const kit::Json& answer) {
        self->m_sending = false;
        self->removeWaitingView();
        if (!groups::succeeded(answer)) {
          // Refused: nothing is deleted; the platform's text says why.
          PubllicMaskViewHelper::showTipViewWith(groups::msgOrDesc(answer, "操作失败"), self->view(), 1);
        } else {
          const std::string tip = groups::textOf(answer, "msg").empty() ? "操作成功" : groups::textOf(answer, "msg");
          // The local tables are addressed by the chat id derived from the platform id, so the raw
          // id must not be used for these deletes.
          const std::string chatId = groups::chatIdOf(id);
          // The && fixes the order: if deleting the group fails, the messages are not touched and
          // the lambda returns false.
          sqliteADO::transaction(
              [&] { return sqliteADO::deleteGroupWith(chatId) && sqliteADO::deleteAllMessagesWith(chatId); });
          if (auto navigation = self->navigationController()) {
            if (auto target = exitTarget(navigation->viewControllers())) {
              // Shown on the target's view, since this screen's own view is about to be popped.
              PubllicMaskViewHelper::showTipViewWith(tip, target->view(), 2);
              if (target.get() != self.get()) navigation->popToViewController(target, true);
            }
          }
        }
        kit::RunLoop::main().post([self] { self->reloadDeals(); });
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->m_sending = false;
        PubllicMaskViewHelper::showTipViewWith(std::string(groups::kRequestFailed), self->view(), 1);
        self->removeWaitingView();
        self->tableView()->reloadData();
      });
}

// --- The table -------------------------------------------------------------------------------------------

int CreateGroupViewController::numberOfRowsInSection(kit::TableView&, int) { return kRowCount; }

std::shared_ptr<kit::TableViewCell> CreateGroupViewController::cellForRowAtIndexPath(kit::TableView&,
                                                                                      const kit::IndexPath& indexPath) {
  // A new cell is made on every call instead of taking a used one, because setDataWithRow expects
  // a cell without subviews.
  auto cell = std::make_shared<CreateGroupCell>();
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  cell->setBackgroundColor(kit::Color::clear());
  if (indexPath.row == 6) cell->delegate = std::static_pointer_cast<CreateGroupCellDelegate>(kit::shared_from(this));
  cell->setDataWithRow(indexPath.row, *m_gi);
  return cell;
}

// These heights repeat the figures that setDataWithRow draws with, such as 39 for the line that
// closes row 0 and 11 for the gaps.
double CreateGroupViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  switch (indexPath.row) {
    case 0:
      return 39;
    case 1:
    case 3:
      return 11;
    case 2: {
      // The row grows by the introduction itself, wrapped at characters; the
      // placeholder shown before there is one adds nothing.
      if (m_gi->groupDesc.empty()) return 49;
      // The 49 is the space around the text: 37 above and 12 below. An introduction measured at 32
      // makes the row 81 high.
      return 49 + FontSizeUtil::sizeOfString(m_gi->groupDesc, kit::Font::system(13),
                                             static_cast<long>(std::floor(createGroupW() - 30)))
                      .height;
    }
    case 4:
      // With members on a 375 wide screen this is 39 + 84 = 123.
      return createGroupHasMembers(*m_gi) ? 39 + createGroupStripHeight() : 39;
    default:
      // Rows 5 and 6, the gap of 51 and the button of 41, both fit in this height.
      return 52;
  }
}

double CreateGroupViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.00001; }
double CreateGroupViewController::heightForFooterInSection(kit::TableView&, int) { return 0.00001; }

// Rows 0 and 2 open the text editor and row 4 the picker; the other rows ignore taps. Results come
// back later through setGroupNameAndDesc and AddGroup, for which this screen makes itself the
// delegate.
void CreateGroupViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  const int row = indexPath.row;
  if (row != 0 && row != 2 && row != 4) return;
  std::shared_ptr<kit::ViewController> next;
  if (row == 4) {
    auto picker = std::make_shared<AddGroupMemberViewController>(m_gi);
    picker->delegate = std::static_pointer_cast<AddGroupMemberViewControllerDelegate>(kit::shared_from(this));
    next = picker;
  } else {
    auto editor = std::make_shared<GroupNameDescViewController>(m_gi);
    editor->delegate = std::static_pointer_cast<GroupNameDescViewControllerDelegate>(kit::shared_from(this));
    // A throwaway cell is built just to read the text the row displays, so the editor starts from
    // exactly that, the placeholder included when nothing has been entered yet.
    auto cell = std::dynamic_pointer_cast<CreateGroupCell>(cellForRowAtIndexPath(table, indexPath));
    editor->isDesc = row == 2;
    editor->titleName = row == 2 ? "修改群组介绍" : "修改群组名称";
    editor->inputStr = cell ? (row == 2 ? cell->desLabel()->text() : cell->titleLabel()->text()) : "";
    editor->maxNum = row == 2 ? "100" : "20";
    next = editor;
  }
  // A group being created has no owner yet, so anyone may edit it. For an existing group a user
  // who is not the owner gets a tip, and the screen prepared above is dropped without being shown.
  if (!isCreating() && !groups::isOwner(*m_gi)) {
    table.deselectRowAtIndexPath(indexPath, false);
    PubllicMaskViewHelper::showTipViewWith(std::string(row == 4 ? "没有添加成员的权限" : "没有修改的权限"), view(), 1);
    return;
  }
  if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}

}  // namespace hl
