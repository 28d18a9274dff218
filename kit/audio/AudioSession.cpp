/*
 * Keeps the app's audio settings as plain values behind one mutex and turns changes to them into
 * events. A setter changes the state under the lock and releases it; where the change is an event,
 * it then goes through State::deliver(), which posts it to the main run loop. That order is needed
 * because the mutex is not recursive, and both changeRoute() and deliver() take it themselves.
 * Listeners are called later, from the loop, with the lock released, so the state they read may
 * already be newer than the event they are told of.
 */
#include "kit/audio/AudioSession.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"

namespace kit::audio {

// Held by shared_ptr so that an event waiting in the run loop keeps the state alive by itself. The
// fields are read and written with `mutex` held.
struct AudioSession::State {
  std::mutex mutex;
  Category category = Category::soloAmbient;
  RouteOverride route = RouteOverride::none;
  bool active = false;
  // One counter serves the four listener maps, so an id is in at most one of them and
  // removeListener() need not know its kind.
  ListenerId nextId = 1;
  std::map<ListenerId, std::function<void(Interruption)>> interruptionListeners;
  std::map<ListenerId, std::function<void(const RouteChange&)>> routeListeners;
  // The bool is only a filler: deliver() hands its listeners an argument, and a reset has nothing
  // to tell.
  std::map<ListenerId, std::function<void(bool)>> resetListeners;
  std::map<ListenerId, std::function<void(bool)>> inputListeners;
  bool inputAvailable = true;
  std::uint32_t options = 0;
  std::string mode = "default";
  bool gainSettable = true;
  float inputGain = 1.0f;
  std::vector<RoutePort> outputs{{"Receiver", "Receiver"}};
  std::string routeName = "ReceiverAndMicrophone";

  // The built-in outputs follow the speaker override (mutex held).
  void followOverride() {
    // A route that starts with another port, such as "Headphones", keeps its outputs; the override
    // stays stored in `route` for later. Testing for an empty list first keeps outputs[0] valid.
    if (outputs.empty() || (outputs[0].portType != "Receiver" && outputs[0].portType != "Speaker")) return;
    bool speaker = route == RouteOverride::speaker;
    outputs = {{speaker ? "Speaker" : "Receiver", speaker ? "Speaker" : "Receiver"}};
    routeName = speaker ? "SpeakerAndMicrophone" : "ReceiverAndMicrophone";
  }

  // Calls, on the main run loop, each listener that was registered when the event
  // happened and still is when the turn comes. A listener added after the event
  // (by an object that starts listening in the same turn) does not hear it.
  template <typename Event, typename Map>
  static void deliver(const std::shared_ptr<State>& state, Map State::*listeners, Event event) {
    // Only ids are taken now, and the functions are looked up when the turn comes. The map is
    // ordered and ids count up, so listeners are called in the order they were added.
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
          // Copied out so that the call below runs without the lock. A listener may therefore use
          // the session, and even remove itself or a later listener, which is then skipped.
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
    // Setting the current category again ends here, so no route change is announced.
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
    // The outputs are updated before the event is made, so it carries the new ones. With
    // headphones in, the outputs stay the same but reason 4 is still announced.
    m_state->followOverride();
  }
  changeRoute(kRouteChangeReasonOverride);
  return AudioStatus::ok;
}

AudioSession::RouteOverride AudioSession::routeOverride() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->route;
}

AudioStatus AudioSession::setActive(bool active) {
  // Only activation can fail; deactivation succeeds whatever the setting says. After a failure the
  // session keeps the active state it had.
  if (active && Config::shared().boolean("audio.failSessionActivation")) return AudioStatus::startFailed;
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

AudioSession::ListenerId AudioSession::addMediaServicesResetListener(std::function<void()> listener) {
  std::lock_guard lock(m_state->mutex);
  ListenerId id = m_state->nextId++;
  m_state->resetListeners.emplace(id, [listener = std::move(listener)](bool) { listener(); });
  return id;
}

// Only tells the listeners; the category, route and other settings stay as they are.
void AudioSession::resetMediaServices() { State::deliver(m_state, &State::resetListeners, true); }

AudioSession::ListenerId AudioSession::addInputAvailabilityListener(std::function<void(bool available)> listener) {
  std::lock_guard lock(m_state->mutex);
  ListenerId id = m_state->nextId++;
  m_state->inputListeners.emplace(id, std::move(listener));
  return id;
}

bool AudioSession::isInputAvailable() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->inputAvailable;
}

void AudioSession::setInputAvailable(bool available) {
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->inputAvailable == available) return;
    m_state->inputAvailable = available;
  }
  // The value travels with the event, so a quick false then true is heard as both, although the
  // state already holds true.
  State::deliver(m_state, &State::inputListeners, available);
}

AudioStatus AudioSession::setCategoryOptions(std::uint32_t options) {
  std::lock_guard lock(m_state->mutex);
  m_state->options = options;
  return AudioStatus::ok;
}

std::uint32_t AudioSession::categoryOptions() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->options;
}

AudioStatus AudioSession::setMode(const std::string& mode) {
  std::lock_guard lock(m_state->mutex);
  m_state->mode = mode;
  return AudioStatus::ok;
}

std::string AudioSession::mode() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->mode;
}

bool AudioSession::isInputGainSettable() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->gainSettable;
}

float AudioSession::inputGain() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->inputGain;
}

AudioStatus AudioSession::setInputGain(float gain) {
  std::lock_guard lock(m_state->mutex);
  // While the gain is not settable the call is refused and the old gain stays.
  if (!m_state->gainSettable) return AudioStatus::invalidState;
  // A gain out of range is not an error: 1.5 is stored as 1.0 and -0.2 as 0.0.
  m_state->inputGain = std::clamp(gain, 0.0f, 1.0f);
  return AudioStatus::ok;
}

void AudioSession::setInputGainSettable(bool settable) {
  std::lock_guard lock(m_state->mutex);
  m_state->gainSettable = settable;
}

std::vector<AudioSession::RoutePort> AudioSession::currentOutputs() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->outputs;
}

std::string AudioSession::routeName() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->routeName;
}

// The lists are taken as given and the speaker override is not applied to them. A later change of
// override replaces the outputs if the first is the receiver or speaker.
void AudioSession::setRoute(std::vector<RoutePort> outputs, std::string routeName) {
  std::lock_guard lock(m_state->mutex);
  m_state->outputs = std::move(outputs);
  m_state->routeName = std::move(routeName);
}

void AudioSession::plugHeadset(bool plugged) {
  {
    std::lock_guard lock(m_state->mutex);
    if (plugged) {
      m_state->outputs = {{"Headphones", "Headphones"}};
      m_state->routeName = "HeadphonesAndMicrophone";
    } else {
      // The receiver must be put back first, because followOverride() leaves headphones alone. If
      // the override is still speaker, it then turns the receiver into the speaker.
      m_state->outputs = {{"Receiver", "Receiver"}};
      m_state->followOverride();
      if (m_state->route != RouteOverride::speaker) m_state->routeName = "ReceiverAndMicrophone";
    }
  }
  // There is no check for a repeated call: plugging in twice announces reason 1 twice.
  changeRoute(plugged ? kRouteChangeReasonNewDeviceAvailable : kRouteChangeReasonOldDeviceUnavailable);
}

// An unknown id is ignored. Events already queued also miss the listener, since deliver() looks
// the id up again before calling.
void AudioSession::removeListener(ListenerId id) {
  std::lock_guard lock(m_state->mutex);
  m_state->resetListeners.erase(id);
  m_state->inputListeners.erase(id);
  m_state->interruptionListeners.erase(id);
  m_state->routeListeners.erase(id);
}

void AudioSession::beginInterruption() {
  {
    std::lock_guard lock(m_state->mutex);
    // The session is inactive as soon as this returns, before any listener has heard of the
    // interruption.
    m_state->active = false;
  }
  State::deliver(m_state, &State::interruptionListeners, Interruption::began);
}

// Does not make the session active again; that takes a call to setActive(true).
void AudioSession::endInterruption() { State::deliver(m_state, &State::interruptionListeners, Interruption::ended); }

void AudioSession::changeRoute(std::int32_t reason) {
  // currentOutputs() locks and unlocks before deliver() starts. The event keeps this copy of the
  // outputs, whatever the route becomes before the loop runs.
  State::deliver(m_state, &State::routeListeners, RouteChange{reason, currentOutputs()});
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> answer) {
  // Read at the time of asking, so changing the setting before the loop runs does not alter this
  // answer.
  bool granted = Config::shared().boolean("audio.recordPermission", true);
  RunLoop::main().post([answer = std::move(answer), granted] {
    if (answer) answer(granted);
  });
}

// Events still queued find their listeners gone and call nobody. nextId keeps counting, so such an
// event cannot reach a listener added after the reset under a reused id.
void AudioSession::reset() {
  std::lock_guard lock(m_state->mutex);
  m_state->category = Category::soloAmbient;
  m_state->route = RouteOverride::none;
  m_state->active = false;
  m_state->interruptionListeners.clear();
  m_state->routeListeners.clear();
  m_state->resetListeners.clear();
  m_state->inputListeners.clear();
  m_state->inputAvailable = true;
  m_state->options = 0;
  m_state->mode = "default";
  m_state->gainSettable = true;
  m_state->inputGain = 1.0f;
  m_state->outputs = {{"Receiver", "Receiver"}};
  m_state->routeName = "ReceiverAndMicrophone";
}

}  // namespace kit::audio
