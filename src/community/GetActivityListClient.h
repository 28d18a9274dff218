#pragma once
// The request client of "getActivityList": one per process, without state. The
// success block gets the answer read into a GetActivityListRet; the failure block
// gets no operation (always null) and the transport error. A missing block is not
// called. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "community/ActivityInfo.h"
#include "platform/HttpConnctionManager.h"
#include "platform/PlatformError.h"

namespace hl {

class GetActivityListClient {
 public:
  using Success = std::function<void(const GetActivityListRet& ret)>;
  using Failure = std::function<void(const RequestOperationPtr& none, const PlatformError& error)>;

  static GetActivityListClient& sharedClient();

  void getActivityList(const std::string& page, const std::string& pageSize, Success success, Failure failure);

 private:
  GetActivityListClient() = default;
};

}  // namespace hl
