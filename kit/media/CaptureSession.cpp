/*
 * Delivers camera frames to outputs and preview layers from a timer on the main run loop. Changes
 * to the inputs or the running state lead to scheduleFrames(), which replaces or stops that timer,
 * and each tick runs deliverFrame(). That pulls one picture from the camera, keeps it as the last
 * frame, and hands it first to the outputs and then to the weakly held observers. Nothing here
 * takes a lock, so the calls belong on the main thread. The session must be owned by a shared_ptr,
 * as it hands out pointers to itself.
 */
#include "kit/media/CaptureSession.h"

#include <algorithm>

#include "kit/image/Images.h"

namespace kit::media {

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<CaptureDevice>& device, std::string* error) {
  if (!device) {
    if (error) *error = "no such capture device";
    return nullptr;
  }
  return std::make_shared<CaptureDeviceInput>(device);
}

CaptureSession::~CaptureSession() {
  // The timer holds only a weak pointer, so it would go on ticking for nothing after the session
  // has gone.
  if (m_frameTimer) RunLoop::main().cancel(m_frameTimer);
}

bool CaptureSession::canSetSessionPreset(const std::string& preset) const {
  return preset == kPresetHigh || preset == kPresetMedium || preset == kPresetLow || preset == kPresetPhoto;
}

void CaptureSession::setSessionPreset(const std::string& preset) {
  if (canSetSessionPreset(preset)) m_preset = preset;
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
  if (!input || !input->device()) return false;
  // One input per media type. To switch cameras, remove the old input before adding the new one,
  // best between beginConfiguration() and commitConfiguration() so that the timer is set once.
  return std::none_of(m_inputs.begin(), m_inputs.end(), [&](const auto& existing) {
    return existing == input || existing->device()->mediaType() == input->device()->mediaType();
  });
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  if (!canAddInput(input)) return;
  m_inputs.push_back(input);
  if (m_configurationDepth == 0) scheduleFrames();
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  std::erase(m_inputs, input);
  if (m_configurationDepth == 0) scheduleFrames();
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureOutput>& output) const {
  // The output's weak pointer marks it as taken. When its session is destroyed the pointer
  // expires, and the output can be added elsewhere.
  return output && !output->m_session.lock();
}

void CaptureSession::addOutput(const std::shared_ptr<CaptureOutput>& output) {
  if (!canAddOutput(output)) return;
  // Set before the output is told of the start, so that it can already reach its session.
  output->m_session = weak_from_this();
  m_outputs.push_back(output);
  // startRunning() has already been through its outputs, so a late one is told here.
  if (m_running) output->sessionDidStartRunning(*this);
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureOutput>& output) {
  auto it = std::find(m_outputs.begin(), m_outputs.end(), output);
  if (it == m_outputs.end()) return;
  // The output is told while it is still attached, so it can use the session to wind up.
  if (m_running) output->sessionWillStopRunning(*this);
  output->m_session.reset();
  m_outputs.erase(it);
}

void CaptureSession::beginConfiguration() { ++m_configurationDepth; }

void CaptureSession::commitConfiguration() {
  // Nested pairs count: only the outermost commit sets the timer. A commit without a begin does
  // nothing, and the depth never goes below zero.
  if (m_configurationDepth > 0 && --m_configurationDepth == 0) scheduleFrames();
}

std::shared_ptr<CaptureDevice> CaptureSession::videoDevice() const {
  for (const auto& input : m_inputs)
    if (input->device()->mediaType() == MediaType::Video) return input->device();
  return nullptr;
}

std::shared_ptr<CaptureDevice> CaptureSession::audioDevice() const {
  for (const auto& input : m_inputs)
    if (input->device()->mediaType() == MediaType::Audio) return input->device();
  return nullptr;
}

void CaptureSession::startRunning() {
  if (m_running) return;
  // The state and start time are set first, so outputs asking for them see a running session whose
  // time starts near 0.
  m_running = true;
  m_startTime = RunLoop::main().now();
  // A copy, because an output may add or remove outputs when told. One added meanwhile is told by
  // addOutput(), and the copy keeps it from being told twice.
  auto outputs = m_outputs;
  for (const auto& output : outputs) output->sessionDidStartRunning(*this);
  scheduleFrames();
}

void CaptureSession::stopRunning() {
  if (!m_running) return;
  auto outputs = m_outputs;
  // The outputs are told before the flag falls, so runningTime() still gives them the real length
  // instead of 0.
  for (const auto& output : outputs) output->sessionWillStopRunning(*this);
  m_running = false;
  scheduleFrames();
}

double CaptureSession::runningTime() const { return m_running ? RunLoop::main().now() - m_startTime : 0; }

void CaptureSession::addFrameObserver(std::weak_ptr<CaptureFrameObserver> observer) {
  m_observers.push_back(std::move(observer));
}

// The frame timer runs while the session runs and has a camera, at the camera's rate.
void CaptureSession::scheduleFrames() {
  // The old timer goes first in every case, so a changed camera or rate never leaves two running.
  // An id of 0 means no timer.
  if (m_frameTimer) RunLoop::main().cancel(m_frameTimer);
  m_frameTimer = 0;
  auto camera = videoDevice();
  if (!m_running || !camera) return;
  // A strong pointer in the timer would keep the session alive and its destructor from running.
  std::weak_ptr<CaptureSession> weakSelf = weak_from_this();
  m_frameTimer = RunLoop::main().every(1.0 / camera->framesPerSecond(), [weakSelf] {
    if (auto self = weakSelf.lock()) self->deliverFrame();
  });
}

void CaptureSession::deliverFrame() {
  auto camera = videoDevice();
  FrameSource* source = camera ? camera->frameSource() : nullptr;
  BitmapPtr frame = source ? source->nextFrame() : nullptr;
  // A tick without a picture is skipped, and the last frame stays.
  if (!frame) return;
  m_lastFrame = frame;
  const double time = runningTime();
  // An output may stop the session or remove itself while it is told.
  auto self = shared_from_this();
  auto outputs = m_outputs;
  for (const auto& output : outputs) {
    // Looked at before each output: when one stops the session, those after it have been told of
    // the stop and must not get another frame.
    if (!m_running) return;
    output->sessionDidCaptureFrame(*this, frame, time);
  }
  std::erase_if(m_observers, [](const auto& observer) { return observer.expired(); });
  // Copied because an observer may cause another to be added, which could move the list during the
  // loop.
  auto observers = m_observers;
  for (const auto& weakObserver : observers)
    if (auto observer = weakObserver.lock()) observer->sessionDidCaptureFrame(frame);
}

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::layerWithSession(
    const std::shared_ptr<CaptureSession>& session) {
  auto layer = std::make_shared<CaptureVideoPreviewLayer>();
  layer->m_session = session;
  layer->setContentMode(ContentMode::ScaleAspectFit);
  layer->setClipsToBounds(true);
  // Black until a frame comes, and for good without a camera, as a viewfinder is.
  layer->setBackgroundColor(Color::black());
  if (session) {
    // The session keeps only a weak pointer, so a dropped layer disappears from its list at a
    // later frame.
    session->addFrameObserver(std::static_pointer_cast<CaptureFrameObserver>(layer));
    // Shows the latest picture at once, even if the session is stopped and no further tick will
    // come.
    if (session->lastFrame()) layer->sessionDidCaptureFrame(session->lastFrame());
  }
  return layer;
}

void CaptureVideoPreviewLayer::setVideoGravity(VideoGravity gravity) {
  m_gravity = gravity;
  switch (gravity) {
    case VideoGravity::Resize: setContentMode(ContentMode::ScaleToFill); break;
    case VideoGravity::ResizeAspect: setContentMode(ContentMode::ScaleAspectFit); break;
    case VideoGravity::ResizeAspectFill: setContentMode(ContentMode::ScaleAspectFill); break;
  }
}

void CaptureVideoPreviewLayer::sessionDidCaptureFrame(const BitmapPtr& frame) {
  setImage(image::makeImage(frame));
  setNeedsDisplay();
}

}  // namespace kit::media
