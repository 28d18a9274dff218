#include "contacts/sortByFirstChat.h"

#include <unicode/alphaindex.h>
#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "kit/foundation/Log.h"

namespace hl::sortByFirstChat {
namespace {

constexpr char16_t kFirstIdeograph = 0x4E00;
constexpr char16_t kLastIdeograph = 0x9FA5;
constexpr std::size_t kTableSize = kLastIdeograph - kFirstIdeograph + 1;  // 20,902

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char lower(char16_t c) { return static_cast<char>(c | 0x20); }

// Characters with several readings carry the letter of one of them. The
// transliteration below picks ICU's most common reading; for these characters the
// address book has always filed them under the letter of another reading (藏 zàng,
// 翟 zhái, 给 jǐ, 哦 é), and users expect their contacts where they were.
struct Preferred {
  char16_t character;
  char letter;
};
constexpr Preferred kPreferredReadings[] = {
    {0x85CF, 'z'},  // 藏
    {0x7FDF, 'z'},  // 翟
    {0x7ED9, 'j'},  // 给
    {0x54E6, 'e'},  // 哦
};

// The first letter of each ideograph's reading, computed from ICU's Han-to-Latin
// transliteration (its Mandarin readings from the Unihan data). The few ideographs
// ICU has no reading for (units of measure coined in Japan, such as 兙) take the
// letter of the bucket ICU's Chinese alphabetic index files them under.
std::array<char, kTableSize> buildTable() {
  std::array<char, kTableSize> table;
  table.fill('#');
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> toLatin(
      icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !toLatin) {
    kit::log::warning("pinyin: ICU's Han-Latin transliterator is unavailable (", u_errorName(status),
                    "); Chinese names file under #");
    return table;
  }
  std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> index;
  for (std::size_t i = 0; i < kTableSize; ++i) {
    icu::UnicodeString text(static_cast<UChar>(kFirstIdeograph + i));
    toLatin->transliterate(text);
    char16_t first = text.isEmpty() ? 0 : text.charAt(0);
    if (isAsciiLetter(first)) {
      table[i] = lower(first);
      continue;
    }
    if (!index) {
      UErrorCode indexStatus = U_ZERO_ERROR;
      icu::AlphabeticIndex builder(icu::Locale::getChinese(), indexStatus);
      index.reset(builder.buildImmutableIndex(indexStatus));
      if (U_FAILURE(indexStatus)) index.reset();
      if (!index) continue;
    }
    UErrorCode bucketStatus = U_ZERO_ERROR;
    icu::UnicodeString character(static_cast<UChar>(kFirstIdeograph + i));
    int32_t bucket = index->getBucketIndex(character, bucketStatus);
    const icu::AlphabeticIndex::Bucket* found = U_SUCCESS(bucketStatus) ? index->getBucket(bucket) : nullptr;
    if (found && found->getLabel().length() == 1 && isAsciiLetter(found->getLabel().charAt(0))) {
      table[i] = lower(found->getLabel().charAt(0));
    }
  }
  for (const Preferred& p : kPreferredReadings) table[p.character - kFirstIdeograph] = p.letter;
  return table;
}

const std::array<char, kTableSize>& letterTable() {
  static const std::array<char, kTableSize> table = buildTable();
  return table;
}

}  // namespace

char pinyinFirstLetter(char16_t character) {
  if (character >= kFirstIdeograph && character <= kLastIdeograph) {
    return letterTable()[character - kFirstIdeograph];
  }
  if (isAsciiLetter(character)) return static_cast<char>(character);
  return '#';
}

std::string indexLetter(std::string_view name) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  if (text.isEmpty()) return "#";
  text.toUpper(icu::Locale::getRoot());
  char letter = pinyinFirstLetter(text.charAt(0));
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return std::string(1, letter);
}

std::vector<std::vector<ADT_JoinedFriendInfo>> sortedFriendArray(
    std::vector<std::vector<ADT_JoinedFriendInfo>> groups) {
  // Each group is compared by its first friend's letter; computing the letters once
  // up front gives the order the platform's comparator gave.
  for (auto& group : groups) {
    if (!group.empty()) group.front().m_strFirstChar = indexLetter(group.front().m_strNickName.value_or(""));
  }
  auto letterOf = [](const std::vector<ADT_JoinedFriendInfo>& group) {
    return group.empty() ? std::string() : group.front().m_strFirstChar.value_or("");
  };
  std::stable_sort(groups.begin(), groups.end(),
                   [&](const auto& a, const auto& b) { return letterOf(a) < letterOf(b); });
  std::stable_partition(groups.begin(), groups.end(), [&](const auto& g) { return letterOf(g) != "#"; });
  return groups;
}

}  // namespace hl::sortByFirstChat
