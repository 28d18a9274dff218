/*
 * Plays a movie by pulling decoded items from a MovieReader at the pace of the main run loop's
 * clock. A repeating timer calls tick, which advances m_position by the time passed, hands sound
 * to the output queue and puts the latest due picture on the view. The open movie, its waiting
 * picture and its sound live in one Movie object, which stop and finish throw away, so playing
 * again opens the file anew. m_openGeneration is raised whenever an open begins or a movie is
 * closed, and a worker's result with an older number is dropped. Sound samples are the data shared
 * with another thread, the queue's.
 */
#include "kit/media/MoviePlayer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "kit/audio/AudioQueue.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/media/MovieReader.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"

namespace kit::media {

namespace {

constexpr int kMoviePlayerSoundBuffers = 3;
// With three buffers of a tenth of a second, about 0.3 seconds of sound are queued ahead.
constexpr double kMoviePlayerSoundBufferSeconds = 0.1;
// Pictures decoded at most in one tick, so a stalled clock cannot freeze the loop.
constexpr int kMoviePlayerMaxDecodesPerTick = 64;

}  // namespace

// The opened movie: its reader, the picture that comes next, and the sound on its way
// to the output queue (whose callback runs on the queue's own thread).
struct MoviePlayer::Movie {
  MovieReader reader;
  MovieReader::VideoFrame nextFrame;
  // True while nextFrame holds a decoded picture whose time has not come; tick decodes further
  // only when it is false.
  bool haveNextFrame = false;
  bool ended = false;

  std::shared_ptr<audio::AudioOutputQueue> soundQueue;
  std::mutex soundLock;
  // Interleaved 16-bit samples, counted singly and not per channel pair.
  std::deque<std::int16_t> sound;  // guarded by soundLock

  // The queue's callback holds a bare pointer to this object, so the queue must be gone before the
  // members are.
  ~Movie() { stopSound(); }

  void startSound() {
    if (soundQueue || reader.audioSampleRate() <= 0) return;
    const auto format = audio::StreamDescription::signed16(reader.audioSampleRate(),
                                                           static_cast<std::uint32_t>(reader.audioChannels()));
    // A played buffer is refilled and queued again, so the same few buffers circulate. They come
    // back full even when no sound is waiting, which keeps the queue running through gaps.
    auto queue = audio::AudioOutputQueue::create(format, [this](audio::AudioQueue& q, audio::AudioQueueBuffer* b) {
      fillSound(b);
      q.enqueueBuffer(b);
    });
    if (!queue) return;  // no output device: the pictures play on without sound
    // For 44.1 kHz stereo this is 4410 sample frames of 4 bytes, 17640 bytes a buffer.
    const auto bytes = static_cast<std::uint32_t>(reader.audioSampleRate() * kMoviePlayerSoundBufferSeconds) *
                       format.bytesPerFrame;
    for (int i = 0; i < kMoviePlayerSoundBuffers; ++i) {
      if (auto* buffer = queue->allocateBuffer(bytes)) {
        fillSound(buffer);
        queue->enqueueBuffer(buffer);
      }
    }
    if (queue->start() != audio::AudioStatus::ok) {
      queue->dispose();
      return;
    }
    // Set once the queue has started; until then queueSound drops what it is given, so nothing
    // piles up without an output.
    soundQueue = std::move(queue);
  }

  void stopSound() {
    // Samples still waiting in the deque stay there and are the first to be heard when startSound
    // makes a new queue.
    if (soundQueue) soundQueue->dispose();  // no callback runs once this returns
    soundQueue.reset();
  }

  // Fills a whole buffer: the sound decoded so far, then silence.
  void fillSound(audio::AudioQueueBuffer* buffer) {
    auto* out = reinterpret_cast<std::int16_t*>(buffer->audioData);
    const std::size_t capacity = buffer->audioDataBytesCapacity / sizeof(std::int16_t);
    std::lock_guard lock(soundLock);
    const std::size_t have = std::min(capacity, sound.size());
    std::copy(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(have), out);
    std::fill(out + have, out + capacity, std::int16_t{0});
    sound.erase(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(have));
    buffer->audioDataByteSize = static_cast<std::uint32_t>(capacity * sizeof(std::int16_t));
  }

  void queueSound(const std::vector<std::int16_t>& samples) {
    if (!soundQueue) return;
    std::lock_guard lock(soundLock);
    // A second of sound at most waits; more means the output is not draining.
    const std::size_t limit = static_cast<std::size_t>(reader.audioSampleRate()) * 2;
    sound.insert(sound.end(), samples.begin(), samples.end());
    // The oldest samples give way. At 44.1 kHz the limit is 88200, so of 90000 waiting the first
    // 1800 are dropped.
    if (sound.size() > limit) sound.erase(sound.begin(), sound.end() - static_cast<std::ptrdiff_t>(limit));
  }
};

std::shared_ptr<MoviePlayer> MoviePlayer::create(std::string url) {
  return std::shared_ptr<MoviePlayer>(new MoviePlayer(std::move(url)));
}

MoviePlayer::MoviePlayer(std::string url) : m_url(std::move(url)), m_view(std::make_shared<ImageView>()) {
  m_view->setBackgroundColor(Color::black());
  m_view->setContentMode(ContentMode::ScaleAspectFit);
  m_view->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  m_view->setUserInteractionEnabled(true);
}

MoviePlayer::~MoviePlayer() {
  stopClock();
  ++m_openGeneration;  // a remote open still running is dropped
}

std::string MoviePlayer::contentPath() const {
  if (m_url.rfind("file://localhost/", 0) == 0) return m_url.substr(16);
  if (m_url.rfind("file://", 0) == 0) return m_url.substr(7);
  if (m_url.rfind("http://", 0) == 0 || m_url.rfind("https://", 0) == 0) return {};
  return m_url;
}

std::shared_ptr<View> MoviePlayer::view() const { return m_view; }

double MoviePlayer::duration() const { return m_movie ? m_movie->reader.duration() : 0; }

void MoviePlayer::prepareToPlay() {
  if (m_prepared || m_preparing) return;
  m_preparing = true;
  const std::uint64_t generation = ++m_openGeneration;
  // Captures a copy of the URL and nothing of the player, so it can run on a worker after the
  // player is gone.
  auto open = [url = m_url]() {
    auto movie = std::make_unique<Movie>();
    std::string error;
    if (!movie->reader.open(url, &error)) movie.reset();
    return std::make_pair(std::move(movie), error);
  };
  if (contentPath().empty()) {
    std::weak_ptr<MoviePlayer> weak = weak_from_this();
    dispatch::global([weak, generation, open] {
      auto result = open();
      // The pair holds a unique_ptr and cannot be copied; behind a shared_ptr the lambda that
      // carries it can.
      auto shared = std::make_shared<decltype(result)>(std::move(result));
      dispatch::main([weak, generation, shared] {
        auto self = weak.lock();
        if (self && self->m_openGeneration == generation) self->opened(std::move(shared->first), shared->second);
      });
    });
    return;
  }
  // A local movie is opened before this method returns, and play() relies on that when it looks at
  // m_prepared again.
  auto result = open();
  opened(std::move(result.first), result.second);
}

void MoviePlayer::opened(std::unique_ptr<Movie> movie, const std::string& error) {
  m_preparing = false;
  if (!movie) {
    log::warning("movie player: " + error);
    m_playWhenPrepared = false;
    finish(MovieFinishReason::playbackError);
    return;
  }
  m_movie = std::move(movie);
  m_prepared = true;
  m_position = 0;
  if (m_playWhenPrepared) {
    m_playWhenPrepared = false;
    play();
  }
}

void MoviePlayer::play() {
  if (m_state == MoviePlaybackState::playing) return;
  if (!m_prepared) {
    m_playWhenPrepared = true;
    m_state = MoviePlaybackState::playing;
    prepareToPlay();
    if (!m_prepared) return;  // still opening, or it failed
  }
  m_playWhenPrepared = false;
  m_state = MoviePlaybackState::playing;
  m_movie->startSound();
  startClock();
}

// The movie, its position and its waiting picture are kept. The pause does not count as playing
// time, because startClock sets m_lastTick afresh.
void MoviePlayer::pause() {
  if (m_state != MoviePlaybackState::playing) return;
  m_playWhenPrepared = false;
  m_state = MoviePlaybackState::paused;
  stopClock();
  if (m_movie) m_movie->stopSound();
}

void MoviePlayer::stop() {
  m_playWhenPrepared = false;
  stopClock();
  m_state = MoviePlaybackState::stopped;
  closeMovie();
}

void MoviePlayer::closeMovie() {
  // The next play() opens the movie again from its start.
  m_movie.reset();
  m_prepared = false;
  m_preparing = false;
  ++m_openGeneration;
  m_position = 0;
}

void MoviePlayer::startClock() {
  stopClock();
  double fps = m_movie ? m_movie->reader.framesPerSecond() : 0;
  // The rate sets how often tick looks, not the speed: pictures are shown by their own times, so
  // an unknown or extreme rate can fall back to 25.
  if (fps <= 0 || fps > 120) fps = 25;
  m_lastTick = RunLoop::main().now();
  std::weak_ptr<MoviePlayer> weak = weak_from_this();
  m_timer = RunLoop::main().every(1.0 / fps, [weak] {
    if (auto self = weak.lock()) self->tick();
  });
  // Comes after m_timer is set, since a tick that reaches the end calls finish, which must find
  // the timer to cancel it.
  tick();  // the first picture at once
}

void MoviePlayer::stopClock() {
  if (m_timer) RunLoop::main().cancel(m_timer);
  m_timer = 0;
}

void MoviePlayer::tick() {
  if (!m_movie || m_state != MoviePlaybackState::playing) return;
  const double now = RunLoop::main().now();
  // A clock that steps back adds nothing, so the position does not run backwards.
  m_position += std::max(0.0, now - m_lastTick);
  m_lastTick = now;
  Movie& movie = *m_movie;
  BitmapPtr shown;
  // Catches up after a delay. At 25 pictures a second, a jump from 0.41 to 0.61 takes the five
  // pictures from 0.44 to 0.60, shows the last and leaves the one at 0.64 waiting. Sound chunks
  // count towards the limit too.
  for (int decoded = 0; decoded < kMoviePlayerMaxDecodesPerTick; ++decoded) {
    if (!movie.haveNextFrame) {
      MovieReader::AudioChunk chunk;
      auto item = movie.reader.next(movie.nextFrame, chunk);
      if (item == MovieReader::Item::audio) {
        movie.queueSound(chunk.samples);
        continue;
      }
      if (item != MovieReader::Item::video) {
        movie.ended = true;
        break;
      }
      movie.haveNextFrame = true;
    }
    // The first picture goes up whatever its time, so a movie whose pictures start late does not
    // leave the view black.
    if (movie.nextFrame.time > m_position && m_framesShown > 0) break;
    shown = std::move(movie.nextFrame.picture);
    movie.haveNextFrame = false;
    ++m_framesShown;  // a picture whose time came, even when a later one covers it
  }
  if (shown) {
    m_view->setImage(Image::withBitmap(shown, Size{static_cast<double>(shown->width()),
                                                    static_cast<double>(shown->height())}));
  }
  // Must stay last: finish destroys the Movie that the local reference points to.
  if (movie.ended && !movie.haveNextFrame) finish(MovieFinishReason::playbackEnded);
}

void MoviePlayer::finish(MovieFinishReason reason) {
  stopClock();
  m_state = MoviePlaybackState::stopped;
  // Closed before the post, so an observer that calls play() from the notification starts from a
  // stopped player at position 0.
  closeMovie();
  // The observers may let go of the player: keep it alive through the post.
  auto keep = shared_from_this();
  NotificationCenter::defaultCenter().post(kMoviePlayerPlaybackDidFinishNotification, this,
                                           Json{{kMoviePlayerPlaybackDidFinishReasonKey, static_cast<int>(reason)}});
}

}  // namespace kit::media
