#pragma once
// The teacher's office-message mailbox: the homework mailbox over
// "getOfficeMessageList" with a box switch at the bottom ("发件箱", the sent box, first;
// "收件箱", the received box). Switching keeps the month and the search key and
// starts again at page 1. A row opens the office detail, with the reply and call bar
// for a received message; the right button opens the office composer.
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "messages/HomeworkListViewController.h"
#include "messages/ParentDetailBottomView.h"

namespace hl {

class OfficeMessageListViewController : public HomeworkListViewController, public ParentDetailBottomViewDelegate {
 public:
  static constexpr const char* kTitle = "办公短信";
  static constexpr const char* kSentBox = "2";
  static constexpr const char* kReceivedBox = "1";
  static constexpr double kBottomBarHeight = 50;

  OfficeMessageListViewController();
  void viewDidLoad() override;

  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;

  // "发件箱" and "收件箱".
  void replyBtnActionDelegate(kit::Button& button) override;
  void callPhoneBtnActionDelegate(kit::Button& button) override;

  std::string sendOrRecieveType = kSentBox;
  std::shared_ptr<ParentDetailBottomView> bottomView();

 protected:
  std::string mailboxTitle() const override { return kTitle; }
  std::string boxType() const override { return sendOrRecieveType; }
  void sendListRequest(const std::string& page, Answer success, Failure failure) override;
  bool waitsOnLoadMore() const override { return false; }
  std::shared_ptr<kit::ViewController> makeDetail(const HomeworkListOutboxListDTO& item) override;
  std::shared_ptr<kit::ViewController> makeComposer() override;
  std::string deleteKind(const HomeworkListOutboxListDTO& item) const override;
  bool deleteSucceeded(const kit::Json& answer) const override;
  kit::Rect listFrame() const override;

 private:
  void switchBox(const char* box);

  std::shared_ptr<ParentDetailBottomView> m_bottomView;
};

}  // namespace hl
