// The rich-text label's HTML subset (bold, italic, links, paragraphs) as answers and
// pages carry it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/CoreTextLabel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A label per input: links found are kept in the label.
  hl::CoreTextLabel label;
  std::string html(reinterpret_cast<const char*>(data), size);
  kit::AttributedString text = label.attributedStringByHTML(std::optional<std::string>(html));
  (void)text;
  return 0;
}
