#pragma once
// The request pair of the children to call ("getAttendanceMembers"): a class's
// pupils with their states of the day. The daily roll call asks it on every class
// choice. Main thread only.
#include <functional>
#include <string>

#include "attendance/RollCallAnswers.h"
#include "platform/RequestPair.h"

namespace hl {

class GetKaoqinMembersClient : public RequestClient<GetKaoqinMembersClient> {
 public:
  // The class's id and the day as "yyyyMMdd".
  void getKaoqin(const std::string& classId, const std::string& date,
                 std::function<void(const GetKaoqinMembersRet&)> success, FailureBlock failure);

 private:
  friend RequestClient;
  GetKaoqinMembersClient() = default;
};

}  // namespace hl
