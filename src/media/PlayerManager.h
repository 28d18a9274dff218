#pragma once
// The one place through which the app plays a voice file. A caller (a voice button,
// the question bar's voice widget) hands it a local path and itself as delegate; the
// manager stops whatever was playing, tells the previous delegate so, plays the file
// (".spx" through the voice file reader, ".mp3" through the platform's file player)
// and tells the current delegate when playing stops. It also sets the audio session
// for playback, and while an ".mp3" plays it switches between the loudspeaker and
// the earpiece with the proximity sensor. The recorder calls stopPlaying before
// every recording, which leaves the session in play-and-record.
//
// One per process (sharedManager). Main thread only: the reader's end, which comes on
// its own thread, is carried to the main run loop before the delegate hears it.
#include <cstdint>
#include <memory>
#include <string>

#include "media/Decapsulator.h"

namespace kit::audio {
class AudioFilePlayer;
}

namespace hl {

class PlayingDelegate {
 public:
  virtual ~PlayingDelegate() = default;
  // This delegate's playback ended or was stopped.
  virtual void playingStoped() = 0;
  // This delegate's playback was cut off because another one starts.
  virtual void previousPlayingStop() = 0;
  // This delegate is being replaced by setPlayingDelegate.
  virtual void forcePriviousPlayerStop() {}
};

class PlayerManager {
 public:
  static PlayerManager& sharedManager();
  PlayerManager(const PlayerManager&) = delete;
  PlayerManager& operator=(const PlayerManager&) = delete;

  // --- Playing --------------------------------------------------------------------------
  // Plays the file at `fileName` for `delegate`; an empty path does nothing. A path
  // with neither ".spx" nor ".mp3" plays nothing and only stops the current delegate.
  void playAudioWithFileName(const std::string& fileName, const std::shared_ptr<PlayingDelegate>& delegate);
  // Stops every playback; the delegate hears playingStoped.
  void stopPlaying();
  // The same, the delegate hearing previousPlayingStop.
  void stopPreviousPlaying();
  // Whether an ".mp3" plays; always false for ".spx" playback.
  bool isPlaying() const;

  // --- The proximity sensor --------------------------------------------------------------
  // Near: the earpiece (play-and-record); away: the loudspeaker (playback).
  void sensorStateChange();
  void startProximityMonitering();
  // Leaves the session in play-and-record and turns monitoring off.
  void stopProximityMonitering();

  // --- Properties -----------------------------------------------------------------------
  // Tells the delegate it replaces forcePriviousPlayerStop, then takes the new one.
  void setPlayingDelegate(const std::shared_ptr<PlayingDelegate>& delegate);
  std::shared_ptr<PlayingDelegate> delegate() const { return m_delegate.lock(); }
  // The plain setter: tells nobody.
  void setDelegate(const std::shared_ptr<PlayingDelegate>& delegate) {
    m_delegate = delegate;
    m_delegateIdentity = delegate.get();
  }
  // Whether `delegate` is the current delegate; also true for one being destroyed
  // (whose weak reference can no longer be taken).
  bool delegateIs(const PlayingDelegate* delegate) const { return delegate && delegate == m_delegateIdentity; }
  std::shared_ptr<Decapsulator> decapsulator() const { return m_decapsulator; }
  // The plain setter: stops nothing, tells nobody. The end of the reader it replaces
  // no longer counts as the end of the current playback.
  void setDecapsulator(std::shared_ptr<Decapsulator> decapsulator);
  std::shared_ptr<kit::audio::AudioFilePlayer> avAudioPlayer() const { return m_avAudioPlayer; }
  // The plain setter: stops nothing, tells nobody.
  void setAvAudioPlayer(std::shared_ptr<kit::audio::AudioFilePlayer> player) { m_avAudioPlayer = std::move(player); }

  // Back to a fresh manager: playback stopped without telling anyone (tests).
  void reset();

 private:
  // Hears one reader's end on the reader's thread and hands it to the main run loop,
  // naming the playback it belongs to.
  class ReaderEnd : public DecapsulatingDelegate {
   public:
    explicit ReaderEnd(std::uint64_t playback) : m_playback(playback) {}
    void decapsulatingAndPlayingOver() override;

   private:
    std::uint64_t m_playback;
  };

  PlayerManager();
  ~PlayerManager();
  void stopAll(bool previous);
  // The reader of `playback` ended (main run loop).
  void decapsulatingAndPlayingOver(std::uint64_t playback);

  std::shared_ptr<Decapsulator> m_decapsulator;
  std::shared_ptr<ReaderEnd> m_readerEnd;
  std::shared_ptr<kit::audio::AudioFilePlayer> m_avAudioPlayer;
  std::weak_ptr<PlayingDelegate> m_delegate;
  const PlayingDelegate* m_delegateIdentity{nullptr};  // compared, never followed
  std::uint64_t m_playback{0};  // numbers the .spx playbacks
};

}  // namespace hl
