#pragma once
// One evaluation of one pupil on one day, as the class server's remark reads
// return it: the answer's map itself, with `date` and the four criteria `t1`-`t4`
// (1 positive, 0 negative). These functions are the one place that reads it, so the
// history rows, the review and the class page's rings agree. Pure functions.
#include <optional>
#include <string>

#include "kit/foundation/Json.h"
#include "kit/ui/Color.h"

namespace hl::remark {

// Criterion `index` (1-4) read as an integer: a number's integer part, a text's
// leading sign and digits ("1" gives 1, "x" 0), a boolean as 1 or 0; a missing key,
// anything else, or a record that is no map counts 0.
long long criterionValue(const kit::Json& record, int index);

// The positive share: the integer part of (t1 + t2 + t3 + t4) x 0.25 x 100.0.
int percentage(const kit::Json& record);

// The day shown: the first ten characters of `date`; a shorter date whole, a
// missing or non-text date "".
std::string dateText(const kit::Json& record);

// The history row's bar for a share p: p x 160 / 100 (integer division) wide and
// yellow above 50, else RGB(144, 198, 222); for 0, a clear bar 32 wide.
struct Bar {
  int width = 0;
  kit::Color color;
};
Bar barFor(int p);

// The grade for a share p: 0 "有问题" (in red), 25 "很差", 50 "不好", 75 "良好",
// any other share "优秀".
struct Grade {
  std::string text;
  bool red = false;
};
Grade gradeFor(int p);

// --- The class server's remark answers ---------------------------------------------------
// An answer of "clazz/addRemark" or "clazz/getRemark" as the evaluation screens read
// it: `ret` as an integer (a number or a text; missing or anything else 0), `msg`
// ("" when missing or no text) and `data` when it is a list (the history's records,
// kept as they came). An answer that is no map reads as ret 0 without data.
struct Answer {
  long long ret = 0;
  std::string msg;
  std::optional<kit::Json> data;
};
Answer readAnswer(const kit::Json& answer);

// The positive share of the evaluation screen's choice map ("0"-"3" to "1" or "0"):
// 25 for every value "1".
int choicePercentage(const kit::Json& choices);

}  // namespace hl::remark
