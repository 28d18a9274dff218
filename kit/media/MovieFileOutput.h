#pragma once
// A capture output that records the session into MPEG-4 files, one file a recording:
// the camera's frames as the video track (at the camera's size and rate) and, when
// the session has a microphone input, the microphone's sound as an AAC track
// (44.1 kHz mono). The sound is kept in step with the frames: a file holds exactly
// as much sound as it holds pictures.
//
// Recording begins with the session's next frame and ends at stopRecording(), when
// the session stops or when the output leaves the session; the delegate hears of
// both on the main run loop afterwards, as the platform told it (the finish with an
// error text when the file could not be written; a failed file is removed).
//
// URLs are file URLs ("file:///…") or plain paths. Main thread only; the encoding
// runs on the thread that delivers frames and sound, one at a time under a lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/audio/AudioDevice.h"
#include "kit/media/CaptureSession.h"

namespace kit::media {

class Mp4Writer;
class MovieFileOutput;

class FileOutputRecordingDelegate {
 public:
  virtual ~FileOutputRecordingDelegate() = default;
  virtual void didStartRecordingToOutputFileAtURL(MovieFileOutput& output, const std::string& fileURL) {
    (void)output;
    (void)fileURL;
  }
  // `error` is empty when the file is complete.
  virtual void didFinishRecordingToOutputFileAtURL(MovieFileOutput& output, const std::string& fileURL,
                                                   const std::optional<std::string>& error) = 0;
};

// "file:///a/b" for "/a/b", and back ("file://" taken off; other texts unchanged).
std::string fileURLWithPath(const std::string& path);
std::string pathOfFileURL(const std::string& url);

class MovieFileOutput : public CaptureOutput, public std::enable_shared_from_this<MovieFileOutput> {
 public:
  static constexpr int kAudioSampleRate = 44100;

  MovieFileOutput();
  ~MovieFileOutput() override;

  void startRecordingToOutputFileURL(const std::string& fileURL, std::weak_ptr<FileOutputRecordingDelegate> delegate);
  void stopRecording();
  bool isRecording() const { return m_recording; }
  const std::string& outputFileURL() const { return m_url; }
  // Seconds of pictures in the file being written.
  double recordedDuration() const;

 protected:
  void sessionWillStopRunning(CaptureSession& session) override;
  void sessionDidCaptureFrame(CaptureSession& session, const BitmapPtr& frame, double time) override;

 private:
  class SoundTap;
  bool openFile(const Bitmap& firstFrame, std::string& error);
  void takeSound(const std::uint8_t* data, std::size_t bytes);
  void writeDueSound();  // under m_writerMutex
  void finishFile(std::optional<std::string> error);

  bool m_recording = false;
  std::string m_url;
  std::weak_ptr<FileOutputRecordingDelegate> m_delegate;
  double m_framesPerSecond = 30;
  bool m_withSound = false;

  std::mutex m_writerMutex;  // the writer and the sound waiting for its pictures
  std::unique_ptr<Mp4Writer> m_writer;
  std::int64_t m_frames = 0;
  std::int64_t m_samplesWritten = 0;
  std::vector<std::int16_t> m_pendingSound;
  std::unique_ptr<SoundTap> m_tap;
  std::unique_ptr<audio::AudioDeviceStream> m_soundStream;
};

}  // namespace kit::media
