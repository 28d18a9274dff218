#pragma once
// The attributed label's path for texts with emoji: known emoji codes become their
// markup form "[name]", and the markup parser turns that into pictures and @names
// into links on the label. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "ui/AttributedLabel.h"

namespace hl {

class EmojiStringProcessor {
 public:
  explicit EmojiStringProcessor(std::shared_ptr<AttributedLabelDelegate> delegate);

  // `text` with each emoji code whose name is in the name table replaced (first
  // occurrence of its text, in the order the codes occur) by the name in square
  // brackets; sets `containEmoji` when anything was replaced. The name table is read
  // once per text.
  static std::string transformString(std::string_view text, bool* containEmoji = nullptr);

  // Transforms `rawstring`, gives the label the parsed result in the system font of
  // 14 points, left-aligned and wrapped at characters, with this processor's delegate,
  // and returns the transformed text.
  std::string addExpressionAndLink(AttributedLabel& label, std::string_view rawstring);

  const std::shared_ptr<AttributedLabelDelegate>& delegate() const { return m_delegate; }

 private:
  std::shared_ptr<AttributedLabelDelegate> m_delegate;  // owned: the label only points at it
};

}  // namespace hl
