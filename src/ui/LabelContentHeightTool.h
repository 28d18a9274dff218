#pragma once
// Estimates of how many lines a text takes in a label that holds a given number of
// wide characters per line, where a character below U+0080 counts half and, when
// asked, a bracketed emoji name counts as one. Used by the cells that size
// themselves before layout. Class methods only; safe on any thread.
#include <string_view>

namespace hl {

class LabelContentHeightTool {
 public:
  LabelContentHeightTool() = delete;

  // Estimated number of lines; 0 for the empty text. With `considerEmoji`, "[name]"
  // counts as one wide character when name is a key of the emoji name table
  // ("emotionImage.plist" among the resources).
  static int getLineNum(std::string_view text, unsigned long CharNumInOneline, bool considerEmoji);
  // getLineNum() × `Lineheight`.
  static double getContentHeight(std::string_view text, double Lineheight, unsigned long CharNumInOneline,
                                 bool considerEmoji);
  // The same with 16 characters per line.
  static double getContentHeight(std::string_view text, double Lineheight, bool considerEmoji);
};

}  // namespace hl
