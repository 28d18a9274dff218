/*
 * Reads the current network status at each call and answers true for Wi-Fi or mobile data,
 * otherwise false.
 */
#include "platform/ReachabilityObserver.h"

#include "kit/net/Reachability.h"

namespace hl {

bool ReachabilityObserver::isCanSendMsg() {
  using Status = kit::net::Reachability::Status;
  Status status = kit::net::Reachability::currentStatus();
  return status == Status::ReachableViaWiFi || status == Status::ReachableViaWWAN;
}

}  // namespace hl
