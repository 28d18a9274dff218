/*
 * Runs HOZUtil against real files, with a clock that single tests freeze, and compares what it
 * returns with what is then found on disk. The fixture builds on ImTest, which fixes the message
 * time and captures log lines. The voice counter outlives a test, so the tests on it read its
 * current value from a returned name instead of assuming a start. The test that swaps the upload
 * folder for a file puts it back before its assertions.
 */
#include "im/HOZUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "im/ImTestSupport.h"
#include "kit/image/Images.h"
#include "kit/foundation/Text.h"
#include "kit/image/TestPictures.h"

namespace hl::im {
namespace {

class HOZUtilTest : public testing::ImTest {
 protected:
  void TearDown() override {
    // Some tests freeze HOZUtil's clock; without this the next test in the process would start at
    // the frozen time.
    hozutil_testing::useRealTime();
    // Has to run as well: the log sink set in SetUp captures the fixture and must be gone before
    // the fixture is destroyed.
    ImTest::TearDown();
  }
};

// MD5 hex of `text` by the openssl command, independent of our code.
std::string opensslMd5(const std::string& text) {
  std::string file = kit::paths::join(kit::paths::tmp(), "md5-input");
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // openssl reads it.
  std::ofstream(file, std::ios::binary) << text;
  std::string command = "openssl dgst -md5 -r '" + file + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char out[128] = {};
  std::string result = fgets(out, sizeof out, pipe) ? out : "";
  pclose(pipe);
  // With -r the digest leads the output, so the first 32 characters are the hash. No output gives
  // an empty string, which the caller's length check catches.
  return result.substr(0, 32);
}

// True when `text` has the shape of `pattern`: 'h' a lower-case hex digit, 'H' an
// upper-case one, anything else itself.
bool hasShape(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool digit = c >= '0' && c <= '9';
    // Each branch says when a character fails: 'b' passes under 'h' but not under 'H', and '-' in
    // the pattern accepts only '-'.
    if (pattern[i] == 'h' ? !(digit || (c >= 'a' && c <= 'f'))
        : pattern[i] == 'H' ? !(digit || (c >= 'A' && c <= 'F'))
                            : c != pattern[i]) {
      return false;
    }
  }
  return true;
}

// Pins the digest as MD5(password + hex MD5(lower-cased salt)): "Teacher01" is hashed as
// "teacher01", and the inner digest goes in as 32 hex characters, not as 16 raw bytes.
TEST_F(HOZUtilTest, TheLoginDigestMatchesOpenssl) {
  for (auto [password, salt] : {std::pair{"secret", "Teacher01"}, std::pair{"密码", "ZhangSan"}, std::pair{"", ""}}) {
    SCOPED_TRACE(salt);
    std::string lowered = kit::text::toLowerAscii(salt);
    std::string expected = opensslMd5(std::string(password) + opensslMd5(lowered));
    ASSERT_EQ(expected.size(), 32u);
    EXPECT_EQ(HOZUtil::makePwd(password, salt), expected);
  }
  EXPECT_EQ(HOZUtil::makePwd("pw", "ABC"), HOZUtil::makePwd("pw", "abc"));
  EXPECT_EQ(HOZUtil::makePwd("pw", "ÄBC"), HOZUtil::makePwd("pw", "äbc"));  // full Unicode lower-casing
  EXPECT_NE(HOZUtil::makePwd("pw1", "abc"), HOZUtil::makePwd("pw2", "abc"));
  EXPECT_TRUE(hasShape(HOZUtil::makePwd("x", "y"), std::string(32, 'h')));
}

TEST_F(HOZUtilTest, FixOrientationFitsAndRedraws) {
  struct Case {
    int w, h;
    double box;
    double fw, fh;
  };
  // 1200 × 1600 takes both steps of the fit: the width is cut to 800, giving floor(1600 · 800 /
  // 1200) = 1066, then the height to 800, giving floor(800 · 800 / 1066) = 600. 300 × 200 already
  // fits and is not enlarged.
  for (const Case& c : {Case{1600, 1200, 800, 800, 600}, Case{1200, 1600, 800, 600, 800},
                        Case{300, 200, 800, 300, 200}, Case{1000, 900, 320, 320, 288}}) {
    SCOPED_TRACE(c.w);
    // Half transparent: the result is a new, opaque picture even when nothing changed.
    auto image = kit::image::makeImage(kit::Bitmap::filled(c.w, c.h, {200, 100, 50, 128}));
    auto fixed = HOZUtil::fixOrientation(image, {c.box, c.box});
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->size(), (kit::Size{c.fw, c.fh}));
    ASSERT_TRUE(fixed->bitmap());
    EXPECT_NE(fixed.get(), image.get());
    EXPECT_EQ(fixed->bitmap()->pixel(0, 0).a, 255);
  }
  // A portrait photo (orientation right) of stored size 1600 × 1200.
  auto portrait = kit::Bitmap::make(1600, 1200, std::vector<std::uint8_t>(1600u * 1200u * 4u, 255), false,
                                    kit::Orientation::Right);
  // The picture displays as 1200 × 1600, and that is the size to fit; fitting the stored 1600 ×
  // 1200 would give 800 × 600.
  auto fixed = HOZUtil::fixOrientation(kit::image::makeImage(portrait), {800, 800});
  ASSERT_TRUE(fixed && fixed->bitmap());
  EXPECT_EQ(fixed->bitmap()->width(), 600);
  EXPECT_EQ(fixed->bitmap()->height(), 800);
  EXPECT_EQ(fixed->bitmap()->orientation(), kit::Orientation::Up);
}

TEST_F(HOZUtilTest, ScaleAndSaveImageDescribesTheFileItWrote) {
  // The width is cut to 320 and the height follows: 100 · 320 / 400 = 80.
  auto info = HOZUtil::scaleAndSaveImage(kit::image::makeImage(kit::Bitmap::filled(400, 100, {9, 9, 9, 255})),
                                         {320, 320});
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 320);
  EXPECT_EQ(info->height, 80);
  EXPECT_EQ(info->localPath, HOZUtil::getAbsolutePath(info->filename));
  EXPECT_EQ(info->size, static_cast<std::int64_t>(testing::readFile(info->localPath).size()));
  EXPECT_TRUE(info->filename.ends_with(".jpg"));
}

TEST_F(HOZUtilTest, DataFilesGetNewNamesEvenWithinOneSecond) {
  // 500 000 000 is 1dcd6500 in hexadecimal. With the clock frozen both names share this part, so
  // the rest of the name has to tell them apart.
  hozutil_testing::setAbsoluteTime(500'000'000);
  std::string bytes = "same bytes";
  auto a = HOZUtil::filenameSaveData(bytes, ".jpg");
  auto b = HOZUtil::filenameSaveData(bytes, ".jpg");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(a->starts_with("1dcd6500"));  // the time in hex leads
  EXPECT_TRUE(a->ends_with(".jpg"));
  EXPECT_EQ(testing::readFile(HOZUtil::getAbsolutePath(*a)), bytes);
  EXPECT_EQ(HOZUtil::getAbsolutePath("n.jpg"), kit::paths::documents() + "/upload/n.jpg");
}

TEST_F(HOZUtilTest, AnUploadFolderRemovedSinceTheLastFileIsMadeAgain) {
  // Puts the folder in use first, so that code which creates it only once would fail at the second
  // save.
  ASSERT_TRUE(HOZUtil::filenameSaveData("first", ".jpg"));
  std::filesystem::remove_all(testing::uploadFolder());
  auto second = HOZUtil::filenameSaveData("second", ".jpg");
  ASSERT_TRUE(second);
  EXPECT_EQ(testing::readFile(HOZUtil::getAbsolutePath(*second)), "second");
}

// Parses the counter out of "upload/<millis><counter>.opus" at a fixed time.
int voiceCounter(const std::string& name, const std::string& millis) {
  std::string prefix = "upload/" + millis;
  EXPECT_TRUE(name.starts_with(prefix)) << name;
  // The 5 is the length of ".opus": "upload/600000000000-128.opus" leaves "-128", sign included.
  return std::stoi(name.substr(prefix.size(), name.size() - prefix.size() - 5));
}

TEST_F(HOZUtilTest, TheVoiceCounterIsASignedByteThatWraps) {
  // One millisecond has room for 256 names; the clock moves on every 100 calls.
  auto setMillis = [](int step) {
    hozutil_testing::setAbsoluteTime(600'000'000.0 + step);
    return std::to_string(600'000'000 + step) + "000";
  };
  std::string millis = setMillis(0);
  auto first = HOZUtil::filenameFromVoiceData("v");
  ASSERT_TRUE(first);
  int previous = voiceCounter(*first, millis);
  bool wrapped = false;
  // With the first call this makes 301 names, more than a full cycle of 256, so the wrap is met
  // whatever value the counter starts from.
  for (int call = 1; call <= 300; ++call) {
    if (call % 100 == 0) millis = setMillis(call / 100);
    auto name = HOZUtil::filenameFromVoiceData("v");
    ASSERT_TRUE(name);
    int counter = voiceCounter(*name, millis);
    if (previous == 127) {
      EXPECT_EQ(counter, -128);  // the 129th call of a process carries -128
      EXPECT_EQ(name->substr(name->size() - 9), "-128.opus");
      wrapped = true;
    } else {
      EXPECT_EQ(counter, previous + 1);
    }
    previous = counter;
  }
  // Without this the wrap checks in the loop could be skipped unnoticed.
  EXPECT_TRUE(wrapped);
  // Voice names already contain "upload/", so they are joined to the documents folder directly,
  // unlike the bare names getAbsolutePath takes.
  EXPECT_EQ(HOZUtil::voicePathFromFileName(*first), kit::paths::documents() + "/" + *first);
  EXPECT_EQ(HOZUtil::voiceDataFromFileName(*first), "v");
  EXPECT_FALSE(HOZUtil::voiceDataFromFileName("upload/none.opus"));
}

TEST_F(HOZUtilTest, AVoiceNameThatIsTakenGivesWayToTheNextCounterValue) {
  hozutil_testing::setAbsoluteTime(700'000'000);
  // Earlier calls in the process have moved the counter, so a first save tells where it stands.
  auto probe = HOZUtil::filenameFromVoiceData("probe");
  ASSERT_TRUE(probe);
  int next = voiceCounter(*probe, "700000000000") + 1;
  if (next == 128) next = -128;
  // The recorder wrote the next two names in the same millisecond.
  for (int n : {next, next == 127 ? -128 : next + 1}) {
    std::ofstream(kit::paths::join(kit::paths::documents(), "upload/700000000000" + std::to_string(n) + ".opus"))
        << "recording";
  }
  auto name = HOZUtil::filenameFromVoiceData("received");
  ASSERT_TRUE(name);
  // With next = 126 the names 126 and 127 are taken, and 126 + 2 = 128 wraps to 128 - 256 = -128.
  int expected = next + 2 > 127 ? next + 2 - 256 : next + 2;
  EXPECT_EQ(voiceCounter(*name, "700000000000"), expected);
  EXPECT_EQ(testing::readFile(HOZUtil::voicePathFromFileName(*name)), "received");
  EXPECT_EQ(testing::readFile(kit::paths::join(kit::paths::documents(),
                                               "upload/700000000000" + std::to_string(next) + ".opus")),
            "recording");
}

TEST_F(HOZUtilTest, AFailedWriteGivesNoName) {
  // The upload folder replaced by a file: nothing can be written into it.
  std::string upload = testing::uploadFolder();
  std::string kept = upload + ".kept";
  std::filesystem::rename(upload, kept);
  std::ofstream(upload) << "not a folder";
  auto data = HOZUtil::filenameSaveData("bytes", ".jpg");
  auto voice = HOZUtil::filenameFromVoiceData("bytes");
  std::filesystem::remove(upload);
  std::filesystem::rename(kept, upload);
  EXPECT_FALSE(data);
  EXPECT_FALSE(voice);

  // A received voice whose file cannot be written is still a message, without a file.
  std::filesystem::rename(upload, kept);
  std::ofstream(upload) << "not a folder";
  auto message = QuvMessageFromPayload(testing::bytesOf(
      "98 01 01 00 a2 31 32 a2 33 34 a0 cb 41 d6 5a 0b c0 00 00 00 92 05 a4 4f 67 67 53"));
  // Must come before ASSERT_TRUE, which ends the test on failure and would leave a plain file
  // where the folder belongs.
  std::filesystem::remove(upload);
  std::filesystem::rename(kept, upload);
  ASSERT_TRUE(message);
  // A cast to a reference throws std::bad_cast for another message class, so the type is checked
  // too.
  EXPECT_FALSE(dynamic_cast<QuvMessageVoice&>(*message).fileName);
  EXPECT_FALSE(dynamic_cast<QuvMessageVoice&>(*message).path);
}

TEST_F(HOZUtilTest, TmpFileNamesAndFullPaths) {
  int key = 0;
  std::string a = HOZUtil::generateTmpFileName(&key, 100);
  std::string b = HOZUtil::generateTmpFileName(&key, 100);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.starts_with(testing::uploadFolder() + "/"));
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_EQ(HOZUtil::fullPath("x/y"), kit::paths::documents() + "/x/y");
}

TEST_F(HOZUtilTest, DictionaryReaders) {
  kit::Json dic = {{"s", "text"}, {"n", 42}, {"f", 3.9}, {"neg", "  -17abc"}, {"null", nullptr},
                   {"big", "99999999999"}, {"word", "abc"}, {"t", true}};
  EXPECT_EQ(HOZUtil::GetDicString(dic, "s"), "text");
  // Numbers are not turned into text: 42 reads as empty, like a missing key or a container that is
  // not an object.
  EXPECT_EQ(HOZUtil::GetDicString(dic, "n"), "");
  EXPECT_EQ(HOZUtil::GetDicString(dic, "missing"), "");
  EXPECT_EQ(HOZUtil::GetDicString(kit::Json::array(), "s"), "");
  EXPECT_EQ(HOZUtil::GetDicInt(dic, "n"), 42);
  EXPECT_EQ(HOZUtil::GetDicInt(dic, "f"), 3);
  // Text is read as far as it forms a number: leading blanks are skipped and the "abc" after -17
  // is ignored.
  EXPECT_EQ(HOZUtil::GetDicInt(dic, "neg"), -17);
  EXPECT_EQ(HOZUtil::GetDicInt(dic, "null"), 0);
  // 99999999999 is above 2147483647 and is held at that limit instead of wrapping.
  EXPECT_EQ(HOZUtil::GetDicInt(dic, "big"), INT32_MAX);
  EXPECT_EQ(HOZUtil::GetDicInt(dic, "word"), 0);
  EXPECT_EQ(HOZUtil::GetDicInt(dic, "t"), 1);
  EXPECT_EQ(HOZUtil::GetDicInt(kit::Json(), "n"), 0);
}

TEST_F(HOZUtilTest, UUIDsAreRandomAndCanonical) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string id = HOZUtil::UUID();
    EXPECT_TRUE(hasShape(id, "HHHHHHHH-HHHH-4HHH-HHHH-HHHHHHHHHHHH")) << id;
    // Index 19 is the first digit of the fourth group (8 + 1 + 4 + 1 + 4 + 1). The variant bits 10
    // of a standard UUID leave only 8, 9, A or B there.
    EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace hl::im
