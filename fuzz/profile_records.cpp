// The profile and person records read answers of the school platform: the profile
// of "findUserMassge" with its students, and a person as the class member list and
// the friend search give one. Any JSON at all must give a record, never a crash; a
// filled profile has only the role and sex texts its rules allow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "contacts/AddFriendListDTO.h"
#include "contacts/PersonalDetailModel.h"
#include "kit/foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;
  const kit::Json& dictionary = answer.is_object() && answer.contains("data") ? answer["data"] : answer;

  hl::PersonalDetailModel profile;
  profile.encodeFromDictionary(dictionary);
  if (profile.userType != "" && profile.userType != "家长" && profile.userType != "教师") __builtin_trap();
  if (profile.sex != "" && profile.sex != "男" && profile.sex != "女") __builtin_trap();
  const kit::Json* students = dictionary.is_object() ? hl::DictArrayForKey(dictionary, "students") : nullptr;
  if (profile.childrenListArr.size() > (students ? students->size() : 0)) __builtin_trap();

  hl::AddFriendListDTO member;
  member.encodeFromDictionary(dictionary);
  if (dictionary.is_object() != member.friendUserId.has_value()) __builtin_trap();
  hl::AddFriendListDTO found;
  found.encodeFromDictionaryForSearchFriend(dictionary);
  if (found.friendPhone.has_value() || found.index.has_value()) __builtin_trap();
  return 0;
}
