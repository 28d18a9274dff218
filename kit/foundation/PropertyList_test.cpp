#include "kit/foundation/PropertyList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Paths.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test inside the sandbox.
std::string freshFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string dir = paths::join(paths::tmp(), std::string("plist-") + info->test_suite_name() + "-" + info->name());
  fs::remove_all(dir);
  paths::makePrivateDirectory(dir);
  return dir;
}

// Runs a shell command; its standard output, or nullopt when it fails.
std::optional<std::string> run(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  int status = ::pclose(pipe);
  if (status != 0) return std::nullopt;
  return out;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every kind of value the app stores, nested.
Json sample() {
  return Json{
      {"name", "张老师 😀 <b>&amp;</b>"},
      {"count", 42},
      {"negative", -7},
      {"large", 9007199254740993LL},
      {"ratio", 0.1},
      {"whole real", 2.0},
      {"on", true},
      {"off", false},
      {"empty text", ""},
      {"list", Json::array({1, "two", 3.5, false, Json::object()})},
      {"nested", Json{{"inner", Json::array({Json{{"deep", "yes"}}})}, {"empty", Json::array()}}},
  };
}

// Same value and same kinds all the way down (nlohmann's == treats 2 and 2.0 as equal).
void expectSameTypes(const Json& expected, const Json& actual, const std::string& where = "$") {
  ASSERT_EQ(expected.type(),
            actual.type() == Json::value_t::number_unsigned ? Json::value_t::number_integer : actual.type())
      << where;
  if (expected.is_object()) {
    ASSERT_EQ(expected.size(), actual.size()) << where;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      ASSERT_TRUE(actual.contains(it.key())) << where << "." << it.key();
      expectSameTypes(*it, actual[it.key()], where + "." + it.key());
    }
  } else if (expected.is_array()) {
    ASSERT_EQ(expected.size(), actual.size()) << where;
    for (std::size_t i = 0; i < expected.size(); ++i)
      expectSameTypes(expected[i], actual[i], where + "[" + std::to_string(i) + "]");
  } else {
    EXPECT_EQ(expected, actual) << where;
  }
}

TEST(PropertyList, RoundTripKeepsValuesAndKinds) {
  std::optional<Json> back = plist::parse(plist::toXml(sample()));
  ASSERT_TRUE(back);
  expectSameTypes(sample(), *back);
}

TEST(PropertyList, NullsInsideContainersAreDropped) {
  Json value = {{"keep", 1}, {"gone", nullptr}, {"list", Json::array({1, nullptr, 2})}};
  std::optional<Json> back = plist::parse(plist::toXml(value));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (Json{{"keep", 1}, {"list", Json::array({1, 2})}}));
  EXPECT_EQ(plist::toXml(nullptr), "");
  EXPECT_FALSE(plist::writeFile(paths::join(freshFolder(), "null.plist"), nullptr));
}

TEST(PropertyList, PlistutilReadsWhatWeWrite) {
  std::string dir = freshFolder();
  std::string xml = paths::join(dir, "ours.plist");
  std::string bin = paths::join(dir, "converted.bplist");
  std::string again = paths::join(dir, "again.plist");
  ASSERT_TRUE(plist::writeFile(xml, sample()));

  // An independent reader converts our XML to binary and back to XML.
  ASSERT_TRUE(run("plistutil -i '" + xml + "' -o '" + bin + "' -f bin"));
  ASSERT_TRUE(run("plistutil -i '" + bin + "' -o '" + again + "' -f xml"));
  EXPECT_EQ(readAll(bin).substr(0, 8), "bplist00");

  std::optional<Json> fromBinary = plist::readFile(bin);
  ASSERT_TRUE(fromBinary);
  expectSameTypes(sample(), *fromBinary);
  std::optional<Json> fromXml = plist::readFile(again);
  ASSERT_TRUE(fromXml);
  expectSameTypes(sample(), *fromXml);

  // plistutil's own XML states the kinds we meant.
  std::string text = readAll(again);
  EXPECT_NE(text.find("<key>count</key>\n\t<integer>42</integer>"), std::string::npos) << text;
  EXPECT_NE(text.find("<key>negative</key>\n\t<integer>-7</integer>"), std::string::npos) << text;
  EXPECT_NE(text.find("<key>whole real</key>\n\t<real>2"), std::string::npos) << text;
  EXPECT_NE(text.find("<key>on</key>\n\t<true/>"), std::string::npos) << text;
  EXPECT_NE(text.find("张老师 😀 &lt;b&gt;&amp;amp;&lt;/b&gt;"), std::string::npos) << text;
}

TEST(PropertyList, ReadsBinaryWithDatesAndData) {
  std::string dir = freshFolder();
  std::string xml = paths::join(dir, "in.plist");
  std::string bin = paths::join(dir, "in.bplist");
  writeAll(xml,
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\"><dict>"
           "<key>when</key><date>2014-01-02T03:04:05Z</date>"
           "<key>bytes</key><data>aGVsbG8=</data>"
           "<key>n</key><integer>-12</integer>"
           "</dict></plist>\n");
  ASSERT_TRUE(run("plistutil -i '" + xml + "' -o '" + bin + "' -f bin"));
  for (const std::string& path : {xml, bin}) {
    std::optional<Json> value = plist::readFile(path);
    ASSERT_TRUE(value) << path;
    EXPECT_EQ(*value, (Json{{"when", "2014-01-02T03:04:05Z"}, {"bytes", "aGVsbG8="}, {"n", -12}})) << path;
  }
}

TEST(PropertyList, DamagedInputIsRefused) {
  std::string xml = plist::toXml(sample());
  const std::string cases[] = {
      "",
      "not a plist at all",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",  // cut short
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</dict></plist>",
      "bplist00\x01\x02\x03",  // binary header, garbage body
      xml.substr(0, xml.size() / 2),
  };
  for (const auto& bytes : cases) {
    EXPECT_FALSE(plist::parse(bytes)) << bytes.substr(0, 80);
  }
  EXPECT_FALSE(plist::readFile(paths::join(freshFolder(), "missing.plist")));
}

// `levels` arrays nested in one another, as XML.
std::string nestedXml(int levels) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
  for (int i = 0; i < levels; ++i) out += "<array>";
  out += "<string>core</string>";
  for (int i = 0; i < levels; ++i) out += "</array>";
  return out + "</plist>\n";
}

// A binary plist of `levels` arrays, each holding the next; with `cycle` the last
// holds the first again.
std::string nestedBinary(std::uint32_t levels, bool cycle) {
  auto be32 = [](std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  std::string out = "bplist00";
  std::vector<std::uint32_t> offsets;
  for (std::uint32_t i = 0; i < levels; ++i) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    bool last = i + 1 == levels;
    if (last && !cycle) {
      out += '\xA0';
    } else {
      out += '\xA1';
      be32(out, last ? 0 : i + 1);
    }
  }
  std::uint32_t tableAt = static_cast<std::uint32_t>(out.size());
  for (std::uint32_t offset : offsets) be32(out, offset);
  out += std::string(6, '\0');
  out += '\x04';  // offset size
  out += '\x04';  // reference size
  auto be64 = [&](std::uint64_t v) {
    be32(out, static_cast<std::uint32_t>(v >> 32));
    be32(out, static_cast<std::uint32_t>(v));
  };
  be64(levels);
  be64(0);
  be64(tableAt);
  return out;
}

TEST(PropertyList, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  // A sane depth reads in both forms...
  auto shallow = plist::parse(nestedXml(200));
  ASSERT_TRUE(shallow);
  EXPECT_EQ((*shallow)[0][0][0].size(), 1u);
  EXPECT_TRUE(plist::parse(nestedBinary(200, false)));
  // ...a hostile one is refused before the library recurses into it.
  EXPECT_FALSE(plist::parse(nestedXml(300)));
  EXPECT_FALSE(plist::parse(nestedXml(200000)));
  EXPECT_FALSE(plist::parse(nestedBinary(300, false)));
  EXPECT_FALSE(plist::parse(nestedBinary(200000, false)));
  EXPECT_FALSE(plist::parse(nestedBinary(3, true)));

  // Writing refuses what reading would refuse, rather than cutting it short.
  Json deep = "core";
  for (int i = 0; i < 300; ++i) deep = Json::array({deep});
  EXPECT_EQ(plist::toXml(deep), "");
  EXPECT_FALSE(plist::writeFile(paths::join(freshFolder(), "deep.plist"), deep));
}

TEST(PropertyList, WritesAtomicallyAndPrivately) {
  std::string dir = freshFolder();
  std::string path = paths::join(dir, "prefs.plist");
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(plist::writeFile(path, Json{{"round", i}}));
  EXPECT_EQ(plist::readFile(path), (Json{{"round", 4}}));

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  // A failed write (the target is a folder) reports false and leaves no temporary file.
  std::string blocked = paths::join(dir, "blocked.plist");
  fs::create_directory(blocked);
  writeAll(paths::join(blocked, "x"), "x");
  EXPECT_FALSE(plist::writeFile(blocked, Json{{"a", 1}}));
  // Into a folder that does not exist: false, nothing created.
  EXPECT_FALSE(plist::writeFile(paths::join(dir, "no/such/folder.plist"), Json{{"a", 1}}));

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"blocked.plist", "prefs.plist"}));
}

}  // namespace
}  // namespace kit
