/*
 * Turns calls about roll calls, card check-ins, leave and class contacts into terminal forms and
 * passes them to the request manager, keeping no state of its own. There are two routes: the
 * roll-call, leave and contact methods share postToTerminal, which fixes the address, while the
 * card check-in methods build an address per command with checkInAddress and post to it directly.
 * Nothing is returned to the caller; the two callbacks are moved down to the transport, and the
 * outcome arrives through them.
 */
#include "platform/HttpAttendanceCommands.h"

#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"

namespace hl {

// The downcast is unchecked and holds because this class is meant to exist just as a base part of
// HttpConnctionManager; the protected constructor and destructor keep outside code from making one
// alone. Deriving some other class from it would make this cast undefined behaviour. It also needs
// the full manager type, hence the include above.
HttpConnctionManager& HttpAttendanceCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

// The command becomes the last path segment, joined without escaping or an added separator:
// "getStudentRecord" yields the server address followed by
// "/marlipo/api/ucTerminalIface/getStudentRecord".
std::string HttpAttendanceCommands::checkInAddress(const std::string& command) {
  return manager().terminalServerAddress() + "/marlipo/api/ucTerminalIface/" + command;
}

// Takes the keys and callbacks by value so that callers can move theirs in.
void HttpAttendanceCommands::postToTerminal(const char* command, kit::Json keys, SuccessedBlock successBlock,
                                            FailedBolck failedBolck) {
  // Each moved argument is used once in this call, so the unspecified evaluation order of
  // arguments does no harm; the parameters must not be read after it.
  manager().startNormalPostWith(manager().terminalAddress(), catalogue::terminalForm(command, std::move(keys)),
                                std::move(successBlock), std::move(failedBolck));
}

// --- Roll call ----------------------------------------------------------------------------------------

void HttpAttendanceCommands::getKaoqinByDate(const std::string& classId, const std::string& date,
                                             SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("getClassAttendanceByDate", {{"classid", classId}, {"date", date}}, std::move(successBlock),
                 std::move(failedBolck));
}

void HttpAttendanceCommands::getKaoqinByMonth(const std::string& classId, const std::string& month,
                                              SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("getClassAttendanceByMonth", {{"classid", classId}, {"month", month}}, std::move(successBlock),
                 std::move(failedBolck));
}

// Sends the same two keys as getKaoqinByDate, so the command alone tells the two requests apart.
void HttpAttendanceCommands::getKaoqinMembers(const std::string& classId, const std::string& date,
                                              SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("getAttendanceMembers", {{"classid", classId}, {"date", date}}, std::move(successBlock),
                 std::move(failedBolck));
}

// All seven text parameters have the same type and their order differs from that of the form, so
// swapped arguments would still compile.
void HttpAttendanceCommands::createKaoqin(const std::string& classId, const std::string& fileupload,
                                          const std::string& displayKqCount, const std::string& displayKqQj,
                                          const std::string& displayKqQq, const std::string& date,
                                          const std::string& data, SuccessedBlock successBlock,
                                          FailedBolck failedBolck) {
  // The command text is passed on letter for letter, so its spelling is part of the request. The
  // roll call in `data` goes in as one string value and is not parsed into nested JSON here.
  postToTerminal("comfirmAttendance",
                 {{"filename", fileupload},
                  {"classid", classId},
                  {"date", date},
                  {"data", data},
                  {"displayKqCount", displayKqCount},
                  {"displayKqQj", displayKqQj},
                  {"displayKqQq", displayKqQq}},
                 std::move(successBlock), std::move(failedBolck));
}

void HttpAttendanceCommands::getStudentKaoqinByMonth(const std::string& studentId, const std::string& classId,
                                                     const std::string& month, SuccessedBlock successBlock,
                                                     FailedBolck failedBolck) {
  // The roll-call and leave keys are lower case ("studentid", "classid"); the card check-in
  // commands below spell them "studentId" and "classId", so key lists can't be copied between the
  // groups.
  postToTerminal("getStudentAttendanceByMonth", {{"studentid", studentId}, {"classid", classId}, {"month", month}},
                 std::move(successBlock), std::move(failedBolck));
}

// --- Card check-ins -------------------------------------------------------------------------------------

void HttpAttendanceCommands::parentGetKaoqinDataByMonth(const std::string& recordMonth, const std::string& studentId,
                                                        SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The command is written twice, for the path and for the form, and both must change together.
  // The keys are named one by one, so the date-first parameter order does not affect the form.
  manager().startNormalPostWith(
      checkInAddress("getRecordByStudent"),
      catalogue::terminalForm("getRecordByStudent", {{"studentId", studentId}, {"recordMonth", recordMonth}}),
      std::move(successBlock), std::move(failedBolck));
}

void HttpAttendanceCommands::parentGetKaoqinDataByDay(const std::string& recordDate, const std::string& studentId,
                                                      SuccessedBlock successBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith(
      checkInAddress("getStudentRecord"),
      catalogue::terminalForm("getStudentRecord", {{"studentId", studentId}, {"recordDate", recordDate}}),
      std::move(successBlock), std::move(failedBolck));
}

void HttpAttendanceCommands::teacherGetKaoqinDataByDay(const std::string& recordDate, const std::string& classId,
                                                       SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The class-wide counterpart of parentGetKaoqinDataByDay: same date key, but "classId" takes the
  // place of "studentId".
  manager().startNormalPostWith(
      checkInAddress("getAttendanceRecord"),
      catalogue::terminalForm("getAttendanceRecord", {{"classId", classId}, {"recordDate", recordDate}}),
      std::move(successBlock), std::move(failedBolck));
}

// --- Leave and contacts -----------------------------------------------------------------------------------

void HttpAttendanceCommands::createQingjia(const std::string& studentId, const std::string& classId,
                                           const std::string& fromDate, const std::string& toDate,
                                           const std::string& reason, SuccessedBlock successBlock,
                                           FailedBolck failedBolck) {
  // Both ends of the leave are passed through as given; their format and order are not checked
  // here.
  postToTerminal(
      "createAttendance",
      {{"studentid", studentId}, {"classid", classId}, {"fromDate", fromDate}, {"toDate", toDate}, {"reason", reason}},
      std::move(successBlock), std::move(failedBolck));
}

void HttpAttendanceCommands::cancelQingjia(const std::string& studentId, const std::string& classId,
                                           const std::string& date, SuccessedBlock successBlock,
                                           FailedBolck failedBolck) {
  // Names a single `date`, where createQingjia gave a range from `fromDate` to `toDate`.
  postToTerminal("delAttendance", {{"studentid", studentId}, {"classid", classId}, {"date", date}},
                 std::move(successBlock), std::move(failedBolck));
}

void HttpAttendanceCommands::classroomAddressList(SuccessedBlock successBlock, FailedBolck failedBolck) {
  // postToTerminal has no default for its keys, so a command without any passes an explicit empty
  // object.
  postToTerminal("getClassroomContacts", kit::Json::object(), std::move(successBlock), std::move(failedBolck));
}

}  // namespace hl
