#include "kit/foundation/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/foundation/Paths.h"

namespace kit {
namespace {

// The level of a log file entry "2025-03-01T08:15:02.123Z level    text", or
// empty when the entry is not of that form.
std::string logEntryLevel(const std::string& entry) {
  const std::string pattern = "dddd-dd-ddTdd:dd:dd.dddZ ";
  if (entry.size() < pattern.size() + 8) return {};
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    bool digit = entry[i] >= '0' && entry[i] <= '9';
    if (pattern[i] == 'd' ? !digit : entry[i] != pattern[i]) return {};
  }
  std::string level = entry.substr(pattern.size(), 8);
  level.erase(level.find_last_not_of(' ') + 1);
  return level;
}

std::string logFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The console level and the log file are process-wide: each test gives them back.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = log::consoleLevel();
    path = paths::join(paths::tmp(), "log-test.log");
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".1");
  }
  void TearDown() override {
    log::closeFile();
    log::setConsoleLevel(m_previous);
  }

  std::string path;

 private:
  log::Level m_previous = log::Level::Notice;
};

TEST_F(LogTest, TheFileKeepsEveryLevelWithTimeAndTheConsoleOnlyItsOwn) {
  ASSERT_TRUE(log::openFile(path));
  EXPECT_EQ(log::filePath(), path);
  log::setConsoleLevel(log::Level::Notice);
  ::testing::internal::CaptureStderr();
  log::debug("store: ", "INSERT INTO t VALUES (?)");
  log::info("IM: login of ", "13800000001");
  log::print("script: 1: tap 登录");
  log::warning("date: unknown time zone");
  log::error("config: cannot read ", "x.json");
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(console, "script: 1: tap 登录\nwarning: date: unknown time zone\nerror: config: cannot read x.json\n");

  const std::string file = logFileText(path);
  std::istringstream lines(file);
  std::string lineText;
  std::vector<std::string> levels;
  while (std::getline(lines, lineText)) levels.push_back(logEntryLevel(lineText));
  EXPECT_EQ(levels, (std::vector<std::string>{"debug", "info", "notice", "warning", "error"}));
  EXPECT_NE(file.find("debug   store: INSERT INTO t VALUES (?)\n"), std::string::npos) << file;
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // --verbose: the console shows everything.
  log::setConsoleLevel(log::Level::Debug);
  ::testing::internal::CaptureStderr();
  log::debug("store: SELECT 1");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "debug: store: SELECT 1\n");
}

TEST_F(LogTest, ALargeFileMakesWayForANewOneAndTheOldOneIsKept) {
  const std::string filler(100, 'x');
  ASSERT_TRUE(log::openFile(path, 1000));
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 25; ++i) log::debug("line ", std::to_string(i), " ", filler);
  ::testing::internal::GetCapturedStderr();
  // Each entry is about 140 bytes: the file passed 1000 bytes three times.
  ASSERT_TRUE(std::filesystem::exists(path + ".1"));
  EXPECT_LT(std::filesystem::file_size(path), 1000u);
  EXPECT_GE(std::filesystem::file_size(path + ".1"), 1000u);
  EXPECT_NE(logFileText(path).find("line 24 "), std::string::npos);
  log::closeFile();

  // At the next start a file past the limit goes aside first.
  std::ofstream(path, std::ios::binary) << std::string(1500, 'y');
  ASSERT_TRUE(log::openFile(path, 1000));
  EXPECT_EQ(std::filesystem::file_size(path + ".1"), 1500u);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(LogTest, AFileThatCannotBeOpenedIsAWarningAndNothingElse) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(log::openFile(paths::join(path, "no/such/folder.log")));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("warning: log: cannot open the log file"), std::string::npos);
  EXPECT_EQ(log::filePath(), "");
  log::info("still fine");
}

// A sink gets every line's text, whatever its level (the tests' capture).
TEST_F(LogTest, ASinkTakesEveryLevel) {
  std::vector<std::string> lines;
  log::setSink([&](const std::string& text) { lines.push_back(text); });
  log::debug("a");
  log::error("b");
  log::line("c");
  log::setSink({});
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
}

// A line nobody would take (below the console's level, no file, no sink) is not
// even put together; once a file, a sink or the console takes it, it is.
TEST_F(LogTest, ALineNobodyTakesIsNotMade) {
  struct Counted {
    int* made;
    operator std::string_view() const {
      ++*made;
      return "x";
    }
  };
  int made = 0;
  const Counted part{&made};
  log::setConsoleLevel(log::Level::Warning);
  log::debug(part);
  log::info(part);
  EXPECT_EQ(made, 0);
  ASSERT_TRUE(log::openFile(path));
  log::debug(part);
  log::closeFile();
  log::setSink([](const std::string&) {});
  log::info(part);
  log::setSink({});
  log::debug(part);
  EXPECT_EQ(made, 2);
  ::testing::internal::CaptureStderr();
  log::setConsoleLevel(log::Level::Debug);
  log::debug(part);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "debug: x\n");
  EXPECT_EQ(made, 3);
}

}  // namespace
}  // namespace kit
