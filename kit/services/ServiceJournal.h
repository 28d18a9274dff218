#pragma once
// One ordered record of what the app asked of the SDK stand-ins (push, usage
// analytics, social sharing), so a test can check the order of calls across
// services. Each entry is the service, the call and its arguments as Json; secrets
// (the messaging app's application secret) are recorded as "***". Thread-safe;
// process-wide.
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace kit {

struct ServiceCall {
  std::string service;  // "share", "analytics", "push"
  std::string call;     // "registerApp", "startWithAppkey" …
  Json arguments;       // an object; null when the call takes none

  // "service.call": the short form tests compare.
  std::string name() const { return service + "." + call; }
};

class ServiceJournal {
 public:
  static ServiceJournal& shared();

  void record(std::string service, std::string call, Json arguments = nullptr);
  std::vector<ServiceCall> calls() const;
  // The short names of every call, in order.
  std::vector<std::string> names() const;
  void clear();

 private:
  ServiceJournal() = default;
  mutable std::mutex m_mutex;
  std::vector<ServiceCall> m_calls;
};

}  // namespace kit
