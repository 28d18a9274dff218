#pragma once
// The voice file reader: plays one Ogg Speex voice file. play() reads the whole file
// (refused above a size cap, the setting "media.voiceFileMaxBytes"), takes the Ogg
// pages apart and decodes the audio packets with one SpeexCodec on its own queue,
// and feeds the PCM to a RawAudioDataPlayer. When that player reports its end, the
// delegate hears decapsulatingAndPlayingOver (on a background thread).
//
// Any bytes are safe to read: a file that is missing, empty, truncated, foreign or
// over the cap plays what could be decoded from it and ends normally. Header fields
// are not read: 8000 Hz, mono, narrowband, one frame per packet are assumed.
//
// One per playback, made with initWithFileName and owned through shared_ptr.
// play() and stopPlaying() are called on the main thread.
#include <ogg/ogg.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Dispatch.h"

namespace kit {
struct Notification;
}

namespace hl {

class RawAudioDataPlayer;

class DecapsulatingDelegate {
 public:
  virtual ~DecapsulatingDelegate() = default;
  virtual void decapsulatingAndPlayingOver() = 0;
};

class Decapsulator : public std::enable_shared_from_this<Decapsulator> {
 public:
  // Files above this are refused unless the setting says otherwise (a 60-second note
  // takes about 64 KB).
  static constexpr std::int64_t kDefaultMaxFileBytes = 256 * 1024;
  static constexpr std::size_t kSyncBlockBytes = 4096;

  static std::shared_ptr<Decapsulator> initWithFileName(const std::string& fileName);
  ~Decapsulator();
  Decapsulator(const Decapsulator&) = delete;
  Decapsulator& operator=(const Decapsulator&) = delete;

  void play();
  void stopPlaying();

  // The reading and decoding of a whole file, on the calling thread (the decoding
  // queue's), while playing; the input is marked over at every end.
  void convertOggToPCMWithData(const std::vector<std::uint8_t>& data);
  // The reading itself: hands `sink` the PCM of each audio packet (320 bytes) while
  // `keepGoing` (if given) holds, and `failure` the texts of the reading failures;
  // returns the reading state reached (2 plus the packets decoded once audio began).
  using PCMSink = std::function<void(const std::uint8_t* pcm, std::size_t bytes)>;
  static std::int32_t decodeVoiceData(const std::vector<std::uint8_t>& data, const PCMSink& sink,
                                      const std::function<bool()>& keepGoing = {},
                                      const std::function<void(const std::string&)>& failure = {});
  // True exactly when the page's body is 80 bytes; the stream then takes its serial.
  static bool readOggHeaderToStreamState(ogg_stream_state* streamState, const ogg_page* page);
  void packetDecoded(const std::uint8_t* bytes, std::size_t size);
  void error(const std::string& message);

  // The whole file, or nothing when it is missing, unreadable or over the cap.
  static std::vector<std::uint8_t> readVoiceFile(const std::string& fileName);

  const std::string& mFileName() const { return m_fileName; }
  bool isPlaying() const { return m_isPlaying; }
  std::shared_ptr<RawAudioDataPlayer> player() const;
  void setDelegate(std::weak_ptr<DecapsulatingDelegate> delegate) { m_delegate = std::move(delegate); }
  // Waits until decoding has finished (tests).
  void waitUntilDecoded();

 private:
  explicit Decapsulator(std::string fileName);
  void playingingOver(const kit::Notification& notification);

  std::string m_fileName;
  std::atomic<bool> m_isPlaying{false};
  std::unique_ptr<kit::dispatch::SerialQueue> m_operationQueue;
  std::shared_ptr<RawAudioDataPlayer> m_player;  // set on the main thread before decoding starts
  std::weak_ptr<DecapsulatingDelegate> m_delegate;
};

}  // namespace hl
