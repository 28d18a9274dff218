/*
 * Builds a row with fixed starting frames and, for each favourite, fills it and lays it out again
 * around the measured size of its words. setCurrentData passes the words through analyze first,
 * because the text with its codes replaced is the one that has to be measured. The time and the
 * avatar are then placed from that height.
 */
#include "feed/FavoritedCell.h"

#include "chat/InputContentInChatViewManger.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "platform/DecodeFromDict.h"
#include "ui/FontSizeUtil.h"
#include "ui/RegexMatches.h"

namespace hl {

namespace {

std::shared_ptr<kit::Label> favoritedLabel(const kit::Rect& frame, double size, kit::TextAlignment alignment) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setFont(kit::Font::system(size));
  label->setTextAlignment(alignment);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

void favoritedReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty `from` is found at every position, so the loop below would never end.
  if (from.empty()) return;
  // The search goes on behind the inserted text, so a replacement that contains the code itself is
  // not replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

FavoritedCell::FavoritedCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setSelectionStyle(kit::CellSelectionStyle::None);
  head = std::make_shared<kit::ImageView>(kit::Rect(15, 5, 30, 30));
  head->setImage(kit::Image::named("avatar_0"));
  name = favoritedLabel(kit::Rect(70, 10, 120, 20), 11, kit::TextAlignment::Left);
  content = std::make_shared<labelInHomeworkCell>(kit::Rect(70, 30, 120, 20));
  content->setFont(kit::Font::system(14));
  content->setBackgroundColor(kit::Color::clear());
  time = favoritedLabel(kit::Rect(200, 50, 110, 20), 11, kit::TextAlignment::Right);
  for (auto v : std::vector<std::shared_ptr<kit::View>>{head, name, content, time}) contentView()->addSubview(v);
}

std::string FavoritedCell::analyze(const std::string& text) {
  const auto& table = InputContentInChatViewManger::sharedInstance().Global_TopicEmoji();
  const std::u16string units = kit::text::toUtf16(text);
  std::string out = text;
  // Codes are looked for in the untouched text and replaced in `out`. The first match of a code
  // already replaces all its occurrences.
  for (const regex::Match& match : regex::allMatches(u"\\(#\\w*\\)", 0, units)) {
    const std::string code = kit::text::fromUtf16(units.substr(match.location, match.length));
    // Without a usable emoji table the words come back unchanged.
    if (!table || !table->is_object()) continue;
    auto it = table->find(code);
    if (it == table->end() || !it->is_string()) continue;
    favoritedReplaceAll(out, code, it->get<std::string>());
  }
  return out;
}

void FavoritedCell::setCurrentData(const kit::Json& data) {
  name->setText(DecodeFromDict::fromDict(data, "contentUserName"));
  const std::string words = analyze(DecodeFromDict::fromDict(data, "content"));
  content->setText(words);
  // Measured with the label's own font, so that the frame fits what the label draws.
  const kit::Size size = FontSizeUtil::sizeOfString(words, content->font());
  const kit::Rect c = content->frame();
  // Only the origin is kept from the old frame; the size of an earlier favourite in a reused cell
  // has no effect.
  content->setFrame(kit::Rect(c.x(), c.y(), size.width, size.height));
  time->setText(DecodeFromDict::fromDict(data, "time"));
  const kit::Rect t = time->frame();
  // Derived from the top of the words and not from the time's old position, so repeated calls do
  // not push it down. For words 40 high it lands at 30 + 40 = 70.
  time->setFrame(kit::Rect(t.x(), c.y() + size.height, t.width(), t.height()));
  const kit::Rect h = head->frame();
  // For the same height of 40 the avatar's top is (40 + 20) / 2 = 30.
  head->setFrame(kit::Rect(h.x(), (size.height + 20) / 2, h.width(), h.height()));
}

}  // namespace hl
