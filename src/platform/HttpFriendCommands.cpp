/*
 * Turns friend operations into JSON forms and posts them through startNormalPostWith, which
 * manager() reaches on the derived object. Most commands share the terminal address and are told
 * apart by the command name given to terminalForm; the last two name a path and build their whole
 * form by hand, token included. The class has no data members, so no call depends on an earlier
 * one. Nothing is returned: the outcome arrives only through the two callbacks, which are moved
 * along.
 */
#include "platform/HttpFriendCommands.h"

#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

using catalogue::terminalForm;

}  // namespace

// The downcast has no runtime check. It holds because the protected constructor and destructor
// keep this class from being created alone, as a base of HttpConnctionManager. It also needs that
// class's full definition, hence the include above.
HttpConnctionManager& HttpFriendCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

void HttpFriendCommands::getJoinedFriendList(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("getJoinedFriendList"),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpFriendCommands::getFriendList(const std::string& userlist, SuccessedBlock successedBlock,
                                       FailedBolck failedBolck) {
  // The list goes out as one string under one key, neither split nor checked here.
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("getFriendList", {{"userlist", userlist}}),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpFriendCommands::findFriend(const std::string& name, const std::string& lastClassId,
                                    const std::string& pageSize, SuccessedBlock successedBlock,
                                    FailedBolck failedBolck) {
  // The wire name for lastClassId is plain "id". All three values are strings, the page size too,
  // so callers pass "10" and not 10.
  kit::Json keys{{"name", name}, {"id", lastClassId}, {"pageSize", pageSize}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("findFriend", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpFriendCommands::findFriend(const std::string& name, SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Starts the search at id "0" with ten results: a search for "Ann" posts name "Ann", id "0",
  // pageSize "10". Further results need the longer overload.
  findFriend(name, "0", "10", std::move(successedBlock), std::move(failedBolck));
}

void HttpFriendCommands::addFriendRegisterUser(const std::string& friendId, const std::string& applyReason,
                                               SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The command sent is "addFriend", which differs from the method's name.
  kit::Json keys{{"friendId", friendId}, {"applyReason", applyReason}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("addFriend", keys), std::move(successedBlock),
                                std::move(failedBolck));
}

void HttpFriendCommands::approveFriendInvitation(const std::string& friendId, const std::string& isApprove,
                                                 SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The answer is forwarded as the caller's text without conversion, so the caller must already
  // hold the value the server expects.
  kit::Json keys{{"friendId", friendId}, {"isApprove", isApprove}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("approveFriendInvitation", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpFriendCommands::deleteFriend(const std::string& friendId, SuccessedBlock successedBlock,
                                      FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("deleteFriend", {{"friendId", friendId}}),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpFriendCommands::newGetWaitApproveFriendList(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Both values are fixed, so this method cannot ask for anything past the first ten entries.
  kit::Json keys{{"id", "0"}, {"pageSize", "10"}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("getWaitApproveFriendList", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpFriendCommands::invitationFriend(const std::string& userName, const std::string& userIphone,
                                          SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The key is "userPhone" although the parameter is spelled userIphone; the key is what the
  // server sees.
  kit::Json keys{{"userName", userName}, {"userPhone", userIphone}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("invitationFriend", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpFriendCommands::getWaitApproveFriendList(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith("/friendApi/getWaitApproveFriendList",
                                kit::Json{{"token", LoginUserUtil::accessToken()}}, std::move(successedBlock),
                                std::move(failedBolck));
}

void HttpFriendCommands::joinOrRejectApproveFriendReq(bool approve, const std::string& WithClassId,
                                                      SuccessedBlock successedBlock, FailedBolck failedBolck) {
  kit::Json form{{"classroomId", WithClassId},
                 {"userId", LoginUserUtil::userId().value_or("")},
                 {"token", LoginUserUtil::accessToken()},
                 {"isApprove", approve ? "1" : "2"}};
  manager().startNormalPostWith("/friendApi/getWaitApproveFriendList", form, std::move(successedBlock),
                                std::move(failedBolck));
}

}  // namespace hl
