/*
 * Checks the triple DES methods from three sides: the size and shape of their output, the key and
 * settings each one uses, and agreement with the openssl command. The settings are shared by the
 * whole process, so the base fixture resets them after each test. The second fixture builds on it,
 * trades data with the command through files in a directory named after the process id, and skips
 * its test when the command is not installed.
 */
#include "platform/DES3Util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/foundation/Config.h"
#include "kit/foundation/Text.h"
#include "platform/CipherSettings.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

// Each test may change the cipher settings; they are back to the defaults after.
class DES3UtilTest : public ::testing::Test {
 protected:
  void TearDown() override { kit::Config::shared().reset(); }
};

TEST_F(DES3UtilTest, CiphertextIsWholeBlocksWithAtLeastOnePaddingByte) {
  struct Case {
    std::size_t plainBytes, cipherBytes, base64Chars;
  };
  // Padding goes up to the next multiple of 8 and adds at least one byte, so 15 bytes become 16
  // but 16 become 24. Base64 turns each started group of 3 bytes into 4 characters: 16 bytes are 6
  // groups, 24 characters.
  const Case cases[] = {{0, 8, 12}, {1, 8, 12}, {7, 8, 12}, {8, 16, 24}, {15, 16, 24}, {16, 24, 32}, {100, 104, 140}};
  for (const Case& c : cases) {
    std::string out = DES3Util::encrypt(std::string(c.plainBytes, 'x'));
    EXPECT_EQ(out.size(), c.base64Chars) << c.plainBytes;
    EXPECT_EQ(out.find_first_of("\r\n "), std::string::npos);
    EXPECT_EQ(kit::text::base64Decode(out)->size(), c.cipherBytes) << c.plainBytes;
  }
}

TEST_F(DES3UtilTest, EachOperationUsesItsKey) {
  const std::string text = "{\"ret\":0,\"msg\":\"成功\"}";
  // Requests: key A (decryptTimeError reads key A back).
  EXPECT_EQ(DES3Util::decryptTimeError(DES3Util::encrypt(text)), text);
  // The key is spelled out and not read from the settings, so a changed default fails this test.
  EXPECT_EQ(DES3Util::encrypt(text), DES3Util::encryptWithKey(text, "QWTRVBNMQWTRVBNMQWTRVBNM"));
  // Answers: key B.
  std::string answer = DES3Util::encryptWithKey(text, "pqowkzmvrbatdesyfhgilcen");
  EXPECT_EQ(DES3Util::decrypt(answer), text);
  EXPECT_EQ(DES3Util::decryptWithAds(answer), text);
  // Advert requests: key C.
  EXPECT_EQ(DES3Util::encryptWithAds(text), DES3Util::encryptWithKey(text, "e5f8139a0b6dc42e9d71a3f0"));
  EXPECT_NE(DES3Util::encryptWithAds(text), DES3Util::encrypt(text));
}

TEST_F(DES3UtilTest, KeysAndIvComeFromTheSettings) {
  const std::string text = "token,20240101120000,42";
  std::string before = DES3Util::encrypt(text);
  kit::Config::shared().set("cipher.keyA", "ABCDEFGHABCDEFGHABCDEFGH");
  std::string otherKey = DES3Util::encrypt(text);
  EXPECT_NE(otherKey, before);
  EXPECT_EQ(DES3Util::decryptWithKey(otherKey, "ABCDEFGHABCDEFGHABCDEFGH"), text);
  kit::Config::shared().set("cipher.iv", "12345678");
  // Key A still has its changed value, so only the IV can account for this difference.
  EXPECT_NE(DES3Util::encrypt(text), otherKey);
}

// Nothing that fails to decipher is an error: it is simply no text.
TEST_F(DES3UtilTest, UndecipherableInputGivesNoText) {
  const std::string keyA = CipherSettings::keyA();
  struct Case {
    const char* why;
    std::string input;
  };
  // The inputs stop at different steps: Base64 decoding, whole blocks, padding and last the UTF-8
  // check. "QUJD" decodes to the 3 bytes ABC, and 12 bytes are a block and a half. The last two
  // rows decipher under key B and fail only as text: ff never occurs in UTF-8, and ed a0 80 would
  // encode the surrogate D800.
  const Case cases[] = {
      {"empty", ""},
      {"not Base64", "this is not base64!"},
      {"plain JSON", "{\"ret\":0,\"msg\":\"\",\"data\":[]}"},
      {"Base64 of 3 bytes: not whole blocks", "QUJD"},
      {"Base64 of 12 bytes: not whole blocks", kit::text::base64Encode("0123456789ab")},
      {"enciphered under key A: padding fails under key B", DES3Util::encryptWithKey("hello world", keyA)},
      {"bad Base64 length", "QUJDRA="},
      {"invalid UTF-8 plain text", DES3Util::encryptWithKey("\xff\xfe\xfd", CipherSettings::keyB())},
      {"lone surrogate in UTF-8", DES3Util::encryptWithKey("\xed\xa0\x80", CipherSettings::keyB())},
  };
  for (const Case& c : cases) EXPECT_EQ(DES3Util::decrypt(c.input), std::nullopt) << c.why;
}

TEST_F(DES3UtilTest, LineBreaksInTheBase64AreIgnored) {
  std::string text(100, 'z');
  std::string b64 = DES3Util::encryptWithKey(text, CipherSettings::keyB());
  // 100 bytes pad to 104 and encode to 140 characters, so the first break falls inside the Base64
  // and the second after its end.
  std::string wrapped = b64.substr(0, 64) + "\r\n" + b64.substr(64) + "\n";
  EXPECT_EQ(DES3Util::decrypt(wrapped), text);
}

// The independent check: the openssl command line tool on the same key, IV and text.
class DES3UtilOpensslTest : public DES3UtilTest {
 protected:
  void SetUp() override {
    if (std::system("openssl version > /dev/null 2>&1") != 0) GTEST_SKIP() << "openssl command not installed";
    dir = fs::temp_directory_path() / ("hl-des3-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    // This override replaces the base TearDown, so without the call the settings would not be
    // reset.
    DES3UtilTest::TearDown();
  }

  static std::string hex(const std::string& s) { return kit::text::hexEncode(s); }
  // The stream is a temporary: the file is flushed and closed when the statement ends, before the
  // command reads it.
  static void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs `openssl enc` on `input`; nullopt when it fails.
  std::optional<std::string> openssl(const std::string& args, const std::string& input) {
    write(dir / "in", input);
    std::string cmd =
        "openssl enc " + args + " -in " + (dir / "in").string() + " -out " + (dir / "out").string() + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return std::nullopt;
    return read(dir / "out");
  }

  fs::path dir;
};

TEST_F(DES3UtilOpensslTest, AgreesWithTheOpensslCommandBothWays) {
  const std::string key = CipherSettings::keyB(), iv = CipherSettings::iv();
  // The command takes key and IV as hex; -a -A makes it use Base64 on a single line, as our
  // methods write it. Its default padding is PKCS#7 as well.
  const std::string keyArgs = " -des-ede3-cbc -K " + hex(key) + " -iv " + hex(iv) + " -a -A";
  const std::string texts[] = {
      "", "abc", "12345678", "{\"ret\":0,\"msg\":\"操作成功\",\"data\":[{\"id\":\"1\"}]}", std::string(300, 'q') + "尾",
  };
  for (const std::string& text : texts) {
    // Ours to openssl.
    std::string ours = DES3Util::encryptWithKey(text, key);
    EXPECT_EQ(openssl("-d" + keyArgs, ours), text) << text;
    // openssl to ours.
    auto theirs = openssl("-e" + keyArgs, text);
    ASSERT_TRUE(theirs.has_value());
    // Exact equality can be asked for because nothing here is random: the same key, IV and text
    // give the same bytes.
    EXPECT_EQ(kit::text::trim(*theirs), ours) << text;
    EXPECT_EQ(DES3Util::decrypt(kit::text::trim(*theirs)), text) << text;
  }
}

}  // namespace
}  // namespace hl
