/*
 * Cuts a flat member list into display rows and reads the rows back as a send, a count or a
 * review. The readers all go through rollCallMembers, which drops null entries, so they can use a
 * member without checking it.
 */
#include "attendance/RollCallRows.h"

namespace hl {

RollCallRows rollCallRowsOfFive(const std::vector<RollCallMember>& members) {
  RollCallRows rows;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Index 0 opens the first row, so rows.back() is valid; 7 members give rows of 5 and 2, and
    // none give no rows.
    if (i % 5 == 0) rows.emplace_back();
    // A null member keeps its slot in the row but has no index to set.
    if (members[i]) members[i]->m_index = static_cast<std::int32_t>(i % 5);
    rows.back().push_back(members[i]);
  }
  return rows;
}

std::vector<RollCallMember> rollCallMembers(const RollCallRows& rows) {
  std::vector<RollCallMember> out;
  for (const auto& row : rows) {
    for (const auto& member : row) {
      if (member) out.push_back(member);
    }
  }
  return out;
}

RollCallSend rollCallSend(const RollCallRows& rows) {
  RollCallSend send;
  for (const auto& member : rollCallMembers(rows)) {
    send.classId = member->m_strGroupId;
    if (member->m_isSelectToSend) send.childids += member->m_strId + ",";
  }
  return send;
}

int rollCallSelectedCount(const RollCallRows& rows) {
  int count = 0;
  for (const auto& member : rollCallMembers(rows)) count += member->m_isSelectToSend ? 1 : 0;
  return count;
}

RollCallReview rollCallReview(const RollCallRows& rows) {
  std::vector<RollCallMember> selected;
  std::string absence;
  for (const auto& member : rollCallMembers(rows)) {
    if (member->m_isSelectToSend) {
      selected.push_back(member);
    } else {
      absence += member->m_strName + ",";
    }
  }
  if (!absence.empty()) absence.pop_back();  // the final comma
  // Renumbering writes to the shared members: with the first of three unselected, the third goes
  // from m_index 2 to 1.
  return {rollCallRowsOfFive(selected), std::move(absence)};
}

}  // namespace hl
