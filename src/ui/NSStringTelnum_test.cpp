#include "ui/NSStringTelnum.h"

#include <gtest/gtest.h>

#include <string>

namespace hl {
namespace {

TEST(NSStringTelnumTest, IsMobileNum) {
  struct Case {
    std::string text;
    bool mobile;
  };
  // clang-format off
  const Case cases[] = {
      {"13800138000", true},  {"10000000000", true},  {"19999999999", true},
      {"23800138000", false},  // eleven digits beginning with 2
      {"03800138000", false},  {"1380013800", false},    // ten digits
      {"1380013800a", false},  // ten digits beginning with 1 and a letter
      {"9999999999a", false},  {"138001380000", false}, {"", false},
      {"1380013800０", false},  // a full-width digit is no digit
      {"138 0013 80", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Telnum::isMobileNum(c.text), c.mobile);
  }
}

}  // namespace
}  // namespace hl
