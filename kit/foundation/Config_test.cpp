/*
 * Tests the shared settings: typed reads, changes by path, merging of files and the choice of a
 * file at start-up. The fixture resets the settings around each test and collects log lines in a
 * vector, where a test can count them. Test files are written under paths::tmp() and loaded
 * through the public calls. Expected values such as a screen width of 320 come from the built-in
 * defaults, so a change there has to be made here too.
 */
#include "kit/foundation/Config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace kit {
namespace {

// The settings are process-wide: every test starts from and returns to the built-in
// defaults, with log lines captured.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config.reset();
    log::setSink([this](const std::string& line) { logged.push_back(line); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture and must be gone before the fixture is destroyed.
    log::setSink(nullptr);
    // Done here and not only in the test that sets it, so that a test cut short by a failure
    // leaves nothing for the next one.
    unsetenv("HEARTHLINE_CONFIG");
    config.reset();
  }

  std::string writeFile(const std::string& name, const std::string& contents) {
    std::string path = paths::join(paths::tmp(), name);
    // The unnamed stream is closed at the end of this statement, so the contents are written out
    // before the path is handed back.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  Config& config = Config::shared();
  std::vector<std::string> logged;
};

TEST_F(ConfigTest, BuiltInDefaultsAreReadByDottedPath) {
  EXPECT_EQ(config.string("device.systemVersion"), "8.0");
  EXPECT_EQ(config.integer("device.screenWidth"), 320);
  EXPECT_DOUBLE_EQ(config.number("device.screenHeight"), 568.0);
  EXPECT_EQ(config.value("platform.hosts"), (Json{"127.0.0.1", "localhost"}));
  EXPECT_TRUE(config.value("no.such.key").is_null());
}

TEST_F(ConfigTest, TypedReadsFallBackOnMissingPathsAndOtherTypes) {
  config.set("t.text", "x");
  config.set("t.flag", true);
  config.set("t.count", 7);
  config.set("t.ratio", 2.5);
  // Both this and the next value are valid JSON numbers that do not fit a signed 64-bit integer:
  // one is stored as a double, the other, 2^64 - 1, as unsigned. They take different branches of
  // integer().
  config.set("t.huge", 1e300);
  config.set("t.big", 18446744073709551615ull);

  EXPECT_EQ(config.string("t.count", "fb"), "fb");
  EXPECT_EQ(config.string("t.text.deeper", "fb"), "fb");  // a step through a non-object
  EXPECT_EQ(config.string("missing", "fb"), "fb");
  EXPECT_EQ(config.integer("t.text", -1), -1);
  EXPECT_EQ(config.integer("t.ratio"), 2);
  EXPECT_EQ(config.integer("t.huge", -1), -1);  // out of range reads as missing
  EXPECT_EQ(config.integer("t.big", -1), -1);
  EXPECT_DOUBLE_EQ(config.number("t.count"), 7.0);
  // A flag is not turned into 0 or 1; the fallback of 1.5 could not come from such a conversion.
  EXPECT_DOUBLE_EQ(config.number("t.flag", 1.5), 1.5);
  EXPECT_TRUE(config.boolean("t.flag"));
  EXPECT_TRUE(config.boolean("t.count", true));  // numbers are not booleans
}

TEST_F(ConfigTest, SetMakesTheStepsItNeeds) {
  config.set("a.b.c", "deep");
  config.set("device.screenWidth", 375);
  // This replaces the default text "8.0" that the first test reads; the reset in TearDown() brings
  // it back.
  config.set("device.systemVersion.major", 8);  // a text step becomes an object
  config.set("weird~key/x", 1);                 // only '.' separates keys

  EXPECT_EQ(config.string("a.b.c"), "deep");
  EXPECT_EQ(config.integer("device.screenWidth"), 375);
  // Only the last key of a path is replaced, so the neighbour keeps its default.
  EXPECT_EQ(config.integer("device.screenHeight"), 568);
  EXPECT_EQ(config.integer("device.systemVersion.major"), 8);
  EXPECT_EQ(config.integer("weird~key/x"), 1);
}

TEST_F(ConfigTest, AFileIsMergedOverTheDefaults) {
  std::string path = writeFile("merge.json", R"({
    "device": {"screenWidth": 375},
    "platform": {"hosts": ["school.example"]},
    "im": {"port": 1883}
  })");

  ASSERT_TRUE(config.loadFile(path));

  EXPECT_EQ(config.integer("device.screenWidth"), 375);
  EXPECT_EQ(config.integer("device.screenHeight"), 568);              // untouched neighbours stay
  EXPECT_EQ(config.value("platform.hosts"), Json{"school.example"});  // lists are replaced whole
  EXPECT_EQ(config.integer("im.port"), 1883);

  // The tree is rebuilt, not patched back, so "im", which only the file brought in, disappears as
  // well.
  config.reset();
  EXPECT_EQ(config.integer("device.screenWidth"), 320);
  EXPECT_TRUE(config.value("im").is_null());
}

TEST_F(ConfigTest, ABadFileKeepsTheDefaults) {
  // Has to be a copy: all() returns a reference to the live settings, which would compare equal to
  // itself whatever loadFile() did.
  const Json before = config.all();
  struct Case {
    std::string name, contents;
  } cases[] = {
      {"broken.json", R"({"device": {"screenWidth": 375)"},
      {"array.json", R"([1, 2])"},
      {"text.json", R"("hello")"},
      {"empty.json", ""},
      {"binary.json", std::string("\xFF\xFE\x00{", 4)},
      {"overflow.json", R"({"device": {"screenWidth": 1e400}})"},
      {"negative overflow.json", R"({"net": {"maxAnswerBytes": -1e999}})"},
  };
  // The cases fail in two ways. Broken, empty and binary text does not parse, nor do 1e400 and
  // -1e999, which are beyond the range of a double; the list and the string parse but are not
  // objects.
  for (const auto& c : cases) {
    // Emptied for each case, so the count below is of this file's lines alone.
    logged.clear();
    EXPECT_FALSE(config.loadFile(writeFile(c.name, c.contents))) << c.name;
    EXPECT_EQ(config.all(), before) << c.name;
    EXPECT_EQ(logged.size(), 1u) << c.name;
  }
  EXPECT_FALSE(config.loadFile(paths::join(paths::tmp(), "absent.json")));
  // Whether or not a folder opens as a stream, it yields no JSON object, so the load fails at one
  // check or the other.
  EXPECT_FALSE(config.loadFile(paths::tmp()));  // a folder
  EXPECT_EQ(config.all(), before);
}

TEST_F(ConfigTest, StartUpTakesTheFileFromArgumentsOrEnvironment) {
  std::string fromArg = writeFile("arg.json", R"({"which": "arg"})");
  std::string fromEnv = writeFile("env.json", R"({"which": "env"})");
  setenv("HEARTHLINE_CONFIG", fromEnv.c_str(), 1);

  // Gives "failed" when loading reports false, and "defaults" when it succeeds but no file
  // supplied the key "which".
  auto start = [&](std::vector<std::string> args) {
    config.reset();
    std::vector<char*> argv;
    // The pointers lead into the strings of args, the lambda's own copy, which outlives the call
    // below.
    for (auto& a : args) argv.push_back(a.data());
    bool ok = config.loadFromEnvironment(static_cast<int>(argv.size()), argv.data());
    return ok ? config.string("which", "defaults") : std::string("failed");
  };

  // The environment variable is set during these calls, so "arg" also shows that the command line
  // goes first.
  EXPECT_EQ(start({"hearthline", "--config", fromArg}), "arg");
  EXPECT_EQ(start({"hearthline", "--config=" + fromArg}), "arg");
  EXPECT_EQ(start({"hearthline"}), "env");
  // Failing here, with a good file still named in the environment, shows that a bad --config does
  // not fall back to it.
  EXPECT_EQ(start({"hearthline", "--config"}), "failed");  // no file named
  EXPECT_EQ(start({"hearthline", "--config", fromArg + ".missing"}), "failed");
  // With the command line read elsewhere: the named file, else the environment's.
  auto startWith = [&](const std::string& file) {
    config.reset();
    return config.loadFileOrEnvironment(file) ? config.string("which", "defaults") : std::string("failed");
  };
  EXPECT_EQ(startWith(fromArg), "arg");
  EXPECT_EQ(startWith(""), "env");
  // From here on neither source names a file; start-up still succeeds, with the defaults.
  unsetenv("HEARTHLINE_CONFIG");
  EXPECT_EQ(start({"hearthline"}), "defaults");
  EXPECT_EQ(startWith(""), "defaults");
}

}  // namespace
}  // namespace kit
