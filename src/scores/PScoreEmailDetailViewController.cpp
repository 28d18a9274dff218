/*
 * Fetches one message by its mark id and shows it as a table of two sections with one row each,
 * the sender above the text. The first appearance starts the request, the answer is decoded into
 * messageDetailHomeAndSchoolDto, and a table reload then reads heights and cells from that member.
 * The table may ask before the answer is in, and then gets the rows of a default record.
 * setDataMarkId has to be called before the screen first appears, because the id is read when the
 * request is sent.
 */
#include "scores/PScoreEmailDetailViewController.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "messages/CommentDetailTableViewCell.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

PScoreEmailDetailViewController::PScoreEmailDetailViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, false, false, false) {}

void PScoreEmailDetailViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(Expanded::colorWithHexString("#F2F2F2").value_or(kit::Color::whiteColor()));
  if (m_bgView) m_bgView->setHidden(true);
  // shared_from_this needs a shared_ptr that already owns the controller, so this setup cannot
  // move into the constructor.
  auto self = std::static_pointer_cast<PScoreEmailDetailViewController>(shared_from_this());
  auto table = tableView();
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  table->setShowsVerticalScrollIndicator(false);
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  table->setBackgroundColor(kit::Color::clear());
}

void PScoreEmailDetailViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  if (!m_needsFetch) return;
  // Cleared before the request goes out, not after it succeeds, so a failed load is not repeated
  // when the screen appears again.
  m_needsFetch = false;
  requestDetail();
}

void PScoreEmailDetailViewController::requestDetail() {
  showWaitingView();
  // The stored login type is turned round for the request: "1" is sent as "2", and any other
  // value, or none, is sent as "1".
  const std::string type = LoginUserUtil::userLoginSelectType().value_or("") == "1" ? "2" : "1";
  const std::string child = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  // The callbacks hold the screen weakly, so a pending request does not keep it alive. An answer
  // that comes after the screen is gone is dropped at the lock.
  std::weak_ptr<PScoreEmailDetailViewController> weak =
      std::static_pointer_cast<PScoreEmailDetailViewController>(shared_from_this());
  HttpConnctionManager& manager = HttpConnctionManager::sharedInstance();
  manager.getParentMessageDetail(
      dataMarkId, type, smsMessageTypeStr, child,
      [weak](const kit::Json& answer) {
        auto self = weak.lock();
        if (!self) return;
        // An answer without "ret" reads as "" here and so counts as refused, like one with a code
        // other than "0".
        if (DictStringForKey(answer, "ret").value_or("") != "0") {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
        } else {
          self->parseHomeworkDetailData(&answer);
        }
        // Reached by refused and accepted answers alike, so the waiting view goes in both cases.
        // After a refusal the reload shows the record as it was.
        self->removeWaitingView();
        self->tableView()->reloadData();
      },
      [weak](auto&&...) {
        auto self = weak.lock();
        if (!self) return;
        self->tableView()->reloadData();
        // There is no answer to take a message from on this path, so the tip has a fixed text.
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
        self->removeWaitingView();
      });
  // The read mark goes out beside the detail; neither its answer nor its failure is
  // reported.
  manager.messageRead(dataMarkId, child, [](const kit::Json&) {}, [](auto&&...) {});
}

void PScoreEmailDetailViewController::parseHomeworkDetailData(const kit::Json* answer) {
  // An answer without "data" leaves the record already held untouched.
  if (answer == nullptr || !answer->is_object() || !answer->contains("data")) return;
  // Decoded into a fresh record that then replaces the old one whole, so no field of an earlier
  // decode can linger.
  MessageDetailHomeAndSchoolDTO detail;
  detail.encodeFromDictionary((*answer)["data"]);
  messageDetailHomeAndSchoolDto = std::move(detail);
}

double PScoreEmailDetailViewController::contentRowHeight(const std::string& text) const {
  return std::max(kMinimumContentHeight, getStringheight(kit::Font::system(18), text).height);
}

// --- Table ----------------------------------------------------------------------------------------

int PScoreEmailDetailViewController::numberOfSectionsInTableView(kit::TableView&) { return 2; }

int PScoreEmailDetailViewController::numberOfRowsInSection(kit::TableView&, int) { return 1; }

std::shared_ptr<kit::TableViewCell> PScoreEmailDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The two rows use the same cell class but are filled by different methods. Separate identifiers
  // keep a recycled sender cell from being filled as a content cell.
  const std::string identifier = indexPath.section == 0 ? "sendPersonCell" : "contentCell";
  auto cell = std::dynamic_pointer_cast<CommentDetailTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    cell = std::make_shared<CommentDetailTableViewCell>(kit::TableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  if (indexPath.section == 0) {
    cell->creatPCommentDetailSendPersonCellItem(&messageDetailHomeAndSchoolDto);
  } else {
    cell->creatCommentDetailContentCell(&messageDetailHomeAndSchoolDto);
  }
  return cell;
}

double PScoreEmailDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  if (indexPath.section == 0) return kSenderRowHeight;
  return contentRowHeight(messageDetailHomeAndSchoolDto.msgContent);
}

double PScoreEmailDetailViewController::heightForHeaderInSection(kit::TableView&, int section) {
  // The text section gets a gap of 20 above it; the other header, like both footers, is tiny
  // enough not to show.
  return section == 1 ? 20 : 0.0000001;
}

double PScoreEmailDetailViewController::heightForFooterInSection(kit::TableView&, int) { return 0.0000001; }

}  // namespace hl
