#pragma once
// The request pair of a class's roll call on one day ("getClassAttendanceByDate"):
//
//   GetKaoqinByDateClient::sharedClient().getKaoqin(classId, "20261215",
//       [](const GetKaoqinByDateRet& ret) { ... ret.ret, ret.msg, ret.data ... }, failed);
//
// Asked by the teacher's home-school page (is today taken?) and the monthly roll call
// (a chosen day). Main thread only.
#include <functional>
#include <string>

#include "attendance/RollCallAnswers.h"
#include "platform/RequestPair.h"

namespace hl {

class GetKaoqinByDateClient : public RequestClient<GetKaoqinByDateClient> {
 public:
  // The class's id and the day as "yyyyMMdd"; `failure` runs on a transport failure.
  void getKaoqin(const std::string& classId, const std::string& date,
                 std::function<void(const GetKaoqinByDateRet&)> success, FailureBlock failure);

 private:
  friend RequestClient;
  GetKaoqinByDateClient() = default;
};

}  // namespace hl
