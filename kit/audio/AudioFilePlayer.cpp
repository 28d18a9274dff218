/*
 * Decodes a whole MPEG audio file into 16-bit samples in memory, then streams them through a few
 * queue buffers that are refilled as they come back. The samples never change after construction,
 * so the mutex guards only the playback state: the queue, the read position, the count of buffers
 * out and the playing flag. play() primes the buffers, outputCallback() refills them, and the last
 * one to come back empty-handed ends the playback.
 */
#include "kit/audio/AudioFilePlayer.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "kit/audio/AudioQueue.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"

namespace kit::audio {
namespace {

// A quarter of a second of sound a buffer at the stream's rate.
std::uint32_t filePlayerBufferBytes(const AudioFilePlayer::Decoded& sound) {
  // 44.1 kHz stereo gives 11025 * 2 * 2 = 44100 bytes. The lower bound of one frame keeps a rate
  // under 4 from giving an empty buffer.
  return std::max<std::uint32_t>(sound.sampleRate / 4 * sound.channels * 2, 2u * sound.channels);
}

// Frees the decoder on each return path of decodeMpegAudio(). It must not be copied, or the handle
// would be deleted twice.
struct FilePlayerHandle {
  mpg123_handle* handle = nullptr;
  ~FilePlayerHandle() {
    if (handle) mpg123_delete(handle);
  }
};

}  // namespace

std::optional<AudioFilePlayer::Decoded> AudioFilePlayer::decodeMpegAudio(const std::uint8_t* data, std::size_t size) {
#if MPG123_API_VERSION < 46
  static const int initialised = mpg123_init();
  (void)initialised;
#endif
  if (!data || size == 0) return std::nullopt;
  int error = MPG123_OK;
  FilePlayerHandle decoder{mpg123_new(nullptr, &error)};
  if (!decoder.handle) return std::nullopt;
  mpg123_param(decoder.handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Signed 16-bit output at whatever rate and channel count the stream has.
  mpg123_format_none(decoder.handle);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  // Allowing each rate with both channel layouts fixes only the sample encoding, so the stream's
  // own rate and channel count come through.
  for (std::size_t i = 0; i < rateCount; ++i)
    mpg123_format(decoder.handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(decoder.handle) != MPG123_OK) return std::nullopt;

  Decoded sound;
  bool haveFormat = false;
  std::vector<unsigned char> out(16384);
  std::size_t done = 0;
  // The first call hands over the whole input; the later ones pass none and only drain decoded
  // sound into `out`.
  int status = mpg123_decode(decoder.handle, data, size, out.data(), out.size(), &done);
  while (true) {
    if (status == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(decoder.handle, &rate, &channels, &encoding);
      if (encoding != MPG123_ENC_SIGNED_16 || rate <= 0 || channels < 1 || channels > 2) break;
      // A change of format ends the decoding but keeps the samples gathered so far, as one Decoded
      // can describe only one rate and channel count.
      if (haveFormat && (sound.sampleRate != static_cast<std::uint32_t>(rate) || sound.channels != channels)) break;
      sound.sampleRate = static_cast<std::uint32_t>(rate);
      sound.channels = static_cast<std::uint16_t>(channels);
      haveFormat = true;
    }
    if (done > 0 && haveFormat) {
      const auto* samples = reinterpret_cast<const std::int16_t*>(out.data());
      // `done` counts bytes, two to a sample.
      sound.samples.insert(sound.samples.end(), samples, samples + done / 2);
    }
    // Tested after the append, so the result can pass the cap by less than one `out` buffer (16384
    // bytes).
    if (sound.samples.size() * 2 >= kMaxDecodedBytes) break;
    // All input is already in, so a request for more means the end. An error also keeps what was
    // decoded before it.
    if (status == MPG123_ERR || status == MPG123_NEED_MORE || status == MPG123_DONE) break;
    done = 0;
    status = mpg123_decode(decoder.handle, nullptr, 0, out.data(), out.size(), &done);
  }
  if (!haveFormat || sound.samples.empty()) return std::nullopt;
  // Whole frames only.
  sound.samples.resize(sound.samples.size() / sound.channels * sound.channels);
  return sound;
}

std::shared_ptr<AudioFilePlayer> AudioFilePlayer::createWithContentsOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  std::int64_t cap = Config::shared().integer("audio.maxFileBytes", kDefaultMaxFileBytes);
  std::streamoff size = in.tellg();
  // Checked before the allocation below, so the cap also bounds the memory taken. A failed tellg()
  // gives -1 and is refused here too.
  if (size <= 0 || size > cap) {
    if (size > cap) log::print("audio: ", path, " is larger than the player takes");
    return nullptr;
  }
  in.seekg(0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
  auto sound = decodeMpegAudio(bytes.data(), bytes.size());
  if (!sound) return nullptr;
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<AudioFilePlayer>(new AudioFilePlayer(std::move(*sound)));
}

AudioFilePlayer::AudioFilePlayer(Decoded sound) : m_sound(std::move(sound)) {}

AudioFilePlayer::~AudioFilePlayer() {
  std::shared_ptr<AudioOutputQueue> queue;
  {
    std::lock_guard lock(m_mutex);
    queue = std::move(m_queue);
  }
  if (queue) queue->dispose();
}

double AudioFilePlayer::duration() const {
  if (m_sound.sampleRate == 0 || m_sound.channels == 0) return 0;
  // Samples count every channel: 88200 of them in stereo at 44100 Hz last one second.
  return static_cast<double>(m_sound.samples.size()) / m_sound.channels / m_sound.sampleRate;
}

bool AudioFilePlayer::play() {
  // Must come before the lock below, since stop() takes the same mutex.
  stop();
  // The player owns the queue, so a strong reference in the queue's callback would keep both alive
  // forever.
  std::weak_ptr<AudioFilePlayer> weak = weak_from_this();
  AudioStatus status = AudioStatus::ok;
  auto queue = AudioOutputQueue::create(
      StreamDescription::signed16(m_sound.sampleRate, m_sound.channels),
      [weak](AudioQueue&, AudioQueueBuffer* buffer) {
        if (auto self = weak.lock()) self->outputCallback(buffer);
      },
      &status);
  if (!queue) return false;
  std::lock_guard lock(m_mutex);
  m_queue = queue;
  m_readBytes = 0;
  m_buffersOut = 0;
  for (int i = 0; i < kBufferCount; ++i) {
    AudioQueueBuffer* buffer = queue->allocateBuffer(filePlayerBufferBytes(m_sound));
    // Only buffers really enqueued are counted. At 44.1 kHz mono a buffer holds 22050 bytes, so a
    // sound of 26460 bytes fills one, puts 4410 in the second and leaves the third unused:
    // m_buffersOut is 2.
    if (buffer && fillBuffer(buffer) && queue->enqueueBuffer(buffer) == AudioStatus::ok) ++m_buffersOut;
  }
  m_playing = m_buffersOut > 0 && queue->start() == AudioStatus::ok;
  if (!m_playing) {
    m_queue.reset();
    queue->dispose();
  }
  return m_playing;
}

void AudioFilePlayer::stop() {
  std::shared_ptr<AudioOutputQueue> queue;
  {
    std::lock_guard lock(m_mutex);
    // Emptying m_queue makes a callback that was waiting for the mutex return at its null check.
    // Disposal happens after the unlock, so such a callback can finish.
    queue = std::move(m_queue);
    m_playing = false;
  }
  if (queue) queue->dispose();  // no callback runs once it returns
}

bool AudioFilePlayer::isPlaying() const {
  std::lock_guard lock(m_mutex);
  return m_playing;
}

// The caller holds m_mutex, which guards the read position. The last buffer may be short;
// audioDataByteSize tells the queue how much of it counts.
bool AudioFilePlayer::fillBuffer(AudioQueueBuffer* buffer) {
  const std::size_t total = m_sound.samples.size() * 2;
  if (m_readBytes >= total) return false;
  std::size_t n = std::min<std::size_t>(buffer->audioDataBytesCapacity, total - m_readBytes);
  std::memcpy(buffer->audioData, reinterpret_cast<const std::uint8_t*>(m_sound.samples.data()) + m_readBytes, n);
  buffer->audioDataByteSize = static_cast<std::uint32_t>(n);
  m_readBytes += n;
  return true;
}

void AudioFilePlayer::outputCallback(AudioQueueBuffer* buffer) {
  std::shared_ptr<AudioOutputQueue> finished;
  {
    std::lock_guard lock(m_mutex);
    if (!m_queue) return;
    if (fillBuffer(buffer) && m_queue->enqueueBuffer(buffer) == AudioStatus::ok) return;
    // Other buffers may still be playing when the first one finds nothing left, so stopping before
    // the count reaches zero would cut off the end.
    if (--m_buffersOut > 0) return;
    m_playing = false;  // every buffer is back and nothing is left: the end
    // The extra reference keeps the queue alive for the stop below, even if another thread calls
    // stop() once the lock is released.
    finished = m_queue;
  }
  finished->stop();
}

}  // namespace kit::audio
