/*
 * Checks the DES methods against known vectors, against their own inverse and, where it can run,
 * against the openssl command, then checks the hex and Base64 helpers. Keys and plain texts of the
 * vectors are binary, so they are written as hex and decoded before use, while the cipher text is
 * compared directly as lower-case hex.
 */
#include "platform/DesUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "kit/foundation/Text.h"
#include "platform/ConverUtil.h"

namespace hl {
namespace {

// Dereferences the result unchecked, so the literals passed in must be well-formed hex.
std::string bytes(std::string_view hex) { return *kit::text::hexDecode(hex); }

TEST(DesUtilTest, KnownDesVectors) {
  // Classic single-DES test vectors (key, plain, cipher).
  struct Case {
    const char *key, *plain, *cipher;
  };
  const Case cases[] = {
      {"133457799BBCDFF1", "0123456789ABCDEF", "85e813540f0ab405"},
      {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesUtil::encryptUseDES(bytes(c.plain), bytes(c.key)), c.cipher) << c.key;
  }
}

TEST(DesUtilTest, RoundTripAndFailures) {
  auto hex = DesUtil::encryptUseDES("31.2304,121.4737", "mibek");
  ASSERT_TRUE(hex.has_value());
  // The text has 16 characters, two whole blocks, and hex doubles that to 32.
  EXPECT_EQ(hex->size(), 32u);
  EXPECT_EQ(*hex, kit::text::toLowerAscii(*hex));
  EXPECT_EQ(DesUtil::decryptUseDES(*hex, "mibek"), "31.2304,121.4737");
  EXPECT_EQ(DesUtil::decryptUseDES(kit::text::toUpperAscii(*hex), "mibek"), "31.2304,121.4737");
  // A short key is filled with zero bytes.
  EXPECT_EQ(hex, DesUtil::encryptUseDES("31.2304,121.4737", std::string("mibek\0\0\0", 8)));

  // No data counts as zero whole blocks: the result is an empty text, not nullopt.
  EXPECT_EQ(DesUtil::encryptUseDES("", "mibek"), "");
  EXPECT_EQ(DesUtil::encryptUseDES("1234567", "mibek"), std::nullopt);               // not whole blocks
  EXPECT_TRUE(DesUtil::encryptUseDES(std::string(1024, 'a'), "mibek").has_value());  // the output limit
  // 1032 bytes are 129 whole blocks, so it is the limit that refuses them and not the block rule.
  EXPECT_EQ(DesUtil::encryptUseDES(std::string(1032, 'a'), "mibek"), std::nullopt);
  // The first input has a non-hex character and the second an odd length; the third is valid hex
  // but only 4 bytes, half a block.
  EXPECT_EQ(DesUtil::decryptUseDES("zz", "mibek"), std::nullopt);
  EXPECT_EQ(DesUtil::decryptUseDES("abc", "mibek"), std::nullopt);
  EXPECT_EQ(DesUtil::decryptUseDES("00112233", "mibek"), std::nullopt);
  // Deciphers, but the bytes are not UTF-8.
  EXPECT_EQ(DesUtil::decryptUseDES("85e813540f0ab405", bytes("133457799BBCDFF1")), std::nullopt);
}

TEST(DesUtilTest, AgreesWithTheOpensslCommand) {
  // Single DES is in openssl's legacy provider, which may not be installed.
  const char* probe =
      "printf 12345678 | openssl enc -des-ecb -provider legacy -provider default -K 6d6962656b000000 -nopad "
      "2>/dev/null | od -An -tx1 | tr -d ' \\n'";
  FILE* pipe = popen(probe, "r");
  ASSERT_NE(pipe, nullptr);
  char buf[128] = {};
  std::size_t n = fread(buf, 1, sizeof buf - 1, pipe);
  pclose(pipe);
  std::string theirs(buf, n);
  // One 8-byte block prints as 16 hex digits; any other length, such as no output after an error,
  // means there is nothing to compare with.
  if (theirs.size() != 16) GTEST_SKIP() << "openssl cannot run single DES here";
  EXPECT_EQ(DesUtil::encryptUseDES("12345678", "mibek"), theirs);
}

TEST(ConverUtilTest, HexAndBase64) {
  EXPECT_EQ(ConverUtil::parseByteArray2HexString("\x01\xAB\xff", 3), "01abff");
  EXPECT_EQ(ConverUtil::parseByteArray2HexString("\x01\xAB\xff", 2), "01ab");
  EXPECT_EQ(ConverUtil::parseByteArray2HexString("\x01", 5), "01");
  EXPECT_EQ(ConverUtil::parseByte2HexString("A\x7f"), "417f");
  // No length is given, so the zero byte inside the literal ends the input after ab, 61 62 in hex.
  EXPECT_EQ(ConverUtil::parseByte2HexString("ab\0cd"), "6162");
  EXPECT_EQ(ConverUtil::parseByte2HexString(nullptr), "");
  EXPECT_EQ(ConverUtil::parseHexToByteArray("01AbfF"), std::string("\x01\xab\xff"));
  EXPECT_EQ(ConverUtil::parseHexToByteArray("123"), std::nullopt);
  EXPECT_EQ(ConverUtil::parseHexToByteArray("0g"), std::nullopt);

  struct Case {
    std::size_t bytes;
    std::string expectedShape;  // B = a Base64 character
  };
  // Reduces the output to where its spaces fall, so the cases need not spell out real Base64.
  auto shape = [](const std::string& s) {
    std::string out;
    for (char c : s) out += (c == ' ') ? ' ' : 'B';
    return out;
  };
  const std::string b60(60, 'B');
  // 45 bytes are 15 groups of 3, exactly 60 characters, and the space follows even when nothing
  // comes after it. 44 bytes also need 15 groups, the last one padded; 46 start a 16th, which
  // lands behind the space.
  const Case cases[] = {
      {0, ""},         {3, "BBBB"},         {42, std::string(56, 'B')},  {44, b60 + " "},
      {45, b60 + " "}, {46, b60 + " BBBB"}, {90, b60 + " " + b60 + " "},
  };
  for (const Case& c : cases) {
    std::string data(c.bytes, '\x5a');
    std::string out = ConverUtil::base64Encoding(data);
    EXPECT_EQ(shape(out), c.expectedShape) << c.bytes;
    // Decoding the spaced text directly shows that base64Decode skips the spaces.
    EXPECT_EQ(kit::text::base64Decode(out), data) << c.bytes;
  }
}

}  // namespace
}  // namespace hl
