#include "ui/NSStringTelnum.h"

#include <algorithm>

namespace hl::Telnum {

bool isMobileNum(std::string_view self) {
  // The platform compared the text numerically with the bounds 9999999999 and
  // 20000000000, which for eleven digits means exactly a leading 1. A numeric
  // comparison of digit runs would also let "9999999999" plus one letter through;
  // only digits are a number.
  return self.size() == 11 && self.front() == '1' &&
         std::all_of(self.begin(), self.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace hl::Telnum
