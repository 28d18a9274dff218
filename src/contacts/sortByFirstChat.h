#pragma once
// The pinyin first-letter order of the address book: the index letter of a
// character and of a name, the order of friend groups by letter with the "#" group
// last and of school groups by letter, and element access that answers nothing past
// the end. Free functions; safe on any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/ADT_JoinedClassInfo.h"
#include "contacts/ADT_JoinedFriendInfo.h"

namespace hl::sortByFirstChat {

// The letter table among the resources: one letter per ideograph U+4E00 to U+9FA5
// in code point order (line breaks ignored), "#" where a character has no reading.
inline constexpr const char* kPinyinTableFile = "pinyin-letters.txt";

// The sort letter of one UTF-16 character: for the CJK ideographs U+4E00 to U+9FA5
// the lower-case letter that begins the character's Hanyu Pinyin reading; an ASCII
// letter ("a"-"z", "A"-"Z") is its own letter; every other character gives '#'.
// One table lookup (the table is read once, on first use, from kPinyinTableFile).
char pinyinFirstLetter(char16_t character);

// The index letter of a name: the whole name upper-cased, its first UTF-16
// character looked up and upper-cased: "A" to "Z", or "#" (also for an empty name).
std::string indexLetter(std::string_view name);

// Groups of friends (each non-empty; its first friend stands for the group) in
// index-letter order with every "#" group moved to the end, the other groups in
// letter order. Sets m_strFirstChar of each group's first friend.
std::vector<std::vector<ADT_JoinedFriendInfo>> sortedFriendArray(
    std::vector<std::vector<ADT_JoinedFriendInfo>> groups);

// Groups of schools (each non-empty) in index-letter order of their first school's
// m_strSchoolName, "#" groups included where they sort (first). Sets m_strFirstChar
// of each group's first school.
std::vector<std::vector<ADT_JoinedClassInfo>> sortedSchoolArray(std::vector<std::vector<ADT_JoinedClassInfo>> groups);

// The element at `index`, or null at or past the end.
template <class T>
const T* safeObjectAtIndex(const std::vector<T>& array, std::size_t index) {
  return index < array.size() ? &array[index] : nullptr;
}
template <class T>
T* safeObjectAtIndex(std::vector<T>& array, std::size_t index) {
  return index < array.size() ? &array[index] : nullptr;
}

}  // namespace hl::sortByFirstChat
