// Texts of messages and feeds: HTML character entities, the "[name]" and "@name"
// markup of the attributed label, and the emoji transform of the chat texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "ui/EmojiHTMLParser.h"
#include "ui/EmojiStringProcessor.h"
#include "ui/NSStringHTML.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hl::fuzz::FuzzInput input(data, size);
  const std::uint8_t mode = input.selector();
  std::string text(input.rest());
  switch (mode % 3) {
    case 0: {
      std::string decoded = hl::HTML::kv_decodeHTMLCharacterEntities(text);
      (void)hl::HTML::kv_encodeHTMLCharacterEntities(decoded);
      break;
    }
    case 1:
      (void)hl::EmojiHTMLParser::attributedStringFromMarkup(text);
      break;
    default: {
      bool containEmoji = false;
      (void)hl::EmojiStringProcessor::transformString(text, &containEmoji);
      break;
    }
  }
  return 0;
}
