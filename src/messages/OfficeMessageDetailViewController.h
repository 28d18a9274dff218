#pragma once
// One office message of the teacher's office mailbox, from "getOfficeMessageDetail"
// with its box. A received message (box "1") shows its sender and, at the bottom,
// "回复" (the office composer addressed to the sender) and "拨打电话"; a sent one (box
// "2") shows its recipients with the expandable panel. Text, voice and the picture
// grid follow. The sender's phone comes from the server: only digits with an optional
// leading "+" are called, anything else shows "无法拨打电话".
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "messages/ParentDetailBottomView.h"
#include "messages/TeacherMessageDetailViewController.h"

namespace hl {

class OfficeMessageDetailViewController : public TeacherMessageDetailViewController,
                                          public ParentDetailBottomViewDelegate {
 public:
  static constexpr const char* kTitle = "办公短信详情";
  static constexpr const char* kCannotCall = "无法拨打电话";
  static constexpr double kBottomBarHeight = 50;

  // `isShowBottomView`: the reply and call bar (for the received box).
  OfficeMessageDetailViewController(std::string dataMarkId, bool isShowBottomView, std::string sendOrRecieveType);
  void viewDidLoad() override;

  // "回复": the office composer addressed to the sender; "拨打电话": the sender's phone.
  void replyBtnActionDelegate(kit::Button& button) override;
  void callPhoneBtnActionDelegate(kit::Button& button) override;

  const std::string& sendOrRecieveType() const { return m_sendOrRecieveType; }
  bool isShowBottomView() const { return m_isShowBottomView; }
  // The bar, made on first use on the screen's view.
  std::shared_ptr<ParentDetailBottomView> bottomView();

 protected:
  std::string detailTitle() const override { return kTitle; }
  std::vector<Section> sections() const override {
    return {Section::Header, Section::Content, Section::Voice, Section::PictureGrid};
  }
  void sendDetailRequest(Answer success, Failure failure) override;
  void fillHeader(CommentDetailTableViewCell& cell) override;
  void detailDidArrive() override;
  double sectionHeaderHeight(Section) const override { return 0.0000001; }
  std::shared_ptr<kit::View> sectionHeaderView(Section) const override { return std::make_shared<kit::View>(); }

 private:
  std::string m_sendOrRecieveType;
  bool m_isShowBottomView = false;
  std::shared_ptr<ParentDetailBottomView> m_bottomView;
};

}  // namespace hl
