#pragma once
// The names a chat shows for its other party, from the local class-member records.
// Main thread (the store).
#include <any>
#include <string>

namespace hl::chatnames {

// The platform user id behind an instant-messaging id: the text after its first
// five UTF-16 units ("1062_8" gives "8"); empty for a shorter id.
std::string withoutImPrefix(const std::string& imId);
// The name the member records of `userId` give: of exactly two records, the first
// one whose role is "1" (none: empty); otherwise the last record's. `lastRecord`,
// when given, receives the last record found (an AddFriendListDTO).
std::string memberName(const std::string& userId, std::any* lastRecord = nullptr);
// `name` cut before its first "(" ("班主任(初二1班)" gives "班主任").
std::string beforeParenthesis(const std::string& name);

}  // namespace hl::chatnames
