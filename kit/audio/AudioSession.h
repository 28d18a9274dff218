#pragma once
// The app's audio session: what the app means to do with sound (its category),
// where playback goes, whether the session is active, and the events the system
// sends about it (interruptions, route changes), plus the user's permission to
// record. One per process; its listeners are called on the main run loop.
//
// There is no telephone to interrupt us and no headset to unplug, so tests and the
// simulator make those events with beginInterruption(), changeRoute() and
// setInputAvailable().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  // One port of the current route ("Headphones", "Speaker", "Receiver", ...).
  struct RoutePort {
    std::string portType;
    std::string portName;
  };
  struct RouteChange {
    std::int32_t reason = kRouteChangeReasonUnknown;
    std::vector<RoutePort> newOutputs;  // the route's outputs after the change
  };
  // Category option: Bluetooth headsets may be used for input.
  static constexpr std::uint32_t kCategoryOptionAllowBluetooth = 4;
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
  // The category's options (kCategoryOptionAllowBluetooth).
  AudioStatus setCategoryOptions(std::uint32_t options);
  std::uint32_t categoryOptions() const;
  // "default", "voiceChat", ...
  AudioStatus setMode(const std::string& mode);
  std::string mode() const;
  // The input gain, 0.0 to 1.0, where the input allows it to be set.
  bool isInputGainSettable() const;
  float inputGain() const;
  AudioStatus setInputGain(float gain);

  // --- The route ----------------------------------------------------------------------
  // The outputs of the current route (the first is where sound goes).
  std::vector<RoutePort> currentOutputs() const;
  // The route's name as the older session interface gave it ("Speaker",
  // "HeadphonesAndMicrophone", ...); empty when silent.
  std::string routeName() const;

  // --- Events (delivered on the main run loop) ----------------------------------------
  ListenerId addInterruptionListener(std::function<void(Interruption)> listener);
  ListenerId addRouteChangeListener(std::function<void(const RouteChange&)> listener);
  // The audio services were reset: every queue and setting must be made again.
  ListenerId addMediaServicesResetListener(std::function<void()> listener);
  // Audio input came or went (a headset microphone unplugged where the device has no
  // other); the listener hears whether input is available now.
  ListenerId addInputAvailabilityListener(std::function<void(bool available)> listener);
  void removeListener(ListenerId id);
  // An interruption begins (the session goes inactive) or ends.
  void beginInterruption();
  void endInterruption();
  void changeRoute(std::int32_t reason);
  // The hardware (tests, the simulator): the route's outputs and name. Announces
  // nothing by itself; follow with changeRoute().
  void setRoute(std::vector<RoutePort> outputs, std::string routeName);
  // Plugs a headset in (reason 1) or pulls it out (reason 2), announcing the change.
  void plugHeadset(bool plugged);
  void resetMediaServices();
  // Whether audio input is available (default yes). A change is announced to the
  // input-availability listeners; setting the current value announces nothing.
  bool isInputAvailable() const;
  void setInputAvailable(bool available);
  // Whether the input gain may be set (tests; default yes) and whether activation
  // fails (the setting "audio.failSessionActivation").
  void setInputGainSettable(bool settable);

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
