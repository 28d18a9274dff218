/*
 * Runs UserDefaults against real files and checks both what an instance answers and what a second
 * instance reads back from the same path. The fixture gives each of its tests a folder and a plist
 * path, and most tests write through one instance and then open another to prove that the data
 * reached the disk. The last test works without the fixture: it moves the home folder to see which
 * file standard() uses, and puts it back at the end.
 */
#include "kit/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// Each test gets its own preferences file in a fresh folder of the sandbox.
class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = paths::join(paths::tmp(), std::string("defaults-") + info->name());
    // Files left by an earlier run would be loaded by the constructor and change the results. The
    // folder is then made here because one test writes its plist directly, before any save could
    // create it.
    fs::remove_all(m_dir);
    paths::makePrivateDirectory(m_dir);
    m_path = paths::join(m_dir, "test.plist");
  }

  // Directory order is unspecified, so a comparison with a list is reliable only for a single
  // name, as in the tests below.
  std::vector<std::string> folderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir)) names.push_back(entry.path().filename().string());
    return names;
  }

  std::string m_dir, m_path;
};

TEST_F(UserDefaultsTest, ValuesSurviveANewInstanceReadingTheFile) {
  {
    // The scope ends this instance before the file is read again. The values are already on disk
    // by then, as each setter saves.
    UserDefaults defaults(m_path);
    defaults.setString("KEY_USER_NAME", "王小明");
    defaults.setBool("KEY_AUTO_LOGIN", true);
    defaults.setInteger("KEY_COUNT", -42);
    defaults.setDouble("KEY_RATIO", 0.25);
    defaults.setObject("KEY_CHILDREN", Json::array({"1001", "1002"}));
    defaults.setObject("KEY_USER", Json{{"id", 7}, {"tags", Json::array({true, 2.5})}});
  }
  UserDefaults reread(m_path);
  EXPECT_EQ(reread.stringForKey("KEY_USER_NAME"), "王小明");
  EXPECT_TRUE(reread.boolForKey("KEY_AUTO_LOGIN"));
  EXPECT_EQ(reread.integerForKey("KEY_COUNT"), -42);
  EXPECT_DOUBLE_EQ(reread.doubleForKey("KEY_RATIO"), 0.25);
  EXPECT_EQ(reread.arrayForKey("KEY_CHILDREN"), Json::array({"1001", "1002"}));
  EXPECT_EQ(reread.dictionaryForKey("KEY_USER"), (Json{{"id", 7}, {"tags", Json::array({true, 2.5})}}));
  // The typed readers convert, so integerForKey would also accept a boolean. objectForKey shows
  // the stored type and proves that the file kept booleans, integers and floats apart.
  EXPECT_TRUE(reread.objectForKey("KEY_AUTO_LOGIN").is_boolean());
  EXPECT_TRUE(reread.objectForKey("KEY_COUNT").is_number_integer());
  EXPECT_TRUE(reread.objectForKey("KEY_RATIO").is_number_float());

  // A real XML property list, private to the user, with no temporary files beside it.
  std::ifstream in(m_path);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "<?xml");
  struct stat st {};
  ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
  // The mask keeps only the permission bits of the mode; 0600 is read and write for the owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"test.plist"});
}

// Removes by both routes, by key and by a null value, and checks that a key which was never set
// does no harm to the rest.
TEST_F(UserDefaultsTest, RemovingIsPersisted) {
  UserDefaults defaults(m_path);
  defaults.setString("a", "1");
  defaults.setString("b", "2");
  defaults.setString("c", "3");
  defaults.removeObjectForKey("a");
  defaults.setObject("b", nullptr);  // setObject:nil removes
  defaults.removeObjectForKey("never there");

  UserDefaults reread(m_path);
  EXPECT_FALSE(reread.hasKey("a"));
  EXPECT_FALSE(reread.hasKey("b"));
  EXPECT_EQ(reread.snapshot(), (Json{{"c", "3"}}));
}

// The value is checked in the writing instance and in a new one, because the two must agree: nulls
// go when the value is set, not just when the file is written.
TEST_F(UserDefaultsTest, NullsInsideValuesAreDroppedAtOnce) {
  UserDefaults defaults(m_path);
  defaults.setObject("d", Json{{"keep", 1}, {"gone", nullptr}, {"list", Json::array({nullptr, "x"})}});
  const Json expected = {{"keep", 1}, {"list", Json::array({"x"})}};
  EXPECT_EQ(defaults.dictionaryForKey("d"), expected);
  EXPECT_EQ(UserDefaults(m_path).dictionaryForKey("d"), expected);
}

TEST_F(UserDefaultsTest, ConvenienceReadersConvertAsThePlatformDid) {
  struct Case {
    Json stored;
    std::optional<std::string> text;
    bool flag;
    std::int64_t integer;
    double real;
  };
  // Each row holds a stored value and the answers of the string, bool, integer and double readers.
  // "12.7" reads as the integer 12 but the double 12.7, and the twenty nines saturate as an
  // integer while the double is 1e20. Arrays and dictionaries give no text and the zero values.
  const Case cases[] = {
      {"12", "12", true, 12, 12},
      {" 12abc", " 12abc", true, 12, 12},
      {"-3", "-3", true, -3, -3},
      {"12.7", "12.7", true, 12, 12.7},
      {"0", "0", false, 0, 0},
      {"1", "1", true, 1, 1},
      {"YES", "YES", true, 0, 0},
      {"yes", "yes", true, 0, 0},
      {"true", "true", true, 0, 0},
      {"NO", "NO", false, 0, 0},
      {"abc", "abc", false, 0, 0},
      {"", "", false, 0, 0},
      {"99999999999999999999", "99999999999999999999", true, INT64_MAX, 1e20},
      {5, "5", true, 5, 5},
      {0, "0", false, 0, 0},
      {-1.9, "-1.9", true, -1, -1.9},
      {2.0, "2", true, 2, 2},
      {true, "1", true, 1, 1},
      {false, "0", false, 0, 0},
      {Json::array({1}), std::nullopt, false, 0, 0},
      {Json{{"a", 1}}, std::nullopt, false, 0, 0},
  };
  UserDefaults defaults(m_path);
  for (const auto& c : cases) {
    // The rows share one key, so this also checks that a value can be replaced by one of another
    // type.
    defaults.setObject("k", c.stored);
    SCOPED_TRACE(c.stored.dump());
    EXPECT_EQ(defaults.stringForKey("k"), c.text);
    EXPECT_EQ(defaults.boolForKey("k"), c.flag);
    EXPECT_EQ(defaults.integerForKey("k"), c.integer);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("k"), c.real);
  }
  // Containers answer only their own kind; a missing key answers the zero values.
  defaults.setString("text", "x");
  EXPECT_FALSE(defaults.arrayForKey("text"));
  EXPECT_FALSE(defaults.dictionaryForKey("text"));
  EXPECT_FALSE(defaults.stringForKey("missing"));
  EXPECT_FALSE(defaults.boolForKey("missing"));
  EXPECT_EQ(defaults.integerForKey("missing"), 0);
  EXPECT_EQ(defaults.doubleForKey("missing"), 0);
  EXPECT_TRUE(defaults.objectForKey("missing").is_null());
}

TEST_F(UserDefaultsTest, ADamagedFileIsLoggedAndStartsEmpty) {
  // Three kinds of damage: XML cut off in the middle, a binary header followed by junk, and a
  // sound list of the wrong type. The second has an explicit length of 11 because a NUL follows
  // its first 8 bytes.
  const std::string damaged[] = {
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>cut",
      std::string("bplist00\0\xff\xff", 11),
      // A valid plist, but not a dictionary.
      plist::toXml(Json::array({1, 2})),
  };
  for (const auto& bytes : damaged) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the constructor reads it.
    std::ofstream(m_path, std::ios::binary | std::ios::trunc) << bytes;
    std::vector<std::string> lines;
    // The sink holds a reference to lines, which lives for one round of the loop, so it is taken
    // off again right after the constructor has run.
    log::setSink([&](const std::string& line) { lines.push_back(line); });
    UserDefaults defaults(m_path);
    log::setSink({});
    EXPECT_EQ(defaults.snapshot(), Json::object());
    // Stops the test here on a mismatch, as the next check reads lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(m_path), std::string::npos);

    // The next write replaces the damaged file with a sound one.
    defaults.setInteger("fresh", 1);
    EXPECT_EQ(UserDefaults(m_path).snapshot(), (Json{{"fresh", 1}}));
  }
}

// Four threads with ten keys each make 40 different keys. Each save writes the whole object, so
// the file ends up with all of them only if a change and its save can't be interleaved with those
// of another thread.
TEST_F(UserDefaultsTest, WritesFromManyThreadsAllLand) {
  UserDefaults defaults(m_path);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run; defaults can be a
    // reference since it outlives the joins.
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 10; ++i) defaults.setInteger("t" + std::to_string(t) + "-" + std::to_string(i), i);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(UserDefaults(m_path).snapshot().size(), 40u);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"test.plist"});
}

TEST(UserDefaultsStandard, FollowsTheSandbox) {
  const std::string original = paths::home();
  const std::string first = paths::join(original, "tmp/sandbox-a");
  const std::string second = paths::join(original, "tmp/sandbox-b");
  fs::remove_all(first);
  fs::remove_all(second);

  paths::setHome(first);
  UserDefaults::standard().setString("KEY_WHERE", "a");
  EXPECT_EQ(UserDefaults::standard().path(), paths::join(first, "Library/Preferences/hearthline.plist"));
  EXPECT_TRUE(fs::exists(UserDefaults::standard().path()));

  paths::setHome(second);
  EXPECT_FALSE(UserDefaults::standard().hasKey("KEY_WHERE"));
  UserDefaults::standard().setString("KEY_WHERE", "b");

  paths::setHome(first);
  // standard() opens a new instance on the return to the first folder, so this value comes from
  // the file written earlier.
  EXPECT_EQ(UserDefaults::standard().stringForKey("KEY_WHERE"), "a");

  // The home folder holds for the whole process, so it is restored for tests that run later.
  paths::setHome(original);
}

}  // namespace
}  // namespace kit
