/*
 * Shows the posts of one managed class in a table whose row 0 is a fixed cell with the album and
 * member buttons, and whose row n shows post n - 1. Choosing a class in the menu, opening the page
 * and the reload notification all go through selectMenu, which sets the title, requests page "1"
 * and remembers the class. The answer replaces `tablist`, and rows are then built on demand and
 * cached in `cells` by post index. Whoever replaces `tablist` must also clear `cells`. Callbacks
 * hold the page weakly and do nothing once it is gone.
 */
#include "feed/ClassSpaceViewController.h"

#include "classes/AddFriendInClassViewController.h"
#include "classes/ClassDetailListDTO.h"
#include "contacts/UserDetailViewController.h"
#include "feed/ClassAlbumViewController.h"
#include "feed/ClassPlayVideoViewController.h"
#include "feed/ClassSpaceClients.h"
#include "feed/ClassSpaceDetailViewController.h"
#include "feed/FeedSupport.h"
#include "feed/SendMoodViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/DetailImageViewController.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

namespace {

constexpr double kClassSpaceHeaderHeight = 60;
constexpr const char* kClassSpaceMemberFailed = "获取资料失败";

// Gives null once the page is destroyed, so each callback must test the result. The cast is
// unchecked: only a weak pointer made from this class may be passed.
std::shared_ptr<ClassSpaceViewController> classSpacePage(const std::weak_ptr<kit::ViewController>& weak) {
  return std::static_pointer_cast<ClassSpaceViewController>(weak.lock());
}

}  // namespace

ClassSpaceViewController::ClassSpaceViewController() = default;

ClassSpaceViewController::~ClassSpaceViewController() = default;

// The user id is part of the key, so each account on a device remembers its own class; user 1001
// gets "RollCallLastClassid1001".
std::string ClassSpaceViewController::lastClassKey() {
  return "RollCallLastClassid" + std::to_string(LoginUserUtil::loginUserId());
}

// Gives "" when there are no classes or the chosen one has no id, so callers needn't check the
// index first.
std::string ClassSpaceViewController::currentClassId() const {
  if (selectedIndex >= classInfos.size()) return {};
  return classInfos[selectedIndex].classroomIdStr.value_or("");
}

void ClassSpaceViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // For the page's whole life: the detail tells it while it is off screen.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // The two notifications differ in cost: this one only lays the table out again from the cached
  // rows, while the next one requests the posts anew.
  observeForLifetime(kReloadClassSpaceTableView, [weak](const kit::Notification&) {
    if (auto self = classSpacePage(weak)) self->reloadTableView();
  });
  observeForLifetime(kReloadClassSpaceData, [weak](const kit::Notification&) {
    if (auto self = classSpacePage(weak)) self->reloadData();
  });
  initData();
  initView();
}

// The order of the steps matters. The table and the title label must exist before selectMenu runs
// near the end, because it sets the label's text and starts a load whose answer uses the table
// without testing it.
void ClassSpaceViewController::initView() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width();
  // The buttons belong to the page and keep their actions, so a strong reference in an action
  // would form a cycle and the page would never be freed.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  view()->setBackgroundColor(kit::Color::whiteColor());

  // The list and its first row.
  tableview = std::make_shared<kit::TableView>(kit::Rect(0, kBarHeight, W, screen.height() - kBarHeight));
  tableview->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(shared_from(this)));
  tableview->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(shared_from(this)));
  view()->addSubview(tableview);
  // Made once and returned for row 0 each time. It isn't in `cells`, so clearing the cache leaves
  // it alone.
  headerCell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "header");
  headerCell->setFrame(kit::Rect(0, 0, W, kClassSpaceHeaderHeight));
  headerCell->setSelectionStyle(kit::CellSelectionStyle::None);
  albumButton = std::make_shared<kit::Button>(kit::Rect(0, 0, W / 2, kClassSpaceHeaderHeight));
  albumButton->setTitle("班级相册");
  albumButton->setTitleColor(kit::Color::white(1.0 / 3.0));
  albumButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = classSpacePage(weak)) self->album();
  });
  // The line is inset by 10 at top and bottom: 60 - 20 = 40 high, starting at y = 10.
  headerSeperator = std::make_shared<kit::View>(kit::Rect(W / 2, 10, 1, kClassSpaceHeaderHeight - 20));
  headerSeperator->setBackgroundColor(kit::Color::white(2.0 / 3.0));
  // The button sits inside a view of its own, so its frame starts at 0 and the adjustment further
  // down has to move only the outer view.
  classMemberView = std::make_shared<kit::View>(kit::Rect(W / 2, 0, W / 2, kClassSpaceHeaderHeight));
  classMemberButton = std::make_shared<kit::Button>(kit::Rect(0, 0, W / 2, kClassSpaceHeaderHeight));
  classMemberButton->setTitle("班级成员");
  classMemberButton->setTitleColor(kit::Color::white(1.0 / 3.0));
  classMemberButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = classSpacePage(weak)) self->classMember();
  });
  classMemberView->addSubview(classMemberButton);
  for (auto v : std::vector<std::shared_ptr<kit::View>>{albumButton, headerSeperator, classMemberView}) {
    headerCell->contentView()->addSubview(v);
  }

  // 1. "发说说" opens the composer.
  if (m_rightBtn) {
    m_rightBtn->setFrame(kit::Rect(W - 100, 20, 100, 44));
    // Both images are cleared so that the button shows just its title on a clear background.
    m_rightBtn->setBackgroundImage(nullptr);
    m_rightBtn->setImage(nullptr);
    m_rightBtn->setBackgroundColor(kit::Color::clear());
    m_rightBtn->setTitle("发说说");
    m_rightBtn->setTitleColor(kit::Color::whiteColor());
    m_rightBtn->setHidden(false);
    m_rightBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
      auto self = classSpacePage(weak);
      if (!self) return;
      if (auto nav = self->navigationController()) nav->pushViewController(std::make_shared<SendMoodViewController>(), true);
    });
  }
  // 2. The class title and the button that opens the menu.
  classLabel = std::make_shared<kit::Label>(kit::Rect(90, 20, W - 180, 44));
  classLabel->setFont(kit::Font::boldSystem(21));
  classLabel->setTextColor(kit::Color::whiteColor());
  classLabel->setTextAlignment(kit::TextAlignment::Center);
  classLabel->setBackgroundColor(kit::Color::clear());
  view()->addSubview(classLabel);
  classButton = std::make_shared<kit::Button>(classLabel->frame());
  classButton->setBackgroundColor(kit::Color::clear());
  classButton->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto self = classSpacePage(weak)) self->switchClass();
  });
  view()->addSubview(classButton);

  // 3. Wider screens move the member half right.
  const double shift = screen.height() == 667 ? 30 : screen.height() == 736 ? 50 : 0;
  if (shift != 0) {
    for (auto v : {headerSeperator, classMemberView}) {
      kit::Rect f = v->frame();
      v->setFrame(kit::Rect(f.x() + shift, f.y(), f.width(), f.height()));
    }
  }

  // 4.–6. The managed classes, the remembered one, the menu and the first page.
  classInfos = sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(
      std::string(), std::to_string(LoginUserUtil::loginUserId()));
  // `classNames` runs parallel to `classInfos`: the same index means the same class in both, and
  // the menu's rows use that index too. Filtering or sorting one without the other would pair
  // titles with the wrong posts.
  classNames.clear();
  for (const MyClassListDTO& c : classInfos) classNames.push_back(c.classNameStr.value_or(""));
  // Without classes there is no menu and nothing is loaded, so the table keeps just its first row.
  // This is why later code tests `classMenu` before using it.
  if (!classInfos.empty()) {
    // Falls back to the first class when nothing is remembered or the remembered class is no
    // longer managed. The match is by id, since a class's place in the list may change between
    // visits.
    unsigned long start = 0;
    if (auto remembered = kit::UserDefaults::standard().stringForKey(lastClassKey())) {
      for (std::size_t i = 0; i < classInfos.size(); ++i) {
        if (classInfos[i].classroomIdStr.value_or("") == *remembered) {
          start = i;
          break;
        }
      }
    }
    const kit::Rect label = classLabel->frame();
    classMenu = std::make_shared<DropDownMenu>(kit::Rect(label.x(), 40, label.width(), label.height()), 300, 20, 40,
                                               classNames, 0.5,
                                               std::static_pointer_cast<DropDownMenuDelegate>(shared_from(this)));
    view()->addSubview(classMenu);
    // The folded menu lies under the title: the title's button stays on top.
    view()->bringSubviewToFront(classButton.get());
    // Called directly, as if the user had picked the row, so that opening and switching share one
    // path. It also stores the class again, which replaces a remembered id that wasn't found.
    selectMenu(*classMenu, kit::IndexPath::forRow(static_cast<int>(start), 0));
  }
  tableview->reloadData();
}

// Drops the cached rows but keeps `tablist`, from which rowController can build them again without
// a request.
void ClassSpaceViewController::didReceiveMemoryWarning() {
  BaseViewController::didReceiveMemoryWarning();
  cells.clear();
}

// --- Classes and loading ----------------------------------------------------------------------------

void ClassSpaceViewController::switchClass() {
  if (classMenu) classMenu->dropdown();
}

// Serves as the menu's callback and is also called by initView and reloadData. A row outside the
// class list is ignored and leaves the current choice as it was.
void ClassSpaceViewController::selectMenu(DropDownMenu&, const kit::IndexPath& AtIndexPath) {
  if (AtIndexPath.row < 0 || static_cast<std::size_t>(AtIndexPath.row) >= classInfos.size()) return;
  // Must be set before currentClassId is called, which reads it.
  selectedIndex = static_cast<unsigned long>(AtIndexPath.row);
  classLabel->setText(classNames[selectedIndex]);
  const std::string classId = currentClassId();
  loadData(classId, "1");
  // Stored without waiting for the answer, so the class is remembered even if its posts fail to
  // load.
  kit::UserDefaults::standard().setString(lastClassKey(), classId);
}

// Each request takes the next generation number, and only the answer to the newest one is used. If
// class A is requested as 1 and class B as 2, a late answer for A carries 1, differs from the
// current 2 and is dropped. An answer whose `ret` isn't "0" leaves the posts already shown in
// place.
void ClassSpaceViewController::loadData(const std::string& classId, const std::string& page) {
  const unsigned long generation = ++m_loadGeneration;
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  GetClassTalkClient::sharedClient().getClassTalk(
      classId, page, kPageSize,
      [weak, generation](const GetClassTalkRet& answer) {
        auto self = classSpacePage(weak);
        // A page that answers after a later request (another class) is dropped.
        if (!self || generation != self->m_loadGeneration || answer.ret != "0") return;
        // The posts are replaced, not appended. The cache is keyed by index, so without clearing
        // it before the table reloads, row 1 would still show the former first post.
        self->tablist = answer.data;
        self->cells.clear();
        self->tableview->reloadData();
      },
      nullptr);
}

// The notification is observed before initView makes the table, hence the test.
void ClassSpaceViewController::reloadTableView() {
  if (tableview) tableview->reloadData();
}

// Runs the current class through selectMenu again, which also starts over at page "1". With no
// menu there is no class to load.
void ClassSpaceViewController::reloadData() {
  if (classMenu && selectedIndex < classInfos.size()) {
    selectMenu(*classMenu, kit::IndexPath::forRow(static_cast<int>(selectedIndex), 0));
  }
}

// --- The first row's buttons -------------------------------------------------------------------------

void ClassSpaceViewController::album() {
  const std::string classId = currentClassId();
  if (classInfos.empty()) return;
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<ClassAlbumViewController>(classId), true);
}

// Fetches the class record first and opens the member page only from the answer. Until then the
// user stays here, and a failure shows a tip instead of a page.
void ClassSpaceViewController::classMember() {
  if (classInfos.empty()) return;
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  HttpConnctionManager::sharedInstance().findClassroomByClassId(
      currentClassId(),
      [weak](const kit::Json& answer) {
        auto self = classSpacePage(weak);
        if (!self) return;
        // This answer is raw Json, so its `ret` is read as an integer and compared with 0, unlike
        // the class-space answers, whose `ret` is the text "0".
        if (feed::answerRet(answer) != 0) {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
          return;
        }
        auto record = std::make_shared<ClassDetailListDTO>();
        // A missing "data" is passed on as a null value.
        record->encodeFromDictionary(answer.value("data", kit::Json()));
        auto members = std::make_shared<AddFriendInClassViewController>();
        members->setClassState(0);
        members->setDto(record);
        if (auto nav = self->navigationController()) nav->pushViewController(members, true);
      },
      [weak](const RequestOperationPtr&, const PlatformError&) {
        if (auto self = classSpacePage(weak)) {
          // The request itself failed, so there is no message from the server to show and a fixed
          // text is used.
          PubllicMaskViewHelper::showTipViewWith(std::string(kClassSpaceMemberFailed), self->view(), 1);
        }
      });
}

// --- Rows -----------------------------------------------------------------------------------------------

int ClassSpaceViewController::numberOfRowsInSection(kit::TableView&, int) { return static_cast<int>(tablist.size()) + 1; }

// Finds or builds the controller of a post's row; row 3 is post index 2. Row 0 and rows past the
// last post give null. Both the height and the cell methods come through here, so whichever is
// asked first builds the row and the other reuses it.
std::shared_ptr<ClassSpaceCell> ClassSpaceViewController::rowController(int row) {
  const long index = row - 1;
  if (index < 0 || static_cast<std::size_t>(index) >= tablist.size()) return nullptr;
  auto it = cells.find(index);
  if (it != cells.end()) return it->second;
  auto controller = std::make_shared<ClassSpaceCell>();
  // The delegate and the index are set before setData fills the row, and the controller is cached
  // before that too, so a lookup of the same row during setData finds this one instead of building
  // a second.
  controller->delegate = std::static_pointer_cast<ClassSpaceCellDelegate>(shared_from(this));
  controller->index = index;
  cells[index] = controller;
  controller->setData(tablist[static_cast<std::size_t>(index)]);
  return controller;
}

std::shared_ptr<kit::TableViewCell> ClassSpaceViewController::cellForRowAtIndexPath(kit::TableView&,
                                                                                     const kit::IndexPath& indexPath) {
  if (indexPath.row == 0) return headerCell;
  auto controller = rowController(indexPath.row);
  // A row without a post gets a blank cell, so the table is never given null; the height method
  // gives 0 for the same row.
  return controller ? controller->cell : std::make_shared<kit::TableViewCell>();
}

// The height is that of the finished cell, so asking for it builds the row's controller if it
// isn't cached yet.
double ClassSpaceViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  if (indexPath.row == 0) return headerCell->frame().height();
  auto controller = rowController(indexPath.row);
  return controller ? controller->cell->frame().height() : 0;
}

void ClassSpaceViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // Rows of posts run from 1 to the size inclusive, hence ">" and not ">=": with three posts, row
  // 3 is the last one and row 4 is refused.
  if (indexPath.row == 0 || static_cast<std::size_t>(indexPath.row) > tablist.size()) return;
  auto detail = std::make_shared<ClassSpaceDetailViewController>(tablist[static_cast<std::size_t>(indexPath.row - 1)].talkid);
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

// --- The rows' delegate ---------------------------------------------------------------------------------

void ClassSpaceViewController::didSelectPerson(const std::string& userId) {
  UserDetailViewController::pushProfile(navigationController(), userId, "");
}

// `talkIndex` counts posts from 0, without the extra first row, so it indexes `tablist` directly.
// The test covers an index from a row older than the present list. The joined photo addresses are
// split for the viewer, which opens at `picIndex`.
void ClassSpaceViewController::didSelectPic(unsigned long talkIndex, unsigned long picIndex) {
  if (talkIndex >= tablist.size()) return;
  auto viewer = DetailImageViewController::initWith(classspace::photoUrls(tablist[talkIndex].picUrl),
                                                    kit::Json(static_cast<std::uint64_t>(picIndex)));
  presentViewController(viewer, true, nullptr);
}

void ClassSpaceViewController::didSelectVideo(unsigned long talkIndex) {
  if (talkIndex >= tablist.size()) return;
  if (auto nav = navigationController()) {
    nav->pushViewController(std::make_shared<ClassPlayVideoViewController>(tablist[talkIndex].videoUrl), true);
  }
}

// Sends a comment on a post and reloads the list when it is accepted. Only a text of no characters
// is refused here; one of spaces is sent. An answer other than "0" changes nothing, so the rows
// and what was typed in them stay.
void ClassSpaceViewController::sendReply(const std::string& text, const std::string& talkId, const std::string& target,
                                         ClassSpaceCell&) {
  if (text.empty()) {
    showMsg("评论不可为空");
    return;
  }
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  ReplyTalkClient::sharedClient().replyTalk(
      talkId, "", target, "", text,
      [weak](const ReplyTalkRet& answer) {
        auto self = classSpacePage(weak);
        if (!self || answer.ret != "0") return;
        // The rows go: none of their comment fields keeps the keyboard.
        for (auto& [index, row] : self->cells) row->commentField->resignFirstResponder();
        // The keyboard has to be released before this, while the rows can still be reached through
        // the cache.
        self->cells.clear();
        // The class id is read now and not when the comment was sent, so if the user has switched
        // class meanwhile, the class on show is the one reloaded.
        self->loadData(self->currentClassId(), "1");
      },
      nullptr);
}

}  // namespace hl
