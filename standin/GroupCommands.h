#pragma once
// The stand-in platform's temporary chat groups: the nine terminal commands of the
// group screens over the stand-in's own tables, with the rights the app only
// assumes enforced here: only a group's owner renames it, changes its introduction,
// adds members or dissolves it; "exitTempGroup" dissolves when the owner sends it and
// leaves otherwise; only members read a group or its member list; the people of a new
// group or of an addition must share a joined class with the requester. A group's
// members are members of its conversation on the stand-in's IM service ("1062" and
// the group id); a dissolve records the group for each member
// ("getDissolutionGroupId") and sends each of them the dissolve push.
//
// Handlers run on the servers' threads; the listener is called on them.
#include <functional>
#include <string>
#include <vector>

namespace standin {

class Platform;
class StandinStore;

void installGroupCommands(Platform& platform);

// Called with each user whose group memberships changed (the IM front brings the
// user's subscriptions in line). Empty: nobody is told. Thread-safe.
void setGroupMembershipListener(std::function<void(const std::string& userId)> listener);

// Test and demo support: a group owned by `ownerId` with `memberIds` (the owner is
// added); its platform id, "" on failure.
std::string createTempGroup(StandinStore& store, const std::string& ownerId, const std::string& name,
                            const std::string& description, const std::vector<std::string>& memberIds);

}  // namespace standin
