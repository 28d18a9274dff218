/*
 * Turns an Ogg Speex file into PCM and feeds it to a player while it is still being decoded.
 * play() starts the player, reads the file on the calling thread and queues the decoding, whose
 * loop passes blocks of bytes to libogg, takes out pages, then packets, and hands each decoded
 * frame to the sink. The atomic playing flag is what the two threads share to stop early. The end
 * comes back as a notification from the player, not from the decoding, because sound is still
 * queued when the last packet has been decoded.
 */
#include "media/Decapsulator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "media/RawAudioDataPlayer.h"
#include "media/SpeexCodec.h"

namespace hl {
namespace {

constexpr int kDecapsulateQuality = 4;
constexpr long kSpeexHeaderBodyBytes = 80;
// 160 samples are 20 ms at 8000 Hz, and 320 bytes as 16-bit PCM.
constexpr int kDecapsulateFrameSamples = 160;

}  // namespace

std::shared_ptr<Decapsulator> Decapsulator::initWithFileName(const std::string& fileName) {
  return std::shared_ptr<Decapsulator>(new Decapsulator(fileName));
}

Decapsulator::Decapsulator(std::string fileName) : m_fileName(std::move(fileName)) {}

Decapsulator::~Decapsulator() {
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  m_isPlaying = false;
  if (m_player) m_player->stopPlay();
}

std::shared_ptr<RawAudioDataPlayer> Decapsulator::player() const { return m_player; }

std::vector<std::uint8_t> Decapsulator::readVoiceFile(const std::string& fileName) {
  std::int64_t cap = kit::Config::shared().integer("media.voiceFileMaxBytes", kDefaultMaxFileBytes);
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return {};
  struct stat info {};
  // A directory or a pipe is refused here, before its size is used to allocate memory. A file of
  // exactly the cap is still read.
  if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > cap) return {};
  std::vector<std::uint8_t> data(static_cast<std::size_t>(info.st_size));
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // The file may have shrunk since stat(), so the buffer is cut to the bytes that were really
  // read.
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}

void Decapsulator::play() {
  // Must be set before the decoding is queued: the loop tests it ahead of the first block and
  // would otherwise end with nothing decoded.
  m_isPlaying = true;
  // The player and its observer are made once and serve later calls too; a second observer would
  // report one end twice.
  if (!m_player) {
    m_player = std::make_shared<RawAudioDataPlayer>();
    // Only this reader's own player ends this playback.
    std::weak_ptr<Decapsulator> weak = weak_from_this();
    kit::NotificationCenter::defaultCenter().addObserver(this, kPlayingOverNotification,
                                                         [weak](const kit::Notification& n) {
                                                           if (auto self = weak.lock()) self->playingingOver(n);
                                                         });
  }
  m_player->startPlay();
  auto data = readVoiceFile(m_fileName);
  // A new queue per playback; an earlier playback's decoding finishes first.
  m_operationQueue = std::make_unique<kit::dispatch::SerialQueue>("hl-decapsulate");
  // The task owns a reference to the reader, which keeps it alive until decoding ends. The
  // callbacks in convertOggToPCMWithData() capture a plain this and rely on it.
  m_operationQueue->async([self = shared_from_this(), data = std::move(data)] { self->convertOggToPCMWithData(data); });
}

void Decapsulator::stopPlaying() {
  // The decoding loop looks at the flag once per block, so packets of the current 4096 bytes may
  // still be decoded after this call.
  m_isPlaying = false;
  if (m_player) m_player->stopPlay();
}

void Decapsulator::waitUntilDecoded() {
  // The queue is serial, so this empty task runs after the decoding queued before it. Without a
  // queue nothing was ever started and there is no wait.
  if (m_operationQueue) m_operationQueue->sync([] {});
}

bool Decapsulator::readOggHeaderToStreamState(ogg_stream_state* streamState, const ogg_page* page) {
  if (page->body_len != kSpeexHeaderBodyBytes) return false;
  // libogg rejects pages whose serial differs from the stream's, so the audio pages are accepted
  // only after this.
  streamState->serialno = ogg_page_serialno(page);
  return true;
}

void Decapsulator::packetDecoded(const std::uint8_t* bytes, std::size_t size) {
  if (m_player) m_player->inputNewDataFromBuffer(bytes, size);
}

void Decapsulator::error(const std::string& message) {
  (void)message;  // reading failures are not reported to anyone
}

void Decapsulator::convertOggToPCMWithData(const std::vector<std::uint8_t>& data) {
  decodeVoiceData(
      data, [this](const std::uint8_t* pcm, std::size_t bytes) { packetDecoded(pcm, bytes); },
      [this] { return m_isPlaying.load(); }, [this](const std::string& message) { error(message); });
  // Reached after a stop or a failure as well, so the player is not left waiting for more data.
  if (m_player) m_player->setIsDataInputOver(true);
}

std::int32_t Decapsulator::decodeVoiceData(const std::vector<std::uint8_t>& data, const PCMSink& sink,
                                           const std::function<bool()>& keepGoing,
                                           const std::function<void(const std::string&)>& failure) {
  auto report = [&failure](const char* message) {
    if (failure) failure(message);
  };
  std::int32_t packetNo = 0;  // 0: header page not found yet, 1: comment page next, 2 on: audio
  ogg_sync_state oggSyncState;
  ogg_stream_state oggStreamState;
  ogg_sync_init(&oggSyncState);
  ogg_stream_init(&oggStreamState, 0);
  // One decoder for the whole stream: its speech state carries across pages.
  SpeexCodec codec;
  codec.open(kDecapsulateQuality);
  std::int16_t pcm[kDecapsulateFrameSamples];
  long pageCounter = 0;
  std::size_t readPosition = 0;
  bool failed = false;

  while ((!keepGoing || keepGoing()) && !failed) {
    // A file of 9000 bytes goes in as 4096, 4096 and 808. One of exactly 8192 ends with an extra
    // block of 0 bytes, because only a short block ends the loop.
    std::size_t block = std::min(kSyncBlockBytes, data.size() - readPosition);
    char* room = ogg_sync_buffer(&oggSyncState, static_cast<long>(kSyncBlockBytes));
    if (block > 0 && room) std::memcpy(room, data.data() + readPosition, block);
    readPosition += block;
    if (!room || ogg_sync_wrote(&oggSyncState, static_cast<long>(block)) != 0) {
      report("error:the number of bytes written overflows the internal storage of the ogg_sync_state struct or an "
             "internal error occurred.");
      break;
    }
    ogg_page page;
    for (;;) {
      int found = ogg_sync_pageout(&oggSyncState, &page);
      if (found == 0) break;
      // libogg skipped bytes while looking for a page start. Asking again lets it go on to the
      // next page in the data it already holds.
      if (found < 0) {
        report("stream has not yet captured sync");
        continue;
      }
      if (packetNo == 0) {
        if (readOggHeaderToStreamState(&oggStreamState, &page)) {
          packetNo = 1;
          oggStreamState.packetno = 0;
          ++pageCounter;
        }
        continue;
      }
      if (packetNo == 1) {  // the comment page, whatever it holds
        packetNo = 2;
        oggStreamState.packetno = 1;
        ++pageCounter;
        continue;
      }
      // The header and comment pages never went through ogg_stream_pagein(), so the state has to
      // be told that the first audio page is number 2. A page with another number is still taken,
      // but libogg then reports a hole, which the packet loop passes over.
      oggStreamState.pageno = pageCounter;
      if (ogg_stream_pagein(&oggStreamState, &page) != 0) {
        report("ogg_stream_pagein failure");
        // The break leaves just the page loop; the flag is what ends the outer one.
        failed = true;
        break;
      }
      ++pageCounter;
      ogg_packet packet;
      int out;
      while ((out = ogg_stream_packetout(&oggStreamState, &packet)) != 0) {
        if (out < 0) continue;  // a hole in the stream: go on with the next packet
        // An empty packet holds no frame, and one over 200 bytes none of ours: both are
        // skipped, which also bounds the PCM a file of capped size can give.
        if (packet.bytes <= 0 || packet.bytes > SpeexCodec::kMaxPacketBytes) continue;
        int samples = codec.decode(packet.packet, static_cast<int>(packet.bytes), pcm);
        if (samples <= 0) continue;  // the codec could not decode it: nothing to pass on
        ++packetNo;
        sink(reinterpret_cast<const std::uint8_t*>(pcm), static_cast<std::size_t>(samples) * 2);
      }
    }
    // Tested after the pages are drained, so those completed by the last short block are still
    // decoded.
    if (block < kSyncBlockBytes) break;
  }

  codec.close();
  ogg_stream_clear(&oggStreamState);
  ogg_sync_clear(&oggSyncState);
  return packetNo;
}

void Decapsulator::playingingOver(const kit::Notification& notification) {
  // The observer is registered by name and hears the end of other readers' players too; comparing
  // the sender keeps this delegate from being told of them.
  if (notification.object == nullptr || notification.object != m_player.get()) return;
  if (auto delegate = m_delegate.lock()) delegate->decapsulatingAndPlayingOver();
}

}  // namespace hl
