#pragma once
// A capture session: the inputs (a camera, the microphone) and the outputs (code
// metadata, movie files) that the devices' data flows into, and the preview layers
// that show what the camera sees.
//
// While running, the session takes one frame from its camera's frame source every
// 1/fps seconds of the main run loop's clock and hands it to every output and every
// preview layer, in that order. Sound is not pumped by the session: an output that
// wants it (the movie file output) opens the microphone itself while it records.
//
// Owned by whoever made it (shared_ptr); outputs and inputs are held strongly, preview
// layers weakly. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/media/CaptureDevice.h"
#include "kit/ui/ImageView.h"

namespace kit::media {

class CaptureSession;

// One device feeding a session.
class CaptureDeviceInput {
 public:
  // Null (with a reason in `error`) when the device is missing.
  static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(const std::shared_ptr<CaptureDevice>& device,
                                                                   std::string* error = nullptr);
  explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : m_device(std::move(device)) {}
  const std::shared_ptr<CaptureDevice>& device() const { return m_device; }

 private:
  std::shared_ptr<CaptureDevice> m_device;
};

// What a session's outputs are told. Every call is on the main thread.
class CaptureOutput {
 public:
  virtual ~CaptureOutput() = default;
  // The session the output belongs to (null when none).
  std::shared_ptr<CaptureSession> session() const { return m_session.lock(); }

 protected:
  friend class CaptureSession;
  virtual void sessionDidStartRunning(CaptureSession& session) { (void)session; }
  virtual void sessionWillStopRunning(CaptureSession& session) { (void)session; }
  // One camera frame; `time` is seconds since the session started running.
  virtual void sessionDidCaptureFrame(CaptureSession& session, const BitmapPtr& frame, double time) {
    (void)session;
    (void)frame;
    (void)time;
  }

 private:
  std::weak_ptr<CaptureSession> m_session;
};

// Anything that wants the frames without being an output (preview layers).
class CaptureFrameObserver {
 public:
  virtual ~CaptureFrameObserver() = default;
  virtual void sessionDidCaptureFrame(const BitmapPtr& frame) = 0;
};

class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
 public:
  // The presets the platform named; all give the camera's own frame size here.
  static constexpr const char* kPresetHigh = "AVCaptureSessionPresetHigh";
  static constexpr const char* kPresetMedium = "AVCaptureSessionPresetMedium";
  static constexpr const char* kPresetLow = "AVCaptureSessionPresetLow";
  static constexpr const char* kPresetPhoto = "AVCaptureSessionPresetPhoto";

  CaptureSession() = default;
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  const std::string& sessionPreset() const { return m_preset; }
  bool canSetSessionPreset(const std::string& preset) const;
  void setSessionPreset(const std::string& preset);

  // --- Inputs and outputs --------------------------------------------------------------
  // One input of each media type; an input only once.
  bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
  void addInput(const std::shared_ptr<CaptureDeviceInput>& input);
  void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
  const std::vector<std::shared_ptr<CaptureDeviceInput>>& inputs() const { return m_inputs; }
  // An output belongs to one session at a time.
  bool canAddOutput(const std::shared_ptr<CaptureOutput>& output) const;
  void addOutput(const std::shared_ptr<CaptureOutput>& output);
  void removeOutput(const std::shared_ptr<CaptureOutput>& output);
  const std::vector<std::shared_ptr<CaptureOutput>>& outputs() const { return m_outputs; }
  // Changes between begin and commit take effect together (the frame timer is set
  // again on commit).
  void beginConfiguration();
  void commitConfiguration();

  // The camera and the microphone of the inputs (null when none).
  std::shared_ptr<CaptureDevice> videoDevice() const;
  std::shared_ptr<CaptureDevice> audioDevice() const;

  // --- Running -------------------------------------------------------------------------
  void startRunning();
  void stopRunning();
  bool isRunning() const { return m_running; }
  // The newest frame (null before the first).
  const BitmapPtr& lastFrame() const { return m_lastFrame; }
  // Seconds since the session started running, on the run loop's clock.
  double runningTime() const;

  void addFrameObserver(std::weak_ptr<CaptureFrameObserver> observer);

 private:
  void scheduleFrames();
  void deliverFrame();

  std::string m_preset = kPresetHigh;
  std::vector<std::shared_ptr<CaptureDeviceInput>> m_inputs;
  std::vector<std::shared_ptr<CaptureOutput>> m_outputs;
  std::vector<std::weak_ptr<CaptureFrameObserver>> m_observers;
  int m_configurationDepth = 0;
  bool m_running = false;
  double m_startTime = 0;
  TimerId m_frameTimer = 0;
  BitmapPtr m_lastFrame;
};

enum class VideoGravity { Resize, ResizeAspect, ResizeAspectFill };

// Shows the session's frames, scaled as its gravity says. Made with layerWithSession().
class CaptureVideoPreviewLayer : public ImageView, public CaptureFrameObserver {
 public:
  static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(const std::shared_ptr<CaptureSession>& session);

  std::shared_ptr<CaptureSession> session() const { return m_session.lock(); }
  VideoGravity videoGravity() const { return m_gravity; }
  void setVideoGravity(VideoGravity gravity);
  void sessionDidCaptureFrame(const BitmapPtr& frame) override;

  CaptureVideoPreviewLayer() = default;  // use layerWithSession()

 private:
  std::weak_ptr<CaptureSession> m_session;
  VideoGravity m_gravity = VideoGravity::ResizeAspect;
};

}  // namespace kit::media
