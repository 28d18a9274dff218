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

// --- Damaged binary files -------------------------------------------------------------------

// A binary plist of the given objects (raw bytes, marker first) with one-byte offsets
// and references unless told otherwise.
std::string binaryPlist(const std::vector<std::string>& objects, std::uint64_t top = 0, int offsetSize = 1,
                        int refSize = 1, std::optional<std::uint64_t> count = std::nullopt) {
  auto be = [](std::string& out, std::uint64_t v, int size) {
    for (int i = size - 1; i >= 0; --i) out += static_cast<char>(i >= 8 ? 0 : (v >> (8 * i)) & 0xFF);
  };
  std::string out = "bplist00";
  std::vector<std::uint64_t> offsets;
  for (const auto& object : objects) {
    offsets.push_back(out.size());
    out += object;
  }
  std::uint64_t tableAt = out.size();
  for (std::uint64_t offset : offsets) be(out, offset, offsetSize);
  out += std::string(6, '\0');
  out += static_cast<char>(offsetSize);
  out += static_cast<char>(refSize);
  be(out, count.value_or(objects.size()), 8);
  be(out, top, 8);
  be(out, tableAt, 8);
  return out;
}

std::string plistFromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

TEST(PropertyList, OwnBinaryReaderReadsEveryKind) {
  using namespace std::string_literals;
  // {"a": [1, -1 (8 bytes), 2.5, true, false, "é" (UTF-16), data 00 01, UID 7, 2001-01-02 date]}
  std::string file = binaryPlist({"\xD1\x01\x02"s, "\x51\x61"s,
                                  "\xA9\x03\x04\x05\x06\x07\x08\x09\x0A\x0B"s, "\x10\x01"s,
                                  "\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, "\x23\x40\x04\x00\x00\x00\x00\x00\x00"s,
                                  "\x09"s, "\x08"s, "\x61\x00\xE9"s, "\x42\x00\x01"s, "\x80\x07"s,
                                  "\x33\x40\xF5\x18\x00\x00\x00\x00\x00"s});
  std::optional<Json> value = plist::parse(file);
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, (Json{{"a", Json::array({1, -1, 2.5, true, false, "é", "AAE=", 7, "2001-01-02T00:00:00Z"})}}));
}

// Damaged and hostile binary files: each is refused, none crashes (the sanitizer
// build runs this table).
TEST(PropertyList, DamagedBinaryFilesAreRefused) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string ok = binaryPlist({"\xD1\x01\x02"s, "\x51\x61"s, "\x10\x05"s});
  ASSERT_EQ(plist::parse(ok), (Json{{"a", 5}}));
  const Case cases[] = {
      // A four-entry dictionary whose key objects include a one-byte ASCII text
      // holding 0x91 and whose table points two key slots at one object (it tripped
      // an assertion inside libplist).
      {"found in the field",
       plistFromHex("62706c6973743030d40102030405060b0e51615191516351651001a40708090a233ff8000000000000095178420001d10c0d51"
               "643341c1de0c40000000624e2d65870811131117191b20292a2c2f33343d0000000000000101000000000000000f000000"
               "00000000000000000000000042")},
      {"a key that is a number", binaryPlist({"\xD1\x01\x02"s, "\x10\x01"s, "\x10\x05"s})},
      {"a key that is a dictionary", binaryPlist({"\xD1\x00\x01"s, "\x10\x05"s})},
      {"a key that is data", binaryPlist({"\xD1\x01\x02"s, "\x41\x61"s, "\x10\x05"s})},
      {"an ASCII text above 0x7F", binaryPlist({"\xD1\x01\x02"s, "\x51\x91"s, "\x10\x05"s})},
      {"a dictionary holding itself", binaryPlist({"\xD1\x01\x00"s, "\x51\x61"s})},
      {"two arrays holding each other", binaryPlist({"\xA1\x01"s, "\xA1\x00"s})},
      {"a reference past the table", binaryPlist({"\xA1\x07"s})},
      {"an offset past the objects", [&] { std::string b = ok; b[ok.size() - 32 - 3] = '\x70'; return b; }()},
      {"an offset into the header", [&] { std::string b = ok; b[ok.size() - 32 - 3] = '\x02'; return b; }()},
      {"a table past the end", binaryPlist({"\x10\x01"s}, 0, 1, 1, 1000)},
      {"a top object past the table", binaryPlist({"\x10\x01"s}, 5)},
      {"offsets of nine bytes", binaryPlist({"\x10\x01"s}, 0, 9)},
      {"references of no bytes", binaryPlist({"\x10\x01"s}, 0, 1, 0)},
      {"a huge array count", binaryPlist({"\xAF\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"s, "\x10\x01"s})},
      {"a huge dictionary count", binaryPlist({"\xDF\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x01"s, "\x51\x61"s})},
      {"a huge text length", binaryPlist({"\x5F\x12\x7F\xFF\xFF\xFF" "abc"s})},
      {"a huge object count", binaryPlist({"\x10\x01"s}, 0, 1, 1, 0xFFFFFFFFFFFFFFFFull)},
      {"a count that is no integer", binaryPlist({"\xAF\x23\x01"s, "\x10\x01"s})},
      {"a real of two bytes", binaryPlist({"\x21\x00\x00"s})},
      {"an integer cut short", binaryPlist({"\x13\x00"s})},
      {"a date of NaN", binaryPlist({"\x33\x7F\xF8\x00\x00\x00\x00\x00\x00"s})},
      {"a date beyond year 9999", binaryPlist({"\x33\x43\x00\x00\x00\x00\x00\x00\x00"s})},
      {"null", binaryPlist({"\x00"s})},
      {"an unknown marker", binaryPlist({"\x70"s})},
  };
  for (const auto& c : cases) EXPECT_FALSE(plist::parse(c.bytes)) << c.what;

  // 64 levels of arrays each holding the next twice: 2^64 values spelled out by a
  // file of a few hundred bytes.
  std::vector<std::string> levels;
  for (int i = 0; i < 64; ++i) levels.push_back(std::string("\xA2") + static_cast<char>(i + 1) + static_cast<char>(i + 1));
  levels.push_back("\x10\x01"s);
  EXPECT_FALSE(plist::parse(binaryPlist(levels)));
}

// A real defaults file cut at every length, and with every byte of its offset table
// and trailer changed: never a crash, and a cut file is never read.
TEST(PropertyList, TruncatedAndAlteredDefaultsFilesDoNotCrash) {
  std::string dir = freshFolder();
  std::string xml = paths::join(dir, "defaults.plist");
  std::string bin = paths::join(dir, "defaults.bplist");
  ASSERT_TRUE(plist::writeFile(xml, sample()));
  ASSERT_TRUE(run("plistutil -i '" + xml + "' -o '" + bin + "' -f bin"));
  const std::string whole = readAll(bin);
  ASSERT_TRUE(plist::parse(whole));
  for (std::size_t n = 0; n < whole.size(); ++n) EXPECT_FALSE(plist::parse(whole.substr(0, n))) << n;

  const std::size_t tableAt = static_cast<std::size_t>(static_cast<unsigned char>(whole[whole.size() - 1]));
  for (std::size_t at = std::min(tableAt, whole.size()); at < whole.size(); ++at) {
    for (unsigned char v : {0x00, 0x01, 0x08, 0x7F, 0xFF}) {
      std::string altered = whole;
      altered[at] = static_cast<char>(v);
      (void)plist::parse(altered);  // read or refused, but no crash
    }
  }
  const std::string text = readAll(xml);
  for (std::size_t n = 0; n < text.size(); n += 7) (void)plist::parse(text.substr(0, n));
}

TEST(PropertyList, AnUnreadableStateFileIsMovedAside) {
  std::string dir = freshFolder();
  std::string path = paths::join(dir, "state.plist");
  // No file: nothing read, nothing made.
  EXPECT_FALSE(plist::readOrSetAside(path));
  EXPECT_TRUE(fs::is_empty(dir));

  // A good dictionary stays where it is.
  ASSERT_TRUE(plist::writeFile(path, Json{{"a", 1}}));
  EXPECT_EQ(plist::readOrSetAside(path), (Json{{"a", 1}}));
  EXPECT_TRUE(fs::exists(path));

  // Damage, and a plist that holds no dictionary, are each moved aside unchanged.
  const std::string damaged[] = {std::string("bplist00\xD4\x01\x02", 11), plist::toXml(Json::array({1, 2}))};
  for (const auto& bytes : damaged) {
    writeAll(path, bytes);
    EXPECT_FALSE(plist::readOrSetAside(path));
    EXPECT_FALSE(fs::exists(path));
  }
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    EXPECT_EQ(name.rfind("state.plist.damaged-", 0), 0u) << name;
    kept.push_back(readAll(entry.path().string()));
  }
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> expected(std::begin(damaged), std::end(damaged));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
}

}  // namespace
}  // namespace kit
