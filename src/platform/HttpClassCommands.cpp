/*
 * Translates class operations into named commands with string keys and picks the transport that
 * carries them. Most methods wrap their keys with terminalForm and post to the terminal address;
 * creating a class and updating its details use the multipart transport instead, because a picture
 * may go along. The last two methods skip terminalForm, post to paths of their own and put the
 * access token into the form themselves. Short overloads fill in first-page values and call the
 * longer ones. No state is kept between calls, so paging positions belong to the caller, and
 * outcomes arrive through the callbacks.
 */
#include "platform/HttpClassCommands.h"

#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

using catalogue::terminalForm;

}  // namespace

// Valid because the object is the base part of an HttpConnctionManager; static_cast makes no
// run-time check, so no other class should derive from this one. The manager's full definition
// must be included for the cast to compile.
HttpConnctionManager& HttpClassCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

void HttpClassCommands::getJoinedClassroomList(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Commands without keys call terminalForm with the command name alone.
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("getJoinedClassroomList"),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpClassCommands::findClassroomByClassId(const std::string& classId, SuccessedBlock successedBlock,
                                               FailedBolck failedBolck) {
  // The key here is "classId", while the membership and detail commands below say "classroomId";
  // the two spellings are not interchangeable.
  manager().startNormalPostWith(manager().terminalAddress(),
                                terminalForm("findClassroomByClassId", {{"classId", classId}}),
                                std::move(successedBlock), std::move(failedBolck));
}

// Searches page by page: `lastClassId` goes out as `id` and marks where the page starts, and
// `pageSize` is a number written as text. This method does not remember the position, so the
// caller passes it again for each page.
void HttpClassCommands::findClassroomByCnoAndName(const std::string& name, const std::string& lastClassId,
                                                  const std::string& pageSize, SuccessedBlock successedBlock,
                                                  FailedBolck failedBolck) {
  kit::Json keys{{"name", name}, {"id", lastClassId}, {"pageSize", pageSize}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("findClassroomByCnoAndName", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpClassCommands::findClassroomByCnoAndName(const std::string& name, SuccessedBlock successedBlock,
                                                  FailedBolck failedBolck) {
  // Start id "0" and size "10" stand for the first page. A search for "3A" therefore sends name
  // "3A", id "0" and pageSize "10".
  findClassroomByCnoAndName(name, "0", "10", std::move(successedBlock), std::move(failedBolck));
}

void HttpClassCommands::findInterstedClassroomList(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("findInterstedClassroomList"),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpClassCommands::findClassroomList(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("findClassroomList"),
                                std::move(successedBlock), std::move(failedBolck));
}

// The picture is optional, and the multipart transport is used whether or not there is one; an
// empty optional is handed on as it is, so this method has no branch for it.
void HttpClassCommands::createClassroom(const std::string& className, const std::string& schoolId,
                                        const std::optional<std::string>& fileUploadData, SuccessedBlock successedBlock,
                                        FailedBolck failedBolck) {
  kit::Json keys{{"className", className}, {"schoolId", schoolId}};
  // The picture travels as an argument of its own beside the form and is not one of the form's
  // keys.
  manager().startMulitDataPost(manager().terminalAddress(), fileUploadData, terminalForm("createClassroom", keys),
                               std::move(successedBlock), std::move(failedBolck));
}

// Name and description are put into the form on each call, so a caller who wants to change just
// the picture still has to supply both texts.
void HttpClassCommands::updateClassroomInfo(const std::string& classroomId, const std::string& classroomName,
                                            const std::string& description,
                                            const std::optional<std::string>& classAvatar,
                                            SuccessedBlock successedBlock, FailedBolck failedBolck) {
  kit::Json keys{{"classroomId", classroomId}, {"classroomName", classroomName}, {"description", description}};
  manager().startMulitDataPost(manager().terminalAddress(), classAvatar, terminalForm("updateClassroomInfo", keys),
                               std::move(successedBlock), std::move(failedBolck));
}

void HttpClassCommands::updateClassroomVisitCard(const std::string& classroomId, const std::string& classVisitCard,
                                                 SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The card is a plain text value under "visitCard", which is why the normal POST is enough here
  // and no multipart is needed.
  kit::Json keys{{"classroomId", classroomId}, {"visitCard", classVisitCard}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("updateClassroomVisitCard", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

// The command's name differs from the method's: search for "setClassroomIsAutoApprove" to follow
// the request. The flag is text and is forwarded without a check of its value.
void HttpClassCommands::setIsOpenAutoJoinPermissions(const std::string& classroomId, const std::string& isAutoJoin,
                                                     SuccessedBlock successedBlock, FailedBolck failedBolck) {
  kit::Json keys{{"classroomId", classroomId}, {"isAuto", isAutoJoin}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("setClassroomIsAutoApprove", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpClassCommands::applyJoinClassroom(const std::string& classroomId, const std::string& reason,
                                           const std::string& applePersonType, SuccessedBlock successedBlock,
                                           FailedBolck failedBolck) {
  // Two parameters change names on the way out: `reason` becomes "applyReason" and
  // `applePersonType` becomes "type".
  kit::Json keys{{"classroomId", classroomId}, {"applyReason", reason}, {"type", applePersonType}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("applyJoinClassroom", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

// Leaves a class; it has nothing to do with the login session, which is not touched here.
void HttpClassCommands::logoutClass(const std::string& classroomId, SuccessedBlock successedBlock,
                                    FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(),
                                terminalForm("quitClassroom", {{"classroomId", classroomId}}),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpClassCommands::classroomWaitAuditList(const std::string& classroomId, SuccessedBlock successedBlock,
                                               FailedBolck failedBolck) {
  // Delegates to the paged overload so that the command and its keys are written in one place; "0"
  // and "10" ask for the first ten applications.
  classroomWaitAuditList(classroomId, "0", "10", std::move(successedBlock), std::move(failedBolck));
}

// For a following page the caller passes the id of the last application it already has. After a
// page that ended at "57", for example, the form carries id "57".
void HttpClassCommands::classroomWaitAuditList(const std::string& classroomId, const std::string& lastId,
                                               const std::string& pageSize, SuccessedBlock successedBlock,
                                               FailedBolck failedBolck) {
  kit::Json keys{{"classroomId", classroomId}, {"id", lastId}, {"pageSize", pageSize}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("getWaitApproveUserList", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

// The decision comes before the applicant in the parameter list, and both are strings, so swapping
// them compiles but sends the decision as "userId".
void HttpClassCommands::approveJoinClassroom(const std::string& classroomId, const std::string& isApprove,
                                             const std::string& applyPersonID, SuccessedBlock successedBlock,
                                             FailedBolck failedBolck) {
  kit::Json keys{{"classroomId", classroomId}, {"userId", applyPersonID}, {"isApprove", isApprove}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("approveJoinClassroom", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

// Sends no `id` or `pageSize`, unlike getClassroomMemberList, so no page limit is requested from
// this side. The command name also differs from the method's.
void HttpClassCommands::getClassroomMemberListAll(const std::string& classroomId, SuccessedBlock successedBlock,
                                                  FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(),
                                terminalForm("getClassroomRemListByCId", {{"classroomId", classroomId}}),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpClassCommands::getClassroomMemberList(const std::string& classroomId, SuccessedBlock successedBlock,
                                               FailedBolck failedBolck) {
  // The paging values are fixed here, so callers of this method can't move past the first ten
  // members.
  kit::Json keys{{"classroomId", classroomId}, {"id", "0"}, {"pageSize", "10"}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("getClassroomMemberList", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

// The member comes first and the class second, the reverse of approveJoinClassroom, where the
// class leads.
void HttpClassCommands::kickoffClassroomMember(const std::string& userId, const std::string& classroomId,
                                               SuccessedBlock successedBlock, FailedBolck failedBolck) {
  kit::Json keys{{"userId", userId}, {"classroomId", classroomId}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("kickoffClassroomMember", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpClassCommands::invitationJoinClassroom(const std::string& classroomId, const std::string& classVisitCard,
                                                SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // These are the same keys that updateClassroomVisitCard sends; the command alone makes this an
  // invitation and not a change to the class.
  kit::Json keys{{"classroomId", classroomId}, {"visitCard", classVisitCard}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("invitationJoinClassroom", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

// Despite the ending of its name, this is an ordinary request method, which asks for the
// invitations without any keys.
void HttpClassCommands::invitationClassListSuccessedBlock(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("invitelist"), std::move(successedBlock),
                                std::move(failedBolck));
}

// The key is all lower case, "groupid", and takes a group id where the neighbouring commands take
// a classroom id.
void HttpClassCommands::invitationMessageGroupid(const std::string& groupid, SuccessedBlock successedBlock,
                                                 FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("inviteMsg", {{"groupid", groupid}}),
                                std::move(successedBlock), std::move(failedBolck));
}

// Covers both directions with one flag, which decides the keys as well as the path. When leaving,
// `WithType` is ignored, so any value will do.
void HttpClassCommands::joinOrLogoutClass(bool join, const std::string& WithClassId, const std::string& WithType,
                                          SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The form is built without terminalForm, so the token has to be put in by hand. These two keys
  // are common to joining and leaving.
  kit::Json form{{"token", LoginUserUtil::accessToken()}, {"classroomId", WithClassId}};
  // Joining adds two keys, making four in all: token, classroomId, an empty applyReason and type.
  // Callers who want to state a reason use applyJoinClassroom instead.
  if (join) {
    form["applyReason"] = "";
    form["type"] = WithType;
  }
  // The same flag that chose the keys chooses the path, which keeps form and path matched. The
  // address is a bare path beginning with a slash, not terminalAddress().
  manager().startNormalPostWith(
      join ? "/api/ClassroomInterfaceApi.applyJoinClassroom" : "/api/ClassroomInterfaceApi.quitClassroom", form,
      std::move(successedBlock), std::move(failedBolck));
}

void HttpClassCommands::getJoinedSchoolAndFriends(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Identifies the user by the access token alone, again placed in the form directly because
  // terminalForm is not involved.
  manager().startNormalPostWith("/classroomApi/getJoinedClassroomAndFriendList",
                                kit::Json{{"token", LoginUserUtil::accessToken()}}, std::move(successedBlock),
                                std::move(failedBolck));
}

}  // namespace hl
