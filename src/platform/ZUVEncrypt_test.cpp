/*
 * Checks the cipher helpers from outside: each token is enciphered, deciphered again through
 * DES3Util and cut at its commas, so that the token, time and random parts can be judged one by
 * one. Fixed MD5 digests pin the hash, while the padding helpers are compared with direct DES3Util
 * and DesUtil calls on text padded by hand. The keys come from CipherSettings as it stands, since
 * no test here sets a key. The time checks depend on the clock and the default time zone.
 */
#include "platform/ZUVEncrypt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Text.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/DesUtil.h"

namespace hl {
namespace {

std::vector<std::string> split(const std::string& text) {
  // Starting with one empty part keeps empty fields: an empty token gives ",time,random", which
  // still splits into three parts, the first being "".
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == ',') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool digits(const std::string& s, std::size_t min, std::size_t max) {
  // Both length bounds are inclusive. The length test also rejects "" when min is 1, which
  // find_first_not_of alone would accept.
  return s.size() >= min && s.size() <= max && s.find_first_not_of("0123456789") == std::string::npos;
}

// "upper hex" groups of 8-4-4-4-12.
bool isUuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : std::string_view("0123456789ABCDEF").find(s[i]) == std::string_view::npos) return false;
  }
  // Hex digit 12 holds the version and digit 16 the variant. Two and three dashes come before
  // them, hence positions 14 and 19; the variant bits 10xx leave only 8, 9, A or B.
  return s[14] == '4' && std::string_view("89AB").find(s[19]) != std::string_view::npos;
}

TEST(ZUVEncryptTest, Md5IsTheRfc1321DigestInCapitals) {
  struct Case {
    std::string text, digest;
  };
  const Case cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZUVEncrypt::ZUVmd5(c.text), c.digest) << c.text;
}

TEST(ZUVEncryptTest, Md5StopsAtTheFirstZeroByte) {
  // The explicit length of 7 keeps the zero byte and "def" in the string; built from the bare
  // literal it would end at "abc" and the test would prove nothing.
  EXPECT_EQ(ZUVEncrypt::ZUVmd5(std::string("abc\0def", 7)), ZUVEncrypt::ZUVmd5("abc"));
  EXPECT_EQ(ZUVEncrypt::ZUVmd5(std::string("\0abc", 4)), ZUVEncrypt::ZUVmd5(""));
}

// extend deciphers (key A) to "token,yyyyMMddHHmmss,random" with the local time.
TEST(ZUVEncryptTest, ExtendCarriesTokenTimeAndRandomNumber) {
  for (std::string token : {"", "0a1b2c3d-token"}) {
    std::string extend = ZUVEncrypt::extendDES(token);
    EXPECT_TRUE(kit::text::base64Decode(extend).has_value()) << extend;
    auto plain = DES3Util::decryptTimeError(extend);
    ASSERT_TRUE(plain.has_value());
    std::vector<std::string> parts = split(*plain);
    ASSERT_EQ(parts.size(), 3u) << *plain;
    EXPECT_EQ(parts[0], token);
    ASSERT_TRUE(digits(parts[1], 14, 14)) << *plain;
    // The random part has no leading zeros, so its length runs from one digit ("0") to six
    // ("999998").
    ASSERT_TRUE(digits(parts[2], 1, 6)) << *plain;
    auto when = kit::DateFormatter("yyyyMMddHHmmss").parse(parts[1]);
    ASSERT_TRUE(when.has_value());
    // The token carries whole seconds only, so it can lag the clock by almost a second even when
    // nothing is slow; five seconds leaves room for that and for a slow run.
    EXPECT_LT(std::abs(when->sinceEpoch - kit::Date::now().sinceEpoch), 5.0);
    EXPECT_LT(std::stoul(parts[2]), ZUVEncrypt::kRandomBound);
  }
}

TEST(ZUVEncryptTest, ExtendIsNewEveryTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) seen.insert(ZUVEncrypt::extendDES("t"));
  // Twenty draws from 999999 values rarely repeat, and the bound of 15 still tolerates a few
  // repeats.
  EXPECT_GT(seen.size(), 15u);  // same second, so only the random part differs
}

TEST(ZUVEncryptTest, AdvertExtendUsesKeyC) {
  std::string extend = ZUVEncrypt::extendDESWithAds("10086", "2");
  auto underKeyA = DES3Util::decryptTimeError(extend);
  // Deciphering with the wrong key may fail outright or give garbage, so both outcomes pass; only
  // readable text starting with the user id is refused.
  EXPECT_FALSE(underKeyA && underKeyA->starts_with("10086,"));
  auto plain = DES3Util::decryptWithKey(extend, CipherSettings::keyC());
  ASSERT_TRUE(plain.has_value());
  std::vector<std::string> parts = split(*plain);
  ASSERT_EQ(parts.size(), 4u) << *plain;
  EXPECT_EQ(parts[0], "10086");
  EXPECT_EQ(parts[1], "2");
  EXPECT_TRUE(digits(parts[2], 14, 14) && digits(parts[3], 1, 6)) << *plain;
}

TEST(ZUVEncryptTest, UnusedHelpers) {
  // MD5 of the text followed by key A, as Base64 of the 16 digest bytes.
  EXPECT_EQ(ZUVEncrypt::ZUVmd5_base64("pw"), kit::text::base64Encode(kit::text::md5("pw" + CipherSettings::keyA())));
  // 16 digest bytes make six Base64 groups of four characters, the last one padded.
  EXPECT_EQ(ZUVEncrypt::ZUVmd5_base64("pw").size(), 24u);

  // Space padding to whole 8-byte blocks before 3DES.
  EXPECT_EQ(DES3Util::decryptTimeError(ZUVEncrypt::encodeDES("abc")), "abc     ");
  EXPECT_EQ(DES3Util::decryptTimeError(ZUVEncrypt::encodeDES("abcdefgh")), "abcdefgh");
  // Padding counts bytes, not characters: two characters of three UTF-8 bytes make 6, so two
  // spaces follow.
  EXPECT_EQ(DES3Util::decryptTimeError(ZUVEncrypt::encodeDES("中文")), "中文  ");

  std::string fromB = DES3Util::encryptWithKey("12345678", CipherSettings::keyB());
  // decryptDES is checked with text enciphered under key B, not with the output of encodeDES, so
  // the two are not tested as a round trip.
  EXPECT_EQ(ZUVEncrypt::decryptDES(fromB), "12345678");
  EXPECT_FALSE(ZUVEncrypt::decryptDES("not base64!").has_value());

  EXPECT_EQ(ZUVEncrypt::encodeDESForLocation("31.2,121"),
            DesUtil::encryptUseDES("31.2,121", CipherSettings::locationKey()));
  // Four bytes get four spaces. The key is spelled out here, so a change of the configured
  // location key fails this line too.
  EXPECT_EQ(ZUVEncrypt::encodeDESForLocation("31.2"), DesUtil::encryptUseDES("31.2    ", "mibek"));

  std::string a = ZUVEncrypt::getUDID(), b = ZUVEncrypt::getUDID();
  EXPECT_TRUE(isUuid(a)) << a;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace hl
