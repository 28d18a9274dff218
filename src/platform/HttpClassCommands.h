#pragma once
// The class commands of the request manager: the user's classes, finding and
// creating classes, class details and visiting cards, joining and leaving, the
// approval of applicants, members and invitations. Each method only assembles a
// form and hands it to one of the manager's transports.
//
// A base of HttpConnctionManager; reached as
// HttpConnctionManager::sharedInstance().getJoinedClassroomList(…). Main thread;
// callbacks run on the main run loop.
#include <functional>
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class HttpConnctionManager;
class FailedBolck;  // HttpConnctionManager.h
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

class HttpClassCommands {
 public:
  // "getJoinedClassroomList".
  void getJoinedClassroomList(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "findClassroomByClassId": `classId`.
  void findClassroomByClassId(const std::string& classId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "findClassroomByCnoAndName": `name` (class number or name), `id`, `pageSize`.
  void findClassroomByCnoAndName(const std::string& name, const std::string& lastClassId, const std::string& pageSize,
                                 SuccessedBlock successedBlock, FailedBolck failedBolck);
  // The same for the first page of 10. Nothing sends it.
  void findClassroomByCnoAndName(const std::string& name, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "findInterstedClassroomList".
  void findInterstedClassroomList(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "findClassroomList". Nothing sends it.
  void findClassroomList(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "createClassroom" as a photo multipart: `className`, `schoolId`.
  void createClassroom(const std::string& className, const std::string& schoolId,
                       const std::optional<std::string>& fileUploadData, SuccessedBlock successedBlock,
                       FailedBolck failedBolck);
  // "updateClassroomInfo" as a photo multipart: `classroomId`, `classroomName`,
  // `description`.
  void updateClassroomInfo(const std::string& classroomId, const std::string& classroomName,
                           const std::string& description, const std::optional<std::string>& classAvatar,
                           SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "updateClassroomVisitCard": `classroomId`, `visitCard`.
  void updateClassroomVisitCard(const std::string& classroomId, const std::string& classVisitCard,
                                SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "setClassroomIsAutoApprove": `classroomId`, `isAuto`.
  void setIsOpenAutoJoinPermissions(const std::string& classroomId, const std::string& isAutoJoin,
                                    SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "applyJoinClassroom": `classroomId`, `applyReason`, `type`.
  void applyJoinClassroom(const std::string& classroomId, const std::string& reason, const std::string& applePersonType,
                          SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "quitClassroom": `classroomId`.
  void logoutClass(const std::string& classroomId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "getWaitApproveUserList": `classroomId`, first page of 10.
  void classroomWaitAuditList(const std::string& classroomId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "getWaitApproveUserList" after the application `lastId` (`id`), `pageSize` of them.
  void classroomWaitAuditList(const std::string& classroomId, const std::string& lastId, const std::string& pageSize,
                              SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "approveJoinClassroom": `classroomId`, `userId`, `isApprove`.
  void approveJoinClassroom(const std::string& classroomId, const std::string& isApprove,
                            const std::string& applyPersonID, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "getClassroomRemListByCId": `classroomId`.
  void getClassroomMemberListAll(const std::string& classroomId, SuccessedBlock successedBlock,
                                 FailedBolck failedBolck);
  // "getClassroomMemberList": `classroomId`, first page of 10. Nothing sends it.
  void getClassroomMemberList(const std::string& classroomId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "kickoffClassroomMember": `userId`, `classroomId`.
  void kickoffClassroomMember(const std::string& userId, const std::string& classroomId, SuccessedBlock successedBlock,
                              FailedBolck failedBolck);
  // "invitationJoinClassroom": `classroomId`, `visitCard`. Nothing sends it.
  void invitationJoinClassroom(const std::string& classroomId, const std::string& classVisitCard,
                               SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "invitelist".
  void invitationClassListSuccessedBlock(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "inviteMsg": `groupid`.
  void invitationMessageGroupid(const std::string& groupid, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Signed POST to "/api/ClassroomInterfaceApi.applyJoinClassroom" (join: `token`,
  // `classroomId`, `applyReason` "", `type`) or ".quitClassroom" (`token`,
  // `classroomId`).
  void joinOrLogoutClass(bool join, const std::string& WithClassId, const std::string& WithType,
                         SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Signed POST to "/classroomApi/getJoinedClassroomAndFriendList": `token`. Nothing
  // sends it.
  void getJoinedSchoolAndFriends(SuccessedBlock successedBlock, FailedBolck failedBolck);

 protected:
  HttpClassCommands() = default;
  ~HttpClassCommands() = default;

 private:
  HttpConnctionManager& manager();
};

}  // namespace hl
