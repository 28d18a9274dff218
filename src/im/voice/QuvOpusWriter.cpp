/*
 * Encodes PCM frames to Opus and wraps them in Ogg pages, with the encoder, the Ogg stream and the
 * counters in one process-wide state. Opening resets that state and writes the two header packets;
 * each write then encodes one frame, queues its packet and puts the resulting pages into the file.
 * A frame shorter than 960 samples ends the stream, after which writes are refused until the next
 * open. Closing frees everything but writes nothing, so the short frame has to come before it.
 */
#include "im/voice/QuvOpusWriter.h"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/foundation/Paths.h"

namespace hl::im {
namespace {

constexpr int kOpusWriterRate = 16000;
constexpr int kOpusWriterFrameSamples = 960;  // 60 ms at 16 kHz
constexpr int kOpusWriterMaxPacket = 3832;    // largest packet of one stream
constexpr long kOpusWriterFillTarget = 255 * 255;

struct OpusWriterState {
  std::FILE* file = nullptr;
  OpusEncoder* encoder = nullptr;
  std::vector<unsigned char> packet;
  ogg_stream_state stream{};
  bool streamReady = false;
  QuvOpusHeader header;
  std::int64_t preskip = 0;
  std::int64_t packetId = -1;
  std::int64_t inputSamples = 0;
  std::int64_t encoderGranule = 0;
  std::int64_t lastGranule = 0;
  // Lacing values queued in the Ogg stream and not yet on a page; a page holds at most 255.
  int lastSegments = 0;
  std::int64_t bytesWritten = 0;
  std::int64_t pagesWritten = 0;
  int smallestPacket = 0;
  bool ended = false;  // the end-of-stream packet is written: nothing may follow it
};

OpusWriterState& opusWriter() {
  static OpusWriterState state;
  return state;
}

// Pages still queued are dropped, not written. The handles are released before the state is
// overwritten, as nothing else holds them; a second reset then finds only nulls.
void opusWriterReset(OpusWriterState& w) {
  if (w.streamReady) {
    ogg_page page;
    while (ogg_stream_flush(&w.stream, &page) != 0) {
    }
    ogg_stream_clear(&w.stream);
  }
  if (w.encoder) opus_encoder_destroy(w.encoder);
  if (w.file) std::fclose(w.file);
  w = OpusWriterState{};
}

// Writes one page out; false when it was written short.
bool opusWriterPutPage(OpusWriterState& w, const ogg_page& page) {
  // A page on which no packet ends carries the granule position -1, which must not replace the
  // last real one.
  if (ogg_page_packets(&page) > 0) w.lastGranule = ogg_page_granulepos(&page);
  w.lastSegments -= page.header[26];
  std::size_t n = QuvOggWritePage(w.file, page.header, page.header_len, page.body, page.body_len);
  if (n != static_cast<std::size_t>(page.header_len + page.body_len)) return false;
  w.bytesWritten += static_cast<std::int64_t>(n);
  ++w.pagesWritten;
  return true;
}

// Flushes a header packet onto pages of its own.
bool opusWriterFlushHeader(OpusWriterState& w) {
  // The header packets were never added to lastSegments, so their pages are not taken off it here
  // as opusWriterPutPage would do.
  ogg_page page;
  while (ogg_stream_flush(&w.stream, &page) != 0) {
    std::size_t n = QuvOggWritePage(w.file, page.header, page.header_len, page.body, page.body_len);
    if (n != static_cast<std::size_t>(page.header_len + page.body_len)) return false;
    w.bytesWritten += static_cast<std::int64_t>(n);
    ++w.pagesWritten;
  }
  return true;
}

void opusWriterPutLE32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

int QuvOpusHeadPacket(const QuvOpusHeader& header, std::uint8_t* packet, int length) {
  // Two channels with a mapping table need 19 + 2 + 2 = 23 bytes.
  int needed = 19 + (header.channelMapping == 0 ? 0 : 2 + header.channels);
  if (!packet || length < needed) return 0;
  std::memcpy(packet, "OpusHead", 8);
  packet[8] = header.version;
  packet[9] = header.channels;
  packet[10] = static_cast<std::uint8_t>(header.preskip & 0xff);
  packet[11] = static_cast<std::uint8_t>(header.preskip >> 8);
  for (int i = 0; i < 4; ++i) packet[12 + i] = static_cast<std::uint8_t>(header.inputSampleRate >> (8 * i));
  // The sign is dropped first so that the shift works on the plain bits: -256 becomes 0xff00 and
  // is stored as 00 ff.
  auto gain = static_cast<std::uint16_t>(header.gain);
  packet[16] = static_cast<std::uint8_t>(gain & 0xff);
  packet[17] = static_cast<std::uint8_t>(gain >> 8);
  packet[18] = header.channelMapping;
  if (header.channelMapping == 0) return 19;
  packet[19] = header.nbStreams;
  packet[20] = header.nbCoupled;
  std::memcpy(packet + 21, header.streamMap, header.channels);
  return needed;
}

std::string QuvOpusTagsInit(const std::string& vendor) {
  std::string tags = "OpusTags";
  opusWriterPutLE32(tags, static_cast<std::uint32_t>(vendor.size()));
  tags += vendor;
  opusWriterPutLE32(tags, 0);
  return tags;
}

void QuvOpusTagsPad(std::string& tags, int amount) {
  if (amount <= 0) return;
  // Rounds up to a multiple of 255, less one. With 50 bytes and an amount of 512 this is (817 /
  // 255) * 255 - 1 = 764, which laces as 255, 255, 254; the last value under 255 closes the packet
  // without an extra zero.
  std::size_t padded = ((tags.size() + static_cast<std::size_t>(amount) + 255) / 255) * 255 - 1;
  tags.resize(padded, '\0');
}

std::size_t QuvOggWritePage(std::FILE* file, const unsigned char* header, long headerLength,
                            const unsigned char* body, long bodyLength) {
  if (!file) return 0;
  std::size_t n = std::fwrite(header, 1, static_cast<std::size_t>(headerLength), file);
  n += std::fwrite(body, 1, static_cast<std::size_t>(bodyLength), file);
  std::fflush(file);  // each page is on disk at once: a crash loses only audio not yet framed
  return n;
}

// On a 0 the parts already made stay in the state until the next open or close releases them.
int QuvOpusWriterOpen(const char* path) {
  auto& w = opusWriter();
  opusWriterReset(w);
  w.file = kit::paths::openPrivateFile(path, "wb");  // a voice note is the user's own: 0600
  if (!w.file) return 0;

  std::string tags = QuvOpusTagsInit(opus_get_version_string());
  w.header.channels = 1;
  w.header.channelMapping = 0;
  w.header.inputSampleRate = kOpusWriterRate;
  w.header.gain = 0;
  w.header.nbStreams = 1;

  int error = 0;
  w.encoder = opus_encoder_create(kOpusWriterRate, 1, OPUS_APPLICATION_AUDIO, &error);
  if (error != OPUS_OK || !w.encoder) return 0;
  w.smallestPacket = kOpusWriterMaxPacket;
  w.packet.assign(kOpusWriterMaxPacket, 0);
  if (opus_encoder_ctl(w.encoder, OPUS_SET_BITRATE(16000)) != OPUS_OK) return 0;
  opus_encoder_ctl(w.encoder, OPUS_SET_LSB_DEPTH(std::clamp(16, 8, 24)));
  opus_int32 lookahead = 0;
  if (opus_encoder_ctl(w.encoder, OPUS_GET_LOOKAHEAD(&lookahead)) != OPUS_OK) return 0;
  // Ogg Opus counts at 48 kHz whatever the input rate, so a lookahead of 104 samples at 16 kHz
  // becomes a preskip of 312.
  w.preskip = static_cast<std::int64_t>(lookahead * (48000.0 / kOpusWriterRate));
  w.header.preskip = static_cast<std::uint16_t>(w.preskip);

  if (ogg_stream_init(&w.stream, std::rand()) != 0) return 0;
  w.streamReady = true;

  std::uint8_t head[100];
  ogg_packet op{};
  op.packet = head;
  op.bytes = QuvOpusHeadPacket(w.header, head, sizeof head);
  op.b_o_s = 1;
  op.granulepos = 0;
  op.packetno = 0;
  ogg_stream_packetin(&w.stream, &op);
  if (!opusWriterFlushHeader(w)) return 0;

  // The padding may move the string's storage, so its address is taken only afterwards.
  QuvOpusTagsPad(tags, 512);
  // Clears the beginning-of-stream flag, which belongs to the first packet alone.
  op = ogg_packet{};
  op.packet = reinterpret_cast<unsigned char*>(tags.data());
  op.bytes = static_cast<long>(tags.size());
  op.granulepos = 0;
  op.packetno = 1;
  ogg_stream_packetin(&w.stream, &op);
  if (!opusWriterFlushHeader(w)) return 0;
  return 1;
}

int QuvOpusWriterWrite(const std::int16_t* samples, std::int32_t bytes) {
  auto& w = opusWriter();
  if (!w.file || !w.encoder || !w.streamReady || w.ended) return 0;
  bytes = std::clamp(bytes, 0, kOpusWriterFrameSamples * 2);
  if (!samples && bytes > 0) return 0;
  std::int32_t count = bytes / 2;
  ++w.packetId;
  w.inputSamples += count;
  // A recording that fills its last frame exactly is ended by a call with 0 bytes: nothing is
  // encoded and an empty packet carries the end mark.
  bool endOfStream = count < kOpusWriterFrameSamples;

  int encoded = 0;
  int segments = 0;
  if (count > 0) {
    // The encoder reads 960 samples whatever the caller has, so a short frame is copied in front
    // of zeros.
    std::int16_t padded[kOpusWriterFrameSamples] = {};
    const std::int16_t* frame = samples;
    if (endOfStream) {
      std::memcpy(padded, samples, static_cast<std::size_t>(count) * 2);
      frame = padded;
    }
    encoded = opus_encode(w.encoder, frame, kOpusWriterFrameSamples, w.packet.data(), kOpusWriterMaxPacket / 10);
    if (encoded < 0) return 0;
    w.encoderGranule += kOpusWriterFrameSamples * 48000 / kOpusWriterRate;
    // A packet needs a closing value under 255: 254 bytes take one lacing value, 255 take two.
    segments = (encoded + 255) / 255;
    w.smallestPacket = std::min(w.smallestPacket, encoded);
  }

  ogg_page page;
  // Clears out what is still queued before the new packet goes in, so that the segments of one
  // page stay within 255.
  while (((segments <= 255 && w.lastSegments + segments > 255) || w.encoderGranule - w.lastGranule > 0) &&
         ogg_stream_flush_fill(&w.stream, &page, kOpusWriterFillTarget) != 0) {
    if (!opusWriterPutPage(w, page)) return 0;
  }

  ogg_packet op{};
  op.packet = w.packet.data();
  op.bytes = encoded;
  op.e_o_s = endOfStream ? 1 : 0;
  // The last position counts the real input, not the padded frame, and so tells the decoder where
  // to cut. For 16500 samples and a preskip of 312 it is 49500 + 312 = 49812, while the 18 encoded
  // frames reach 51840.
  op.granulepos = endOfStream ? (w.inputSamples * 48000 + kOpusWriterRate - 1) / kOpusWriterRate + w.preskip
                              : w.encoderGranule;
  // The two header packets took the numbers 0 and 1, and packetId is 0 for the first frame.
  op.packetno = w.packetId + 2;
  ogg_stream_packetin(&w.stream, &op);
  w.lastSegments += segments;
  w.ended = endOfStream;

  for (;;) {
    // lastGranule does not get ahead of encoderGranule before the end, so the middle test holds
    // after each full frame and its packet is flushed to a page at once. After the first page it
    // is 2880 + 2880 - 2880; the next flush finds nothing queued and the loop returns.
    int got = (endOfStream || w.encoderGranule + 2880 - w.lastGranule > 0 || w.lastSegments >= 255)
                  ? ogg_stream_flush_fill(&w.stream, &page, kOpusWriterFillTarget)
                  : ogg_stream_pageout_fill(&w.stream, &page, kOpusWriterFillTarget);
    if (got == 0) return 1;
    if (!opusWriterPutPage(w, page)) return 0;
  }
}

void QuvOpusWriterClose() { opusWriterReset(opusWriter()); }

}  // namespace hl::im
