/*
 * Shows one message in full as a table whose sections are chosen by sections(). The first
 * appearance with isRequest set sends the request; a good answer becomes m_detail, which feeds the
 * recipients panel and then the rows. Row counts, heights, cells and taps all translate a section
 * number through sectionKind, so they agree as long as sections() gives the same list. Until the
 * answer arrives m_detail is null, and the table methods have to work in that state. Taps lead on
 * to state lists, voters or pictures, and a long press on the text offers to copy it.
 */
#include "messages/TeacherMessageDetailViewController.h"

#include <algorithm>

#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Label.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Screen.h"
#include "messages/MailboxAnswers.h"
#include "messages/MemberStateViewControllers.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "ui/DetailImageViewController.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"
#include "votes/VoteDetailViewController.h"

namespace hl {
namespace {

// A colour text that cannot be read becomes clear, so the element goes without colour and the
// screen still builds.
kit::Color teacherDetailColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::clear());
}

}  // namespace

TeacherMessageDetailViewController::TeacherMessageDetailViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, false, false, false) {}

void TeacherMessageDetailViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(detailTitle());
  view()->setBackgroundColor(kit::Color::whiteColor());
  auto self = std::static_pointer_cast<TeacherMessageDetailViewController>(shared_from_this());
  auto table = tableView();
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  table->setShowsVerticalScrollIndicator(false);
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  table->setBackgroundColor(kit::Color::clear());
}

void TeacherMessageDetailViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  // One load for each time the flag is set. Coming back from a pushed screen does not fetch again,
  // and neither does a failed load, because the flag is cleared before the request goes out.
  if (!isRequest) return;
  isRequest = false;
  // A waiting view that stays until the answer: the page's rows and taps work on the
  // detail, which is null until then.
  showWaitNotHideView();
  // Held weakly so that a slow request does not keep a closed screen alive; both callbacks do
  // nothing once it is gone.
  std::weak_ptr<TeacherMessageDetailViewController> weak =
      std::static_pointer_cast<TeacherMessageDetailViewController>(shared_from_this());
  sendDetailRequest(
      [weak](const kit::Json& answer) {
        auto self = weak.lock();
        if (!self) return;
        // Any value but 0 is a refusal: the server's own text is shown and the detail stays as it
        // was.
        if (mailbox::answerRet(answer) != 0) {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
        } else {
          self->parseHomeworkDetailData(&answer);
        }
        // Both outcomes must take the waiting view away, as it does not leave by itself and would
        // keep covering the page.
        self->removeWaitingView();
        self->reloadDeals();
      },
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->reloadDeals();
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
        self->removeWaitingView();
      });
}

void TeacherMessageDetailViewController::sendDetailRequest(Answer success, Failure failure) {
  // Login type "1" asks for box "2"; every other type, and no stored type at all, asks for box
  // "1".
  const std::string box = LoginUserUtil::userLoginSelectType().value_or("") == "1" ? "2" : "1";
  // The failure callback takes no arguments, so the wrapper swallows whatever the request layer
  // reports.
  HttpConnctionManager::sharedInstance().getMessageDetailNew(m_dataMarkId, box, detailKind(), std::move(success),
                                                             [failure = std::move(failure)](auto&&...) { failure(); });
}

// The order matters: the detail is stored first, because detailDidArrive and the table both work
// from it, and the reload comes last so that rows are counted from the new detail. A null answer
// leaves everything untouched.
void TeacherMessageDetailViewController::parseHomeworkDetailData(const kit::Json* answer) {
  if (answer == nullptr) return;
  m_detail = std::make_shared<MessageDetailHomeAndSchoolDTO>(mailbox::detailOf(*answer));
  spreadView()->creatSpreadLinkmanViewItem(m_detail->recvName);
  detailDidArrive();
  tableView()->reloadData();
}

// A single blank counts as no time, just like "". The header row is 90 high with a time and 60
// without.
bool TeacherMessageDetailViewController::hasTiming(const std::string& presendTime) {
  return !presendTime.empty() && presendTime != " ";
}

// Made on first use and kept, so the fill after a load and the expand button reach the same panel.
// It starts 64 below the top: on a screen 667 high it is 603 high.
std::shared_ptr<SpreadLinkmanView> TeacherMessageDetailViewController::spreadView() {
  if (!m_spreadView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    m_spreadView = std::make_shared<SpreadLinkmanView>(kit::Rect(0, 64, screen.width(), screen.height() - 64));
    m_spreadView->setHidden(true);
    m_spreadView->setBackgroundColor(kit::Color::clear());
    view()->addSubview(m_spreadView);
  }
  return m_spreadView;
}

// --- Table -----------------------------------------------------------------------------------

TeacherMessageDetailViewController::Section TeacherMessageDetailViewController::sectionKind(int section) const {
  const std::vector<Section> all = sections();
  // A section number outside the list is treated as the header, so no caller indexes past the end.
  if (section < 0 || static_cast<std::size_t>(section) >= all.size()) return Section::Header;
  return all[static_cast<std::size_t>(section)];
}

int TeacherMessageDetailViewController::numberOfSectionsInTableView(kit::TableView&) {
  return static_cast<int>(sections().size());
}

// Votes and pictures have one row per entry and none before the detail arrives. The single-row
// kinds keep their row even with nothing to show; heightForRowAtIndexPath then folds an empty
// voice or grid row to 0.
int TeacherMessageDetailViewController::numberOfRowsInSection(kit::TableView&, int section) {
  switch (sectionKind(section)) {
    case Section::States:
      return 2;
    case Section::Vote:
      return m_detail ? static_cast<int>(m_detail->voteJson.size()) : 0;
    case Section::Pictures:
      return m_detail ? static_cast<int>(m_detail->msgAttachmentPicture.size()) : 0;
    default:
      return 1;
  }
}

std::shared_ptr<CommentDetailTableViewCell> TeacherMessageDetailViewController::detailCell(kit::TableView& table,
                                                                                           const char* identifier) {
  // The cast gives null for an empty reuse queue and for a cell of another class, and both cases
  // lead to a new cell.
  auto cell = std::dynamic_pointer_cast<CommentDetailTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    cell = std::make_shared<CommentDetailTableViewCell>(kit::TableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  return cell;
}

void TeacherMessageDetailViewController::fillHeader(CommentDetailTableViewCell& cell) {
  cell.creatCommentDetailSendPersonCellItem(m_detail.get());
}

std::shared_ptr<kit::TableViewCell> TeacherMessageDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // Null until a detail has arrived, and passed on as it is, so the cell methods that take it must
  // accept null.
  const MessageDetailHomeAndSchoolDTO* detail = m_detail.get();
  auto self = std::static_pointer_cast<TeacherMessageDetailViewController>(shared_from_this());
  switch (sectionKind(indexPath.section)) {
    case Section::Header: {
      auto cell = detailCell(table, "sendPersonCell");
      // The header's expand button reports through this delegate, and so do the tiles of the
      // picture grid; the other kinds are filled without one.
      cell->setDelegate(std::static_pointer_cast<CommentDetailTableViewCellDelegate>(self));
      fillHeader(*cell);
      return cell;
    }
    case Section::States: {
      auto cell = detailCell(table, "checkCell");
      cell->creatCommentDetailReadWriteStateCell(indexPath, detail);
      return cell;
    }
    case Section::Vote: {
      auto cell = detailCell(table, "voteCell");
      cell->creatCommentDetailVoteDetailCell(indexPath, detail);
      return cell;
    }
    case Section::Content: {
      auto cell = detailCell(table, "contentCell");
      cell->creatCommentDetailContentCell(detail);
      // A reused cell brings its recognizer along. Adding another on each pass would make one long
      // press fire several times.
      if (cell->contentView()->gestureRecognizers().empty()) {
        std::weak_ptr<TeacherMessageDetailViewController> weak = self;
        cell->contentView()->addGestureRecognizer(
            std::make_shared<kit::LongPressGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
              if (auto screen = weak.lock()) screen->longPress(recognizer);
            }));
      }
      return cell;
    }
    case Section::Voice: {
      // This cell is kept in a member and not taken from the reuse queue, so the same object comes
      // back after scrolling and reloads with whatever state it holds. That works because the
      // voice section has a single row.
      if (!m_voiceCell) {
        m_voiceCell = std::make_shared<HomeworkTableViewCell>(kit::TableViewCellStyle::Default, "voiceCell");
        m_voiceCell->setSelectionStyle(kit::CellSelectionStyle::None);
      }
      m_voiceCell->creatDetailVoiceCellItemNow(detail, indexPath);
      return m_voiceCell;
    }
    case Section::Pictures: {
      auto cell = detailCell(table, "imageCell");
      cell->creatDetailImageCell(indexPath, detail);
      return cell;
    }
    case Section::PictureGrid: {
      auto cell = detailCell(table, "imageCell");
      cell->setDelegate(std::static_pointer_cast<CommentDetailTableViewCellDelegate>(self));
      cell->creatParentDetailImageCell(detail);
      return cell;
    }
  }
  // Reached only by a value outside the kinds above; the table still gets a cell.
  return detailCell(table, "sendPersonCell");
}

double TeacherMessageDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  const MessageDetailHomeAndSchoolDTO* detail = m_detail.get();
  switch (sectionKind(indexPath.section)) {
    case Section::Header:
      return detail && hasTiming(detail->presendTime) ? 90 : 60;
    case Section::States:
      return 120;
    case Section::Vote:
      return detail && !detail->voteJson.empty() ? 44 : 0;
    case Section::Content: {
      // Short texts keep a minimum of 60: a measured 22 gives 60, a measured 200 gives 200.
      // Without a detail the empty text is measured.
      const double h = getStringheight(kit::Font::system(18), detail ? detail->msgContent : "").height;
      return std::max(60.0, h);
    }
    case Section::Voice:
      return detail && !detail->msgAttachmentVoice.empty() ? 44 : 0;
    case Section::Pictures:
      return detail && !detail->msgAttachmentPicture.empty() ? 100 : 0;
    case Section::PictureGrid: {
      if (!detail || detail->msgAttachmentPicture.empty()) return 0;
      // Two rows of tiles, or as many as the pictures need.
      const double tile = (kit::Screen::mainBounds().width() - 80) / 4;
      return CommentDetailTableViewCell::gridHeight(detail->msgAttachmentPicture.size(), tile);
    }
  }
  return 0;
}

double TeacherMessageDetailViewController::heightForHeaderInSection(kit::TableView&, int section) {
  return sectionHeaderHeight(sectionKind(section));
}

// Nearly 0 and not 0, for the same reason as the small header height: a grouped table may replace
// 0 with its default spacing.
double TeacherMessageDetailViewController::heightForFooterInSection(kit::TableView&, int) { return 0.000001; }

std::shared_ptr<kit::View> TeacherMessageDetailViewController::viewForHeaderInSection(kit::TableView&, int section) {
  return sectionHeaderView(sectionKind(section));
}

// The 30 here must match the height of the view built in sectionHeaderView, and both must name the
// same two kinds.
double TeacherMessageDetailViewController::sectionHeaderHeight(Section kind) const {
  return kind == Section::States || kind == Section::Content ? 30 : 0.000001;
}

std::shared_ptr<kit::View> TeacherMessageDetailViewController::sectionHeaderView(Section kind) const {
  if (kind != Section::States && kind != Section::Content) return std::make_shared<kit::View>();
  const double w = kit::Screen::mainBounds().width();
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, w, 30));
  header->setBackgroundColor(teacherDetailColour("#D0D0D0"));
  // 20 high from y 5, which centres the label in the 30 high bar.
  auto label = std::make_shared<kit::Label>(kit::Rect(20, 5, w - 40, 20));
  label->setTextColor(teacherDetailColour("#7D7D7D"));
  label->setBackgroundColor(kit::Color::clear());
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setText(kind == Section::States ? "状态" : "内容");
  header->addSubview(label);
  return header;
}

void TeacherMessageDetailViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  auto navigation = navigationController();
  // Clamped before the cast, since -1 cast to an unsigned type would become a huge number.
  const auto row = static_cast<std::size_t>(std::max(0, indexPath.row));
  switch (sectionKind(indexPath.section)) {
    case Section::States: {
      if (!navigation) return;
      if (indexPath.row == 0) {
        auto delivery = std::make_shared<ReadedDetailViewController>();
        delivery->dataMarkId = m_dataMarkId;
        // The time is copied from the detail, or left empty when none has arrived; the message id
        // is known either way.
        delivery->timeStr = m_detail ? m_detail->sendTime : "";
        navigation->pushViewController(delivery, true);
      } else if (indexPath.row == 1) {
        auto replies = std::make_shared<RepliedDetailViewController>();
        replies->dataMarkId = m_dataMarkId;
        navigation->pushViewController(replies, true);
      }
      return;
    }
    case Section::Vote: {
      // The list is checked again at the tap, because voteJson is indexed directly below.
      if (!navigation || !m_detail || row >= m_detail->voteJson.size()) return;
      auto voters = std::make_shared<VoteDetailViewController>();
      voters->setMessageDetailVoteJsonHomeAndSchoolDto(m_detail->voteJson[row]);
      voters->setVoteForAgree(m_detail->voteJson[row].userList);
      navigation->pushViewController(voters, true);
      return;
    }
    case Section::Pictures:
      showPictures(indexPath.row);
      return;
    default:
      return;
  }
}

// Serves both picture layouts, with the row as index in one and the button's tag in the other.
// With 3 pictures, 0 to 2 open the viewer and anything else does nothing. The viewer gets all
// addresses together with the index of the tapped one.
void TeacherMessageDetailViewController::showPictures(int index) {
  if (!m_detail || index < 0 || static_cast<std::size_t>(index) >= m_detail->msgAttachmentPicture.size()) return;
  std::vector<std::string> urls;
  for (const auto& picture : m_detail->msgAttachmentPicture) urls.push_back(picture.attachmentUrl);
  presentViewController(DetailImageViewController::initWith(std::move(urls), kit::Json(index)), true);
}

void TeacherMessageDetailViewController::spreadLinkmanBtnActionCommentDetailTableViewCellDelegate(kit::Button&) {
  // Only uncovers the panel; its text was filled in when the detail was parsed.
  spreadView()->setHidden(false);
}

void TeacherMessageDetailViewController::bgBtnActionCommentDetailTableViewCellDelegate(kit::Button& button) {
  // The tag has to be the picture's position in msgAttachmentPicture, or the wrong picture opens.
  showPictures(button.tag());
}

// --- Copy menu -------------------------------------------------------------------------------

void TeacherMessageDetailViewController::longPress(kit::GestureRecognizer& recognizer) {
  // A long press also reports movement and its end. Acting on the start alone opens the menu once
  // per press.
  if (recognizer.state() != kit::GestureState::Began) return;
  auto pressed = recognizer.view();
  if (!pressed) return;
  kit::MenuController& menu = kit::MenuController::sharedMenuController();
  menu.setMenuItems({kit::MenuItem{kCopyTitle, kCopyAction}});
  // The point is measured in the pressed view, so the same view must go with it to setTargetRect.
  // The empty rectangle makes the menu point at the finger and not at the whole cell.
  const kit::Point at = recognizer.locationInView(pressed.get());
  menu.setTargetRect(kit::Rect(at.x, at.y, 0, 0), pressed);
  menu.showMenu(std::static_pointer_cast<TeacherMessageDetailViewController>(shared_from_this()), true);
}

// The menu returns the action's name given in longPress, so both places must use kCopyAction;
// other names are ignored.
void TeacherMessageDetailViewController::performMenuAction(const std::string& action) {
  if (action == kCopyAction) copyStr();
}

// Copies the whole message text, not a selected part of it.
void TeacherMessageDetailViewController::copyStr() {
  kit::Pasteboard::generalPasteboard().setString(m_detail ? m_detail->msgContent : "");
}

}  // namespace hl
