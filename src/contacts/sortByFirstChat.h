#pragma once
// The pinyin first-letter order of the address book: the index letter of a
// character and of a name, and the order of friend groups by letter with the "#"
// group last. Free functions; safe on any thread.
#include <string>
#include <string_view>
#include <vector>

#include "contacts/ADT_JoinedFriendInfo.h"

namespace hl::sortByFirstChat {

// The sort letter of one UTF-16 character: for the CJK ideographs U+4E00 to U+9FA5
// the lower-case letter that begins the character's Hanyu Pinyin reading; an ASCII
// letter ("a"-"z", "A"-"Z") is its own letter; every other character gives '#'.
// One table lookup (the table is built once, on first use).
char pinyinFirstLetter(char16_t character);

// The index letter of a name: the whole name upper-cased, its first UTF-16
// character looked up and upper-cased: "A" to "Z", or "#" (also for an empty name).
std::string indexLetter(std::string_view name);

// Groups of friends (each non-empty; its first friend stands for the group) in
// index-letter order with every "#" group moved to the end, the other groups in
// letter order. Sets m_strFirstChar of each group's first friend.
std::vector<std::vector<ADT_JoinedFriendInfo>> sortedFriendArray(
    std::vector<std::vector<ADT_JoinedFriendInfo>> groups);

}  // namespace hl::sortByFirstChat
