#pragma once
// A text with runs of attributes (font, colours, underline, links and named custom
// attributes such as an emoji picture). Ranges count UTF-16 units, as the
// platform's attributed strings did. Value type; safe on any thread.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Geometry.h"

namespace kit {

// The object replacement character: where a picture stands inline in a text. Laid
// out with an inline object size (TextAttributes::objectSize) it takes the picture's
// room and wraps like a character (a space in its place would hang past a line's end
// instead of moving to the next line).
inline constexpr char16_t kObjectReplacementCharacter = u'\uFFFC';

struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<Color> backgroundColor;
  bool underline = false;
  bool strikethrough = false;
  std::optional<std::string> link;
  std::optional<double> lineSpacing;
  // Each character of the range is laid out as an empty box of this size in place of
  // its glyph, its middle on the middle of its font's line (a line of boxes alone is
  // as high as they are); the view that drew the text draws the picture there itself.
  std::optional<Size> objectSize;
  std::map<std::string, std::string> custom;  // named attributes of the app's own

  // `other`'s set values win.
  void merge(const TextAttributes& other);
  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

struct AttributedRun {
  TextRange range;
  TextAttributes attributes;
};

class AttributedString {
 public:
  AttributedString() = default;
  explicit AttributedString(std::string value, TextAttributes attributes = {});

  const std::string& string() const { return m_text; }
  // Length in UTF-16 units.
  std::size_t length() const { return m_length; }
  // Non-overlapping runs in text order; parts of the text without a run have no
  // attributes.
  const std::vector<AttributedRun>& runs() const { return m_runs; }

  // Merges `attributes` into the range (clamped to the text).
  void addAttributes(TextRange range, const TextAttributes& attributes);
  // Replaces the attributes of the range.
  void setAttributes(TextRange range, const TextAttributes& attributes);
  void append(const AttributedString& other);
  // Attributes at a UTF-16 index (empty past the end).
  TextAttributes attributesAt(std::size_t index) const;

  friend bool operator==(const AttributedString&, const AttributedString&) = default;

 private:
  // Splits runs so that `at` is a run boundary.
  void split(std::size_t at);
  void coverAll();
  void coalesce();

  std::string m_text;
  std::size_t m_length = 0;
  std::vector<AttributedRun> m_runs;
};

}  // namespace kit
