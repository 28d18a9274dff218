/*
 * Turns the connection manager's raw list answer into a GetActivityListRet before it reaches the
 * caller.
 */
#include "community/GetActivityListClient.h"

namespace hl {

GetActivityListClient& GetActivityListClient::sharedClient() {
  static GetActivityListClient client;
  return client;
}

void GetActivityListClient::getActivityList(const std::string& page, const std::string& pageSize, Success success,
                                            Failure failure) {
  // The lambdas own the moved blocks and do not capture the client, so overlapping requests each
  // keep their own.
  HttpConnctionManager::sharedInstance().getActivityList(
      page, pageSize,
      [success = std::move(success)](const kit::Json& answer) {
        if (success) success(GetActivityListRet::fromDict(answer));
      },
      [failure = std::move(failure)](const RequestOperationPtr&, const PlatformError& error) {
        if (failure) failure(nullptr, error);
      });
}

}  // namespace hl
