/*
 * Pins how envelope codes are read from each kind of JSON value and how the two success tests
 * treat good, refused and nil envelopes. The first test is table-driven; the second calls the
 * helpers directly.
 */
#include "platform/Envelope.h"

#include <gtest/gtest.h>

#include <limits>

namespace hl {
namespace {

TEST(EnvelopeTest, CodesReadFromNumbersAndTexts) {
  struct Case {
    kit::Json value;
    long long expected;
  };
  // Covers truncation toward zero on both sides (1.9 and -1.9), trailing letters, non-scalars, and
  // a twenty-digit text that must saturate.
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {-10000, -10000},
      {"0", 0},
      {"1", 1},
      {"-10000", -10000},
      {" 12abc", 12},
      {"abc", 0},
      {"", 0},
      {1.9, 1},
      {-1.9, -1},
      {true, 1},
      {false, 0},
      {nullptr, 0},
      {kit::Json::array({1}), 0},
      {"99999999999999999999", std::numeric_limits<long long>::max()},
  };
  for (const Case& c : cases) {
    // The dumped value identifies the failing row, since all rows share this line.
    EXPECT_EQ(envelope::code({{"ret", c.value}}, "ret"), c.expected) << c.value.dump();
  }
  EXPECT_EQ(envelope::code({{"msg", "x"}}, "ret"), 0);
  EXPECT_EQ(envelope::code(kit::Json(), "ret"), 0);
}

TEST(EnvelopeTest, TheTwoSuccessConventions) {
  EXPECT_TRUE(envelope::retSucceeded({{"ret", "0"}}));
  EXPECT_FALSE(envelope::retSucceeded({{"ret", -1}}));
  EXPECT_TRUE(envelope::resultSucceeded({{"result", 1}}));
  EXPECT_FALSE(envelope::resultSucceeded({{"result", -10000}}));
  // The platform's reading of a nil envelope, which is why nil never reaches a
  // success callback.
  EXPECT_TRUE(envelope::retSucceeded(kit::Json()));
  // The same nil envelope fails here because its code 0 is not 1.
  EXPECT_FALSE(envelope::resultSucceeded(kit::Json()));
}

}  // namespace
}  // namespace hl
