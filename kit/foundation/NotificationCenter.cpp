#include "kit/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kit {

// Observations are shared with the deliveries in progress: a post copies the list for
// its name and calls each observation that is still alive, so removal only has to
// clear the flag. The lock is never held while a handler runs, so handlers may add,
// remove and post freely. A removal on one thread that races a post on another may
// still see the call already under way, as with the platform's centre.
struct NotificationCenter::State {
  struct Observation {
    ObservationId id = 0;
    const void* observer = nullptr;
    std::string name;
    Handler handler;
    std::atomic<bool> alive{true};
  };
  using Ptr = std::shared_ptr<Observation>;

  mutable std::mutex mutex;
  std::unordered_map<std::string, std::vector<Ptr>> byName;  // registration order
  ObservationId nextId = 1;

  // Removes the observations of `name` (all names when null) that `match` accepts.
  template <typename Match>
  void removeIf(const std::string* name, Match match) {
    std::vector<Ptr> doomed;  // handlers are destroyed after the lock is released
    std::lock_guard lock(mutex);
    auto sweep = [&](std::vector<Ptr>& list) {
      auto keep = std::stable_partition(list.begin(), list.end(), [&](const Ptr& o) { return !match(*o); });
      for (auto it = keep; it != list.end(); ++it) {
        (*it)->alive = false;
        doomed.push_back(std::move(*it));
      }
      list.erase(keep, list.end());
    };
    if (name) {
      auto it = byName.find(*name);
      if (it == byName.end()) return;
      sweep(it->second);
      if (it->second.empty()) byName.erase(it);
      return;
    }
    for (auto it = byName.begin(); it != byName.end();) {
      sweep(it->second);
      it = it->second.empty() ? byName.erase(it) : std::next(it);
    }
  }
};

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: observers with static lifetime may still remove themselves at exit.
  static NotificationCenter* center = new NotificationCenter;
  return *center;
}

NotificationCenter::NotificationCenter() : m_state(std::make_unique<State>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::ObservationId NotificationCenter::addObserver(const void* observer, const std::string& name,
                                                                  Handler handler) {
  auto o = std::make_shared<State::Observation>();
  o->observer = observer;
  o->name = name;
  o->handler = std::move(handler);
  std::lock_guard lock(m_state->mutex);
  o->id = m_state->nextId++;
  m_state->byName[name].push_back(o);
  return o->id;
}

void NotificationCenter::removeObserver(const void* observer) {
  m_state->removeIf(nullptr, [observer](const State::Observation& o) { return o.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  m_state->removeIf(&name, [observer](const State::Observation& o) { return o.observer == observer; });
}

void NotificationCenter::removeObservation(ObservationId id) {
  m_state->removeIf(nullptr, [id](const State::Observation& o) { return o.id == id; });
}

void NotificationCenter::post(const std::string& name, const void* object, Json userInfo) {
  std::vector<State::Ptr> targets;
  {
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->byName.find(name);
    if (it == m_state->byName.end()) return;
    targets = it->second;
  }
  const Notification note{name, object, std::move(userInfo)};
  for (const auto& o : targets) {
    if (o->alive && o->handler) o->handler(note);
  }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard lock(m_state->mutex);
  auto it = m_state->byName.find(name);
  return it == m_state->byName.end() ? 0 : it->second.size();
}

void NotificationCenter::removeAll() {
  m_state->removeIf(nullptr, [](const State::Observation&) { return true; });
}

}  // namespace kit
