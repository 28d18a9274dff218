#include "platform/URL.h"

#include <gtest/gtest.h>

namespace hl {
namespace {

TEST(URLTest, AppendsEscapedPairs) {
  EXPECT_EQ(URL::appendParam("http://h/chat", kit::Json::object()), "http://h/chat?");
  EXPECT_EQ(URL::appendParam("http://h/chat", {{"a", "1"}}), "http://h/chat?a=1");
  EXPECT_EQ(URL::appendParam("http://h/chat", {{"a", "1"}, {"b", 2}, {"c", "x"}}), "http://h/chat?a=1&b=2&c=x");
  // A value stays one value: its "&" and "=" cannot start parameters of their own.
  EXPECT_EQ(URL::appendParam("u", {{"q", "x y&admin=1"}, {"名", "中"}}), "u?q=x%20y%26admin%3D1&%E5%90%8D=%E4%B8%AD");
  EXPECT_EQ(URL::appendParam("u", {{"k", "a-b_c.d~e"}}), "u?k=a-b_c.d~e");
}

}  // namespace
}  // namespace hl
