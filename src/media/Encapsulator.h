#pragma once
// The voice file writer: takes the recorder's raw PCM (8000 Hz, signed 16-bit mono),
// cuts it into 320-byte chunks (one 20 ms Speex frame each) and owns the output
// file, which its EncapsulatingOperation fills with Ogg pages as they fill up.
//
// The file: one Ogg logical stream with a random serial number (0 to 8887). Page 0
// holds the 80-byte Speex header, page 1 the 35-byte comment packet, the pages after
// them the audio packets (20 bytes each, granule position 160 × n). Pages close by
// the Ogg library's page-out rule (205 packets a page); a normal stop flushes what
// is pending into one last page. No page carries the end-of-stream flag.
//
// Threads: initWithFileName, resetWithFileName, prepareForEncapsulating and
// stopEncapsulating are called from the recorder's thread (the main thread);
// inputPCMDataFromBuffer from the audio input thread; the operation runs on the
// writer's own serial queue, and the delegate is told there. One recording at a time
// touches the chunk list, the page buffer and the file: a new recording waits for
// the previous one's operation to finish draining.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <speex/speex_header.h>

#include "kit/foundation/Dispatch.h"

namespace kit {
struct Notification;
}

namespace hl {

class EncapsulatingOperation;

inline constexpr const char* kEncapsulatingOverNotification = "EncapsulatingOver";

class EncapsulatingDelegate {
 public:
  virtual ~EncapsulatingDelegate() = default;
  // The recording's file, at `fileName`, is complete (on the writer's thread).
  virtual void encapsulatingOver(const std::string& fileName) = 0;
  // The file at `fileName` could not be created or written: the recording is lost (on
  // the writer's thread). Sent instead of encapsulatingOver, never with it.
  virtual void encapsulatingFailed(const std::string& fileName) = 0;
};

class Encapsulator : public std::enable_shared_from_this<Encapsulator> {
 public:
  static constexpr std::size_t kChunkBytes = 320;  // 160 samples
  static constexpr const char* kVendorComment = "Encoded with:voice memo v1 ";
  // The Speex version our files name in their header.
  static constexpr const char* kSpeexVersionText = "speex-1.2beta3";

  // Deletes a file already at `fileName`.
  static std::shared_ptr<Encapsulator> initWithFileName(const std::string& fileName);
  ~Encapsulator();
  Encapsulator(const Encapsulator&) = delete;
  Encapsulator& operator=(const Encapsulator&) = delete;

  // --- A recording ------------------------------------------------------------------
  // Takes a new file for the next recording: ends the previous recording's operation
  // (it finishes its own file first when its input was over), deletes a file already
  // at `fileName` and forgets unencoded PCM.
  void resetWithFileName(const std::string& fileName);
  // Writes pages 0 and 1 and starts the encoding operation.
  void prepareForEncapsulating();
  // PCM from the recorder; ignored once the input is over.
  void inputPCMDataFromBuffer(const std::uint8_t* buffer, std::size_t size);
  // Ends the input. `cancel` drops the rest (no last page, no end reported); a cancel
  // is never undone by a later normal stop.
  void stopEncapsulating(bool cancel);

  std::vector<std::vector<std::uint8_t>> getPCMDatas() const;
  std::vector<std::uint8_t> getBufferData() const;
  // Waits until the current recording's operation has finished (tests).
  void waitUntilFinished();

  // --- Properties -----------------------------------------------------------------
  std::string mFileName() const;
  void setMode(int mode, int sampleRate, int channels, int frames, bool vbr);
  int mode() const { return m_mode; }
  void setMode(int mode) { m_mode = mode; }
  int sampleRate() const { return m_sampleRate; }
  void setSampleRate(int sampleRate) { m_sampleRate = sampleRate; }
  int channels() const { return m_channels; }
  void setChannels(int channels) { m_channels = channels; }
  int nframes() const { return m_nframes; }
  void setNframes(int nframes) { m_nframes = nframes; }
  bool vbr() const { return m_vbr; }
  void setVbr(bool vbr) { m_vbr = vbr; }
  // The Speex library's header record for 8000 Hz, one channel, narrowband, made at
  // creation. Its version text is the one every file of ours carries, whichever
  // library build is linked; the file's header takes only that text from it.
  const SpeexHeader& speexHeader() const { return m_speexHeader; }
  bool moreDataInputing() const { return m_moreDataInputing; }
  void setMoreDataInputing(bool value) { m_moreDataInputing = value; }
  bool isCanceled() const { return m_isCanceled; }
  void setIsCanceled(bool value) { m_isCanceled = value; }
  std::shared_ptr<EncapsulatingDelegate> delegete() const { return m_delegete.lock(); }
  void setDelegete(std::weak_ptr<EncapsulatingDelegate> delegate) { m_delegete = std::move(delegate); }

 private:
  friend class EncapsulatingOperation;
  explicit Encapsulator(std::string fileName);

  void encapsulatingOver(const kit::Notification& notification);
  void encapsulatingFailed(const EncapsulatingOperation& operation);
  // Ends the running operation (cancelling it when its input is still open) and waits.
  void finishPreviousOperation();
  // The operation's side: the oldest chunk, waiting up to one frame's time for one.
  bool takeChunk(std::vector<std::uint8_t>& chunk);

  mutable std::mutex m_fileMutex;  // m_fileName, m_bufferData
  std::string m_fileName;
  std::vector<std::uint8_t> m_bufferData;

  mutable std::mutex m_chunkMutex;  // the chunk list's lock: m_tempData, m_pcmDatas
  std::condition_variable m_chunkArrived;
  std::vector<std::uint8_t> m_tempData;
  std::deque<std::vector<std::uint8_t>> m_pcmDatas;

  std::unique_ptr<kit::dispatch::SerialQueue> m_operationQueue;
  std::shared_ptr<EncapsulatingOperation> m_encapsulationOperation;
  std::shared_ptr<EncapsulatingOperation> m_finishedOperation;
  std::atomic<const void*> m_currentOperation{nullptr};

  int m_mode{0};
  int m_sampleRate{8000};
  int m_channels{1};
  int m_nframes{1};
  bool m_vbr{true};
  std::atomic<bool> m_moreDataInputing{false};
  std::atomic<bool> m_isCanceled{false};
  std::weak_ptr<EncapsulatingDelegate> m_delegete;
  SpeexHeader m_speexHeader{};
};

}  // namespace hl
