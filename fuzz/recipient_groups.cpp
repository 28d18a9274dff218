// The template and recipient group readers take answer dictionaries from the school
// platform: a page of templates, the home-school and office group lists and the
// invitation class list. Any JSON at all must give records, never a crash; a group
// holds exactly one person per dictionary in its member list, in either key mapping.
#include <cstddef>
#include <cstdint>

#include "contacts/FriendGroup.h"
#include "kit/foundation/Json.h"
#include "messages/HomeSchoolGroupInfoDTO.h"
#include "messages/TemplateListDTO.h"

namespace {

std::size_t recipientGroupsDictionaries(const kit::Json& group, const char* key) {
  if (!group.is_object()) return 0;
  auto it = group.find(key);
  if (it == group.end() || !it->is_array()) return 0;
  std::size_t n = 0;
  for (const kit::Json& element : *it) n += element.is_object() ? 1 : 0;
  return n;
}

void recipientGroupsRead(const kit::Json& element) {
  hl::TemplateListDTO listed;
  listed.encodeFromDictionary(element);
  hl::TemplateSearchDTO searched;
  searched.encodeFromDictionary(element);
  if (listed.templateId != searched.templateId || listed.templateText != searched.templateText) __builtin_trap();

  hl::HomeSchoolGroupInfoDTO home;
  home.encodeFromDictionary(element);
  hl::OfficeMessageGroupInfoDTO office;
  office.encodeFromDictionary(element);
  if (home.group_members.size() != office.group_members.size()) __builtin_trap();

  for (bool invitation : {false, true}) {
    auto group = hl::FriendGroup::friendGroupWithDict(element, invitation);
    const std::size_t expected = recipientGroupsDictionaries(element, invitation ? "memberlist" : "group_members");
    if (group->group_members.size() != expected) __builtin_trap();
    if (group->isOpened() || group->isSelectAll()) __builtin_trap();
    for (const auto& person : group->group_members) {
      if (!person || person->isSelsected) __builtin_trap();
      if (!invitation && !person->login_type.empty()) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;
  recipientGroupsRead(answer);
  if (answer.is_object()) {
    for (const char* key : {"data", "groupList", "list"}) {
      auto it = answer.find(key);
      if (it == answer.end() || !it->is_array()) continue;
      for (const kit::Json& element : *it) recipientGroupsRead(element);
    }
  }
  return 0;
}
