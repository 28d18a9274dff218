#pragma once
// The message centre for a parent: the teacher's list, bar and red dot, with a
// 49-point footer and no usage counts for the fixed entries; a homework
// conversation only clears its badge. It also keeps the parent's request
// operations (advertisements, the child's newest home-school message, the topic
// page) that no control of the screen starts.
//
// Created once by the tab bar and owned by it. Main thread.
#include <memory>
#include <optional>

#include "app/ChatContactViewController.h"
#include "messages/LatestOneMessageDTO.h"

namespace hl {

class PChatContactViewController : public ChatContactViewController {
 public:
  static constexpr const char* kRollAdsType = "5";
  static constexpr const char* kLatestMessageKinds = "2,3,14,10";
  static constexpr const char* kFailedText = "请求失败";

  PChatContactViewController();
  ~PChatContactViewController() override;

  void viewDidLoad() override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void onReceivedNewMessageCallback(const ADTChatMessage& message) override;

  // --- Requests no control starts ----------------------------------------------------------------
  void requestData(bool firstPage) override;
  void getRollAdsRequest();
  void parseGetRollAdsData(const kit::Json& answer);
  void getTheLatestOneMessageRequest();
  void getTopicRequest();
  // The header's button of the newest message (tag 20000): opens its detail.
  void backgroundBtnActionDelegate(kit::Button& sender) override;
  void MessageCenterTableviewCellSelectedCallback(MessageCenterTableviewCell& cell) override;

  std::optional<LatestOneMessageDTO> lastMessageDto;

 protected:
  void selectRow(const kit::IndexPath& indexPath) override;

 private:
  void showTip(const std::string& text);
};

}  // namespace hl
