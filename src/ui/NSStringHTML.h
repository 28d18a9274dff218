#pragma once
// HTML character references in texts shown by the rich text label: the named
// Latin-1 entities of HTML 4, the five XML ones and numeric references.
// Stateless; safe on any thread.
#include <string>
#include <string_view>

namespace hl::HTML {

// `self` with "&nbsp;" … "&yuml;", "&amp;", "&lt;", "&gt;", "&apos;", "&quot;" (each
// only when the original text holds it) and then "&#65;" / "&#x42;" references
// decoded, a numeric reference giving one UTF-16 unit. A text without "&" comes back
// unchanged.
std::string kv_decodeHTMLCharacterEntities(std::string_view self);
// "&" → "&amp;", then "<" → "&lt;", then ">" → "&gt;" (each only when the original
// text held that character).
std::string kv_encodeHTMLCharacterEntities(std::string_view self);

}  // namespace hl::HTML
