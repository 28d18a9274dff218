#pragma once
// Whether the device has a camera and what it sees: the one setting every camera
// screen asks. "camera.source" is "pattern" (the default: a moving test pattern),
// "pictures" (the files of "camera.pictures", one after the other) or "none" (a
// device without a camera). Any other value is taken as the default; "pictures" of
// which not one file can be read is a device without a camera.
#include <string>
#include <vector>

namespace kit {

enum class CameraSource { None, Pattern, Pictures };

CameraSource cameraSource();
// The files of "camera.pictures", in their order.
std::vector<std::string> cameraPictures();
inline bool deviceHasCamera() { return cameraSource() != CameraSource::None; }

}  // namespace kit
