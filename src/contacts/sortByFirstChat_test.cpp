// The pinyin first-letter order of the address book.
#include "contacts/sortByFirstChat.h"

#include <gtest/gtest.h>

#include <set>

namespace hl {
namespace {

using sortByFirstChat::indexLetter;
using sortByFirstChat::pinyinFirstLetter;

TEST(PinyinFirstLetter, GivesTheLetterOfTheReadingOrTheLatinLetterOrHash) {
  struct Case {
    char16_t character;
    char letter;
  };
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
  for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) letters.insert(pinyinFirstLetter(c));
  // No syllable begins with i, u or v.
  EXPECT_EQ(letters, (std::set<char>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'j', 'k', 'l', 'm', 'n',
                                     'o', 'p', 'q', 'r', 's', 't', 'w', 'x', 'y', 'z'}));
}

TEST(IndexLetter, IsTheUpperCaseLetterOfTheFirstCharacterOrHash) {
  struct Case {
    const char* name;
    const char* letter;
  };
  const Case cases[] = {
      {"张三", "Z"}, {"长江", "Z"}, {"重阳", "Z"}, {"alice", "A"}, {"Bob", "B"}, {"王老师", "W"},
      {"", "#"},     {"1号", "#"},  {" 张", "#"},  {"😀 smile", "#"}, {"Ａｌｉｃｅ", "#"}, {"ｚｏｅ", "#"},
      {"ひろし", "#"}, {"김", "#"},   {"㐀", "#"},  {"\xE9\xBE\xA6", "#"},  // U+9FA6
  };
  for (const Case& c : cases) EXPECT_EQ(indexLetter(c.name), c.letter) << c.name;
}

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

}  // namespace
}  // namespace hl
