#pragma once
// In-process notifications by name. Delivery is synchronous on the posting thread,
// in registration order. Adding or removing observers during a delivery is safe:
// an observation removed during a delivery receives nothing more, one added during
// a delivery is not called for that post.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Json.h"

namespace kit {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the poster's identity, may be null
  Json userInfo;                 // null when none
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;
  using ObservationId = std::uint64_t;

  static NotificationCenter& defaultCenter();

  // `observer` is the identity used to remove observations (usually `this`).
  ObservationId addObserver(const void* observer, const std::string& name, Handler handler);
  void removeObserver(const void* observer);                           // all of its names
  void removeObserver(const void* observer, const std::string& name);  // one name
  void removeObservation(ObservationId id);

  void post(const std::string& name, const void* object = nullptr, Json userInfo = nullptr);

  // Observations currently registered for `name` (tests).
  std::size_t observerCount(const std::string& name) const;
  void removeAll();  // tests

  NotificationCenter();
  ~NotificationCenter();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace kit
