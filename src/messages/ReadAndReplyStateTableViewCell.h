#pragma once
// The two-column row of the recipient state lists: the name on the left half, the
// state on the right — delivery channel marks, read or reply state with an action
// strip ("发消息", "打电话") below the row, or a score. Parts are made on first use;
// each fill sets the name, the state and the strip's visibility again, and the
// delivery row's channel columns are rebuilt on each fill. Main thread.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "messages/MemberStateRecords.h"

namespace hl {

class ReadAndReplyStateTableViewCellDelegate {
 public:
  virtual ~ReadAndReplyStateTableViewCellDelegate() = default;
  virtual void sendMessageReadAndReplyStateTableViewCellDelegate(const std::string& phone) = 0;
  virtual void callPhoneReadAndReplyStateTableViewCellDelegate(const std::string& phone) = 0;
};

class ReadAndReplyStateTableViewCell : public kit::TableViewCell {
 public:
  static constexpr double kRowHeight = 44;
  static constexpr double kOpenRowHeight = 88;

  ReadAndReplyStateTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);

  std::shared_ptr<ReadAndReplyStateTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<ReadAndReplyStateTableViewCellDelegate> delegate) {
    m_delegate = std::move(delegate);
  }

  void creatSendStateCellItem(const MemberSendStateModel& record);
  void creatReadStateCellItem(const MemberReadStateModel& record);
  void creatReplyStateCellItem(const MemberReadStateModel& record);
  // One student's score: any record with `name` and `result`.
  template <class Record>
  void creatScoreDetailCellItem(const Record& record) {
    scoreRow(record.name, record.result);
  }

  void sendSMSBtnAction();
  void callPhoneBtnAction();

  // The channel mark shown for channel `i` (0 web, 1 SMS, 2 phone) of a delivery fill.
  static std::string channelMark(std::size_t i, bool used);

  std::shared_ptr<kit::Label> memberNameLabel();
  std::shared_ptr<kit::Label> currentStateLabel();
  std::shared_ptr<kit::ImageView> verticalLine();
  std::shared_ptr<kit::ImageView> horizontalLine();
  std::shared_ptr<kit::Button> sendSMSBtn();
  std::shared_ptr<kit::Button> callPhoneBtn();
  const std::optional<MemberReadStateModel>& memberMessageDto() const { return m_record; }
  const std::vector<std::shared_ptr<kit::ImageView>>& channelMarks() const { return m_marks; }

 private:
  void commonFrame(const std::string& name);
  void stateRow(const MemberReadStateModel& record, const char* yes, const char* no);
  void scoreRow(const std::string& name, const std::string& result);
  void hideStrip();
  void clearChannels();
  std::shared_ptr<kit::Button> stripButton(const char* caption, bool sms);

  std::weak_ptr<ReadAndReplyStateTableViewCellDelegate> m_delegate;
  std::optional<MemberReadStateModel> m_record;
  std::shared_ptr<kit::Label> m_name, m_state;
  std::shared_ptr<kit::ImageView> m_vertical, m_horizontal;
  std::shared_ptr<kit::Button> m_sms, m_call;
  std::vector<std::shared_ptr<kit::View>> m_columns;
  std::vector<std::shared_ptr<kit::ImageView>> m_marks;
};

}  // namespace hl
