// The temporary chat groups' answer readers take what the platform sent: the group
// list, a group's detail, the picker's classes and members, the new group of a
// creation and the refusal texts. Any input must give records, never a crash; listed
// groups carry chat ids of "1062" and digits only, the picker never lists the current
// user nor a member of another class, and a new group's id is digits.
// Selector byte (mod 2): 0 reads the rest as one answer through every reader; 1 reads
// the rest as a chat id and turns it into a platform id and back.
// Links src/classes/GroupRecords.cpp with platform/Description.cpp and platform/Envelope.cpp.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "classes/GroupInfo.h"
#include "kit/foundation/Json.h"

namespace {

bool groupAnswersFuzzDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hl::fuzz::FuzzInput input(data, size);
  const std::uint8_t selector = input.selector();
  std::string_view text = input.rest();
  if (selector % 2 == 1) {
    const std::string chatId(text);
    auto id = hl::groups::platformIdOf(chatId);
    if (id && (!groupAnswersFuzzDigits(*id) || hl::groups::chatIdOf(*id) != chatId)) __builtin_trap();
    return 0;
  }
  kit::Json answer = kit::Json::parse(text.begin(), text.end(), nullptr, false);
  if (answer.is_discarded()) return 0;
  (void)hl::groups::succeeded(answer);
  (void)hl::groups::msgOrDesc(answer, "x");
  if (answer.is_object() && answer.contains("data")) {
    for (const auto& group : hl::groups::listedGroups(answer["data"])) {
      auto id = hl::groups::platformIdOf(group.m_strGroupId);
      if (!id || !group.isSelfCreateGroup) __builtin_trap();
    }
  }
  hl::GroupInfo group = hl::groups::groupFromDetail(answer, "7");
  if (group.memArr && static_cast<std::size_t>(group.memNum) != group.memArr->size()) __builtin_trap();
  (void)hl::groups::parseClassData(answer);
  if (auto members = hl::groups::parseWithClass("3", answer, "1001", group.memArr.get(), true)) {
    if (hl::groups::textOf(answer, "classroomId") != "3") __builtin_trap();
    for (const auto& member : *members) {
      if (member.m_strId == "1001" || !member.isSelected) __builtin_trap();
    }
  }
  if (auto made = hl::groups::createdGroup(answer); made && !groupAnswersFuzzDigits(made->first)) __builtin_trap();
  (void)hl::groups::memberListText(group.memArr ? *group.memArr : hl::GroupMemberList{});
  return 0;
}
