/*
 * Shows one message in a fixed table and lets the parent answer or phone its sender; subclasses
 * supply the title, the request kind, the bottom gap and whether pictures show. The message id
 * must be set before requestDetail(), which sends it. A successful answer goes through
 * parseDetailData() into m_detail, which the cells, the row heights and the button handlers all
 * read. Until then m_detail is null, so the heights use fallbacks and the handlers return early. A
 * request counter keeps a late answer from replacing a newer one.
 */
#include "messages/ParentMessageDetailViewController.h"

#include <algorithm>

#include "chat/ADTChatMessage.h"
#include "chat/ChatMainViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/MailboxAnswers.h"
#include "messages/MemberStateRecords.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/DetailImageViewController.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

// The current child; "" when none is stored.
std::string parentDetailChildId() {
  return kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
}

// Used twice in setBottomGap(), as the table's top and as part of what is taken off its height.
constexpr double kParentDetailTop = 64;

}  // namespace

ParentMessageDetailViewController::ParentMessageDetailViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, false, false, false) {}

// Cuts the table's links to this controller first, so a table that still has another owner is not
// left asking a destroyed screen for rows.
ParentMessageDetailViewController::~ParentMessageDetailViewController() {
  if (const auto& table = tableView()) {
    table->setDelegate({});
    table->setDataSource({});
  }
}

// The title and the first gap come from pure virtual methods, so they are read here and not in the
// constructor, where a subclass's versions cannot be reached yet.
void ParentMessageDetailViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(detailTitle());
  view()->setBackgroundColor(kit::Color::whiteColor());
  auto self = std::static_pointer_cast<ParentMessageDetailViewController>(shared_from_this());
  auto table = tableView();
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  table->setShowsVerticalScrollIndicator(false);
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  table->setBackgroundColor(kit::Color::clear());
  setBottomGap(initialBottomGap());
  imageArr.assign(8, "rainy-wallpaper-1280x800@2x");
  // Called for its effect: the first call builds the bar and adds it to the view.
  bottomView();
}

// The height leaves out both the top offset and the gap. On a 568-point screen a gap of 50 gives
// 568 - 64 - 50 = 454, so the table ends at 64 + 454 = 518, where the bottom bar starts.
void ParentMessageDetailViewController::setBottomGap(double gap) {
  const kit::Rect screen = kit::Screen::mainBounds();
  tableView()->setFrame(kit::Rect(0, kParentDetailTop, screen.width(), screen.height() - kParentDetailTop - gap));
}

std::shared_ptr<ParentDetailBottomView> ParentMessageDetailViewController::bottomView() {
  if (!m_bottomView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    m_bottomView =
        std::make_shared<ParentDetailBottomView>(kit::Rect(0, screen.height() - kBarHeight, screen.width(), kBarHeight));
    m_bottomView->setDelegate(std::static_pointer_cast<ParentDetailBottomViewDelegate>(
        std::static_pointer_cast<ParentMessageDetailViewController>(shared_from_this())));
    m_bottomView->creatParentDetailBottomViewItem();
    // Takes the state from m_detail, so a bar first made after the detail arrived starts with its
    // buttons enabled.
    m_bottomView->setReplyAndCallEnabled(m_detail != nullptr);
    view()->addSubview(m_bottomView);
  }
  return m_bottomView;
}

// --- Loading and the read mark ------------------------------------------------------------------

void ParentMessageDetailViewController::requestDetail() {
  // A waiting view that stays until the answer: the vote bar and the page's taps work
  // on the detail, which is missing until then.
  showWaitNotHideView();
  // A stored type of "1" sends "2"; any other value, or none at all, sends "1".
  const std::string box = LoginUserUtil::userLoginSelectType().value_or("") == "1" ? "2" : "1";
  const std::string child = parentDetailChildId();
  // The callbacks hold the screen weakly: a pending request does not keep a closed screen alive,
  // and its answer is then dropped.
  std::weak_ptr<ParentMessageDetailViewController> weak =
      std::static_pointer_cast<ParentMessageDetailViewController>(shared_from_this());
  // Each callback keeps its own copy of the number. If the screen asks twice, the first answer
  // carries 1 while the member is already 2, so it is not parsed. Only equality is tested, so a
  // wrap of the counter does no harm.
  const unsigned generation = ++m_detailGeneration;
  HttpConnctionManager& manager = HttpConnctionManager::sharedInstance();
  manager.getParentMessageDetail(
      m_dataMarkId, box, smsType(), child,
      [weak, generation](const kit::Json& answer) {
        auto self = weak.lock();
        if (!self) return;
        if (self->m_detailGeneration != generation) {
          // A newer request is on its way (the screen appeared again): this older
          // answer would overwrite what it brings.
          self->removeWaitingView();
          self->reloadDeals();
          return;
        }
        // On a refusal the server's message is shown and m_detail keeps what it had, so a detail
        // loaded earlier stays on the page.
        if (mailbox::answerRet(answer) != 0) {
          PubllicMaskViewHelper::showTipViewWith(mailbox::answerMsg(answer), self->view(), 1);
        } else {
          // Must come before the reloadData() below, since the cells and heights read the detail
          // stored here.
          self->parseDetailData(answer);
        }
        self->removeWaitingView();
        self->reloadDeals();
        self->tableView()->reloadData();
      },
      [weak](auto&&...) {
        // Accepts whatever arguments the failure brings and uses none of them. The detail is
        // untouched, so the table needs no reload.
        auto self = weak.lock();
        if (!self) return;
        self->reloadDeals();
        self->removeWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
      });
  // The read mark goes with the request; its answer is not looked at.
  manager.messageRead(m_dataMarkId, child, [](const kit::Json&) {}, [](auto&&...) {});
}

void ParentMessageDetailViewController::parseDetailData(const kit::Json& answer) {
  // Puts a new object in place of the old one instead of changing it. m_detail is set only here
  // and never goes back to null, so the buttons enabled below stay matched to it.
  m_detail = std::make_shared<MessageDetailHomeAndSchoolDTO>(mailbox::detailOf(answer));
  bottomView()->setReplyAndCallEnabled(true);
}

// --- Table -----------------------------------------------------------------------------------

int ParentMessageDetailViewController::numberOfRowsInSection(kit::TableView&, int) { return 4; }

// The detail may still be null here and is handed to the cells as it is. Row 3 uses the cell held
// in m_voiceCell, outside the table's reuse; the other rows take theirs from the reuse pool.
std::shared_ptr<kit::TableViewCell> ParentMessageDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  const MessageDetailHomeAndSchoolDTO* detail = m_detail.get();
  if (indexPath.row == 3) {
    if (!m_voiceCell) {
      m_voiceCell = std::make_shared<HomeworkTableViewCell>(kit::TableViewCellStyle::Default, "voiceCell");
      m_voiceCell->setSelectionStyle(kit::CellSelectionStyle::None);
    }
    m_voiceCell->creatDetailVoiceCellItemNow(detail, indexPath);
    return m_voiceCell;
  }
  // One identifier for each kind of row, so a reused cell was last filled by the same layout.
  const char* identifier = indexPath.row == 0 ? "sendPersonCell" : indexPath.row == 1 ? "contentCell" : "imageCell";
  auto cell = std::dynamic_pointer_cast<CommentDetailTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    cell = std::make_shared<CommentDetailTableViewCell>(kit::TableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  if (indexPath.row == 0) {
    cell->creatPCommentDetailSendPersonCellItem(detail);
  } else if (indexPath.row == 1) {
    cell->creatCommentDetailContentCell(detail);
  } else {
    // Sends picture taps to bgBtnActionCommentDetailTableViewCellDelegate(), which needs this
    // link.
    cell->setDelegate(std::static_pointer_cast<CommentDetailTableViewCellDelegate>(
        std::static_pointer_cast<ParentMessageDetailViewController>(shared_from_this())));
    cell->creatParentDetailImageCell(detail);
  }
  return cell;
}

double ParentMessageDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  const MessageDetailHomeAndSchoolDTO* detail = m_detail.get();
  switch (indexPath.row) {
    case 0:
      return 60;
    case 1: {
      // Measured with an 18-point system font; a missing detail is measured as an empty text. The
      // row never falls below 60.
      const double h =
          CommentDetailTableViewCell::getStringheight(kit::Font::system(18), detail ? detail->msgContent : "").height;
      return std::max(60.0, h);
    }
    case 2: {
      // The hidden row gets height 0 but still counts as a row, so the voice note stays at row 3.
      if (!showsPictureRow()) return 0;
      const double tile = (kit::Screen::mainBounds().width() - 80) / 4;
      // Two rows of tiles; more when the pictures need them.
      const std::size_t pictures = detail ? detail->msgAttachmentPicture.size() : 0;
      // On a 320-point screen a tile is (320 - 80) / 4 = 60 wide, and the lower limit is 2 * 0.75
      // * 60 + 30 = 120.
      return std::max(2 * 0.75 * tile + 30, CommentDetailTableViewCell::gridHeight(pictures, tile));
    }
    default:
      return 44;
  }
}

// Almost zero, not zero: in UIKit, whose table model this follows, a grouped table takes 0 as a
// request for its default spacing.
double ParentMessageDetailViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.0000001; }

double ParentMessageDetailViewController::heightForFooterInSection(kit::TableView&, int) { return 0.000001; }

// --- Bars and pictures -----------------------------------------------------------------------

void ParentMessageDetailViewController::replyBtnActionDelegate(kit::Button&) {
  if (!m_detail) return;  // nothing to answer before the detail arrived
  const std::string sender = m_detail->sendUserId;
  // Tested before the replied mark is sent, so a message without a user to chat with is not
  // marked.
  if (sender == "0" || sender.empty()) {
    auto alert = std::make_shared<kit::AlertView>("提示", kNoUser, std::weak_ptr<kit::AlertViewDelegate>(), "关闭");
    alert->show();
    return;
  }
  // Sent at the tap, before anything is written. The callbacks are empty, so a failed mark does
  // not hold up the chat.
  HttpConnctionManager::sharedInstance().messageReplied(m_dataMarkId, parentDetailChildId(), [](const kit::Json&) {},
                                                        [](auto&&...) {});
  ADTChatMessage message;
  message.m_strOppositeSideName = m_detail->sendName;
  const std::string chatId = ADTChatMessage::chatIdForUser(sender);
  message.m_chatId = chatId;
  message.m_oppositeChaterId = chatId;  // the bridge's conversation id, from both details
  message.m_chatType = ADTChatMessage::kChatSingle;
  auto chat = std::make_shared<ChatMainViewController>(message);
  // The picture is looked up in the local store by the chat id and the logged-in user's id.
  chat->setFriendHeadImage(
      sqliteADO::queryFriendHeadImageUrl(chatId, std::to_string(LoginUserUtil::loginUserId())));
  if (auto navigation = navigationController()) navigation->pushViewController(chat, true);
}

void ParentMessageDetailViewController::callPhoneBtnActionDelegate(kit::Button&) {
  if (!m_detail) return;  // no number before the detail arrived
  // A music player, a tablet or the simulator places no calls.
  if (kit::Device::modelCannotCall()) {
    auto alert =
        std::make_shared<kit::AlertView>(kCannotCall, kNoPhone, std::weak_ptr<kit::AlertViewDelegate>(), "确定");
    alert->show();
    return;
  }
  // The number comes from the server: only a plain phone number is dialled.
  const std::string& phone = m_detail->sendPhone;
  // The number is joined to the URL below without escaping, so this test has to stay in front of
  // it.
  if (!memberstate::isDialable(phone)) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kCannotCall), view(), 1);
    return;
  }
  kit::Application::shared().openURL("tel://" + phone);
}

void ParentMessageDetailViewController::bgBtnActionCommentDetailTableViewCellDelegate(kit::Button& button) {
  if (!m_detail) return;
  // The button's tag is the picture's position: with three pictures, tag 2 opens the last one and
  // tag 3 is ignored.
  const int index = button.tag();
  if (index < 0 || static_cast<std::size_t>(index) >= m_detail->msgAttachmentPicture.size()) return;
  std::vector<std::string> urls;
  // Every picture is copied in order, even one with an empty URL; skipping one would shift the
  // positions and the tag would open the wrong picture.
  for (const auto& picture : m_detail->msgAttachmentPicture) urls.push_back(picture.attachmentUrl);
  auto viewer = DetailImageViewController::initWith(std::move(urls), kit::Json(index));
  if (auto navigation = navigationController()) {
    navigation->presentViewController(viewer, true);
  } else {
    // Without a navigation controller this screen presents the viewer itself.
    presentViewController(viewer, true);
  }
}

}  // namespace hl
