#pragma once
// The school commands of the request manager: searching and listing schools,
// joining and leaving them, and the classes of a school. Each method only assembles
// a form or a URL and hands it to one of the manager's transports.
//
// A base of HttpConnctionManager; reached as
// HttpConnctionManager::sharedInstance().searchSchool(…). Main thread; callbacks
// run on the main run loop.
#include <functional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class HttpConnctionManager;
class FailedBolck;  // HttpConnctionManager.h
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

class HttpSchoolCommands {
 public:
  // "searchSchool": `schoolName`, `region`, the first page (`id` "0", `pageSize` "10").
  void searchSchool(const std::string& schoolName, const std::string& schoolRegion, SuccessedBlock successedBlock,
                    FailedBolck failedBolck);
  // "searchSchool" from `lastSchoolId` on, `pageSize` schools: the choose-school
  // screen's pull-up.
  void searchSchool(const std::string& schoolName, const std::string& schoolRegion, const std::string& lastSchoolId,
                    const std::string& pageSize, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "getAllSchoolList". Nothing sends it.
  void newGetSchoolList(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "joinSchool" with no keys. Nothing sends it.
  void joinSchool(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "quitSchool": `schoolId`. Nothing sends it.
  void logoutSchool(const std::string& schoolId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "getClassroomListBySchool": `schoolId`. Nothing sends it.
  void NewGetClassListForSchool(const std::string& schoolId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Deciphering GET of "/schoolApi/getAllSchoolList" with the access token.
  void getSchoolList(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Signed POST to "/schoolApi/joinSchool" (join) or "/schoolApi/quitSchool":
  // `token`, `schoolId`.
  void joinOrLogoutSchool(bool join, const std::string& WithSchoolId, SuccessedBlock successedBlock,
                          FailedBolck failedBolck);
  // Signed POST to "/classroomApi/getClassroomListBySchool": `token`, `schoolId`.
  void getSchoolMembers(const std::string& schoolId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Deciphering GET of "/api2/user/fetchSchool". Nothing sends it.
  void getAllSchools(SuccessedBlock successedBlock, FailedBolck failedBolck);

 protected:
  HttpSchoolCommands() = default;
  ~HttpSchoolCommands() = default;

 private:
  HttpConnctionManager& manager();
};

}  // namespace hl
