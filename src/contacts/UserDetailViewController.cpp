/*
 * Shows another user's profile and offers one action at the bottom: ask to become friends, or open
 * a chat. Each time the page is about to appear it fetches the profile, and a good answer replaces
 * the stored model, picks the button from the relation state and reloads the table. The table
 * reads that model alone, so before the first answer it draws from an empty one. User ids come in
 * a bare and a prefixed form: server requests for friendship and the "is this me" test use the
 * bare one, chats and the local friend table the prefixed one.
 */
#include "contacts/UserDetailViewController.h"

#include "app/MainTabBarViewController.h"
#include "app/VORDataTool.h"
#include "chat/ADTChatMessage.h"
#include "chat/ChatMainViewController.h"
#include "contacts/ContactsViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/LumoImageViewEx.h"
#include "ui/NSStringString.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// Text that gives no colour falls back to white, so callers always have a colour to set.
kit::Color userDetailColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::whiteColor());
}

}  // namespace

// Without a navigation controller nothing happens. The record is handed over before the push
// because the page requests the profile by its user id as it appears.
void UserDetailViewController::pushProfile(const std::shared_ptr<kit::NavigationController>& navigation,
                                           const std::string& userId, const std::string& name) {
  if (!navigation) return;
  AddFriendListDTO record;
  record.friendUserId = userId;
  record.friendName = name;
  auto profile = std::make_shared<UserDetailViewController>();
  profile->setMyNewFriendListDTO(record);
  navigation->pushViewController(profile, true);
}

// --- Rules ---------------------------------------------------------------------------------------------------

std::string UserDetailViewController::bareUserId(const std::string& userId) {
  // Cuts after the last underscore: "1062_345" gives "345", and "345" comes back unchanged. An id
  // ending in an underscore gives an empty string.
  const std::size_t cut = userId.rfind('_');
  return cut == std::string::npos ? userId : userId.substr(cut + 1);
}

// The reverse of bareUserId: "345" becomes "1062_345". An id that already holds an underscore is
// returned as it is, so applying this twice does not add a second prefix. An empty id becomes
// "1062_".
std::string UserDetailViewController::chatIdFor(const std::string& friendUserId) {
  if (friendUserId.find('_') != std::string::npos) return friendUserId;
  return "1062_" + friendUserId;
}

// Blanks are removed for the count only; the caller sends the text as typed. A reason that is
// empty once they are removed fails, 12 still passes and 13 fails.
bool UserDetailViewController::isReasonAcceptable(const std::string& reason) {
  const std::size_t length = kit::text::length(string::removeBlankSpace(reason));
  return length >= 1 && length <= 12;
}

// --- Life cycle ------------------------------------------------------------------------------------------------

void UserDetailViewController::viewDidLoad() {
  ProfilePageViewController::viewDidLoad();
  initView();
}

void UserDetailViewController::initView() {
  setTitle(kTitle);
  navigationBG->setHidden(true);
  hideBtns();
  view()->setBackgroundColor(userDetailColour("#F2FBFE"));
  // Everything is laid out from the screen height. At a height of 667 on system 7 or later the
  // table ends at 612, the line lies at 620 and the buttons span 622 to 657.
  const kit::Rect screen = kit::Screen::mainBounds();
  const bool modern = kit::Device::systemVersionNumber() >= 7.0;
  m_userDetailTableView = std::make_shared<kit::TableView>(
      kit::Rect(0, 0, screen.width(), screen.height() - (modern ? 55 : 65)),
      modern ? kit::TableViewStyle::Grouped : kit::TableViewStyle::Plain);
  auto self = shared_from(this);
  m_userDetailTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_userDetailTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_userDetailTableView->setBackgroundColor(kit::Color::clear());
  view()->addSubview(m_userDetailTableView);

  const kit::Rect buttonFrame(25, screen.height() - (modern ? 45 : 65), screen.width() - 50, 35);
  // The page owns the buttons through its view, so their actions hold it weakly; a strong pointer
  // would form a cycle and keep the page alive.
  std::weak_ptr<UserDetailViewController> weak = self;
  auto makeButton = [&](const char* title, void (UserDetailViewController::*action)()) {
    auto button = std::make_shared<kit::Button>(buttonFrame);
    button->setTitle(title);
    button->setTitleColor(kit::Color::black());
    button->setBackgroundColor(kit::Color::clear());
    // Both buttons share one frame and start hidden. showRelation must leave at most one visible,
    // or they would overlap.
    button->setHidden(true);
    button->addAction(kit::controlEvent::TouchUpInside, [weak, action](kit::Control&) {
      if (auto page = weak.lock()) ((*page).*action)();
    });
    view()->addSubview(button);
    return button;
  };
  m_applyFriend = makeButton(kApplyTitle, &UserDetailViewController::applyFriendBtnAction);
  m_sendMessageForFriend = makeButton(kSendMessageTitle, &UserDetailViewController::sendMessageForFriendAction);
  auto line = std::make_shared<kit::View>(kit::Rect(0, buttonFrame.minY() - 2, screen.width(), 1));
  line->setBackgroundColor(kit::Color::white(0.85));
  view()->addSubview(line);
}

void UserDetailViewController::viewWillAppear(bool animated) {
  ProfilePageViewController::viewWillAppear(animated);
  // Asking on each appearance, not once at load, picks up a relation that changed while another
  // screen covered this one.
  requestProfile();
}

void UserDetailViewController::viewDidAppear(bool animated) {
  // After the base has started the observations of the time on screen: observed
  // with `this`, this one ends with them when the page begins to disappear.
  ProfilePageViewController::viewDidAppear(animated);
  std::weak_ptr<UserDetailViewController> weak = shared_from(this);
  kit::NotificationCenter::defaultCenter().addObserver(this, keydissolvefriend, [weak](const kit::Notification& n) {
    if (auto page = weak.lock()) page->handleDissolveFriend(n);
  });
}

// --- Profile -------------------------------------------------------------------------------------------------

void UserDetailViewController::requestProfile() {
  showWaitingView();
  // The callbacks hold the page strongly, so it outlives the request even if the user leaves
  // before the answer comes.
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().getPersonalInfo(
      m_record.friendUserId.value_or(""),
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        if (!envelope::retSucceeded(answer)) {
          self->tip(envelope::msg(answer));
          return;
        }
        self->parseProfile(answer);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        self->tip(kRequestFailed);
      });
}

void UserDetailViewController::parseProfile(const kit::Json& answer) {
  const auto data = answer.is_object() ? answer.find("data") : answer.end();
  // An answer without a "data" object leaves the previous profile, buttons and table as they were,
  // with no tip.
  if (data == answer.end() || !data->is_object()) return;
  // Decoding into a fresh model keeps values of an earlier answer from surviving where the new one
  // lacks a field.
  PersonalDetailModel profile;
  profile.encodeFromDictionary(*data);
  m_personDto = std::move(profile);
  showRelation();
  // The cached header still shows the old picture. It is dropped before the reload so that
  // viewForHeaderInSection builds a new one from the new profile.
  m_header.reset();
  if (m_userDetailTableView) m_userDetailTableView->reloadData();
}

void UserDetailViewController::showRelation() {
  // Both buttons are made together in initView, so checking one covers the other.
  if (!m_applyFriend || !m_personDto) return;
  // "This is me" by user id: a namesake is someone else.
  const std::string me = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("");
  const std::string shown = bareUserId(m_record.friendUserId.value_or(""));
  const std::string& state = m_personDto->ruf_auditStatus;
  // Undoes what the waiting branch or a sent request left on the button, since the same button
  // serves again after a later answer.
  m_applyFriend->setTitle(kApplyTitle);
  m_applyFriend->setEnabled(true);
  // The empty check keeps a missing own id from matching an empty shown id. With own id "88", a
  // record holding "1062_88" is cut to "88" and hides both buttons.
  if (!me.empty() && shown == me) {
    m_applyFriend->setHidden(true);
    m_sendMessageForFriend->setHidden(true);
  } else if (state == "0") {
    m_applyFriend->setHidden(false);
    m_sendMessageForFriend->setHidden(true);
  } else if (state == "1") {
    m_applyFriend->setHidden(true);
    m_sendMessageForFriend->setHidden(false);
  } else {
    // Any state other than "0" and "1", an empty one included, ends here: the button stays visible
    // as a label but cannot be tapped.
    m_applyFriend->setHidden(false);
    m_applyFriend->setTitle(kWaitingTitle);
    m_applyFriend->setEnabled(false);
    m_sendMessageForFriend->setHidden(true);
  }
}

// --- Friend request ------------------------------------------------------------------------------------------

std::shared_ptr<ApplyReasonView> UserDetailViewController::reasonView() {
  // One panel is made on first use and then kept; closing it only hides it.
  if (!m_reasonView) {
    m_reasonView = std::make_shared<ApplyReasonView>();
    m_reasonView->setHidden(true);
    m_reasonView->delegate = std::static_pointer_cast<ApplyReasonViewDelegate>(shared_from(this));
  }
  return m_reasonView;
}

void UserDetailViewController::applyFriendBtnAction() {
  auto panel = reasonView();
  // The frame is set on each opening so the panel follows the page's current bounds. It joins the
  // view once, above the table and buttons added earlier.
  panel->setFrame(view()->bounds());
  if (!panel->superview()) view()->addSubview(panel);
  panel->setHidden(false);
  panel->creatApplyReasonViewItem();
}

void UserDetailViewController::cancelBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>&) {
  reasonView()->setHidden(true);
}

void UserDetailViewController::sureBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>&,
                                                                   kit::TextView& textViewContent) {
  // The panel closes before the check, so after a refused reason the user has to tap the apply
  // button again.
  reasonView()->setHidden(true);
  const std::string reason = textViewContent.text();
  if (!isReasonAcceptable(reason)) {
    tip(kReasonTip);
    return;
  }
  sendFriendRequest(reason);
}

void UserDetailViewController::sendFriendRequest(const std::string& reason) {
  auto self = shared_from(this);
  // The hand-over may carry the chat-id form: the request names the bare user id.
  HttpConnctionManager::sharedInstance().addFriendRegisterUser(
      bareUserId(m_record.friendUserId.value_or("")), reason,
      [self](const kit::Json& answer) {
        if (!envelope::retSucceeded(answer)) {
          self->tip(envelope::msg(answer));
          return;
        }
        self->tip(kAppliedTip);
        // Mirrors the waiting state locally, without a new profile request, and blocks a second
        // request. After a failure the button stays enabled for another try.
        self->m_applyFriend->setTitle(kWaitingTitle);
        self->m_applyFriend->setEnabled(false);
        // The delayed pop holds the page weakly, so the timer does not keep a closed page alive.
        std::weak_ptr<UserDetailViewController> weak = self;
        kit::RunLoop::main().after(kPopAfterApply, [weak] {
          auto page = weak.lock();
          if (!page) return;
          // Only while the page is on top: a screen opened over it meanwhile stays.
          auto navigation = page->navigationController();
          if (navigation && navigation->topViewController() == page) navigation->popViewController(true);
        });
      },
      [self](const RequestOperationPtr&, const PlatformError&) { self->tip(kRequestFailed); });
}

// --- Chat ----------------------------------------------------------------------------------------------------

void UserDetailViewController::sendMessageForFriendAction() {
  auto navigation = navigationController();
  if (!navigation) return;
  // Here the page goes back to the screen beneath it instead of stacking another chat on top.
  if (m_isFromSingleView) {
    navigation->popViewController(false);
    return;
  }
  const std::string chatId = chatIdFor(m_record.friendUserId.value_or(""));
  ADTChatMessage message;
  message.m_oppositeChaterId = chatId;
  message.m_chatId = chatId;
  message.m_strOppositeSideName = m_record.friendName.value_or("");
  message.m_chatType = ADTChatMessage::kChatSingle;
  auto chat = std::make_shared<ChatMainViewController>(message);
  chat->setFriendHeadImage(
      sqliteADO::queryFriendHeadImageUrl(chatId, std::to_string(LoginUserUtil::loginUserId())));
  navigation->pushViewController(chat, true);
}

void UserDetailViewController::handleDissolveFriend(const kit::Notification& notification) {
  // Only the page of a friend whose row the push has removed leaves.
  if (!m_personDto || m_personDto->ruf_auditStatus != "1") return;
  // A row that still exists means this friendship stands, so the page stays.
  if (sqliteADO::isExistFriendInfoWithFriendId(chatIdFor(m_record.friendUserId.value_or("")))) return;
  auto navigation = navigationController();
  if (!navigation) return;
  // Goes back to the first contacts or main tab screen in the stack. If there is none, the page
  // stays and no tip is shown.
  for (const auto& controller : navigation->viewControllers()) {
    if (!std::dynamic_pointer_cast<ContactsViewController>(controller) &&
        !std::dynamic_pointer_cast<MainTabBarViewController>(controller)) {
      continue;
    }
    const std::string text = notification.userInfo.is_string() ? notification.userInfo.get<std::string>() : "";
    // The tip goes on the destination's view, because this page's own view is about to leave the
    // screen.
    PubllicMaskViewHelper::showTipViewWith(text, controller->view(), kDissolveTipSeconds);
    navigation->popToViewController(controller, true);
    return;
  }
}

// --- Table ---------------------------------------------------------------------------------------------------

int UserDetailViewController::numberOfRowsInSection(kit::TableView&, int section) {
  if (section > 0) return 1;
  // State "1" shows the name row and all four detail rows. Otherwise there are three rows, ending
  // with "性别", so the email and phone number stay hidden from non-friends and before the first
  // answer.
  return (m_personDto && m_personDto->ruf_auditStatus == "1") ? 5 : 3;
}

double UserDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  // Row 0 is taller because it stacks the name over the role. Later sections have only a row 0, so
  // they get 53 as well.
  return indexPath.row == 0 ? 53 : 45;
}

std::shared_ptr<kit::TableViewCell> UserDetailViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                  const kit::IndexPath& indexPath) {
  auto cell = profileCell(table, indexPath, true);
  // Later sections use the cell just as profileCell returns it; the two layouts below serve
  // section 0 only.
  if (indexPath.section > 0) return cell;
  const PersonalDetailModel empty;
  const PersonalDetailModel& record = m_personDto ? *m_personDto : empty;
  if (indexPath.row == 0) {
    cell->setUserDetailImageViewItem(record, indexPath);
  } else {
    cell->setStrangerUserDetailViewItem(record, indexPath);
  }
  return cell;
}

std::shared_ptr<kit::View> UserDetailViewController::viewForHeaderInSection(kit::TableView&, int section) {
  if (section != 0) return nullptr;
  // Reused on each request from the table until parseProfile drops it.
  if (m_header) return m_header;
  m_header = makeBanner();
  // Tappable like every head image; a tap does nothing on this page.
  auto head = std::make_shared<LumoImageViewEx>(kit::Rect(18, 130, 80, 80));
  // Half of the 80-point side, which together with clipping makes the picture a circle.
  head->setCornerRadius(40);
  head->setClipsToBounds(true);
  head->setImageForAllSDK(m_personDto ? m_personDto->userAvatar : std::string(), kit::Image::named("defaultHeadImage"));
  m_header->addSubview(head);
  return m_header;
}

}  // namespace hl
