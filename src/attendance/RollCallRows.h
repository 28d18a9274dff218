#pragma once
// The members of a class-platform roll call as its screens share them: rows of at
// most five member objects. The roll call, its review and the bar below the grid hold
// the same objects, so a selection made on one shows on the others. Pure helpers;
// main thread only (the members are not guarded).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chat/ADTIMContacter.h"

namespace hl {

using RollCallMember = std::shared_ptr<ADTIMContacter>;
using RollCallRows = std::vector<std::vector<RollCallMember>>;

// Cuts the members into rows of five (the last holding the rest) and sets each one's
// m_index to its place in its row.
RollCallRows rollCallRowsOfFive(const std::vector<RollCallMember>& members);

// The members in row order.
std::vector<RollCallMember> rollCallMembers(const RollCallRows& rows);

// What a send carries: the selected members' ids, each followed by a comma, and the
// class id, which is the group id of the last member visited.
struct RollCallSend {
  std::string childids;
  std::string classId;
};
RollCallSend rollCallSend(const RollCallRows& rows);

// How many members are selected.
int rollCallSelectedCount(const RollCallRows& rows);

// The review's content: the selected members in rows of five (renumbered), and the
// names of the others joined by "," (no comma at the end; empty when none is absent).
struct RollCallReview {
  RollCallRows selected;
  std::string absence;
};
RollCallReview rollCallReview(const RollCallRows& rows);

}  // namespace hl
