#pragma once
// The attendance and leave commands of the request manager: a class's roll call by
// day and month, the members to call, confirming a roll call, a student's roll-call
// month, the card check-in records of a child or a class, a parent's leave request
// and its withdrawal, and the class contact lists. Each method only assembles a
// terminal form and hands it by the signed terminal POST, with the caller's
// callbacks, to the terminal address or to its own card check-in address (terminal
// server + "/marlipo/api/ucTerminalIface/" + the command).
//
// A base of HttpConnctionManager; reached as
// HttpConnctionManager::sharedInstance().getKaoqinByDate(…). Main thread; callbacks
// run on the main run loop.
#include <functional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class HttpConnctionManager;
class FailedBolck;  // HttpConnctionManager.h
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

class HttpAttendanceCommands {
 public:
  // --- Roll call (terminal address) ------------------------------------------------------------
  // "getClassAttendanceByDate": `classid`, `date` ("yyyyMMdd").
  void getKaoqinByDate(const std::string& classId, const std::string& date, SuccessedBlock successBlock,
                       FailedBolck failedBolck);
  // "getClassAttendanceByMonth": `classid`, `month` ("yyyyMM").
  void getKaoqinByMonth(const std::string& classId, const std::string& month, SuccessedBlock successBlock,
                        FailedBolck failedBolck);
  // "getAttendanceMembers": `classid`, `date`.
  void getKaoqinMembers(const std::string& classId, const std::string& date, SuccessedBlock successBlock,
                        FailedBolck failedBolck);
  // "comfirmAttendance": `filename` (the uploaded photo's path), `classid`, `date`,
  // `data` (the roll call as a JSON array text), `displayKqCount`, `displayKqQj`,
  // `displayKqQq`.
  void createKaoqin(const std::string& classId, const std::string& fileupload, const std::string& displayKqCount,
                    const std::string& displayKqQj, const std::string& displayKqQq, const std::string& date,
                    const std::string& data, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getStudentAttendanceByMonth": `studentid`, `classid`, `month`. Nothing sends it.
  void getStudentKaoqinByMonth(const std::string& studentId, const std::string& classId, const std::string& month,
                               SuccessedBlock successBlock, FailedBolck failedBolck);

  // --- Card check-ins (their own addresses; camel-case keys) ------------------------------------------
  // "getRecordByStudent": `studentId`, `recordMonth` ← the first argument.
  void parentGetKaoqinDataByMonth(const std::string& recordMonth, const std::string& studentId,
                                  SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getStudentRecord": `studentId`, `recordDate` ← the first argument.
  void parentGetKaoqinDataByDay(const std::string& recordDate, const std::string& studentId,
                                SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getAttendanceRecord": `classId`, `recordDate` ← the first argument.
  void teacherGetKaoqinDataByDay(const std::string& recordDate, const std::string& classId, SuccessedBlock successBlock,
                                 FailedBolck failedBolck);

  // --- Leave and contacts (terminal address) ---------------------------------------------------------
  // "createAttendance": `studentid`, `classid`, `fromDate`, `toDate`, `reason`.
  void createQingjia(const std::string& studentId, const std::string& classId, const std::string& fromDate,
                     const std::string& toDate, const std::string& reason, SuccessedBlock successBlock,
                     FailedBolck failedBolck);
  // "delAttendance": `studentid`, `classid`, `date`. Nothing sends it.
  void cancelQingjia(const std::string& studentId, const std::string& classId, const std::string& date,
                     SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getClassroomContacts": no keys.
  void classroomAddressList(SuccessedBlock successBlock, FailedBolck failedBolck);

  // The card check-in address of `command`.
  std::string checkInAddress(const std::string& command);

 protected:
  HttpAttendanceCommands() = default;
  ~HttpAttendanceCommands() = default;

 private:
  HttpConnctionManager& manager();
  void postToTerminal(const char* command, kit::Json keys, SuccessedBlock successBlock, FailedBolck failedBolck);
};

}  // namespace hl
