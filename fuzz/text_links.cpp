// The web addresses a read-only text view finds in a text from outside (a class
// code's invitation text, say): any bytes give links that lie inside the text,
// start with their scheme and whose ranges name their own characters, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/foundation/Text.h"
#include "kit/ui/TextView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t length = kit::text::length(text);
  std::size_t lastEnd = 0;
  for (const kit::DetectedLink& link : kit::TextView::detectLinks(text)) {
    const std::string scheme = kit::text::toLowerAscii(link.url.substr(0, 8));
    if (link.range.end() > length || link.range.location < lastEnd || link.range.length == 0) std::abort();
    if (scheme.rfind("http://", 0) != 0 && scheme.rfind("https://", 0) != 0) std::abort();
    // The range names the address's own characters.
    if (kit::text::substring(text, link.range.location, link.range.length) != link.url) std::abort();
    lastEnd = link.range.end();
  }
  return 0;
}
