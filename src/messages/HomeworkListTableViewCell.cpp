/*
 * Fills one reusable message row and places its labels. The accessors create a part the first time
 * it is asked for, and each filling method then writes the texts and sets the frames its list
 * needs. Frames are worked out from left to right, so a label has to be placed before the next one
 * reads its right edge. Because a cell is reused, whatever a filling method leaves alone still
 * shows what an earlier row put there. A later layout pass may narrow the title and the content
 * beside an accessory.
 */
#include "messages/HomeworkListTableViewCell.h"

#include <algorithm>
#include <limits>

#include "kit/foundation/Text.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "store/LoginUserUtil.h"
#include "ui/NSStringSize.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

kit::Color listRowColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

double listRowScreenWidth() { return kit::Screen::mainBounds().size.width; }

double listRowRight(const kit::Rect& r) { return r.origin.x + r.size.width; }

}  // namespace

// Counts characters, not bytes, so the cut cannot split a Chinese character: "2026年12月14日上午"
// becomes "2026年12月14".
std::string HomeworkListTableViewCell::timeText(const std::string& recvTime) {
  if (recvTime.empty()) return {};
  if (kit::text::length(recvTime) < 10) return recvTime;
  return kit::text::substringTo(recvTime, 10);
}

void HomeworkListTableViewCell::layoutSubviews() {
  // The base lays out first, because the content view's width is read just below.
  kit::TableViewCell::layoutSubviews();
  if (accessoryType() == kit::CellAccessoryType::None && !accessoryView()) return;
  const double right = contentView()->bounds().width();
  // Reads the fields instead of the accessors, so that layout does not create labels the row never
  // used. A content label spanning 10 to 310 in a content view 290 wide shrinks to 280. A label
  // that starts beyond the edge gets width 0, not a negative one.
  for (const auto& label : {m_title, m_content}) {
    if (!label || listRowRight(label->frame()) <= right) continue;
    kit::Rect frame = label->frame();
    frame.size.width = std::max(0.0, right - frame.origin.x);
    label->setFrame(frame);
  }
}

// --- Parts ---------------------------------------------------------------------------------------

std::shared_ptr<kit::Label> HomeworkListTableViewCell::homeworkTittle() {
  if (!m_title) {
    // This frame stays in force for the lists that set only the title's text, such as the score
    // and template rows.
    m_title = std::make_shared<kit::Label>(kit::Rect(10, 10, 200, 20));
    m_title->setFont(kit::Font::system(16));
    contentView()->addSubview(m_title);
  }
  return m_title;
}

// Adds a new label to the content view on each call, so the callers keep the result and call it
// once per part. The label has no frame yet; that is up to the caller.
std::shared_ptr<kit::Label> HomeworkListTableViewCell::greyLabel(bool rightAligned) {
  auto label = std::make_shared<kit::Label>();
  label->setFont(kit::Font::system(14));
  label->setTextColor(listRowColour("#AEA7A7"));
  if (rightAligned) label->setTextAlignment(kit::TextAlignment::Right);
  contentView()->addSubview(label);
  return label;
}

std::shared_ptr<kit::Label> HomeworkListTableViewCell::homeworkContent() {
  if (!m_content) {
    m_content = greyLabel(false);
    m_content->setFrame(kit::Rect(10, 10 + 20 + 10, 300, 20));  // 10 below the title
  }
  return m_content;
}

std::shared_ptr<kit::Label> HomeworkListTableViewCell::homeworkListDate() {
  if (!m_date) m_date = greyLabel(true);
  return m_date;
}

std::shared_ptr<kit::Label> HomeworkListTableViewCell::homeworkSenTime() {
  if (!m_time) m_time = greyLabel(true);
  return m_time;
}

std::shared_ptr<kit::ImageView> HomeworkListTableViewCell::line() {
  if (!m_line) {
    m_line = std::make_shared<kit::ImageView>();
    m_line->setBackgroundColor(listRowColour("#BCBCBC"));
    contentView()->addSubview(m_line);
  }
  return m_line;
}

// Half a point high at 69.5, so the line ends exactly at the row height of 70.
void HomeworkListTableViewCell::placeLine() { line()->setFrame(kit::Rect(0, 69.5, listRowScreenWidth(), 0.5)); }

// --- Filling -------------------------------------------------------------------------------------

void HomeworkListTableViewCell::mailboxRow(const HomeworkListOutboxListDTO& item,
                                           const std::optional<std::string>& title) {
  // On a screen 320 wide a tagged row has the tag at 10 to 50, the title at 60 to 200 and the time
  // at 200 to 300.
  const double w = listRowScreenWidth();
  homeworkContent()->setText(textOf(item.messageContent));
  auto tag = homeworkListDate();
  const std::string subject = textOf(item.subjectName);
  if (!subject.empty()) {
    tag->setFrame(kit::Rect(10, 10, 40, 20));
    tag->setHidden(false);
    tag->setText("[" + subject + "]");
  } else {
    // Width 0 keeps the tag's right edge at 10, so the title moves left to 20. Hiding and emptying
    // the tag matters on a reused cell, which may still carry an earlier row's subject.
    tag->setFrame(kit::Rect(10, 10, 0, 20));
    tag->setHidden(true);
    tag->setText("");
  }
  const double tagRight = listRowRight(tag->frame());
  homeworkTittle()->setFrame(kit::Rect(tagRight + 10, 10, w - tagRight - 130, 20));
  homeworkSenTime()->setFrame(kit::Rect(listRowRight(homeworkTittle()->frame()), 10, 100, 20));
  homeworkSenTime()->setText(timeText(textOf(item.recvTime)));
  if (title) homeworkTittle()->setText(*title);
  placeLine();
}

void HomeworkListTableViewCell::homeworkItem(kit::TableView&, const HomeworkListOutboxListDTO& item) {
  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  // Stays nullopt for a select type other than "1" or "2".
  std::optional<std::string> title;
  if (selectType == "1") title = textOf(item.recvUserName);
  if (selectType == "2") title = textOf(item.sendUserName);
  mailboxRow(item, title);
}

void HomeworkListTableViewCell::officeMessageItem(kit::TableView&, const HomeworkListOutboxListDTO& item,
                                                  const std::string& sendOrReceive) {
  std::optional<std::string> title;
  // Here the value names the box and not the user's type, so sender and recipient are the other
  // way round than in homeworkItem.
  if (sendOrReceive == "1") title = textOf(item.sendUserName);
  if (sendOrReceive == "2") title = textOf(item.recvUserName);
  mailboxRow(item, title);
}

void HomeworkListTableViewCell::notificationItem(kit::TableView&, const HomeworkListOutboxListDTO& item) {
  const double w = listRowScreenWidth();
  homeworkContent()->setText(textOf(item.messageContent));
  const std::string sender = textOf(item.sendUserName);
  // Measured with unlimited width, so the name counts as a single line. An unset sender skips the
  // measuring and leaves just the 10 points of padding.
  const double senderWidth =
      item.sendUserName
          ? Size::ios67sizeWithFont(sender, kit::Font::system(16), kit::Size(std::numeric_limits<double>::max(), 20))
                .width
          : 0;
  homeworkTittle()->setFrame(kit::Rect(10, 10, senderWidth + 10, 20));
  homeworkTittle()->setText(sender);
  auto tag = homeworkListDate();
  tag->setFrame(kit::Rect(listRowRight(homeworkTittle()->frame()), 10, 50, 20));
  const std::string kind = textOf(item.messageType);
  // Another kind matches none of these and keeps the tag text the cell already had.
  if (kind == "2" || kind == "10") tag->setText("[通知]");
  if (kind == "3") tag->setText("[点评]");
  if (kind == "14") tag->setText("[作业]");
  const double tagRight = listRowRight(tag->frame());
  // The time takes what is left up to 10 before the screen edge, and its right alignment puts the
  // text there.
  homeworkSenTime()->setFrame(kit::Rect(tagRight, 10, w - tagRight - 10, 20));
  homeworkSenTime()->setText(timeText(textOf(item.recvTime)));
  placeLine();
}

void HomeworkListTableViewCell::scoreEmailTexts(const std::string& content, const std::string& subject,
                                                const std::string& time) {
  homeworkContent()->setText(content);
  homeworkTittle()->setText(subject);
  // On a screen 320 wide this starts at 210, right where the title's initial frame ends. The time
  // goes into the date label here; the time label is not touched.
  homeworkListDate()->setFrame(kit::Rect(listRowScreenWidth() - 110, 10, 100, 20));
  homeworkListDate()->setText(time);
  placeLine();
}

void HomeworkListTableViewCell::templateTexts(const std::string& title, const std::string& text) {
  homeworkContent()->setText(text);
  homeworkTittle()->setText(title);
  placeLine();
  // Asks for another layout pass, in which the two texts are clipped if the cell has an accessory.
  setNeedsLayout();
}

void HomeworkListTableViewCell::homeworkListItem(kit::TableView&, const kit::Json& item) {
  homeworkContent()->setText(DictStringForKey(item, "content").value_or(""));
  // The key is spelled "tittle" in the dictionary too; a missing key gives an empty text.
  homeworkTittle()->setText(DictStringForKey(item, "tittle").value_or(""));
  homeworkListDate()->setFrame(kit::Rect(listRowScreenWidth() - 100, 0, 80, 20));
  homeworkListDate()->setText(DictStringForKey(item, "time").value_or(""));
}

void HomeworkListTableViewCell::notificationCommentItem(kit::TableView&, const HomeworkListOutboxListDTO& item) {
  homeworkContent()->setText(textOf(item.messageContent));
  homeworkTittle()->setText(textOf(item.recvUserName));
  // Only the frame is set, so the label keeps its earlier text.
  homeworkListDate()->setFrame(kit::Rect(listRowScreenWidth() - 90, homeworkTittle()->frame().origin.y, 60, 20));
  placeLine();
}

}  // namespace hl
