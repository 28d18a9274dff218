#include "ui/EmojiHTMLParser.h"

#include <algorithm>
#include <mutex>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "ui/EmojiTable.h"
#include "ui/NSMutableAttributedStringEmoit.h"
#include "ui/RegexMatches.h"

namespace hl {
namespace {

constexpr unsigned kParserOptions =
    regex::kDotMatchesLineSeparators | regex::kAnchorsMatchLines | regex::kUnicodeWordBoundaries;

std::once_flag g_nameTableOnce;
kit::Json g_nameTable = kit::Json::object();

// The part [from, to) of an attributed text whose UTF-16 form is `units`, runs included.
kit::AttributedString markupSlice(const kit::AttributedString& text, const std::u16string& units, std::size_t from,
                            std::size_t to) {
  kit::AttributedString out(kit::text::fromUtf16(std::u16string_view(units).substr(from, to - from)));
  for (const kit::AttributedRun& run : text.runs()) {
    const std::size_t a = std::max(run.range.location, from), b = std::min(run.range.end(), to);
    if (a < b) out.setAttributes({a - from, b - a}, run.attributes);
  }
  return out;
}

}  // namespace

const kit::Json& EmojiHTMLParser::nameTable() {
  initialize();
  return g_nameTable;
}

void EmojiHTMLParser::initialize() {
  std::call_once(g_nameTableOnce, [] { g_nameTable = emoji::loadNameTable(); });
}

std::vector<EmojiHTMLParser::TagMapping> EmojiHTMLParser::tagMappings() {
  std::vector<TagMapping> mappings;

  // A known emoji name becomes one space carrying its picture, 15 × 15 points. A name
  // the table does not know stays as written.
  mappings.push_back({u"\\[([a-zA-Z0-9\\u4e00-\\u9fa5]+?)\\]", false,
                      [](const std::u16string& stretch, const std::vector<std::u16string>& groups) {
                        const std::string name = groups.empty() ? std::string() : kit::text::fromUtf16(groups[0]);
                        const kit::Json& table = nameTable();
                        auto it = table.find(name);
                        if (it == table.end() || !it->is_string()) {
                          return kit::AttributedString(kit::text::fromUtf16(stretch));
                        }
                        kit::AttributedString picture(" ");
                        kit::TextAttributes extent;
                        extent.custom[kRunDelegateAttribute] = "15|15|0";
                        picture.addAttributes({0, 1}, extent);
                        Emoit::setEmoit(picture, it->get<std::string>() + ".png|15|15");
                        return picture;
                      }});

  // "@name(id)" links to "user:id" and announces the person; a bare "@name" links to
  // its own Base64 text.
  mappings.push_back(
      {u"(@[a-zA-Z0-9\\u4e00-\\u9fa5]+)", true, [](const std::u16string& stretch, const std::vector<std::u16string>&) {
         kit::TextAttributes link;
         const std::size_t open = stretch.find(u'(');
         const std::size_t close = open == std::u16string::npos ? open : stretch.find(u')', open);
         if (open != std::u16string::npos && close != std::u16string::npos) {
           const std::string id = kit::text::fromUtf16(stretch.substr(open + 1, close - open - 1));
           const std::size_t at = stretch.rfind(u'@', open);
           const std::string name = kit::text::fromUtf16(stretch.substr(at + 1, open - at - 1));
           if (!name.empty()) {
             kit::NotificationCenter::defaultCenter().post(kUserNotification, nullptr, kit::Json::array({id, name}));
           }
           link.link = "user:" + id;
           return kit::AttributedString(kit::text::fromUtf16(stretch.substr(0, close + 1)), link);
         }
         const std::string text = kit::text::fromUtf16(stretch);
         link.link = kit::text::base64Encode(text);
         return kit::AttributedString(text, link);
       }});
  return mappings;
}

kit::AttributedString EmojiHTMLParser::attributedStringFromMarkup(const std::string& text) {
  kit::AttributedString built(text);
  for (const TagMapping& mapping : tagMappings()) {
    const std::u16string copy = kit::text::toUtf16(built.string());
    // The result is put together in one pass, the stretches between matches taken
    // from the text as it was: rebuilding the whole text at every match made a
    // message full of emoji take seconds.
    kit::AttributedString out;
    bool replacedAny = false;
    std::size_t doneUpTo = 0;  // end of the last replaced stretch in the copy
    for (const regex::Match& match : regex::allMatches(mapping.pattern, kParserOptions, copy)) {
      if (match.location < doneUpTo) continue;  // inside a stretch already replaced
      std::size_t length = match.length;
      const std::size_t end = match.location + match.length;
      if (mapping.takesUserId && end + 11 < copy.size() && copy[end] == u'(' && copy[end + 11] == u')') length += 12;
      const kit::AttributedString replacement = mapping.handler(copy.substr(match.location, length), match.groups);
      out.append(markupSlice(built, copy, doneUpTo, match.location));
      out.append(replacement);
      doneUpTo = match.location + length;
      replacedAny = true;
    }
    if (!replacedAny) continue;
    out.append(markupSlice(built, copy, doneUpTo, copy.size()));
    built = std::move(out);
  }
  return built;
}

}  // namespace hl
