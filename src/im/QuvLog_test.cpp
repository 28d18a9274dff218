/*
 * Exercises the log through its public calls, then reads back the application-N.log files left in
 * the documents directory and, in two tests, the lines seen on the console. The fixture closes the
 * open file and deletes earlier logs before a test, so the first line a test logs begins a run of
 * its own. Lines reach the file later on a queue, so tests that read at once call flush() first;
 * one waits for the delayed write instead. The prefix and digest tests check returned strings and
 * read no log file.
 */
#include "im/QuvLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "im/ImTestSupport.h"
#include "kit/foundation/RunLoop.h"

namespace hl::im {
namespace {

class QuvLogTest : public testing::ImTest {
 protected:
  void SetUp() override {
    ImTest::SetUp();
    // The open file is closed before the logs are deleted. In the other order the log could go on
    // writing to a removed file, and the test's first line would not rotate anything.
    quvlog_testing::startNewRun();
    for (const auto& entry : std::filesystem::directory_iterator(kit::paths::documents())) {
      if (entry.path().filename().string().starts_with("application-")) std::filesystem::remove(entry.path());
    }
  }
  void TearDown() override {
    // Size bound and open file belong to the whole process, so both are put back for the tests
    // that follow.
    quvlog_testing::setMaxFileBytes(0);
    quvlog_testing::startNewRun();
    ImTest::TearDown();
  }
  std::string logPath(int n) { return kit::paths::join(kit::paths::documents(), "application-" + std::to_string(n) + ".log"); }
};

TEST_F(QuvLogTest, TheFirstLineOfARunRotatesTheLogs) {
  // Thirty-one files, one more than survive the shift: "run 0" ends in application-1, "run 29" in
  // application-30, and "run 30" is dropped.
  for (int n = 0; n <= 30; ++n) std::ofstream(logPath(n)) << "run " << n << "\n";
  QuvLog("first line %d", 1);
  quvlog_testing::flush();
  for (int n = 1; n <= 30; ++n) EXPECT_EQ(testing::readFile(logPath(n)), "run " + std::to_string(n - 1) + "\n");
  std::string current = testing::readFile(logPath(0));
  EXPECT_TRUE(current.ends_with(" first line 1\n")) << current;
  EXPECT_EQ(std::count(current.begin(), current.end(), '\n'), 1);
  EXPECT_FALSE(std::filesystem::exists(logPath(31)));
  EXPECT_NE(std::find(lines().begin(), lines().end(), "first line 1"), lines().end());  // and on the console
}

TEST_F(QuvLogTest, LinesKeepTheirOrderAndChineseIsUtf8) {
  QuvLogLine("消息 一");
  QuvLog("%s %d", "second", 2);
  quvlog_testing::flush();
  std::string current = testing::readFile(logPath(0));
  auto first = current.find(" 消息 一\n");
  auto second = current.find(" second 2\n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
}

// Lines of every length come whole, those around and past the room kept on the stack
// for formatting included.
TEST_F(QuvLogTest, LinesOfAnyLengthComeWhole) {
  std::vector<std::string> expected;
  // With the number, colon and full stop added, length 0 gives 3 bytes and 4000 gives 4006.
  for (std::size_t length : {0u, 1u, 250u, 251u, 252u, 4000u}) {  // 255, 256 and 257 bytes formatted
    const std::string word(length, 'w');
    QuvLog("%zu:%s.", length, word.c_str());
    expected.push_back(std::to_string(length) + ":" + word + ".");
  }
  quvlog_testing::flush();
  const std::string current = testing::readFile(logPath(0));
  for (const std::string& line : expected) {
    // The leading space ends the time stamp and the newline ends the line, so a cut or padded text
    // is not found.
    EXPECT_NE(current.find(" " + line + "\n"), std::string::npos) << line.size();
    EXPECT_NE(std::find(lines().begin(), lines().end(), line), lines().end()) << line.size();
  }
}

TEST_F(QuvLogTest, LinesReachTheFileOnTheirOwnSoonAfter) {
  kit::RunLoop& loop = kit::RunLoop::main();
  const bool manual = loop.manualClock();
  // The main loop's manual clock is off while the test waits in real time, and gets its earlier
  // setting back afterwards.
  loop.setManualClock(false);
  QuvLog("first of a burst");
  QuvLog("second of a burst");
  // No flush: the write comes by itself.
  std::string current;
  // Polls for at most 400 times 25 ms, ten seconds, and stops as soon as the second line is there.
  for (int i = 0; i < 400 && current.find(" second of a burst\n") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    current = testing::readFile(logPath(0));
  }
  loop.setManualClock(manual);
  // A missing second line gives npos, which is greater than a found position, so this check could
  // pass without it; the next one covers that case.
  EXPECT_LT(current.find(" first of a burst\n"), current.find(" second of a burst\n")) << current;
  EXPECT_NE(current.find(" second of a burst\n"), std::string::npos) << current;
}

TEST_F(QuvLogTest, ARunThatLogsNothingTouchesNoFile) {
  std::ofstream(logPath(0)) << "earlier run\n";
  quvlog_testing::flush();
  EXPECT_EQ(testing::readFile(logPath(0)), "earlier run\n");
  EXPECT_FALSE(std::filesystem::exists(logPath(1)));
}

TEST_F(QuvLogTest, AFullFileIsSetAsideOnceAndMovesWithItsRun) {
  quvlog_testing::setMaxFileBytes(1000);
  // 100 lines of about 60 bytes: the file is set aside several times, the last full
  // one kept as ".1", and no file passes the bound.
  for (int i = 0; i < 100; ++i) QuvLog("line %03d %s", i, std::string(30, 'x').c_str());
  quvlog_testing::flush();
  const std::string current = testing::readFile(logPath(0));
  const std::string before = testing::readFile(logPath(0) + ".1");
  // A line takes 24 bytes of prefix, 39 of text and a newline, 64 in all. Fifteen lines make 960
  // bytes and a sixteenth would pass 1000, hence a full file between 900 and 1000.
  EXPECT_LE(current.size(), 1000u);
  EXPECT_LE(before.size(), 1000u);
  EXPECT_GT(before.size(), 900u);
  EXPECT_NE(current.find(" line 099 "), std::string::npos) << current;
  EXPECT_EQ(before.find(" line 000 "), std::string::npos);  // earlier files are gone
  // The two files hold the last lines, in order, without a gap.
  const std::string both = before + current;
  // Skips the six characters of " line " to read the three-digit number of the oldest line kept.
  const int firstKept = std::stoi(both.substr(both.find(" line ") + 6, 3));
  std::size_t at = 0;
  for (int i = firstKept; i < 100; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, " line %03d ", i);
    // Each search starts at the previous hit, so a line out of order counts as missing.
    at = both.find(line, at);
    EXPECT_NE(at, std::string::npos) << i;
  }
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kit::paths::documents()))
    files += entry.path().filename().string().starts_with("application-") ? 1 : 0;
  // Just application-0.log and its ".1": setting a full file aside does not shift the numbered
  // logs.
  EXPECT_EQ(files, 2u);

  // The next run moves both along.
  quvlog_testing::startNewRun();
  QuvLog("next run");
  quvlog_testing::flush();
  EXPECT_EQ(testing::readFile(logPath(1)), current);
  EXPECT_EQ(testing::readFile(logPath(1) + ".1"), before);
  EXPECT_FALSE(std::filesystem::exists(logPath(0) + ".1"));
}

TEST_F(QuvLogTest, ThePrefixPadsSecondsWithASpaceAndMillisecondsWithZeros) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 14;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 3;
  // A negative value lets mktime work out whether daylight saving applies, so the hour stays 9 in
  // any time zone.
  local.tm_isdst = -1;
  auto at = std::chrono::system_clock::from_time_t(std::mktime(&local));
  EXPECT_EQ(QuvLogPrefix(at + std::chrono::milliseconds(7)), "2026-12-14 09:05: 3.007 ");
  // Seconds and milliseconds of one reading: the last millisecond of a second is
  // still that second.
  EXPECT_EQ(QuvLogPrefix(at + std::chrono::microseconds(999'999)), "2026-12-14 09:05: 3.999 ");
  EXPECT_EQ(QuvLogPrefix(at + std::chrono::seconds(10)), "2026-12-14 09:05:13.000 ");
}

TEST(QuvMD5HexTest, IsLowerCaseHexOfTheUtf8Bytes) {
  EXPECT_EQ(QuvMD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(QuvMD5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace hl::im
