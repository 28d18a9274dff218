/*
 * Builds the cameras and the microphone from settings and shares one set of them through a
 * registry. devicesWithMediaType() fills the registry on first use, and each camera fixes its
 * abilities, frame rate and frame source in its constructor. The setters then check those
 * abilities and the configuration lock before they change state under the device's own mutex. A
 * changed setting or a new factory affects only devices made afterwards, so resetDevices() has to
 * follow it. The last function connects the cameras to the image picker and movie stills to the
 * photo library.
 */
#include "kit/media/CaptureDevice.h"

#include <algorithm>

#include "kit/foundation/CameraSetting.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Json.h"
#include "kit/image/Images.h"
#include "kit/media/MovieStill.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/PhotoLibrary.h"

namespace kit::media {

namespace {

// Two mutexes are needed because devicesWithMediaType() holds the first while the device
// constructor takes the second to read the factory. A single one would be locked twice by the same
// thread. Keep that order: never ask for devices while holding factoryMutex.
struct CaptureDeviceRegistry {
  std::mutex mutex;  // guards the devices
  bool made = false;
  std::vector<std::shared_ptr<CaptureDevice>> devices;
  std::mutex factoryMutex;  // guards the factory (read while a device is made)
  CaptureDevice::FrameSourceFactory factory;
};

CaptureDeviceRegistry& captureDeviceRegistry() {
  // Made on first use, so it is ready even for a call during static initialisation.
  static CaptureDeviceRegistry registry;
  return registry;
}

// The name doubles as the prefix of the setting keys, as in "camera.back" + ".torch". Any position
// other than Front counts as the back.
const char* captureDeviceSettingName(CapturePosition position) {
  return position == CapturePosition::Front ? "camera.front" : "camera.back";
}

std::unique_ptr<FrameSource> captureDeviceSourceFromSettings() {
  const Config& config = Config::shared();
  if (cameraSource() == CameraSource::Pictures) return std::make_unique<ImageFilesFrameSource>(cameraPictures());
  // The value is clamped as 64 bits before it is narrowed, so a huge setting ends at 4096 instead
  // of wrapping; 10 becomes 16.
  const auto width = static_cast<int>(std::clamp<std::int64_t>(config.integer("camera.width", 640), 16, 4096));
  const auto height = static_cast<int>(std::clamp<std::int64_t>(config.integer("camera.height", 480), 16, 4096));
  return std::make_unique<TestPatternFrameSource>(width, height);
}

}  // namespace

CaptureDevice::CaptureDevice(MediaType type, CapturePosition position) : m_type(type), m_position(position) {
  // The microphone keeps the member defaults: no source, no torch and no points of interest, so
  // the camera setters that depend on them refuse.
  if (type != MediaType::Video) return;
  const Config& config = Config::shared();
  const std::string name = captureDeviceSettingName(position);
  const bool back = position != CapturePosition::Front;
  m_hasTorch = config.boolean(name + ".torch", back);
  m_focusPoint = config.boolean(name + ".focusPointOfInterest", back);
  m_exposurePoint = config.boolean(name + ".exposurePointOfInterest", true);
  // CaptureSession divides 1 by this rate for its timer, so the lower limit keeps the interval at
  // one second or less.
  m_framesPerSecond = std::clamp(config.number("camera.framesPerSecond", 30), 1.0, 120.0);
  auto& registry = captureDeviceRegistry();
  // The factory is copied under the lock and called outside it, so it may itself replace the
  // factory. It must not ask for the devices, since the registry's other mutex is usually held
  // here. If it returns null, the camera has no source.
  CaptureDevice::FrameSourceFactory factory;
  {
    std::lock_guard lock(registry.factoryMutex);
    factory = registry.factory;
  }
  m_source = factory ? factory(position) : captureDeviceSourceFromSettings();
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devicesWithMediaType(MediaType type) {
  auto& registry = captureDeviceRegistry();
  std::lock_guard lock(registry.mutex);
  if (!registry.made) {
    // The order matters: defaultDeviceWithMediaType() takes the first match.
    for (CapturePosition position : {CapturePosition::Back, CapturePosition::Front})
      if (deviceHasCamera() && Config::shared().boolean(std::string(captureDeviceSettingName(position)) + ".present", true))
        registry.devices.push_back(std::make_shared<CaptureDevice>(MediaType::Video, position));
    // Added whatever the camera settings say, so a request for audio devices finds one.
    registry.devices.push_back(std::make_shared<CaptureDevice>(MediaType::Audio, CapturePosition::Unspecified));
    registry.made = true;
  }
  std::vector<std::shared_ptr<CaptureDevice>> result;
  for (const auto& device : registry.devices)
    if (device->mediaType() == type) result.push_back(device);
  return result;
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(MediaType type) {
  auto devices = devicesWithMediaType(type);
  return devices.empty() ? nullptr : devices.front();  // the back camera comes first
}

void CaptureDevice::resetDevices() {
  auto& registry = captureDeviceRegistry();
  std::lock_guard lock(registry.mutex);
  // Only the registry's references go. A device still held elsewhere lives on with its own state
  // and lock, beside the new one made for the same position.
  registry.devices.clear();
  registry.made = false;
}

void CaptureDevice::setFrameSourceFactory(FrameSourceFactory factory) {
  auto& registry = captureDeviceRegistry();
  std::lock_guard lock(registry.factoryMutex);
  registry.factory = std::move(factory);
}

// Depends only on type and position, so a device made again after a reset has the same ID.
std::string CaptureDevice::uniqueID() const {
  if (m_type == MediaType::Audio) return "microphone";
  return m_position == CapturePosition::Front ? "camera.front" : "camera.back";
}

std::string CaptureDevice::localizedName() const {
  if (m_type == MediaType::Audio) return "Microphone";
  return m_position == CapturePosition::Front ? "Front Camera" : "Back Camera";
}

// The configuration lock is a flag and not a held mutex, so it can span many calls, and a second
// taker gets false instead of waiting. No owner is recorded: the setters see only that the device
// is locked, so only the caller that got true should use them and unlock.
bool CaptureDevice::lockForConfiguration() {
  std::lock_guard lock(m_mutex);
  if (m_lockedForConfiguration) return false;
  m_lockedForConfiguration = true;
  return true;
}

void CaptureDevice::unlockForConfiguration() {
  std::lock_guard lock(m_mutex);
  m_lockedForConfiguration = false;
}

TorchMode CaptureDevice::torchMode() const {
  std::lock_guard lock(m_mutex);
  return m_torch;
}

bool CaptureDevice::setTorchMode(TorchMode mode) {
  std::lock_guard lock(m_mutex);
  // The support check reads only fields fixed by the constructor and takes no lock, which lets it
  // run under m_mutex, which is not recursive. The same holds for the setters below. Off is
  // accepted even without a torch.
  if (!m_lockedForConfiguration || !isTorchModeSupported(mode)) return false;
  m_torch = mode;
  return true;
}

bool CaptureDevice::isFocusModeSupported(FocusMode mode) const {
  // A camera without a focus point is a fixed-focus one.
  return m_type == MediaType::Video && (m_focusPoint || mode == FocusMode::Locked);
}

FocusMode CaptureDevice::focusMode() const {
  std::lock_guard lock(m_mutex);
  return m_focus;
}

bool CaptureDevice::setFocusMode(FocusMode mode) {
  std::lock_guard lock(m_mutex);
  if (!m_lockedForConfiguration || !isFocusModeSupported(mode)) return false;
  m_focus = mode;
  return true;
}

Point CaptureDevice::focusPointOfInterest() const {
  std::lock_guard lock(m_mutex);
  return m_focusPointOfInterest;
}

bool CaptureDevice::setFocusPointOfInterest(Point point) {
  std::lock_guard lock(m_mutex);
  if (!m_lockedForConfiguration || !m_focusPoint) return false;
  // The point is in fractions of the picture, so (1.2, -0.5) is stored as (1, 0). The focus mode
  // stays as it was.
  m_focusPointOfInterest = {std::clamp(point.x, 0.0, 1.0), std::clamp(point.y, 0.0, 1.0)};
  return true;
}

bool CaptureDevice::isExposureModeSupported(ExposureMode mode) const {
  // Without an exposure point only the one-shot AutoExpose is refused. This differs from focus,
  // where only Locked remains.
  return m_type == MediaType::Video && (m_exposurePoint || mode != ExposureMode::AutoExpose);
}

ExposureMode CaptureDevice::exposureMode() const {
  std::lock_guard lock(m_mutex);
  return m_exposure;
}

bool CaptureDevice::setExposureMode(ExposureMode mode) {
  std::lock_guard lock(m_mutex);
  if (!m_lockedForConfiguration || !isExposureModeSupported(mode)) return false;
  m_exposure = mode;
  return true;
}

Point CaptureDevice::exposurePointOfInterest() const {
  std::lock_guard lock(m_mutex);
  return m_exposurePointOfInterest;
}

bool CaptureDevice::setExposurePointOfInterest(Point point) {
  std::lock_guard lock(m_mutex);
  if (!m_lockedForConfiguration || !m_exposurePoint) return false;
  m_exposurePointOfInterest = {std::clamp(point.x, 0.0, 1.0), std::clamp(point.y, 0.0, 1.0)};
  return true;
}

bool CaptureDevice::isSubjectAreaChangeMonitoringEnabled() const {
  std::lock_guard lock(m_mutex);
  return m_subjectAreaMonitoring;
}

bool CaptureDevice::setSubjectAreaChangeMonitoringEnabled(bool enabled) {
  std::lock_guard lock(m_mutex);
  if (!m_lockedForConfiguration || m_type != MediaType::Video) return false;
  m_subjectAreaMonitoring = enabled;
  return true;
}

Size CaptureDevice::cleanAperture() const {
  // The microphone, or a camera whose factory gave no source, reports a zero size.
  if (!m_source) return {};
  return {static_cast<double>(m_source->frameWidth()), static_cast<double>(m_source->frameHeight())};
}

void installImagePickerCameraFeed() {
  // The devices are looked up for each picture, so the feed follows resetDevices() without being
  // installed again.
  ImagePickerController::setCameraFeed([](ImagePickerController::CameraDevice which) -> ImagePtr {
    const CapturePosition wanted =
        which == ImagePickerController::CameraDevice::Front ? CapturePosition::Front : CapturePosition::Back;
    std::shared_ptr<CaptureDevice> camera;
    for (const auto& device : CaptureDevice::devicesWithMediaType(MediaType::Video))
      if (device->position() == wanted) camera = device;
    // A device lacking the wanted camera shows the other one: asking for Front with only a back
    // camera gives the back.
    if (!camera) camera = CaptureDevice::defaultDeviceWithMediaType(MediaType::Video);
    if (!camera || !camera->frameSource()) return nullptr;
    // This takes from the same source that a CaptureSession on this camera reads.
    BitmapPtr frame = camera->frameSource()->nextFrame();
    return frame ? image::makeImage(std::move(frame)) : nullptr;
  });
  // A movie of the album shows the picture at its start.
  PhotoLibrary::setMovieStill([](const std::string& path) -> ImagePtr {
    BitmapPtr still = movieStillAtTime(path, 0);
    return still ? image::makeImage(std::move(still)) : nullptr;
  });
}

}  // namespace kit::media
