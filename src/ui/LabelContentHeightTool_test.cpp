#include "ui/LabelContentHeightTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"

namespace hl {
namespace {

// Points the resources at a folder with a small emoji name table.
class LabelContentHeightToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = kit::paths::join(kit::paths::tmp(), "emoji-resources");
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(
        kit::plist::writeFile(kit::paths::join(dir, "emotionImage.plist"), kit::Json{{"微笑", "smile"}, {"ok", "ok"}}));
    kit::Config::shared().set("resources.dir", dir);
  }
  void TearDown() override { kit::Config::shared().reset(); }
};

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST_F(LabelContentHeightToolTest, GetLineNum) {
  struct Case {
    std::string text;
    bool emoji;
    int lines;
  };
  const Case cases[] = {
      {"", false, 0},
      {repeat("a", 32), false, 1},
      {repeat("a", 33), false, 2},
      {repeat("中", 16), false, 1},
      {repeat("中", 17), false, 2},
      {"a\nb", false, 2},
      {"a\n", false, 1},
      {"\n", false, 1},
      {"a\r\nb", false, 3},                 // each break counts
      {repeat("中", 16) + "\n", false, 1},  // a full line that a line feed ends wraps once
      // ...but text after that line feed finds the line still full and counts it again
      {repeat("中", 16) + "\nb", false, 3},
      {repeat("中", 32), false, 2},
      {"😀", false, 1},  // two UTF-16 units, two wide characters
      // A known name in brackets is one wide character; an unknown one counts by character.
      {repeat("[微笑]", 16), true, 1},
      {repeat("[微笑]", 16), false, 3},  // 16 × (0.5 + 2 + 0.5) wide characters
      {repeat("[ok]", 16), true, 1},
      {repeat("[no]", 16), true, 2},         // 16 × 2 = 32
      {repeat("a", 31) + "[", true, 1},      // a "[" as the last character counts half
      {"[微笑" + repeat("a", 30), true, 2},  // no "]": 0.5 + 2 + 15
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LabelContentHeightTool::getLineNum(c.text, 16, c.emoji), c.lines);
  }
}

TEST_F(LabelContentHeightToolTest, ContentHeightIsLinesTimesLineHeight) {
  EXPECT_DOUBLE_EQ(LabelContentHeightTool::getContentHeight(repeat("中", 25), 18.5, 10, false), 3 * 18.5);
  EXPECT_DOUBLE_EQ(LabelContentHeightTool::getContentHeight(repeat("中", 17), 20.0, false), 2 * 20.0);
  EXPECT_DOUBLE_EQ(LabelContentHeightTool::getContentHeight("", 20.0, true), 0.0);
}

TEST(LabelContentHeightToolNoTableTest, MissingTableCountsBracketsByCharacter) {
  kit::Config::shared().set("resources.dir", kit::paths::join(kit::paths::tmp(), "nothing-here"));
  EXPECT_EQ(LabelContentHeightTool::getLineNum(repeat("[ok]", 16), 16, true), 2);
  kit::Config::shared().reset();
}

}  // namespace
}  // namespace hl
