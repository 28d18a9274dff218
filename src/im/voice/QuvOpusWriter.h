#pragma once
// The writer of the voice file: an Ogg Opus stream of 16 kHz mono speech at 16 kbit/s
// in 60 ms packets, one packet per Ogg page, each page on disk the moment its packet
// is encoded. Plain functions over one process-wide writer state: one file at a time,
// used by the recorder's input callback only (no lock).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace hl::im {

// The OpusHead values.
struct QuvOpusHeader {
  std::uint8_t version = 1;
  std::uint8_t channels = 1;
  std::uint16_t preskip = 0;
  std::uint32_t inputSampleRate = 16000;
  std::int16_t gain = 0;
  std::uint8_t channelMapping = 0;
  std::uint8_t nbStreams = 1;
  std::uint8_t nbCoupled = 0;
  std::uint8_t streamMap[255] = {};
};

// 1 when the file is open and its OpusHead and OpusTags pages are written, else 0.
int QuvOpusWriterOpen(const char* path);
// Encodes one frame of 16-bit mono 16 kHz samples (`bytes` at most 1920; fewer make
// the end-of-stream packet, padded with silence). 1, or 0 when no file is open, the
// stream has ended already (a late buffer of the recorder), the encoder failed or a
// page was written short.
int QuvOpusWriterWrite(const std::int16_t* samples, std::int32_t bytes);
// Closes the file and resets the state; writes nothing further.
void QuvOpusWriterClose();

// The OpusHead packet into `packet`: its length (19 for mapping family 0), or 0 when
// the buffer is too short.
int QuvOpusHeadPacket(const QuvOpusHeader& header, std::uint8_t* packet, int length);
// The unpadded OpusTags bytes for `vendor`: "OpusTags", the vendor's length and text,
// and a user comment count of 0.
std::string QuvOpusTagsInit(const std::string& vendor);
// Pads the OpusTags bytes so that at least `amount` zero bytes follow and the packet
// fills whole 255-byte lacing values but one. A non-positive amount does nothing.
void QuvOpusTagsPad(std::string& tags, int amount);
// Writes a page's header and body to `file`; the bytes written.
std::size_t QuvOggWritePage(std::FILE* file, const unsigned char* header, long headerLength,
                            const unsigned char* body, long bodyLength);

}  // namespace hl::im
