#pragma once
// The phone-book invitation screen ("添加好友"): on every refresh it reads the phone
// book (after asking the user's leave), sends each person's name and mobile number
// to the platform, and lists the platform's answer, one row a person with "邀请",
// which opens the SMS composer addressed to that number, or a disabled "已邀请".
// The main thread never waits for the leave: the reading goes on when the answer
// arrives. Opened after a class was created, back returns to the contacts screen.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/ClassListRecords.h"
#include "classes/ClassListTableViewCell.h"
#include "kit/foundation/Json.h"
#include "kit/ui/MessageComposeViewController.h"

namespace kit {
struct AddressBookPerson;
}  // namespace kit

namespace hl {

class InvitationFriendViewController : public SpeRefreshAndLoadViewController,
                                       public ClassListTableViewCellDelegate,
                                       public kit::MessageComposeViewControllerDelegate {
 public:
  static constexpr const char* kTitle = "添加好友";
  static constexpr const char* kFailedTip = "请求失败";
  static constexpr const char* kCellIdentifier = "waitAuditViewCell";
  static constexpr double kRowHeight = 65;

  InvitationFriendViewController();

  bool isNewCreatClass() const { return m_isNewCreatClass; }
  void setIsNewCreatClass(bool isNew) { m_isNewCreatClass = isNew; }

  // The phone-book text sent as `userlist`: an indented JSON array of {"userName",
  // "userPhone" (the last mobile number, " (", ") " and "-" taken out)}, its ends
  // trimmed and its line breaks removed.
  static std::string phoneBookText(const std::vector<kit::AddressBookPerson>& people);
  // The list as indented JSON; nothing when it cannot be written or gives no bytes.
  static std::optional<std::string> toJSONData(const kit::Json& list);
  // A mobile number as sent: " (", then ") ", then "-" removed.
  static std::string cleanedPhoneNumber(std::string number);
  // The SMS text: the setting "invitation.smsText", else an invitation carrying the
  // client's download address.
  static std::string invitationSmsText();
  // The client's download page: "http://", the class server's host, ":3380" and the
  // page's path (scheme, host and path are settings).
  static std::string clientDownloadAddress();

  void viewDidLoad() override;
  void requestData(bool firstPage) override;
  void backBtnToClicked() override;

  // Reads the phone book once the user has answered, then sends it; `done` runs on
  // the main thread with the text.
  void readABAddressBook(std::function<void(const std::string&)> done);
  void parseWaitAuditReturnList(const kit::Json& answer);

  bool cellBtnActionInvitationFriendTableViewCellDelegate(kit::Button& sender, const std::string& friendPhone) override;
  void didFinishWithResult(kit::MessageComposeViewController& controller, kit::MessageComposeResult result) override;

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;

  const std::vector<InvitationFriendListDTO>& invitationFriendList() const { return m_invitationFriendList; }
  const std::string& myFriendJsonStr() const { return m_myFriendJsonStr; }

 private:
  void showTip(const std::string& text);

  bool m_isNewCreatClass = false;
  std::vector<InvitationFriendListDTO> m_invitationFriendList;
  std::string m_myFriendJsonStr;
};

}  // namespace hl
