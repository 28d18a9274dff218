// Dates as answers carry them: the screens' date texts with the default and a given
// pattern, the parts read straight from a text, and the kit's formatter.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "kit/foundation/Date.h"
#include "ui/NSDateParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hl::fuzz::FuzzInput input(data, size);
  const std::uint8_t mode = input.selector();
  if (mode % 3 == 0) {
    std::string_view text = input.rest();
    if (auto date = hl::Parser::dateWithString(text)) {
      (void)hl::Parser::timestamp(*date);
      (void)hl::Parser::year(*date);
      (void)hl::Parser::second(*date);
      (void)hl::Parser::laterThan2000(*date);
    }
    (void)hl::Parser::yearOf(text);
    (void)hl::Parser::monthOf(text);
    (void)hl::Parser::dayOf(text);
    (void)hl::Parser::hourOf(text);
    (void)hl::Parser::minuteOf(text);
    (void)hl::Parser::secondOf(text);
  } else if (mode % 3 == 1) {
    std::string format(input.field());
    if (format.size() > 64) return 0;  // patterns come from the code, not from outside
    (void)hl::Parser::dateWithString(input.rest(), format);
  } else {
    static const kit::DateFormatter formatters[] = {
        kit::DateFormatter("yyyy-MM-dd HH:mm:ss", "Asia/Shanghai"),
        kit::DateFormatter("yyyy-MM-dd"),
        kit::DateFormatter("yyyyMMddHHmmss", "UTC"),
    };
    for (const auto& formatter : formatters) (void)formatter.parse(input.rest());
  }
  return 0;
}
