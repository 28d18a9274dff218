/*
 * Draws a reply as one attributed line and lays clear buttons over the names in it. rowHeight and
 * drawUIWithData measure the same text with the same font and width, so that row and label agree.
 * Each draw stores the reply and replaces the buttons; onClick tells the names apart by tag and
 * takes name and id from the stored reply.
 */
#include "feed/ReplyTableViewCell.h"

#include <cmath>

#include "kit/foundation/Text.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Screen.h"
#include "ui/FontSizeUtil.h"

namespace hl {
namespace {

kit::Color replyNameColor() { return kit::Color::rgb255(68, 200, 243); }

// The 20 points are the label's left offset of 10 and the same again on the right.
double replyLineWidth() { return kit::Screen::mainBounds().width() - 20; }

}  // namespace

ReplyTableViewCell::ReplyTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setBackgroundColor(kit::Color::whiteColor());
  replyDetailLabel = std::make_shared<kit::Label>(kit::Rect(10, 0, replyLineWidth(), 25));
  replyDetailLabel->setTextAlignment(kit::TextAlignment::Left);
  replyDetailLabel->setNumberOfLines(0);
  replyDetailLabel->setLineBreakMode(kit::LineBreak::CharWrap);
  replyDetailLabel->setFont(kit::Font::system(kFontSize));
  replyDetailLabel->setBackgroundColor(kit::Color::whiteColor());
  contentView()->addSubview(replyDetailLabel);
}

// "AB" answering "CD" with "ok" gives "AB回复CD:ok"; without an answered name it is "AB回复:ok".
std::string ReplyTableViewCell::replyText(const ReplyModel& reply) {
  return reply.fromName.value_or("") + "回复" + reply.toName.value_or("") + ":" + reply.content.value_or("");
}

// The added 15 must match the 15 that drawUIWithData adds to the label's height, or the label no
// longer fills its row.
double ReplyTableViewCell::rowHeight(const ReplyModel& reply) {
  long width = static_cast<long>(replyLineWidth());
  return FontSizeUtil::sizeOfString(replyText(reply), kit::Font::system(kFontSize), width).height + 15;
}

void ReplyTableViewCell::drawUIWithData(const std::optional<ReplyModel>& model) {
  if (!model) return;
  replyModel = model;
  // A reused row drops the buttons of the reply it showed before, so that a tap
  // never reports an earlier reply's person.
  for (auto& button : m_nameButtons) button->removeFromSuperview();
  m_nameButtons.clear();

  const ReplyModel& reply = *model;
  std::string fromName = reply.fromName.value_or("");
  std::string toName = reply.toName.value_or("");
  std::string text = replyText(reply);
  kit::Font font = kit::Font::system(kFontSize);

  kit::AttributedString line(text);
  kit::TextAttributes named;
  named.foregroundColor = replyNameColor();
  // Ranges are counted in UTF-16 units, not in the bytes of the UTF-8 texts: "回复" is two units but
  // six bytes.
  std::u16string units = kit::text::toUtf16(text);
  if (!fromName.empty()) {
    std::u16string from = kit::text::toUtf16(fromName);
    if (auto at = units.find(from); at != std::u16string::npos) line.addAttributes({at, from.size()}, named);
  }
  if (!toName.empty()) {
    if (auto at = units.find(u"回复"); at != std::u16string::npos)
      line.addAttributes({at + 2, kit::text::toUtf16(toName).size()}, named);
  }

  kit::Rect frame = replyDetailLabel->frame();
  double height = FontSizeUtil::sizeOfString(text, font, static_cast<long>(replyLineWidth())).height;
  replyDetailLabel->setFrame(kit::Rect(frame.x(), frame.y(), frame.width(), height + 15));
  replyDetailLabel->setAttributedText(line);

  auto addNameButton = [&](int tag, const kit::Rect& rect) {
    auto button = std::make_shared<kit::Button>(rect);
    button->setTag(tag);
    button->setBackgroundColor(kit::Color::clear());
    // The block holds a bare pointer to this cell, so a name button must not outlive it.
    button->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control& sender) { onClick(sender); });
    contentView()->addSubview(button);
    m_nameButtons.push_back(button);
    return button;
  };
  kit::Size fromSize = FontSizeUtil::sizeOfString(fromName, font);
  auto first = addNameButton(kFromNameTag, kit::Rect(frame.x(), frame.y(), fromSize.width, fromSize.height));
  if (!toName.empty()) {
    kit::Size toSize = FontSizeUtil::sizeOfString(toName, font);
    // The second button starts after the writer's name and "回复", both measured as unwrapped text,
    // plus one point. With the label at 10 and both widths 30, x is 71.
    double x = first->frame().x() + first->frame().width() + FontSizeUtil::sizeOfString("回复", font).width + 1;
    addNameButton(kToNameTag, kit::Rect(x, frame.y(), toSize.width, toSize.height));
  }
}

// A tap is dropped when the delegate is gone or no reply has been drawn yet.
void ReplyTableViewCell::onClick(kit::Control& sender) {
  auto delegate = m_delegate.lock();
  if (!delegate || !replyModel) return;
  if (sender.tag() == kFromNameTag)
    delegate->ClickName(replyModel->fromName.value_or(""), replyModel->fromID);
  else
    delegate->ClickName(replyModel->toName.value_or(""), replyModel->toID);
}

}  // namespace hl
