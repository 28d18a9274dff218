// The pinyin first-letter order of the address book.
#include "contacts/sortByFirstChat.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "kit/foundation/Paths.h"

namespace hl {
namespace {

using sortByFirstChat::indexLetter;
using sortByFirstChat::pinyinFirstLetter;

TEST(PinyinFirstLetter, GivesTheLetterOfTheReadingOrTheLatinLetterOrHash) {
  struct Case {
    char16_t character;
    char letter;
  };
  // The cases sit on the edges of the table: 一 is U+4E00 and 龥 is U+9FA5, its two ends, while
  // 0x9FA6 is the first code past it and 㐀 and 〇 are Chinese characters outside the range. 0x0141
  // and 0x0161 have the low bytes of "A" and "a", so narrowing to char before the range check
  // would turn them into letters. 0xD83D is half of a surrogate pair.
  const Case cases[] = {
      // Ideographs, among them characters with several readings.
      {u'一', 'y'}, {u'丁', 'd'}, {u'七', 'q'}, {u'长', 'z'}, {u'重', 'z'}, {u'藏', 'z'}, {u'翟', 'z'},
      {u'曾', 'c'}, {u'朝', 'c'}, {u'仇', 'c'}, {u'查', 'c'}, {u'单', 'd'}, {u'给', 'j'}, {u'厦', 's'},
      {u'覃', 't'}, {u'哦', 'e'}, {u'欧', 'o'}, {u'龥', 'y'}, {u'张', 'z'}, {u'王', 'w'}, {u'李', 'l'},
      {u'安', 'a'}, {u'女', 'n'},
      // Latin letters are their own letter.
      {u'a', 'a'}, {u'z', 'z'}, {u'A', 'A'}, {u'Z', 'Z'},
      // Everything else.
      {u'0', '#'}, {u'9', '#'}, {u' ', '#'}, {u'!', '#'}, {u'_', '#'}, {u'Ａ', '#'}, {u'ａ', '#'},
      {u'あ', '#'}, {u'ア', '#'}, {u'한', '#'}, {u'㐀', '#'}, {0x9FA6, '#'}, {0x9FFF, '#'}, {0xD83D, '#'},
      {u'é', '#'}, {0x0141, '#'}, {0x0161, '#'}, {u'〇', '#'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pinyinFirstLetter(c.character), c.letter) << std::hex << static_cast<int>(c.character);
  }
}

TEST(PinyinFirstLetter, EveryIdeographHasTheFirstLetterOfAPinyinSyllable) {
  std::set<char> letters;
  std::vector<char16_t> withoutReading;
  // The 16-bit counter can use <= here because the last value, 0x9FA5, is well below 0xFFFF and
  // cannot wrap.
  for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
    char letter = pinyinFirstLetter(c);
    if (letter == '#') {
      withoutReading.push_back(c);
    } else {
      letters.insert(letter);
    }
  }
  // No syllable begins with i, u or v.
  EXPECT_EQ(letters, (std::set<char>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'j', 'k', 'l', 'm', 'n',
                                     'o', 'p', 'q', 'r', 's', 't', 'w', 'x', 'y', 'z'}));
  // Only two characters made in Japan have no Mandarin reading at all; the unit
  // characters of two syllables file under their first.
  EXPECT_EQ(withoutReading, (std::vector<char16_t>{u'桛', u'烪'}));
  EXPECT_EQ(pinyinFirstLetter(u'兙'), 's');
  EXPECT_EQ(pinyinFirstLetter(u'嗧'), 'j');
  EXPECT_EQ(pinyinFirstLetter(u'瓱'), 'm');
}

TEST(PinyinFirstLetter, TheTableFileHoldsOneLetterPerIdeographInLinesOf64) {
  std::ifstream in(kit::paths::join(kit::paths::resources(), sortByFirstChat::kPinyinTableFile));
  std::string line;
  std::string letters;
  int lines = 0;
  // getline removes the line feed but would leave a carriage return, which would then count
  // towards the line length and the letter total.
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_LE(line.size(), 64u) << "line " << lines;
    letters += line;
  }
  // This must stop the test: the samples below pair offset i with code point 0x4E00 + i, which
  // means nothing if letters are missing or extra. A file that cannot be opened ends here with
  // size 0.
  ASSERT_EQ(letters.size(), 20902u);
  // 326 full lines hold 20,864 letters and the last one holds the remaining 38, which makes 327
  // lines for 20,902.
  EXPECT_EQ(lines, 327);
  // A step of 997 takes 21 samples, from offset 0 to 19,940. As it is no multiple of 64, the
  // samples fall in different columns of the file's lines.
  for (std::size_t i = 0; i < letters.size(); i += 997) {
    EXPECT_EQ(letters[i], pinyinFirstLetter(static_cast<char16_t>(0x4E00 + i))) << i;
  }
}

TEST(IndexLetter, IsTheUpperCaseLetterOfTheFirstCharacterOrHash) {
  struct Case {
    const char* name;
    const char* letter;
  };
  // The name is not trimmed, so a leading space decides the letter and " 张" gives "#". An emoji is
  // looked up by its first surrogate alone. Full-width letters stay full-width when upper-cased,
  // so they remain outside the ASCII range.
  const Case cases[] = {
      {"张三", "Z"}, {"长江", "Z"}, {"重阳", "Z"}, {"alice", "A"}, {"Bob", "B"}, {"王老师", "W"},
      {"", "#"},     {"1号", "#"},  {" 张", "#"},  {"😀 smile", "#"}, {"Ａｌｉｃｅ", "#"}, {"ｚｏｅ", "#"},
      {"ひろし", "#"}, {"김", "#"},   {"㐀", "#"},  {"\xE9\xBE\xA6", "#"},  // U+9FA6
  };
  for (const Case& c : cases) EXPECT_EQ(indexLetter(c.name), c.letter) << c.name;
}

// Sets the nickname alone and leaves m_strFirstChar empty, so a test can tell which records the
// sort has marked.
std::vector<ADT_JoinedFriendInfo> groupOf(std::initializer_list<const char*> names) {
  std::vector<ADT_JoinedFriendInfo> group;
  for (const char* name : names) {
    ADT_JoinedFriendInfo f;
    f.m_strNickName = name;
    group.push_back(f);
  }
  return group;
}

TEST(SortedFriendArray, OrdersGroupsByLetterWithTheHashGroupsLast) {
  // "赵六" leads its group, so that group files under Z whatever follows it. The two "#" groups come
  // in the order "9 lives", "# first" and must keep it, which checks that both the sort and the
  // partition are stable.
  std::vector<std::vector<ADT_JoinedFriendInfo>> groups = {
      groupOf({"9 lives"}), groupOf({"赵六", "Zed"}), groupOf({"# first"}), groupOf({"安安"}), groupOf({"bob"}),
  };
  std::vector<std::vector<ADT_JoinedFriendInfo>> sorted = sortByFirstChat::sortedFriendArray(groups);
  std::vector<std::string> order;
  for (const auto& g : sorted) order.push_back(*g.front().m_strNickName + "/" + *g.front().m_strFirstChar);
  EXPECT_EQ(order, (std::vector<std::string>{"安安/A", "bob/B", "赵六/Z", "9 lives/#", "# first/#"}));
  EXPECT_EQ(sorted[2][1].m_strFirstChar, std::nullopt);  // only each group's first friend is marked
  EXPECT_TRUE(sortByFirstChat::sortedFriendArray({}).empty());
}

std::vector<ADT_JoinedClassInfo> schoolsOf(std::initializer_list<const char*> names) {
  std::vector<ADT_JoinedClassInfo> group;
  for (const char* name : names) {
    ADT_JoinedClassInfo school;
    school.m_strSchoolName = name;
    group.push_back(school);
  }
  return group;
}

TEST(SortedSchoolArray, OrdersGroupsByTheSchoolNamesLetterWithTheHashGroupFirst) {
  struct Case {
    const char* name;
    std::vector<std::vector<ADT_JoinedClassInfo>> groups;
    std::vector<std::string> order;  // first school's name / letter
  };
  // Letters come from single characters, not words: "重庆一中" files under Z although the city is read
  // Chongqing, and "厦门实验" under S although that city is Xiamen. Expectations here follow the
  // table, not the spoken name.
  const Case cases[] = {
      {"letters and hash",
       {schoolsOf({"重庆一中", "Zion"}), schoolsOf({"北京四中"}), schoolsOf({"3rd school"}), schoolsOf({"anhui"}),
        schoolsOf({"厦门实验"})},
       {"3rd school/#", "anhui/A", "北京四中/B", "厦门实验/S", "重庆一中/Z"}},
      // Equal letters keep their order; a name without characters files under "#".
      {"stable", {schoolsOf({"朝阳"}), schoolsOf({"曾厝垵"}), schoolsOf({""})}, {"/#", "朝阳/C", "曾厝垵/C"}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    auto sorted = sortByFirstChat::sortedSchoolArray(c.groups);
    std::vector<std::string> order;
    // The "-" stands in for a letter that was not set, so a front record the sort missed shows up
    // as a mismatch in the compared text.
    for (const auto& g : sorted) order.push_back(*g.front().m_strSchoolName + "/" + g.front().m_strFirstChar.value_or("-"));
    EXPECT_EQ(order, c.order) << c.name;
  }
  auto sorted = sortByFirstChat::sortedSchoolArray({schoolsOf({"长安", "北"})});
  EXPECT_EQ(sorted[0][1].m_strFirstChar, std::nullopt);  // only each group's first school is marked
}

TEST(SafeObjectAtIndex, AnswersTheElementBelowTheCountAndNothingElse) {
  const std::vector<std::string> three = {"a", "b", "c"};
  const std::vector<std::string> none;
  struct Case {
    const std::vector<std::string>* array;
    std::size_t index;
    const char* want;  // null: nothing
  };
  // Index 3 equals the count and is the first one refused. Converting -1 gives the largest size_t,
  // the value a negative index turns into, and it must be refused as well.
  const Case cases[] = {
      {&three, 0, "a"}, {&three, 2, "c"}, {&three, 3, nullptr}, {&three, static_cast<std::size_t>(-1), nullptr},
      {&none, 0, nullptr},
  };
  for (const Case& c : cases) {
    const std::string* got = sortByFirstChat::safeObjectAtIndex(*c.array, c.index);
    if (c.want) {
      // A null result has to end the test here, since the next line dereferences the pointer.
      ASSERT_NE(got, nullptr) << c.index;
      EXPECT_EQ(*got, c.want);
    } else {
      EXPECT_EQ(got, nullptr) << c.index;
    }
  }
  // A non-const vector selects the overload that returns a mutable pointer. Writing through it
  // must change the vector's own element, not a copy.
  std::vector<int> numbers = {1, 2};
  *sortByFirstChat::safeObjectAtIndex(numbers, 1) = 5;
  EXPECT_EQ(numbers[1], 5);
}

}  // namespace
}  // namespace hl
