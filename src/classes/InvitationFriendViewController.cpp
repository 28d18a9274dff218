/*
 * Sends the phone's contacts to the server as JSON, lists the rows it answers with, and opens a
 * prefilled text message when a row's button is tapped. requestData starts the chain:
 * readABAddressBook asks for access, phoneBookText builds the JSON, getFriendList sends it, and
 * parseWaitAuditReturnList fills m_invitationFriendList, which the table callbacks read. The
 * asynchronous steps hold the controller weakly, so an answer that comes after the screen is gone
 * is dropped. The controller must already be owned by a shared_ptr before viewDidLoad or
 * requestData runs, since both call shared_from_this.
 */
#include "classes/InvitationFriendViewController.h"

#include <utility>

#include "contacts/ContactsViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/services/AddressBook.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// The piece must not be empty: find would then match at the same place for ever and erase nothing.
void invitationFriendEraseAll(std::string& text, const std::string& piece) {
  // The search resumes at the cut itself, not after it, so a piece that directly follows the
  // erased one is found too, as in "--".
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) {
    text.erase(at, piece.size());
  }
}

}  // namespace

InvitationFriendViewController::InvitationFriendViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, true, false, false) {}

// The number is taken by value and edited in place. For example "+1 (555) 010-0000" becomes
// "+1555) 010-0000", then "+1555010-0000", then "+15550100000".
std::string InvitationFriendViewController::cleanedPhoneNumber(std::string number) {
  invitationFriendEraseAll(number, " (");
  invitationFriendEraseAll(number, ") ");
  invitationFriendEraseAll(number, "-");
  return number;
}

// An empty list of people gives "[]", not an empty string; an empty string comes back only when
// the JSON could not be written.
std::string InvitationFriendViewController::phoneBookText(const std::vector<kit::AddressBookPerson>& people) {
  kit::Json list = kit::Json::array();
  for (const kit::AddressBookPerson& person : people) {
    // A person with neither name is sent with an empty name.
    kit::Json entry = {{"userName", person.firstName.value_or("") + person.lastName.value_or("")}};
    for (const kit::AddressBookPhone& phone : person.phones) {
      // Each mobile number overwrites the one before, so the last one wins. A person without a
      // mobile number is still sent, but with no "userPhone" key.
      if (phone.label == kit::AddressBook::kMobileLabel) entry["userPhone"] = cleanedPhoneNumber(phone.number);
    }
    list.push_back(std::move(entry));
  }
  std::string text = toJSONData(list).value_or(std::string());
  // These are only the line breaks of the indented layout. A line break inside a name is written
  // by the JSON library as an escape sequence, so it survives.
  invitationFriendEraseAll(text, "\n");
  invitationFriendEraseAll(text, "\r");
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  // When nothing but blanks is left, first is npos and must not reach substr, which would throw.
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::optional<std::string> InvitationFriendViewController::toJSONData(const kit::Json& list) {
  std::string text;
  try {
    // Bytes that are not UTF-8 are replaced rather than failing the whole list.
    text = list.dump(2, ' ', false, kit::Json::error_handler_t::replace);
  } catch (const kit::Json::exception&) {
    return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  return text;
}

// Scheme, host and path can be configured; the port is fixed here. No slash is added between port
// and path, so a configured path has to begin with one.
std::string InvitationFriendViewController::clientDownloadAddress() {
  const kit::Config& config = kit::Config::shared();
  return config.string("invitation.downloadScheme", "http") + "://" +
         config.string("servers.classServer.host", "127.0.0.1") + ":3380" +
         config.string("invitation.downloadPath", "/qe_cms2/client/download.html");
}

// A configured text replaces the whole message, download address included, so it has to carry its
// own address. An empty setting counts as not set.
std::string InvitationFriendViewController::invitationSmsText() {
  const std::string text = kit::Config::shared().string("invitation.smsText");
  if (!text.empty()) return text;
  return "邀请您使用客户端，家校沟通更智能，班级动态更丰富，在线学习更方便，快来加入我们吧！下载地址：" +
         clientDownloadAddress();
}

void InvitationFriendViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  // This needs an owning shared_ptr, which does not exist yet in the constructor, so the table is
  // wired up here.
  auto self = std::static_pointer_cast<InvitationFriendViewController>(shared_from_this());
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  view()->setBackgroundColor(Expanded::colorWithHexString("#EFFAFE").value_or(kit::Color::whiteColor()));
}

// A refusal still calls done, with the text of an empty list, "[]", so the caller's chain goes on.
// Only when the controller has gone is done not called.
void InvitationFriendViewController::readABAddressBook(std::function<void(const std::string&)> done) {
  // The leave is asked on every system version: the address book reads nothing
  // without it, as the phone's does from 6.0 on.
  std::weak_ptr<InvitationFriendViewController> weak =
      std::static_pointer_cast<InvitationFriendViewController>(shared_from_this());
  kit::AddressBook::shared().requestAccess([weak, done = std::move(done)](bool granted) {
    // The answer arrives on another thread; the reading goes on on the main one.
    kit::dispatch::main([weak, done, granted] {
      auto self = weak.lock();
      if (!self) return;
      const auto people = granted ? kit::AddressBook::shared().allPeople() : std::vector<kit::AddressBookPerson>{};
      self->m_myFriendJsonStr = phoneBookText(people);
      if (done) done(self->m_myFriendJsonStr);
    });
  });
}

// There is no paging: the flag is ignored and the whole address book is read and sent again on
// each call. Both outcomes of the request end in reloadDeals, whether rows came or a tip was
// shown.
void InvitationFriendViewController::requestData(bool firstPage) {
  (void)firstPage;
  std::weak_ptr<InvitationFriendViewController> weak =
      std::static_pointer_cast<InvitationFriendViewController>(shared_from_this());
  readABAddressBook([weak](const std::string& userlist) {
    if (!weak.lock()) return;
    HttpConnctionManager::sharedInstance().getFriendList(
        userlist,
        [weak](const kit::Json& answer) {
          if (auto self = weak.lock()) {
            self->parseWaitAuditReturnList(answer);
            self->reloadDeals();
          }
        },
        [weak](const RequestOperationPtr&, const PlatformError&) {
          if (auto self = weak.lock()) {
            self->showTip(kFailedTip);
            self->reloadDeals();
          }
        });
  });
}

// A refused answer leaves the earlier rows in place and shows the server's message. An accepted
// one replaces them, and if it has no "data" array the list ends up empty.
void InvitationFriendViewController::parseWaitAuditReturnList(const kit::Json& answer) {
  if (!envelope::retSucceeded(answer)) {
    showTip(envelope::msg(answer));
    return;
  }
  m_invitationFriendList.clear();
  if (const kit::Json* rows = DictArrayForKey(answer, "data")) {
    for (const kit::Json& row : *rows) m_invitationFriendList.emplace_back().encodeFromDictionary(row);
  }
  // The table is reloaded right after the list changes, so that its row count and cells match the
  // new contents.
  tableView()->reloadData();
}

// On a device that cannot send text the tap does nothing. The result is true in both cases, so it
// does not tell whether the composer was opened.
bool InvitationFriendViewController::cellBtnActionInvitationFriendTableViewCellDelegate(kit::Button& sender,
                                                                                       const std::string& friendPhone) {
  (void)sender;
  if (!kit::MessageComposeViewController::canSendText()) return true;
  auto composer = std::make_shared<kit::MessageComposeViewController>();
  composer->setMessageComposeDelegate(std::static_pointer_cast<kit::MessageComposeViewControllerDelegate>(
      std::static_pointer_cast<InvitationFriendViewController>(shared_from_this())));
  composer->setBody(invitationSmsText());
  composer->setNavigationBarTintColor(kit::Color::black());
  composer->setRecipients({friendPhone});
  presentViewController(composer, true);
  return true;
}

void InvitationFriendViewController::didFinishWithResult(kit::MessageComposeViewController& controller,
                                                         kit::MessageComposeResult result) {
  (void)result;
  // The composer was presented from the navigation controller's context.
  controller.dismissViewController(true);
}

// Normally this is the inherited way back. With m_isNewCreatClass set, it pops straight to the
// first ContactsViewController on the navigation stack, skipping the screens in between.
void InvitationFriendViewController::backBtnToClicked() {
  if (!m_isNewCreatClass) {
    SpeRefreshAndLoadViewController::backBtnToClicked();
    return;
  }
  auto navigation = navigationController();
  if (!navigation) return;
  for (const auto& controller : navigation->viewControllers()) {
    if (std::dynamic_pointer_cast<ContactsViewController>(controller)) {
      navigation->popToViewController(controller, true);
      return;
    }
  }
}

int InvitationFriendViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(m_invitationFriendList.size());
}

std::shared_ptr<kit::TableViewCell> InvitationFriendViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  // Set on recycled cells as well as new ones, so that the button of whichever cell is handed out
  // reports to this controller.
  cell->delegate = std::static_pointer_cast<ClassListTableViewCellDelegate>(
      std::static_pointer_cast<InvitationFriendViewController>(shared_from_this()));
  const auto row = static_cast<std::size_t>(indexPath.row);
  // The bound check also covers a negative row, which turns into a huge value when cast to size_t.
  if (row < m_invitationFriendList.size()) cell->creatInvitationFriendListViewItem(m_invitationFriendList[row]);
  return cell;
}

double InvitationFriendViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

double InvitationFriendViewController::heightForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  // Tiny but not zero, because UIKit-style grouped tables may take zero as a request for the
  // default header height.
  return 0.0000001;
}

void InvitationFriendViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
