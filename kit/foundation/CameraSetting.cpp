#include "kit/foundation/CameraSetting.h"

#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"

namespace kit {

std::vector<std::string> cameraPictures() {
  std::vector<std::string> paths;
  const Json& all = Config::shared().all();
  auto camera = all.is_object() ? all.find("camera") : all.end();
  if (camera == all.end() || !camera->is_object()) return paths;
  auto list = camera->find("pictures");
  if (list != camera->end() && list->is_array())
    for (const auto& entry : *list)
      if (entry.is_string()) paths.push_back(entry.get<std::string>());
  return paths;
}

namespace {

// True when one of the pictures can be opened and holds a byte. A camera fed with
// nothing readable is no camera: every camera screen then answers as on a device
// without one, instead of each failing in its own way.
bool cameraSettingHasReadablePicture(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (in && in.peek() != std::ifstream::traits_type::eof()) return true;
  }
  return false;
}

}  // namespace

CameraSource cameraSource() {
  const std::string source = Config::shared().string("camera.source", "pattern");
  if (source == "none") return CameraSource::None;
  if (source != "pictures") return CameraSource::Pattern;
  const std::vector<std::string> paths = cameraPictures();
  if (cameraSettingHasReadablePicture(paths)) return CameraSource::Pictures;
  // Said once for each list of pictures, not at every question.
  static std::mutex mutex;
  static std::optional<std::vector<std::string>> told;
  std::lock_guard lock(mutex);
  if (told != paths) {
    told = paths;
    log::print("camera: no picture of camera.pictures can be read; the device has no camera");
  }
  return CameraSource::None;
}

}  // namespace kit
