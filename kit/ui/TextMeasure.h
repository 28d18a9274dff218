#pragma once
// Measuring text with real fonts, as the platform's text system did for labels and
// for the screens' own layout arithmetic. Backed by Pango on the installed
// Chinese-capable font ("WenQuanYi Micro Hei"): the system font maps to it, the bold
// system font to its bold weight, a named family falls back to it for characters it
// lacks. Sizes are in points (1 point = 1 unit at 72 dpi), with metric hinting off
// so that results depend only on the installed font files.
//
// Thread-safe: one cached font map and context shared by all threads behind a lock.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Font.h"
#include "kit/ui/Geometry.h"

namespace kit {

// How a text is broken into lines and cut when it does not fit (the platform's
// line-break modes). In an unbounded height every mode but CharWrap wraps at words
// (falling back to characters for a word longer than the width); the clipping and
// truncating modes only differ in how the last visible line of a bounded layout ends.
enum class LineBreak { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// A width at or below zero, or at or above this, lays the text out on one line per
// paragraph (no wrapping).
inline constexpr double kUnboundedWidth = 1.0e6;

// Size of `text` laid out within `maxWidth`, unbounded height, each extent rounded
// up to a whole point (what the platform's size-with-font measuring returned).
// The empty text measures (0, 0).
Size measureText(std::string_view text, const Font& font, double maxWidth, LineBreak mode = LineBreak::WordWrap);

// The same, unrounded (the bounding rectangle's size as laid out).
Size measureTextExact(std::string_view text, const Font& font, double maxWidth, LineBreak mode = LineBreak::WordWrap);

// Size of `text` within `maxSize` (a height at or below zero is unbounded) and at most
// `maxLines` lines (0: any number). Only whole lines that fit are counted (at least
// one); with a truncating mode the last of them ends in an ellipsis. Unrounded.
Size measureTextInSize(std::string_view text, const Font& font, Size maxSize, LineBreak mode = LineBreak::WordWrap,
                       int maxLines = 0);

// Number of lines `text` takes within `maxWidth` (0 for the empty text).
int lineCount(std::string_view text, const Font& font, double maxWidth, LineBreak mode = LineBreak::WordWrap);

// The UTF-8 byte offset of the character under `point` of `text` laid out from
// (0, 0) within `maxWidth` (word-wrapped, left-aligned); nullopt outside the text.
std::optional<std::size_t> characterIndexAtPoint(std::string_view text, const Font& font, double maxWidth,
                                                 Point point);

// --- Attributed text as GraphicsContext::drawText sets it -------------------------------
// In a rect `width` wide, from its top left, word-wrapped, in `font` with the string's
// own styles (inline object boxes included) over it: the drawn text's layout exactly.

// The laid-out size, unrounded.
Size measureAttributedText(const AttributedString& text, const Font& font, double width);
// The rectangle of the character at each UTF-16 index of `indices`, from the rect's
// top left: as wide as the character's advance and as high as its line, or for an
// inline object its box. An index past the end gives the empty rectangle.
std::vector<Rect> characterRects(const AttributedString& text, const Font& font, double width,
                                 const std::vector<std::size_t>& indices);

// Height of one line of the font (ascent + descent of the mapped font), unrounded:
// what a label's single line or the font's lineHeight was.
double lineHeight(const Font& font);

}  // namespace kit
