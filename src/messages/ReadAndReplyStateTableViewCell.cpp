/*
 * Fills one reusable row with a person's name and one kind of state. The public fills for
 * delivery, read, reply and score states share commonFrame and clear what an earlier fill of
 * another kind left behind, so a row may change kind between uses. m_record links a fill to the
 * strip buttons: a tap hands the phone number in it to the delegate, and does nothing without a
 * record or a delegate. Frames come from the screen width, not from the cell's own bounds.
 */
#include "messages/ReadAndReplyStateTableViewCell.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// A string that can't be read as a colour gives clear, so the part stays uncoloured and the fill
// goes on.
kit::Color stateRowColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

double stateRowScreenWidth() { return kit::Screen::mainBounds().size.width; }

// Indexed by channel, in the same order as the table below and the `used` flags in
// creatSendStateCellItem. The first name is the same in both tables, so the web mark doesn't
// change with its flag.
constexpr std::array<const char*, 3> kStateRowUsedMarks = {"home_and_school_detail_webclick_iage",
                                                           "home_and_school_detail_messageclick_iage",
                                                           "home_and_school_detail_phoneClick_iage"};
constexpr std::array<const char*, 3> kStateRowUnusedMarks = {"home_and_school_detail_webclick_iage",
                                                             "home_and_school_detail_message_unclick_type_image",
                                                             "home_and_school_detail_phone_unclick_type_image"};

}  // namespace

ReadAndReplyStateTableViewCell::ReadAndReplyStateTableViewCell(kit::TableViewCellStyle style,
                                                               std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {}

// An index of 3 or more gives an empty name instead of a read past the tables.
std::string ReadAndReplyStateTableViewCell::channelMark(std::size_t i, bool used) {
  if (i >= kStateRowUsedMarks.size()) return {};
  return used ? kStateRowUsedMarks[i] : kStateRowUnusedMarks[i];
}

std::shared_ptr<kit::Label> ReadAndReplyStateTableViewCell::memberNameLabel() {
  // The label joins the content view only when it is created, so later fills of a reused row get
  // the same view back and don't stack copies. The other part getters work the same way.
  if (!m_name) {
    m_name = std::make_shared<kit::Label>();
    m_name->setFont(kit::Font::system(16));
    m_name->setTextColor(kit::Color::black());
    m_name->setTextAlignment(kit::TextAlignment::Center);
    m_name->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_name);
  }
  return m_name;
}

std::shared_ptr<kit::Label> ReadAndReplyStateTableViewCell::currentStateLabel() {
  if (!m_state) {
    m_state = std::make_shared<kit::Label>();
    m_state->setFont(kit::Font::system(16));
    // Black is only the starting colour; stateRow and scoreRow set their own on each fill.
    m_state->setTextColor(kit::Color::black());
    m_state->setTextAlignment(kit::TextAlignment::Center);
    m_state->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_state);
  }
  return m_state;
}

std::shared_ptr<kit::ImageView> ReadAndReplyStateTableViewCell::verticalLine() {
  if (!m_vertical) {
    m_vertical = std::make_shared<kit::ImageView>();
    m_vertical->setBackgroundColor(stateRowColour("#BCBCBC"));
    contentView()->addSubview(m_vertical);
  }
  return m_vertical;
}

std::shared_ptr<kit::ImageView> ReadAndReplyStateTableViewCell::horizontalLine() {
  if (!m_horizontal) {
    m_horizontal = std::make_shared<kit::ImageView>();
    m_horizontal->setBackgroundColor(stateRowColour("#BCBCBC"));
    contentView()->addSubview(m_horizontal);
  }
  return m_horizontal;
}

std::shared_ptr<kit::Button> ReadAndReplyStateTableViewCell::stripButton(const char* caption, bool sms) {
  auto button = std::make_shared<kit::Button>();
  button->setBackgroundColor(stateRowColour("#2DA21E"));
  // The cell owns the button, so a strong pointer in its action would form a cycle and keep the
  // cell alive. The weak one also guards the captured `this`, which is used only once the lock has
  // shown that the cell still exists.
  std::weak_ptr<kit::View> weakSelf = weak_from_this();
  button->addAction(kit::controlEvent::TouchUpInside, [this, weakSelf, sms](kit::Control&) {
    if (!weakSelf.lock()) return;
    if (sms) {
      sendSMSBtnAction();
    } else {
      callPhoneBtnAction();
    }
  });
  // The caption gets no frame here; stateRow finds it among the button's subviews and places it
  // when the strip is shown.
  auto label = std::make_shared<kit::Label>();
  label->setText(caption);
  label->setTextColor(kit::Color::whiteColor());
  label->setTextAlignment(kit::TextAlignment::Center);
  button->addSubview(label);
  button->setHidden(true);
  contentView()->addSubview(button);
  return button;
}

std::shared_ptr<kit::Button> ReadAndReplyStateTableViewCell::sendSMSBtn() {
  if (!m_sms) m_sms = stripButton("发消息", true);
  return m_sms;
}

std::shared_ptr<kit::Button> ReadAndReplyStateTableViewCell::callPhoneBtn() {
  if (!m_call) m_call = stripButton("打电话", false);
  return m_call;
}

void ReadAndReplyStateTableViewCell::commonFrame(const std::string& name) {
  const double w = stateRowScreenWidth();
  memberNameLabel()->setFrame(kit::Rect(0, 0, w / 2 - 0.5, 44));
  memberNameLabel()->setText(name);
  verticalLine()->setFrame(kit::Rect(w / 2 - 0.5, 0, 1, 44));
  horizontalLine()->setFrame(kit::Rect(0, 43, w, 1));
}

void ReadAndReplyStateTableViewCell::hideStrip() {
  // Tests the fields and not the getters, which would create both buttons just to hide them.
  if (m_sms) m_sms->setHidden(true);
  if (m_call) m_call->setHidden(true);
}

void ReadAndReplyStateTableViewCell::clearChannels() {
  // Each mark is a subview of its column, so removing the columns takes the marks off the row too.
  // Both vectors are emptied together and stay equal in length.
  for (auto& column : m_columns) column->removeFromSuperview();
  m_columns.clear();
  m_marks.clear();
}

void ReadAndReplyStateTableViewCell::creatSendStateCellItem(const MemberSendStateModel& record) {
  const double w = stateRowScreenWidth();
  commonFrame(record.userName);
  clearChannels();
  hideStrip();
  // Without a record the strip actions have no phone number to pass on and do nothing.
  m_record.reset();
  if (m_state) m_state->setText("");
  // Only the exact text "1" counts as used; an empty or different flag shows the unused mark.
  const bool used[3] = {record.webflag == "1", record.smsflag == "1", record.phoneflag == "1"};
  // With a width of 320 each column is 159.5 / 3, about 53.2, and the last one ends at 319.5 - 0.5
  // = 319.
  const double columnWidth = (w / 2 - 0.5) / 3;
  for (std::size_t i = 0; i < 3; ++i) {
    auto column = std::make_shared<kit::View>(
        kit::Rect(w / 2 - 0.5 + static_cast<double>(i) * columnWidth, 0, columnWidth, 50));
    column->setBackgroundColor(kit::Color::clear());
    auto mark = std::make_shared<kit::ImageView>(kit::Rect((columnWidth - 20) / 2, (50 - 20) / 2.0, 20, 20));
    mark->setImage(kit::Image::named(channelMark(i, used[i])));
    column->addSubview(mark);
    contentView()->addSubview(column);
    m_columns.push_back(column);
    m_marks.push_back(mark);
  }
}

void ReadAndReplyStateTableViewCell::stateRow(const MemberReadStateModel& record, const char* yes, const char* no) {
  const double w = stateRowScreenWidth();
  clearChannels();
  // A copy, so the strip buttons keep working after the caller's record is gone.
  m_record = record;
  commonFrame(record.userName);
  auto state = currentStateLabel();
  state->setFrame(kit::Rect(w / 2 + 0.5, 0, w / 2 - 0.5, 44));
  state->setText(record.isreaded ? yes : no);
  state->setTextColor(stateRowColour(record.isreaded ? "#2AA41B" : "#F10041"));
  // An unselected record must hide the strip, since a reused row may still show it from an earlier
  // fill.
  if (!record.isSelected) {
    hideStrip();
    return;
  }
  auto sms = sendSMSBtn();
  auto call = callPhoneBtn();
  // The buttons lie from 44 to 88, below the normal row, so the table must give a selected record
  // kOpenRowHeight.
  sms->setFrame(kit::Rect(0, 44, w / 2, 44));
  call->setFrame(kit::Rect(w / 2, 44, w / 2, 44));
  for (const auto& button : {sms, call}) {
    button->setHidden(false);
    for (const auto& v : button->subviews()) {
      if (auto label = std::dynamic_pointer_cast<kit::Label>(v)) {
        // Centres a block of 84 points, 24 of them ahead of the 60-point caption. With a width of
        // 320 the button is 160 wide and the caption runs from 62 to 122, leaving 38 on each side
        // of the block.
        label->setFrame(kit::Rect((w / 2 - 84) / 2 + 24, 0, 60, 44));
      }
    }
  }
}

void ReadAndReplyStateTableViewCell::creatReadStateCellItem(const MemberReadStateModel& record) {
  stateRow(record, "已读", "未读");
}

void ReadAndReplyStateTableViewCell::creatReplyStateCellItem(const MemberReadStateModel& record) {
  stateRow(record, "已回", "未回");
}

void ReadAndReplyStateTableViewCell::scoreRow(const std::string& name, const std::string& result) {
  const double w = stateRowScreenWidth();
  clearChannels();
  hideStrip();
  m_record.reset();
  commonFrame(name);
  auto state = currentStateLabel();
  state->setFrame(kit::Rect(w / 2 + 0.5, 0, w / 2 - 0.5, 44));
  state->setText(result);
  state->setTextColor(stateRowColour("#69D25C"));
}

void ReadAndReplyStateTableViewCell::sendSMSBtnAction() {
  auto d = delegate();
  // The delegate is held weakly, so it is locked once and tested before the call.
  if (d && m_record) d->sendMessageReadAndReplyStateTableViewCellDelegate(m_record->phone);
}

void ReadAndReplyStateTableViewCell::callPhoneBtnAction() {
  auto d = delegate();
  if (d && m_record) d->callPhoneReadAndReplyStateTableViewCellDelegate(m_record->phone);
}

}  // namespace hl
