#pragma once
// What the parent's message details share: one table of four rows (sender, text,
// pictures, voice note) and the reply-and-call bar at the bottom. Loading the
// detail ("getMessageDetail" for the current child) also sends the read mark
// ("messageRead"), whose answer is not looked at; each detail says on which
// appearances it loads. Reply marks the message replied and opens the one-to-one
// chat with the sender under the chat id the chat bridge keeps conversations under
// ("1062_" and the sender's id); a sender id "0" (or none) is no user. Call dials
// only a plain phone number ("+" and digits), and never from a tablet. Reply, call
// and the notice's vote do nothing until a detail has arrived. The voice row is one
// cell for the screen's life, so reloading never fetches the note again.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "messages/CommentDetailTableViewCell.h"
#include "messages/HomeworkTableViewCell.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"
#include "messages/ParentDetailBottomView.h"

namespace hl {

class ParentMessageDetailViewController : public SpeRefreshAndLoadViewController,
                                          public ParentDetailBottomViewDelegate,
                                          public CommentDetailTableViewCellDelegate {
 public:
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr const char* kNoUser = "用户不存在";
  static constexpr const char* kCannotCall = "无法拨打电话";
  static constexpr const char* kNoPhone = "本机器不支持拨打电话!";
  static constexpr double kBarHeight = 50;

  ParentMessageDetailViewController();
  ~ParentMessageDetailViewController() override;
  void viewDidLoad() override;

  const std::string& dataMarkId() const { return m_dataMarkId; }
  void setDataMarkId(std::string id) { m_dataMarkId = std::move(id); }
  // The loaded detail; null until the first answer.
  const std::shared_ptr<MessageDetailHomeAndSchoolDTO>& messageDetailHomeAndSchoolDto() const { return m_detail; }
  // The kind sent with the detail request.
  virtual std::string smsType() const = 0;

  // Asks the detail and sends the read mark. Only the answer to the newest request
  // is shown; an older one that comes later ends its waiting view and nothing else.
  void requestDetail();
  // Keeps the answer's "data" as the detail.
  virtual void parseDetailData(const kit::Json& answer);

  // The reply-and-call bar, made on first use.
  std::shared_ptr<ParentDetailBottomView> bottomView();
  std::vector<std::string> imageArr;

  // --- Table -----------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;

  // --- Bars and pictures -----------------------------------------------------------------------
  void replyBtnActionDelegate(kit::Button& button) override;
  void callPhoneBtnActionDelegate(kit::Button& button) override;
  // The viewer over the message's pictures at the button's tag.
  void bgBtnActionCommentDetailTableViewCellDelegate(kit::Button& button) override;

 protected:
  virtual std::string detailTitle() const = 0;
  // The gap under the table at first: the bars it leaves room for.
  virtual double initialBottomGap() const = 0;
  // Whether the picture row has its height.
  virtual bool showsPictureRow() const = 0;
  // Sets the table to end `gap` points above the bottom of the screen.
  void setBottomGap(double gap);

 private:
  std::string m_dataMarkId;
  unsigned m_detailGeneration = 0;  // one more at each request; older answers are dropped
  std::shared_ptr<MessageDetailHomeAndSchoolDTO> m_detail;
  std::shared_ptr<ParentDetailBottomView> m_bottomView;
  std::shared_ptr<HomeworkTableViewCell> m_voiceCell;  // one for the screen's life
};

}  // namespace hl
