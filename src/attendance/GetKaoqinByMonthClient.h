#pragma once
// The request pair of a class's roll calls of one month ("getClassAttendanceByMonth"),
// asked by the monthly roll call. Main thread only.
#include <functional>
#include <string>

#include "attendance/RollCallAnswers.h"
#include "platform/RequestPair.h"

namespace hl {

class GetKaoqinByMonthClient : public RequestClient<GetKaoqinByMonthClient> {
 public:
  // The class's id and the month as "yyyyMM".
  void getKaoqin(const std::string& classId, const std::string& month,
                 std::function<void(const GetKaoqinByMonthRet&)> success, FailureBlock failure);

 private:
  friend RequestClient;
  GetKaoqinByMonthClient() = default;
};

}  // namespace hl
