#pragma once
// Whether the device has a camera and what it sees: the one setting every camera
// screen asks. "camera.source" is "pattern" (the default: a moving test pattern),
// "pictures" (the files of "camera.pictures", one after the other) or "none" (a
// device without a camera). Any other value is taken as the default.
namespace kit {

enum class CameraSource { None, Pattern, Pictures };

CameraSource cameraSource();
inline bool deviceHasCamera() { return cameraSource() != CameraSource::None; }

}  // namespace kit
