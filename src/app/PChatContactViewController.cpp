/*
 * Adapts the shared message centre for parents: taps on the fixed entries clear their unread flags
 * without counting the visit, and homework conversations are marked read instead of opened. It
 * also fetches the carousel's advertisements, the newest message for the header button and the
 * address of the topic page. The answers are kept in rollAdsArr, lastMessageDto and topicUrlStr,
 * which the carousel, the header button and the web view then draw on. The request handlers hold
 * the screen strongly until they are released.
 */
#include "app/PChatContactViewController.h"

#include "community/ActivityViewController.h"
#include "community/TopicListViewController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/Http.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/PHomeworkDetailViewController.h"
#include "messages/PNotificationDetailViewController.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/UnreadCountSetter.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

// "ret" read as the envelope reads it: a number or a text, 0 when missing.
bool isSuccess(const kit::Json& answer) { return answer.is_object() && envelope::retSucceeded(answer); }

}  // namespace

// The tag selects the base constructor meant for this subclass, which leaves the list of fixed
// topics empty.
PChatContactViewController::PChatContactViewController() : ChatContactViewController(ParentInit{}) {}

PChatContactViewController::~PChatContactViewController() = default;

void PChatContactViewController::viewDidLoad() {
  // Has to come first, because the bar whose lower edge is read below is made by the base.
  ChatContactViewController::viewDidLoad();
  // The hidden page that the topic request would load.
  const kit::Rect screen = kit::Screen::mainBounds();
  const double top = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  const double statusBar = kit::Device::systemVersionNumber() >= 7.0 ? 20 : 0;
  // On a 320 x 568 screen with the bar ending at 64, system 7 or later gives 568 - 64 - 49 - 20 =
  // 435 points of height.
  newsWebView =
      std::make_shared<kit::WebView>(kit::Rect(0, top, screen.width(), screen.height() - top - 49 - statusBar));
  newsWebView->setBackgroundColor(kit::Color::whiteColor());
  newsWebView->setHidden(true);
  view()->addSubview(newsWebView);
}

// Leaves room for the tab bar's 49 points, so the last conversation can be scrolled clear of it.
double PChatContactViewController::heightForFooterInSection(kit::TableView&, int) { return 49; }

void PChatContactViewController::onReceivedNewMessageCallback(const ADTChatMessage& message) {
  ChatContactViewController::onReceivedNewMessageCallback(message);
}

// Rows 0 and 1 are the fixed entries and return early; the rows after them are conversations.
void PChatContactViewController::selectRow(const kit::IndexPath& indexPath) {
  tableView()->deselectRowAtIndexPath(indexPath, false);
  auto navigation = navigationController();
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  const std::string user = defaults.stringForKey("KEY_REMOTEID").value_or("");
  if (indexPath.row == 0) {
    if (navigation) navigation->pushViewController(std::make_shared<ActivityViewController>(), true);
    // The flag's key ends in the user id, for example "ActivityMessageUnRead1001", so accounts on
    // one device keep separate marks. The reload then redraws the row without its mark.
    defaults.setBool("ActivityMessageUnRead" + user, false);
    defaults.synchronize();
    tableView()->reloadData();
    return;
  }
  if (indexPath.row == 1) {
    defaults.setBool("TopicMessageUnRead" + user, false);
    defaults.synchronize();
    tableView()->reloadData();
    if (navigation) navigation->pushViewController(std::make_shared<TopicListViewController>(), true);
    return;
  }
  // Row 2 is index 0. A negative difference would become a huge unsigned number, and the size
  // check below refuses it like a row past the end.
  const std::size_t index = static_cast<std::size_t>(indexPath.row - 2);
  if (index >= m_arrHistoryChatMsg.size()) return;
  const ADTChatMessage& message = m_arrHistoryChatMsg[index];
  if (message.m_contentType != ADTChatMessage::kContentHomework) {
    openChat(message);
    return;
  }
  // A homework row has no chat to open: its unread count is cleared and the table redrawn, and the
  // screen stays.
  UnreadCountSetter::cleanUnreadCountForChatId(message.m_chatId.value_or(""), true);
  tableView()->reloadData();
}

// --- Requests no control starts ----------------------------------------------------------------------

void PChatContactViewController::requestData(bool) {
  getRollAdsRequest();
  refreshTableView();
}

void PChatContactViewController::getRollAdsRequest() {
  // Both handlers must take the waiting view away again, or it would stay over the page.
  showWaitingView();
  // The strong pointer keeps the screen and its view alive until the answer arrives, even if the
  // user has left the page by then.
  auto self = std::static_pointer_cast<PChatContactViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().getRollAds(
      kRollAdsType,
      [self](const kit::Json& answer) {
        if (!isSuccess(answer)) {
          self->showTip(envelope::msg(answer));
        } else {
          self->parseGetRollAdsData(answer);
        }
        self->removeWaitingView();
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->showTip(kFailedText);
        self->removeWaitingView();
      });
}

// The old list is dropped before the answer is looked at. If "data" is missing or not an array,
// the list stays empty and the slots are not reloaded. The order of the array decides which slot
// gets which advertisement.
void PChatContactViewController::parseGetRollAdsData(const kit::Json& answer) {
  rollAdsArr.clear();
  const kit::Json data = answer.is_object() ? answer.value("data", kit::Json()) : kit::Json();
  if (!data.is_array()) return;
  for (const auto& element : data) {
    RollAdsDataDTO ad;
    ad.encodeFromDictionary(element);
    rollAdsArr.push_back(ad);
  }
  reloadRollAds();
}

void PChatContactViewController::getTheLatestOneMessageRequest() {
  const std::string user = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("");
  // For such an account no request is sent, and lastMessageDto stays as it is.
  if (sqliteADO::queryLoginUserReturnInfo(user).orgin.value_or("") == "1") return;
  const std::string child = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  auto self = std::static_pointer_cast<PChatContactViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().getTheLatestOneMessage(
      kLatestMessageKinds, child,
      [self](const kit::Json& answer) {
        if (!isSuccess(answer)) {
          self->showTip(envelope::msg(answer));
          return;
        }
        // A missing "data" is read as an empty object, so lastMessageDto is set even then, and its
        // empty kind opens nothing.
        LatestOneMessageDTO message;
        message.encodeFromDictionary(answer.value("data", kit::Json::object()));
        self->lastMessageDto = message;
        self->tableView()->reloadData();
      },
      [self](const RequestOperationPtr&, const PlatformError&) { self->showTip(kFailedText); });
}

void PChatContactViewController::getTopicRequest() {
  auto self = std::static_pointer_cast<PChatContactViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().getTopic(
      [self](const kit::Json& answer) {
        if (!isSuccess(answer)) {
          self->showTip(envelope::msg(answer));
          return;
        }
        const kit::Json url = answer.value("url", kit::Json());
        // A "url" that is missing or not a text becomes empty, and then nothing is loaded.
        self->topicUrlStr = url.is_string() ? url.get<std::string>() : std::string();
        if (self->newsWebView && !self->topicUrlStr.empty()) {
          kit::net::HttpRequest request;
          request.url = self->topicUrlStr;
          // Loading does not show the page; it stays hidden as viewDidLoad left it.
          self->newsWebView->loadRequest(request);
        }
      },
      [self](const RequestOperationPtr&, const PlatformError&) { self->showTip(kFailedText); });
}

void PChatContactViewController::backgroundBtnActionDelegate(kit::Button& sender) {
  // lastMessageDto is empty until getTheLatestOneMessageRequest has succeeded, so the button does
  // nothing before that.
  if (sender.tag() != 20000 || !lastMessageDto) return;
  auto navigation = navigationController();
  if (!navigation) return;
  const std::string& kind = lastMessageDto->smsMessageType;
  // These three kinds share the notification page, which is told the kind; "14" goes to the
  // homework page, and other kinds open nothing.
  if (kind == "2" || kind == "3" || kind == "10") {
    auto detail = std::make_shared<PNotificationDetailViewController>(kind);
    // The id is set before the push, so the page already has it when its view loads.
    detail->setDataMarkId(lastMessageDto->messageId);
    navigation->pushViewController(detail, true);
  } else if (kind == "14") {
    auto detail = std::make_shared<PHomeworkDetailViewController>();
    detail->setDataMarkId(lastMessageDto->messageId);
    navigation->pushViewController(detail, true);
  }
}

void PChatContactViewController::MessageCenterTableviewCellSelectedCallback(MessageCenterTableviewCell& cell) {
  // Uses the message held by the cell and skips the homework check that selectRow makes.
  openChat(cell.m_currentMsg);
}

void PChatContactViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
