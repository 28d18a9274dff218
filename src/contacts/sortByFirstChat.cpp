/*
 * Turns names into index letters and orders address-book groups by them. A name enters
 * indexLetter, which upper-cases it and passes its first UTF-16 unit to pinyinFirstLetter; an
 * ideograph goes on to a letter table that is loaded from the resources at the first such lookup
 * and then kept. Both sort functions take the groups by value, write the letter into each group's
 * front record and sort stably on it. Friend groups get one more pass that moves "#" to the back.
 */
#include "contacts/sortByFirstChat.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace hl::sortByFirstChat {
namespace {

constexpr char16_t kFirstIdeograph = 0x4E00;
constexpr char16_t kLastIdeograph = 0x9FA5;
constexpr std::size_t kTableSize = kLastIdeograph - kFirstIdeograph + 1;  // 20,902

bool pinyinIsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The first letter of each ideograph's reading, read from the resources'
// "pinyin-letters.txt" (scripts/make-pinyin-letters writes it): the 20,902 letters in
// code point order, line breaks between them ignored. A missing or damaged file
// leaves every ideograph under "#" and says so once.
std::array<char, kTableSize> pinyinLoadTable() {
  std::array<char, kTableSize> table;
  table.fill('#');
  const std::string path = kit::paths::join(kit::paths::resources(), kPinyinTableFile);
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::array<char, kTableSize> read;
  std::size_t count = 0;
  for (char c : text) {
    if (c == '\n') continue;
    // The count is tested before the write, so a file that is too long cannot run past the array.
    // A carriage return also counts as damage. Either case sets a count that fails the check
    // below, which discards the partly filled array for the all-"#" one.
    if (!((c >= 'a' && c <= 'z') || c == '#') || count == kTableSize) {
      count = kTableSize + 1;
      break;
    }
    read[count++] = c;
  }
  if (count != kTableSize) {
    kit::log::warning("pinyin: the letter table ", path, " is missing or damaged; Chinese names file under #");
    return table;
  }
  return read;
}

const std::array<char, kTableSize>& pinyinLetterTable() {
  // The static is initialised once even when threads race for it. A failed load is kept too, so a
  // file repaired later is not read until the next start.
  static const std::array<char, kTableSize> table = pinyinLoadTable();
  return table;
}

// Each group is compared by its first record's letter; computing the letters once
// up front gives the order the per-comparison computation gives.
template <class Record>
void pinyinSortGroups(std::vector<std::vector<Record>>& groups, std::optional<std::string> Record::*name) {
  for (auto& group : groups) {
    if (!group.empty()) group.front().m_strFirstChar = indexLetter((group.front().*name).value_or(""));
  }
  auto letterOf = [](const std::vector<Record>& group) {
    return group.empty() ? std::string() : group.front().m_strFirstChar.value_or("");
  };
  std::stable_sort(groups.begin(), groups.end(),
                   [&](const auto& a, const auto& b) { return letterOf(a) < letterOf(b); });
}

}  // namespace

char pinyinFirstLetter(char16_t character) {
  if (character >= kFirstIdeograph && character <= kLastIdeograph) {
    return pinyinLetterTable()[character - kFirstIdeograph];
  }
  if (pinyinIsAsciiLetter(character)) return static_cast<char>(character);
  return '#';
}

std::string indexLetter(std::string_view name) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  if (text.isEmpty()) return "#";
  // Upper-casing comes before the lookup because it can change the first character: "ß" becomes
  // "SS" and files under "S". The root locale keeps "i" from becoming the Turkish dotted capital,
  // which would give "#".
  text.toUpper(icu::Locale::getRoot());
  char letter = pinyinFirstLetter(text.charAt(0));
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return std::string(1, letter);
}

std::vector<std::vector<ADT_JoinedFriendInfo>> sortedFriendArray(
    std::vector<std::vector<ADT_JoinedFriendInfo>> groups) {
  pinyinSortGroups(groups, &ADT_JoinedFriendInfo::m_strNickName);
  auto isHash = [](const std::vector<ADT_JoinedFriendInfo>& g) { return !g.empty() && g.front().m_strFirstChar == "#"; };
  // "#" sorts before "A" in ASCII, so the sort leaves those groups in front. Letters Z, #, A, #
  // become #, #, A, Z and then A, Z, #, #; the partition is stable, so the letter order survives.
  std::stable_partition(groups.begin(), groups.end(), [&](const auto& g) { return !isHash(g); });
  return groups;
}

std::vector<std::vector<ADT_JoinedClassInfo>> sortedSchoolArray(std::vector<std::vector<ADT_JoinedClassInfo>> groups) {
  pinyinSortGroups(groups, &ADT_JoinedClassInfo::m_strSchoolName);
  return groups;
}

}  // namespace hl::sortByFirstChat
