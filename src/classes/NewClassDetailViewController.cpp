/*
 * Loads one class record from the platform and shows it as a five-row table whose second row,
 * footer and edit button follow the user's relation to the class. viewWillAppear starts a load;
 * parseClassDetailReturnData stores the record, derives the relation and reloads the table, which
 * reads both. Applying runs from the footer button through the reason panel to applyJoin, which
 * loads the record again on success. Quitting runs from the action sheet to quitClass, which pops
 * the screen. Request callbacks hold the screen strongly until they are released, while button
 * actions hold it weakly.
 */
#include "classes/NewClassDetailViewController.h"

#include "classes/AddFriendInClassViewController.h"
#include "classes/InvitationFriendViewController.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

constexpr const char* kClassProfileCellIdentifier = "newClassDetailUnJoinedCell";
constexpr const char* kClassProfileLoadFailed = "获取资料失败";
constexpr const char* kClassProfileRequestFailed = "请求失败";

void classProfileTip(const std::shared_ptr<kit::View>& view, const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view, 1);
}

}  // namespace

// An empty optional compares unequal to any string, so a missing isJoin falls through to kNeither
// without a check of its own. The results are one less than the platform's digits: "1" gives 0 and
// "2" gives 1.
int NewClassDetailViewController::relationFor(const std::optional<std::string>& isJoin) {
  if (isJoin == "1") return kMember;
  if (isJoin == "2") return kNotMember;
  return kNeither;
}

NewClassDetailViewController::NewClassDetailViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, false, false, true) {}

// --- Life cycle --------------------------------------------------------------------------------------------

void NewClassDetailViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  // shared_from needs a shared_ptr that already owns the screen, so this wiring belongs here and
  // cannot move into the constructor.
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  setTitle("班级资料");
  const kit::Rect screen = kit::Screen::mainBounds();
  // The table starts 64 below the top and loses the same 64 in height, so its bottom edge meets
  // the screen's: a 568-point screen gives a table 504 high.
  tableView()->setFrame(kit::Rect(0, 64, screen.width(), screen.height() - 64));
  // Called for its side effect: the first call builds the button and attaches it, still hidden.
  rightBtn();
}

void NewClassDetailViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  // The load also runs on return from a pushed screen, so changes made there reach this one.
  // requestData ignores the flag.
  requestData(true);
}

void NewClassDetailViewController::requestData(bool isRefresh) {
  (void)isRefresh;
  showWaitingView();
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().findClassroomByClassId(
      m_classID,
      [self](const kit::Json& answer) {
        // The waiting view goes first: hiding it takes the top HUD, the tip included.
        self->removeWaitingView();
        if (!envelope::retSucceeded(answer)) {
          // A refused answer leaves m_dto and m_isJoinedClassNow untouched, so the last good
          // record stays in use.
          classProfileTip(self->view(), envelope::msg(answer));
        } else {
          self->parseClassDetailReturnData(answer);
        }
        self->reloadDeals();
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        classProfileTip(self->view(), kClassProfileLoadFailed);
        self->reloadDeals();
      });
}

void NewClassDetailViewController::parseClassDetailReturnData(const kit::Json& answer) {
  // A new record replaces the old one instead of being filled over it, so a field absent from this
  // answer cannot keep its earlier value.
  auto record = std::make_shared<ClassDetailListDTO>();
  if (answer.is_object()) record->encodeFromDictionary(answer.value("data", kit::Json()));
  m_dto = record;
  // The relation must be set before reloadData, because the height of row 1 and the footer's
  // button are chosen from it.
  m_isJoinedClassNow = relationFor(m_dto->isJoinStr);
  rightBtn()->setHidden(m_isJoinedClassNow != kMember);
  tableView()->reloadData();
}

// --- Parts -------------------------------------------------------------------------------------------------

const std::shared_ptr<kit::Button>& NewClassDetailViewController::rightBtn() {
  // Built once, on first use; later calls return the same button, so parseClassDetailReturnData
  // can call this just to show or hide it.
  if (!m_rightBtn) {
    const double w = kit::Screen::mainBounds().width();
    m_rightBtn = std::make_shared<kit::Button>(kit::Rect(w - 50, 22, 40, 40));
    m_rightBtn->setBackgroundImage(kit::Image::named("EditWhite"));
    // Starts hidden because m_isJoinedClassNow is kMember even before a record is loaded; only a
    // loaded record that says "1" reveals it.
    m_rightBtn->setHidden(true);
    // The screen owns the button and the button owns its action, so a strong capture here would
    // keep both alive for good.
    std::weak_ptr<NewClassDetailViewController> weak = shared_from(this);
    m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto screen = weak.lock()) screen->rightBtnAction();
    });
    if (navigationBG) {
      navigationBG->setUserInteractionEnabled(true);
      navigationBG->addSubview(m_rightBtn);
    } else {
      view()->addSubview(m_rightBtn);
    }
  }
  return m_rightBtn;
}

const std::shared_ptr<ApplyReasonView>& NewClassDetailViewController::reasonView() {
  if (!m_reasonView) {
    m_reasonView = std::make_shared<ApplyReasonView>(view()->bounds());
    m_reasonView->delegate = std::static_pointer_cast<ApplyReasonViewDelegate>(shared_from(this));
    m_reasonView->setHidden(true);
    m_reasonView->setShadowOffset(kit::Size{1, 1});
    m_reasonView->setShadowRadius(5);
    m_reasonView->setShadowOpacity(1);
    m_reasonView->setShadowColor(kit::Color::black());
    view()->addSubview(m_reasonView);
  }
  return m_reasonView;
}

// --- Applying to join --------------------------------------------------------------------------------------

void NewClassDetailViewController::confirmBtnAction() {
  reasonView()->setFrame(view()->frame());
  reasonView()->setHidden(false);
  reasonView()->creatApplyReasonViewItem();
  // The panel is kept between uses, so any view added since it was first built would otherwise lie
  // over it.
  view()->bringSubviewToFront(reasonView().get());
}

// The limit applies to the text without spaces, but the text is sent as typed. "ab cd" counts as 4
// and goes out with its space; 12 counted units pass, 13 are refused, and a text of spaces alone
// counts as 0 and is refused. A refusal returns before the panel is hidden, so the user can
// correct the text.
void NewClassDetailViewController::sureBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>&,
                                                                         kit::TextView& textViewContent) {
  const std::string typed = textViewContent.text();
  std::string counted;
  for (char c : typed) {
    // Only the plain space is dropped; line breaks and full-width spaces still count. Going byte
    // by byte cannot split a UTF-8 character, since none of the bytes of a multi-byte one equals a
    // space.
    if (c != ' ') counted += c;
  }
  const std::size_t length = kit::text::length(counted);
  if (length == 0 || length > static_cast<std::size_t>(kApplyMaxLength)) {
    classProfileTip(view(), kApplyRefused);
    return;
  }
  reasonView()->setHidden(true);
  applyJoin(typed);
}

void NewClassDetailViewController::cancelBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>&) {
  reasonView()->setHidden(true);
}

void NewClassDetailViewController::applyJoin(const std::string& reason) {
  // The id comes from the loaded record, not from m_classID, and is empty while there is no
  // record.
  const std::string classroomId = m_dto ? m_dto->classroomIDStr.value_or("") : std::string();
  const std::string userType = kit::UserDefaults::standard().stringForKey("userType").value_or("");
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().applyJoinClassroom(
      classroomId, reason, userType,
      [self](const kit::Json& answer) {
        if (!envelope::retSucceeded(answer)) {
          classProfileTip(self->view(), envelope::msg(answer));
          return;
        }
        classProfileTip(self->view(), "申请成功,请等待...");
        // The relation is not changed by hand: the new load brings it, and the footer follows from
        // that.
        self->requestData(true);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        classProfileTip(self->view(), kClassProfileRequestFailed);
      });
}

// --- Report and quit ---------------------------------------------------------------------------------------

void NewClassDetailViewController::rightBtnAction() {
  auto sheet =
      std::make_shared<kit::ActionSheet>("", std::static_pointer_cast<kit::ActionSheetDelegate>(shared_from(this)),
                                         "取消", "举报", std::vector<std::string>{"退出该群"});
  sheet->showInView(view());
}

// The choice is matched by title, so it does not depend on how the sheet numbers its buttons. The
// text must stay equal to the one passed in rightBtnAction.
void NewClassDetailViewController::clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) {
  // "举报" and "取消" only close the sheet.
  if (sheet.buttonTitleAtIndex(buttonIndex) == "退出该群") quitClass();
}

void NewClassDetailViewController::quitClass() {
  const std::string classroomId = m_dto ? m_dto->classroomIDStr.value_or("") : std::string();
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().logoutClass(
      classroomId,
      [self](const kit::Json& answer) {
        if (!envelope::retSucceeded(answer)) {
          classProfileTip(self->view(), envelope::msg(answer));
          return;
        }
        // The screen is left only after the platform has confirmed; a refusal or a failed request
        // shows a tip and stays here.
        if (auto navigation = self->navigationController()) navigation->popViewController(true);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        classProfileTip(self->view(), kClassProfileRequestFailed);
      });
}

void NewClassDetailViewController::addBtnActionNewClassDetailCellDelegate(kit::Button&) {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<InvitationFriendViewController>(), true);
  }
}

// Changes the record in memory only. Nothing is sent, and the next successful load replaces the
// record, this name included.
void NewClassDetailViewController::confirmSelectSchoolDelegate(const SchoolListDTO& school) {
  // Before the first load there is no record to change.
  if (m_dto) m_dto->schoolNameStr = school.schoolName.value_or("");
  tableView()->reloadData();
}

// --- The table ---------------------------------------------------------------------------------------------

int NewClassDetailViewController::numberOfRowsInSection(kit::TableView&, int) { return 5; }

std::shared_ptr<kit::TableViewCell> NewClassDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The cast yields null both when no cell is waiting for reuse and when the waiting one is of
  // another type; either way a new cell is made.
  auto cell =
      std::dynamic_pointer_cast<NewClassDetailTableViewCell>(table.dequeueReusableCell(kClassProfileCellIdentifier));
  if (!cell) {
    cell = std::make_shared<NewClassDetailTableViewCell>(kit::TableViewCellStyle::Default,
                                                         kClassProfileCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  cell->delegate = std::static_pointer_cast<NewClassDetailCellDelegate>(shared_from(this));
  // The table can ask for rows before the first load, so an empty record stands in. Being static,
  // it outlives the call and is built once.
  static const ClassDetailListDTO kEmptyClass;
  cell->creatCastrationNewClassDetailUnManageTableViewCellItem(m_dto ? *m_dto : kEmptyClass, indexPath);
  return cell;
}

// Row 1 is folded to height 0 for anyone but a member instead of being left out, so the row
// numbers stay fixed and didSelectRowAtIndexPath can rely on 2. The rows add up to 298 for a
// member and 253 otherwise.
double NewClassDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  switch (indexPath.row) {
    case 0:
      return 71;
    case 1:
      return m_isJoinedClassNow == kMember ? 45 : 0;
    case 2:
      return 92;
    default:
      return 45;
  }
}

double NewClassDetailViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.0000001; }

double NewClassDetailViewController::heightForFooterInSection(kit::TableView&, int) { return 75; }

std::shared_ptr<kit::View> NewClassDetailViewController::viewForFooterInSection(kit::TableView&, int) {
  const double w = kit::Screen::mainBounds().width();
  auto footer = std::make_shared<kit::View>(kit::Rect(0, 0, w, 75));
  footer->setBackgroundColor(kit::Color::clear());
  // Cleared on each rebuild, so applyButton() is null whenever the current footer has no button.
  // With kNeither the user gets neither this button nor the edit button.
  m_applyButton.reset();
  if (m_isJoinedClassNow == kNotMember) {
    m_applyButton = std::make_shared<kit::Button>(kit::Rect(20, 20, w - 40, 35));
    m_applyButton->setTitle("申请加入");
    m_applyButton->setTitleColor(kit::Color::whiteColor());
    m_applyButton->titleLabel()->setFont(kit::Font::system(18));
    m_applyButton->setBackgroundImage(kit::Image::named("roundRect-10"));
    std::weak_ptr<NewClassDetailViewController> weak = shared_from(this);
    m_applyButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto screen = weak.lock()) screen->confirmBtnAction();
    });
    footer->addSubview(m_applyButton);
  }
  return footer;
}

void NewClassDetailViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  if (indexPath.row != 2) return;
  auto members = std::make_shared<AddFriendInClassViewController>();
  members->setClassState(0);
  // Hands over the record pointer, which is null until a load has succeeded.
  members->setDto(m_dto);
  if (auto navigation = navigationController()) navigation->pushViewController(members, true);
}

}  // namespace hl
