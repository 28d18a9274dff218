/*
 * Keeps one process-wide table of device factories together with the device last built from it,
 * all behind one mutex. current() builds a device on first use and again whenever its key, the
 * audio settings plus the default name, differs from the stored one. Callers share ownership, so a
 * replaced device lives on while someone still holds it.
 */
#include "kit/audio/AudioDevice.h"

#include <map>
#include <mutex>

#include "kit/audio/PacedAudioDevice.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"

namespace kit::audio {
namespace {

struct DeviceRegistry {
  std::mutex mutex;
  std::map<std::string, AudioDevice::Factory> factories;
  std::string defaultName = "null";
  std::string currentKey;
  std::shared_ptr<AudioDevice> currentDevice;

  static DeviceRegistry& shared() {
    static DeviceRegistry registry;
    return registry;
  }
};

// Runs with the registry mutex held, so a factory must not call back into the registry: the mutex
// is not recursive. "null" and "file" are matched before the table, so factories registered under
// those names are not reached.
std::shared_ptr<AudioDevice> makeAudioDevice(DeviceRegistry& registry, const std::string& wanted) {
  std::string name = wanted == "auto" || wanted.empty() ? registry.defaultName : wanted;
  if (name == "null") return std::make_shared<NullAudioDevice>();
  if (name == "file") {
    return std::make_shared<FileAudioDevice>(Config::shared().string("audio.fileIn"),
                                             Config::shared().string("audio.fileOut"));
  }
  auto it = registry.factories.find(name);
  if (it != registry.factories.end()) {
    if (auto device = it->second()) return device;
  }
  log::print("audio: no device \"", name, "\", using the null device");
  return std::make_shared<NullAudioDevice>();
}

}  // namespace

std::shared_ptr<AudioDevice> AudioDevice::current() {
  auto& registry = DeviceRegistry::shared();
  std::lock_guard lock(registry.mutex);
  // Any change of the audio settings (another device, other files) makes a new device.
  std::string key = Config::shared().value("audio").dump() + "|" + registry.defaultName;
  if (!registry.currentDevice || key != registry.currentKey) {
    registry.currentDevice = makeAudioDevice(registry, Config::shared().string("audio.device", "auto"));
    registry.currentKey = key;
  }
  return registry.currentDevice;
}

void AudioDevice::registerDevice(const std::string& name, Factory factory) {
  auto& registry = DeviceRegistry::shared();
  std::lock_guard lock(registry.mutex);
  registry.factories[name] = std::move(factory);
  // The key does not cover the factories, so without this a fallback null device would stay in use
  // after its real factory arrives.
  registry.currentDevice.reset();
}

void AudioDevice::setDefaultDevice(const std::string& name) {
  auto& registry = DeviceRegistry::shared();
  std::lock_guard lock(registry.mutex);
  registry.defaultName = name;
}

}  // namespace kit::audio
