#pragma once
// The capture devices: the cameras at the back and the front and the microphone.
//
// What the device offers is a setting, as there is no hardware to ask:
//   "camera.back" / "camera.front": {"present", "torch", "focusPointOfInterest",
//       "exposurePointOfInterest"} (all true by default for the back camera; the front
//       camera has no torch and no focus point);
//   "camera.source": "pattern" (the default: a generated test pattern), "pictures"
//       (the image files listed in "camera.pictures", shown one after the other) or
//       "none": no camera at all (kit/foundation/CameraSetting.h, which every camera
//       screen asks);
//   "camera.width", "camera.height", "camera.framesPerSecond": the pattern's size and
//       the frame rate (640 × 480 at 30 by default).
// Tests may instead give every camera a source of their own (setFrameSourceFactory).
// The microphone is kit/audio's current input device.
//
// The devices are made once and shared; resetDevices() makes them again from the
// settings. Device settings (torch, focus, exposure) are changed only between
// lockForConfiguration() and unlockForConfiguration(), from any thread: a device
// guards its state with a lock of its own.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/media/FrameSource.h"
#include "kit/ui/Geometry.h"

namespace kit::media {

enum class MediaType { Video, Audio };
enum class CapturePosition { Unspecified, Back, Front };
enum class TorchMode { Off, On, Auto };
enum class FocusMode { Locked, AutoFocus, ContinuousAutoFocus };
enum class ExposureMode { Locked, AutoExpose, ContinuousAutoExposure };

class CaptureDevice {
 public:
  // --- The devices ---------------------------------------------------------------------
  static std::vector<std::shared_ptr<CaptureDevice>> devicesWithMediaType(MediaType type);
  // The back camera (else the front one) or the microphone; null when there is none.
  static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(MediaType type);
  // Forgets the devices; the next call makes them again from the settings.
  static void resetDevices();
  // Tests: the source every camera made from now on gets (null: the settings decide).
  using FrameSourceFactory = std::function<std::unique_ptr<FrameSource>(CapturePosition)>;
  static void setFrameSourceFactory(FrameSourceFactory factory);

  CaptureDevice(MediaType type, CapturePosition position);

  MediaType mediaType() const { return m_type; }
  bool hasMediaType(MediaType type) const { return m_type == type; }
  CapturePosition position() const { return m_position; }
  std::string uniqueID() const;
  std::string localizedName() const;

  // --- Configuration (between lock and unlock) -------------------------------------------
  // False when another holder has the device locked.
  bool lockForConfiguration();
  void unlockForConfiguration();

  bool hasTorch() const { return m_hasTorch; }
  bool isTorchModeSupported(TorchMode mode) const { return m_hasTorch || mode == TorchMode::Off; }
  TorchMode torchMode() const;
  // False (and nothing changes) when unsupported or the device is not locked.
  bool setTorchMode(TorchMode mode);

  bool isFocusPointOfInterestSupported() const { return m_focusPoint; }
  bool isFocusModeSupported(FocusMode mode) const;
  FocusMode focusMode() const;
  bool setFocusMode(FocusMode mode);
  Point focusPointOfInterest() const;
  bool setFocusPointOfInterest(Point point);

  bool isExposurePointOfInterestSupported() const { return m_exposurePoint; }
  bool isExposureModeSupported(ExposureMode mode) const;
  ExposureMode exposureMode() const;
  bool setExposureMode(ExposureMode mode);
  Point exposurePointOfInterest() const;
  bool setExposurePointOfInterest(Point point);

  bool isSubjectAreaChangeMonitoringEnabled() const;
  bool setSubjectAreaChangeMonitoringEnabled(bool enabled);

  // --- Frames (cameras; main thread) ---------------------------------------------------
  FrameSource* frameSource() const { return m_source.get(); }
  // The sensor's picture size in pixels (the "clean aperture").
  Size cleanAperture() const;
  double framesPerSecond() const { return m_framesPerSecond; }

 private:
  MediaType m_type;
  CapturePosition m_position;
  bool m_hasTorch = false;
  bool m_focusPoint = false;
  bool m_exposurePoint = false;
  double m_framesPerSecond = 30;
  std::unique_ptr<FrameSource> m_source;

  mutable std::mutex m_mutex;
  bool m_lockedForConfiguration = false;
  TorchMode m_torch = TorchMode::Off;
  FocusMode m_focus = FocusMode::ContinuousAutoFocus;
  ExposureMode m_exposure = ExposureMode::ContinuousAutoExposure;
  Point m_focusPointOfInterest{0.5, 0.5};
  Point m_exposurePointOfInterest{0.5, 0.5};
  bool m_subjectAreaMonitoring = false;
};

// Lets the image picker's camera screen show what these cameras see, and the photo
// library show its movies by their stills: the app and the tests call it once at start.
void installImagePickerCameraFeed();

}  // namespace kit::media
