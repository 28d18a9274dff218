#pragma once
// The app's audio session: what the app means to do with sound (its category),
// where playback goes, whether the session is active, and the events the system
// sends about it (interruptions, route changes), plus the user's permission to
// record. One per process; its listeners are called on the main run loop.
//
// There is no telephone to interrupt us and no headset to unplug, so tests and the
// simulator make those events with beginInterruption() and changeRoute().
#include <cstdint>
#include <functional>
#include <memory>

#include "kit/audio/AudioFormat.h"

namespace kit::audio {

// The route-change reasons, numbered as the platform numbered them.
enum RouteChangeReason : std::int32_t {
  kRouteChangeReasonUnknown = 0,
  kRouteChangeReasonNewDeviceAvailable = 1,  // a headset plugged in
  kRouteChangeReasonOldDeviceUnavailable = 2,  // a headset pulled out
  kRouteChangeReasonCategoryChange = 3,
  kRouteChangeReasonOverride = 4,
  kRouteChangeReasonWakeFromSleep = 6,
  kRouteChangeReasonNoSuitableRouteForCategory = 7,
  kRouteChangeReasonRouteConfigurationChange = 8,
};

class AudioSession {
 public:
  enum class Category { soloAmbient, playback, playAndRecord };
  enum class RouteOverride { none, speaker };
  enum class Interruption { began, ended };
  struct RouteChange {
    std::int32_t reason = kRouteChangeReasonUnknown;
  };
  using ListenerId = std::uint64_t;

  static AudioSession& shared();

  // --- Settings (any thread) ----------------------------------------------------------
  // A change of category is followed by a route change with reason 3.
  AudioStatus setCategory(Category category);
  Category category() const;
  // Sends play-and-record output to the loudspeaker instead of the earpiece; a change
  // is followed by a route change with reason 4.
  AudioStatus overrideOutputAudioRoute(RouteOverride route);
  RouteOverride routeOverride() const;
  AudioStatus setActive(bool active);
  bool isActive() const;

  // --- Events (delivered on the main run loop) ----------------------------------------
  ListenerId addInterruptionListener(std::function<void(Interruption)> listener);
  ListenerId addRouteChangeListener(std::function<void(const RouteChange&)> listener);
  void removeListener(ListenerId id);
  // An interruption begins (the session goes inactive) or ends.
  void beginInterruption();
  void endInterruption();
  void changeRoute(std::int32_t reason);

  // --- Permission ---------------------------------------------------------------------
  // Asks whether the app may record; the answer comes later on the main run loop. The
  // user's answer is the setting "audio.recordPermission" (default yes).
  void requestRecordPermission(std::function<void(bool granted)> answer);

  // Back to the start-up state, listeners forgotten (tests).
  void reset();

 private:
  AudioSession();
  struct State;
  std::shared_ptr<State> m_state;
};

}  // namespace kit::audio
