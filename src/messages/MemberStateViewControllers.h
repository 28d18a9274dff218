#pragma once
// The recipient state lists of a sent message: "发送方式" (how the message reached
// each family, "getMessageUnRePlyListNew" with the message's month) and "回复"
// (who replied, "getMessageUnRePlyList"; a tapped row opens "发消息" and "打电话").
// Both reload from the server every time they are shown; an error answer shows its
// text and keeps the earlier rows. Phone texts come from the server: only digits
// with an optional leading "+" are texted or called, anything else shows
// "无法拨打电话". Owned by the navigation controller; main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/MessageComposeViewController.h"
#include "messages/MemberStateRecords.h"
#include "messages/ReadAndReplyStateTableViewCell.h"

namespace hl {

// What the two lists share: the column titles, the row actions and the request road.
class MemberStateListViewController : public SpeRefreshAndLoadViewController,
                                      public ReadAndReplyStateTableViewCellDelegate,
                                      public kit::MessageComposeViewControllerDelegate {
 public:
  static constexpr const char* kCellIdentifier = "readAndReplyStateCell";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr const char* kCannotCall = "无法拨打电话";

  MemberStateListViewController();
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  std::string dataMarkId;

  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

  // Texts the recipient (when the device can and the phone is dialable).
  void sendMessageReadAndReplyStateTableViewCellDelegate(const std::string& phone) override;
  // Opens "tel://" with a dialable phone.
  void callPhoneReadAndReplyStateTableViewCellDelegate(const std::string& phone) override;
  void didFinishWithResult(kit::MessageComposeViewController& controller, kit::MessageComposeResult result) override;

 protected:
  using Answer = std::function<void(const kit::Json&)>;
  // Sends this list's request; the answer of "ret" 0 goes to `parse`.
  virtual void sendRequest(Answer success, std::function<void()> failure) = 0;
  virtual void parse(const kit::Json& answer) = 0;
  std::shared_ptr<ReadAndReplyStateTableViewCell> stateCell(kit::TableView& table);
};

class ReadedDetailViewController : public MemberStateListViewController {
 public:
  ReadedDetailViewController();
  void viewDidLoad() override;

  std::string timeStr;  // the message's send time, "yyyy-MM-dd HH:mm:ss"
  std::vector<MemberSendStateModel> memberStateListArr;

  void parseMessageReadStatus(const kit::Json* answer);

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

 protected:
  void sendRequest(Answer success, std::function<void()> failure) override;
  void parse(const kit::Json& answer) override { parseMessageReadStatus(&answer); }
};

class RepliedDetailViewController : public MemberStateListViewController {
 public:
  RepliedDetailViewController();
  void viewDidLoad() override;

  std::vector<MemberReadStateModel> memberStateListArr;

  void parseMessageReplyStatus(const kit::Json* answer);

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  // Opens or closes the row's action strip.
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

 protected:
  void sendRequest(Answer success, std::function<void()> failure) override;
  void parse(const kit::Json& answer) override { parseMessageReplyStatus(&answer); }
};

}  // namespace hl
