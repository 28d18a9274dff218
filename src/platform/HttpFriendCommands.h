#pragma once
// The friend commands of the request manager: the friend list, friend search,
// requests and their approval, removal and invitations. Each method only assembles
// a form and hands it to one of the manager's transports.
//
// A base of HttpConnctionManager; reached as
// HttpConnctionManager::sharedInstance().getJoinedFriendList(…). Main thread;
// callbacks run on the main run loop.
#include <functional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class HttpConnctionManager;
class FailedBolck;  // HttpConnctionManager.h
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

class HttpFriendCommands {
 public:
  // "getJoinedFriendList".
  void getJoinedFriendList(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "getFriendList": `userlist`.
  void getFriendList(const std::string& userlist, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "findFriend": `name`, `id`, `pageSize`.
  void findFriend(const std::string& name, const std::string& lastClassId, const std::string& pageSize,
                  SuccessedBlock successedBlock, FailedBolck failedBolck);
  // The same for the first page of 10. Nothing sends it.
  void findFriend(const std::string& name, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "addFriend": `friendId`, `applyReason`.
  void addFriendRegisterUser(const std::string& friendId, const std::string& applyReason, SuccessedBlock successedBlock,
                             FailedBolck failedBolck);
  // "approveFriendInvitation": `friendId`, `isApprove`.
  void approveFriendInvitation(const std::string& friendId, const std::string& isApprove, SuccessedBlock successedBlock,
                               FailedBolck failedBolck);
  // "deleteFriend": `friendId`.
  void deleteFriend(const std::string& friendId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "getWaitApproveFriendList": first page of 10.
  void newGetWaitApproveFriendList(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "invitationFriend": `userName`, `userPhone`. Nothing sends it.
  void invitationFriend(const std::string& userName, const std::string& userIphone, SuccessedBlock successedBlock,
                        FailedBolck failedBolck);
  // Signed POST to "/friendApi/getWaitApproveFriendList": `token`. Nothing sends it.
  void getWaitApproveFriendList(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Signed POST to "/friendApi/getWaitApproveFriendList" (the approval has no path
  // of its own): `classroomId`, `userId`, `token`, `isApprove` "1" or "2". Nothing
  // sends it.
  void joinOrRejectApproveFriendReq(bool approve, const std::string& WithClassId, SuccessedBlock successedBlock,
                                    FailedBolck failedBolck);

 protected:
  HttpFriendCommands() = default;
  ~HttpFriendCommands() = default;

 private:
  HttpConnctionManager& manager();
};

}  // namespace hl
