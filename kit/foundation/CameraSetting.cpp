#include "kit/foundation/CameraSetting.h"

#include <string>

#include "kit/foundation/Config.h"

namespace kit {

CameraSource cameraSource() {
  const std::string source = Config::shared().string("camera.source", "pattern");
  if (source == "none") return CameraSource::None;
  if (source == "pictures") return CameraSource::Pictures;
  return CameraSource::Pattern;
}

}  // namespace kit
