/*
 * Turns school operations into requests of two kinds and passes the caller's callbacks on
 * unchanged. Commands named by a word go through terminalForm() to the one terminal address, so
 * the form tells them apart. The others are told apart by their path, and most of those put the
 * access token into the query or form themselves. Nothing is kept between calls, so paging state
 * such as the last school id stays with the caller.
 */
#include "platform/HttpSchoolCommands.h"

#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

using catalogue::terminalForm;

}  // namespace

// The cast has no runtime check. It holds because the constructor and destructor are protected, so
// an object of this class exists as the base part of a derived one, and that must be
// HttpConnctionManager.
HttpConnctionManager& HttpSchoolCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

void HttpSchoolCommands::searchSchool(const std::string& schoolName, const std::string& schoolRegion,
                                      SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Six arguments select the longer overload, so this does not call itself. Both numbers are
  // passed as texts.
  searchSchool(schoolName, schoolRegion, "0", "10", std::move(successedBlock), std::move(failedBolck));
}

void HttpSchoolCommands::searchSchool(const std::string& schoolName, const std::string& schoolRegion,
                                      const std::string& lastSchoolId, const std::string& pageSize,
                                      SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The form key is `region`, not the parameter's name. For a following page the caller passes the
  // id of the last school it has, with the same name and region.
  kit::Json keys{{"schoolName", schoolName}, {"region", schoolRegion}, {"id", lastSchoolId}, {"pageSize", pageSize}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("searchSchool", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpSchoolCommands::newGetSchoolList(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("getAllSchoolList"),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpSchoolCommands::joinSchool(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("joinSchool"), std::move(successedBlock),
                                std::move(failedBolck));
}

void HttpSchoolCommands::logoutSchool(const std::string& schoolId, SuccessedBlock successedBlock,
                                      FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("quitSchool", {{"schoolId", schoolId}}),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpSchoolCommands::NewGetClassListForSchool(const std::string& schoolId, SuccessedBlock successedBlock,
                                                  FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().terminalAddress(),
                                terminalForm("getClassroomListBySchool", {{"schoolId", schoolId}}),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpSchoolCommands::getSchoolList(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  catalogue::Query query(manager().classServerAddress() + "/schoolApi/getAllSchoolList");
  // The token is read at each call, so a changed login takes effect with the next request.
  // Query::add escapes it as one component.
  query.add("token", LoginUserUtil::accessToken());
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

void HttpSchoolCommands::joinOrLogoutSchool(bool join, const std::string& WithSchoolId, SuccessedBlock successedBlock,
                                            FailedBolck failedBolck) {
  kit::Json form{{"token", LoginUserUtil::accessToken()}, {"schoolId", WithSchoolId}};
  // `join` changes the path alone: true with school "12" posts `schoolId` "12" to joinSchool,
  // false posts the same form to quitSchool. The POST takes a bare path, whereas the GETs here put
  // classServerAddress() in front.
  manager().startNormalPostWith(join ? "/schoolApi/joinSchool" : "/schoolApi/quitSchool", form,
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpSchoolCommands::getSchoolMembers(const std::string& schoolId, SuccessedBlock successedBlock,
                                          FailedBolck failedBolck) {
  // Asks for the classroom list of the school, as NewGetClassListForSchool does, but by path and
  // with the token in the form.
  kit::Json form{{"token", LoginUserUtil::accessToken()}, {"schoolId", schoolId}};
  manager().startNormalPostWith("/classroomApi/getClassroomListBySchool", form, std::move(successedBlock),
                                std::move(failedBolck));
}

void HttpSchoolCommands::getAllSchools(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  manager().startGetWith(manager().classServerAddress() + "/api2/user/fetchSchool", kit::Json::object(),
                         std::move(successedBlock), std::move(failedBolck));
}

}  // namespace hl
