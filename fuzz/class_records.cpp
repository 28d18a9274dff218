// The class and school records read answer dictionaries from the school platform:
// the user's classes, class cards with their members, address-book blocks and
// schools. Any JSON at all must give a record, never a crash; a filled record has
// every text, a class card keeps appending, an address-book block replaces.
#include <cstddef>
#include <cstdint>

#include "classes/ClassDetailListDTO.h"
#include "classes/ClassroomGroupDTO.h"
#include "classes/MyClassListDTO.h"
#include "classes/SchoolListDTO.h"
#include "kit/foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;
  const kit::Json& dictionary = answer.is_object() && answer.contains("data") ? answer["data"] : answer;
  const bool filled = dictionary.is_object();

  hl::MyClassListDTO mine;
  mine.encodeFromDictionary(dictionary);
  if (filled != mine.classroomIdStr.has_value() || filled != mine.taskid.has_value()) __builtin_trap();

  hl::ClassDetailListDTO card;
  card.encodeFromDictionary(dictionary);
  const std::size_t once = card.classMemberList.size();
  card.encodeFromDictionary(dictionary);
  if (card.classMemberList.size() != 2 * once) __builtin_trap();
  if (filled != card.isJoinStr.has_value()) __builtin_trap();

  hl::ClassroomGroupDTO group;
  group.encodeFromDictionary(dictionary);
  const std::size_t members = group.classMemberList.size();
  group.encodeFromDictionary(dictionary);
  if (group.classMemberList.size() != members) __builtin_trap();

  hl::SchoolListDTO school;
  school.encodeFromDictionary(dictionary);
  if (filled != school.schoolName.has_value()) __builtin_trap();

  if (dictionary.is_array()) {
    for (const kit::Json& element : dictionary) {
      hl::ClassDetailListDTO row;
      row.encodeFromDictionary(element);
    }
  }
  return 0;
}
