// Which addresses an outside page's pictures may reach: public ones only.
#include "kit/net/PublicAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit::net {
namespace {

TEST(PublicAddress, OnlyPublicAddressesArePublic) {
  struct Case {
    const char* address;
    bool isPublic;
  };
  const std::vector<Case> cases = {
      {"93.184.216.34", true},    {"8.8.8.8", true},          {"2606:4700::1111", true},
      {"127.0.0.1", false},       {"127.255.0.9", false},     {"0.0.0.0", false},
      {"10.1.2.3", false},        {"172.16.0.1", false},      {"172.31.255.255", false},
      {"172.32.0.1", true},       {"192.168.1.1", false},     {"169.254.169.254", false},
      {"100.64.0.1", false},      {"224.0.0.1", false},       {"255.255.255.255", false},
      {"::1", false},             {"::", false},              {"fe80::1", false},
      {"fd00::1", false},         {"ff02::1", false},         {"::ffff:127.0.0.1", false},
      {"::ffff:8.8.8.8", true},   {"64:ff9b::a00:1", false},  {"localhost", false},
      {"0x7f000001", false},      {"2130706433", false},      {"", false},
  };
  for (const Case& c : cases) {
    // Names the failing address, since one loop covers the whole table.
    SCOPED_TRACE(c.address);
    EXPECT_EQ(isPublicAddress(std::string(c.address)), c.isPublic);
  }
}

}  // namespace
}  // namespace kit::net
