#pragma once
// The request pair of a class's roll call on one day ("getClassAttendanceByDate"):
//
//   GetKaoqinByDateClient::sharedClient().getKaoqin(classId, "20261215",
//       [](const GetKaoqinByDateRet& ret) { ... ret.ret, ret.msg, ret.data ... }, failed);
//
// For now what the teacher's home-school page needs; the roll-call screens come with
// the attendance subsystem's own work. Main thread only.
#include <functional>
#include <string>

#include "platform/RequestPair.h"

namespace hl {

// `ret` and `msg` as texts, `data` as the answer carried it (null when missing).
struct GetKaoqinByDateRet : CommonRet {
  kit::Json data;

  static GetKaoqinByDateRet fromDict(const kit::Json& envelope);
};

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
