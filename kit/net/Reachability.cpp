/*
 * Answers whether a network can be reached, from a forced status if one is set and otherwise from
 * a fresh walk over the system's interface list. Forcing a status stores it and then has the
 * running monitors ask again. The mutex covers the forced value alone, so the interface walk runs
 * without it.
 */
#include "kit/net/Reachability.h"

#include "kit/net/ReachabilityMonitor.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <mutex>

namespace kit::net {
namespace {
std::mutex g_reachabilityMutex;
std::optional<Reachability::Status> g_reachabilityForced;
}  // namespace

Reachability::Status Reachability::currentStatus() {
  {
    std::lock_guard lock(g_reachabilityMutex);
    if (g_reachabilityForced) return *g_reachabilityForced;
  }
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Status::NotReachable;
  Status status = Status::NotReachable;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // getifaddrs leaves the address null for an interface that has none, so this test must come
    // before sa_family is read.
    if (!entry->ifa_addr) continue;
    int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = entry->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) {
      // One match settles the answer. The kind of interface isn't examined, so ReachableViaWWAN
      // comes back only when forced.
      status = Status::ReachableViaWiFi;
      break;
    }
  }
  freeifaddrs(list);
  return status;
}

void Reachability::setForcedStatus(std::optional<Status> status) {
  {
    std::lock_guard lock(g_reachabilityMutex);
    g_reachabilityForced = status;
  }
  // Called after the lock is released, so this mutex and the monitors' mutex are never held
  // together.
  ReachabilityMonitor::statusForced();
}

}  // namespace kit::net
