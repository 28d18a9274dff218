/*
 * Reads the two emoji tables from the resources and replaces codes by display names. A table that
 * cannot be read is logged and becomes an empty object, so lookups need no separate error path.
 * replaceCodes() makes one pass from left to right over the UTF-16 form of the text.
 */
#include "ui/EmojiTable.h"

#include <optional>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/Text.h"

namespace hl::emoji {
namespace {

kit::Json loadDictionary(const char* file) {
  std::optional<kit::Json> read = kit::plist::readFile(kit::paths::join(kit::paths::resources(), file));
  if (!read || !read->is_object()) {
    kit::log::warning("emoji: no table in ", file);
    return kit::Json::object();
  }
  return std::move(*read);
}

}  // namespace

kit::Json loadEmojiTable() { return loadDictionary(kEmojiTableFile); }

kit::Json loadNameTable() { return loadDictionary(kNameTableFile); }

std::string replaceCodes(std::string_view text, const kit::Json& table) {
  if (!table.is_object() || table.empty()) return std::string(text);
  const std::u16string s = kit::text::toUtf16(text);
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  // Everything before i is already in `out`, and each round moves i forward.
  while (i < s.size()) {
    const std::size_t open = s.find(u"(#", i);
    if (open == std::u16string::npos) break;
    const std::size_t close = s.find(u')', open + 2);
    if (close == std::u16string::npos) break;
    // A code never holds "(": an earlier "(#" without its own ")" is plain text.
    const std::size_t inner = s.find(u"(#", open + 2);
    if (inner != std::u16string::npos && inner < close) {
      // In "(#a(#OK)" the inner opening is at 3: "(#a" is copied as plain text and the search
      // starts again at 3, where it finds "(#OK)".
      out.append(s, i, inner - i);
      i = inner;
      continue;
    }
    out.append(s, i, open - i);
    const std::string code = kit::text::fromUtf16(std::u16string_view(s).substr(open, close - open + 1));
    // The key is the whole code with its brackets. An entry whose value is not a string is treated
    // as unknown.
    auto it = table.find(code);
    if (it != table.end() && it->is_string()) {
      out += kit::text::toUtf16(it->get<std::string>());
    } else {
      out.append(s, open, close - open + 1);
    }
    i = close + 1;
  }
  // Copies what follows the last code, including an opening that never closes. When i is at the
  // end this adds nothing.
  out.append(s, i, std::u16string::npos);
  return kit::text::fromUtf16(out);
}

std::set<std::string> displayNames(const kit::Json& table) {
  std::set<std::string> names;
  if (!table.is_object()) return names;
  // Codes that share a display name give one entry, and values that are not strings are left out.
  for (const auto& [code, name] : table.items()) {
    if (name.is_string()) names.insert(name.get<std::string>());
  }
  return names;
}

}  // namespace hl::emoji
