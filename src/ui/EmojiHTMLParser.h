#pragma once
// The markup parser of the attributed label's path: turns "[name]" of the emoji name
// table into one-character picture runs and "@name" (optionally followed by
// "(" + a 10-character user id + ")") into links. Each pattern runs in turn over the
// text the previous one left. Class methods only; main thread (the @name handler
// posts a notification).
#include <functional>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/ui/AttributedString.h"

namespace hl {

class EmojiHTMLParser {
 public:
  EmojiHTMLParser() = delete;

  // The attribute that gives a picture run its extent ("width|ascent|descent").
  static constexpr const char* kRunDelegateAttribute = "RunDelegate";
  // Posted with [user id, name] for each "@name(user id)" with a name.
  static constexpr const char* kUserNotification = "setClassSpaceUserDict";

  struct TagMapping {
    std::u16string pattern;
    // Whether a match directly followed by "(", 10 characters and ")" takes those
    // 12 characters too.
    bool takesUserId = false;
    // The replacement of the matched stretch (capture groups 1…n given).
    std::function<kit::AttributedString(const std::u16string& stretch, const std::vector<std::u16string>& groups)>
        handler;
  };

  // The two patterns with their handlers: markup emoji, then @name.
  static std::vector<TagMapping> tagMappings();
  // Loads the name table once per process.
  static void initialize();
  // The text with every match of every mapping replaced by its handler's result.
  static kit::AttributedString attributedStringFromMarkup(const std::string& text);

 private:
  static const kit::Json& nameTable();
};

}  // namespace hl
