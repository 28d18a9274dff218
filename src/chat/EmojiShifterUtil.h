#pragma once
// Small emoji helpers over the input buffer's table. Main thread.
#include <optional>
#include <string>
#include <string_view>

namespace hl {

class EmojiShifterUtil {
 public:
  // The display name of an emoji code ("(#name)" → "[name]"); nullopt when the
  // table has no entry for it.
  static std::optional<std::string> getOrginal(std::string_view code);
  // `text` without its object replacement characters (U+FFFC).
  static std::string getStringAfterDeleteOBJECT_REPLACEMENT_CHAR(std::string_view text);
};

}  // namespace hl
