#pragma once
// The answer objects of the roll-call request clients, made by `fromDict` from the
// decoded answer envelope whatever its `ret` (the caller tests `ret`). Texts read
// null-safe ("" when missing); the payload records always exist, empty when the
// answer carries none. Plain values; main thread.
#include <string>

#include "attendance/RollCallRecords.h"
#include "platform/CommonRet.h"

namespace hl {

// "sendMessageAttachment": `path` is where the server keeps the uploaded photo.
struct SendPicRet : CommonRet {
  std::string path;
  static SendPicRet fromDict(const kit::Json& envelope);
};

// "comfirmAttendance".
struct CreateKaoqinRet : CommonRet {
  static CreateKaoqinRet fromDict(const kit::Json& envelope);
};

// "getClassAttendanceByDate": the day's roll call.
struct GetKaoqinByDateRet : CommonRet {
  RollCallDayInfo data;
  static GetKaoqinByDateRet fromDict(const kit::Json& envelope);
};

// "getAttendanceMembers": the children to call, in answer order.
struct GetKaoqinMembersRet : CommonRet {
  RollCallStudentList data;
  static GetKaoqinMembersRet fromDict(const kit::Json& envelope);
};

// "getClassAttendanceByMonth": the month's days that have a roll call.
struct GetKaoqinByMonthRet : CommonRet {
  RollCallMonthInfo data;
  static GetKaoqinByMonthRet fromDict(const kit::Json& envelope);
};

}  // namespace hl
