#include "kit/audio/AudioSession.h"

#include <map>
#include <mutex>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"

namespace kit::audio {

struct AudioSession::State {
  std::mutex mutex;
  Category category = Category::soloAmbient;
  RouteOverride route = RouteOverride::none;
  bool active = false;
  ListenerId nextId = 1;
  std::map<ListenerId, std::function<void(Interruption)>> interruptionListeners;
  std::map<ListenerId, std::function<void(const RouteChange&)>> routeListeners;

  // Calls, on the main run loop, each listener that was registered when the event
  // happened and still is when the turn comes. A listener added after the event
  // (by an object that starts listening in the same turn) does not hear it.
  template <typename Event, typename Map>
  static void deliver(const std::shared_ptr<State>& state, Map State::*listeners, Event event) {
    std::vector<typename Map::key_type> ids;
    {
      std::lock_guard lock(state->mutex);
      for (const auto& entry : (*state).*listeners) ids.push_back(entry.first);
    }
    RunLoop::main().post([state, listeners, event, ids = std::move(ids)] {
      for (auto id : ids) {
        typename Map::mapped_type fn;
        {
          std::lock_guard lock(state->mutex);
          auto it = ((*state).*listeners).find(id);
          if (it == ((*state).*listeners).end()) continue;  // removed since
          fn = it->second;
        }
        fn(event);
      }
    });
  }
};

AudioSession& AudioSession::shared() {
  static AudioSession session;
  return session;
}

AudioSession::AudioSession() : m_state(std::make_shared<State>()) {}

AudioStatus AudioSession::setCategory(Category category) {
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->category == category) return AudioStatus::ok;
    m_state->category = category;
  }
  changeRoute(kRouteChangeReasonCategoryChange);
  return AudioStatus::ok;
}

AudioSession::Category AudioSession::category() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->category;
}

AudioStatus AudioSession::overrideOutputAudioRoute(RouteOverride route) {
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->route == route) return AudioStatus::ok;
    m_state->route = route;
  }
  changeRoute(kRouteChangeReasonOverride);
  return AudioStatus::ok;
}

AudioSession::RouteOverride AudioSession::routeOverride() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->route;
}

AudioStatus AudioSession::setActive(bool active) {
  std::lock_guard lock(m_state->mutex);
  m_state->active = active;
  return AudioStatus::ok;
}

bool AudioSession::isActive() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->active;
}

AudioSession::ListenerId AudioSession::addInterruptionListener(std::function<void(Interruption)> listener) {
  std::lock_guard lock(m_state->mutex);
  ListenerId id = m_state->nextId++;
  m_state->interruptionListeners.emplace(id, std::move(listener));
  return id;
}

AudioSession::ListenerId AudioSession::addRouteChangeListener(std::function<void(const RouteChange&)> listener) {
  std::lock_guard lock(m_state->mutex);
  ListenerId id = m_state->nextId++;
  m_state->routeListeners.emplace(id, std::move(listener));
  return id;
}

void AudioSession::removeListener(ListenerId id) {
  std::lock_guard lock(m_state->mutex);
  m_state->interruptionListeners.erase(id);
  m_state->routeListeners.erase(id);
}

void AudioSession::beginInterruption() {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->active = false;
  }
  State::deliver(m_state, &State::interruptionListeners, Interruption::began);
}

void AudioSession::endInterruption() { State::deliver(m_state, &State::interruptionListeners, Interruption::ended); }

void AudioSession::changeRoute(std::int32_t reason) {
  State::deliver(m_state, &State::routeListeners, RouteChange{reason});
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> answer) {
  bool granted = Config::shared().boolean("audio.recordPermission", true);
  RunLoop::main().post([answer = std::move(answer), granted] {
    if (answer) answer(granted);
  });
}

void AudioSession::reset() {
  std::lock_guard lock(m_state->mutex);
  m_state->category = Category::soloAmbient;
  m_state->route = RouteOverride::none;
  m_state->active = false;
  m_state->interruptionListeners.clear();
  m_state->routeListeners.clear();
}

}  // namespace kit::audio
