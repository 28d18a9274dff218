/*
 * Turns PCM chunks into an Ogg Speex file. writeHeaderWithComment runs first, as it zeroes the
 * packet count and granule position and puts out the two header pages; main then takes chunks from
 * the parent, encodes them and submits each result as a packet. Both paths end in outputAPage,
 * which moves a page from the stream state to the file. A failed write is remembered in
 * m_writeFailed, which stops later writes and decides what main reports.
 */
#include "media/EncapsulatingOperation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>
#include <random>

#include "kit/foundation/NotificationCenter.h"
#include "media/Encapsulator.h"
#include "media/SpeexCodec.h"

namespace hl {
namespace {

constexpr int kEncapsulateHeaderBytes = 80;
constexpr int kEncapsulateSerialModulus = 8888;
constexpr int kEncapsulateQuality = 4;
constexpr int kEncapsulateFrameSamples = 160;

// One mutex covers both sources, since a draw also changes the engine's state. The custom source
// runs under that lock, so it must not call setRandomSource itself.
struct EncapsulateSerialSource {
  std::mutex mutex;
  std::function<std::uint32_t()> custom;
  std::mt19937 engine{std::random_device{}()};

  static EncapsulateSerialSource& shared() {
    static EncapsulateSerialSource source;
    return source;
  }
  std::uint32_t draw() {
    std::lock_guard lock(mutex);
    return custom ? custom() : static_cast<std::uint32_t>(engine());
  }
};

// Low byte first on every host: 8000 (0x1F40) becomes 40 1F 00 00, and -1 becomes FF FF FF FF.
void encapsulatePut32(std::uint8_t* at, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

void EncapsulatingOperation::setRandomSource(std::function<std::uint32_t()> source) {
  auto& shared = EncapsulateSerialSource::shared();
  std::lock_guard lock(shared.mutex);
  shared.custom = std::move(source);
}

EncapsulatingOperation::EncapsulatingOperation(std::shared_ptr<Encapsulator> parent)
    : m_parent(std::move(parent)), m_fileName(m_parent->mFileName()) {
  // The modulo is taken while the value is unsigned, so the serial is never negative: 0xFFFFFFFF
  // gives 1279, 8888 gives 0.
  int serial = static_cast<int>(EncapsulateSerialSource::shared().draw() % kEncapsulateSerialModulus);
  ogg_stream_init(&m_oggStreamState, serial);
}

EncapsulatingOperation::~EncapsulatingOperation() { ogg_stream_clear(&m_oggStreamState); }

void EncapsulatingOperation::writeHeaderWithComment(const std::string& comment) {
  m_packetCount = 0;
  m_granulepos = 0;

  // The Speex header, field by field, little-endian.
  std::uint8_t header[kEncapsulateHeaderBytes] = {};
  std::memcpy(header, "Speex   ", 8);
  // The version text, zero-padded to 20 bytes, is the parent's header record's.
  const SpeexHeader& record = m_parent->speexHeader();
  static_assert(sizeof record.speex_version == 20);
  std::memcpy(header + 8, record.speex_version, sizeof record.speex_version);
  const std::int32_t fields[] = {
      1,                  // speex_version_id
      kEncapsulateHeaderBytes,  // header_size
      8000,               // rate
      0,                  // mode: narrowband
      4,                  // mode_bitstream_version
      1,                  // nb_channels
      -1,                 // bitrate
      kEncapsulateFrameSamples,   // frame_size
      1,                  // vbr
      1,                  // frames_per_packet
      0,                  // extra_headers
      0,                  // reserved1
      0,                  // reserved2
  };
  // Thirteen 4-byte fields from offset 28, just past the version text, end exactly at byte 80.
  for (std::size_t i = 0; i < std::size(fields); ++i) encapsulatePut32(header + 28 + 4 * i, fields[i]);

  ogg_packet packet{};
  packet.packet = header;
  packet.bytes = kEncapsulateHeaderBytes;
  packet.b_o_s = 1;
  packet.granulepos = 0;
  packet.packetno = m_packetCount++;
  ogg_stream_packetin(&m_oggStreamState, &packet);
  // Flushing closes the page with this packet alone, so the comment packet opens page 1.
  outputAPage(true, false);

  // The comment packet: vendor length, vendor text, no user comments.
  std::vector<std::uint8_t> commentPacket(comment.size() + 8);
  encapsulatePut32(commentPacket.data(), static_cast<std::int32_t>(comment.size()));
  std::memcpy(commentPacket.data() + 4, comment.data(), comment.size());
  encapsulatePut32(commentPacket.data() + 4 + comment.size(), 0);
  packet = ogg_packet{};
  packet.packet = commentPacket.data();
  packet.bytes = static_cast<long>(commentPacket.size());
  packet.granulepos = 0;
  packet.packetno = m_packetCount++;
  ogg_stream_packetin(&m_oggStreamState, &packet);
  outputAPage(true, false);
}

void EncapsulatingOperation::main() {
  Encapsulator& parent = *m_parent;
  SpeexCodec codec;
  codec.open(kEncapsulateQuality);
  // cancel() marks this operation alone; the parent's flag is cleared again when its next
  // recording starts.
  auto stopped = [&] { return parent.m_isCanceled || m_cancelled; };
  std::vector<std::uint8_t> chunk;
  while (!stopped()) {
    if (parent.takeChunk(chunk)) {
      auto speex = codec.encode(reinterpret_cast<const std::int16_t*>(chunk.data()),
                                static_cast<int>(chunk.size() / 2));
      if (speex) inputOggPacketFromSpeexData(*speex);
    } else if (!parent.m_moreDataInputing) {
      break;  // input over and every queued chunk encoded
    }
  }
  codec.close();

  if (!stopped()) {
    // The last write can fail too, so the flush comes before m_writeFailed is read.
    outputAPage(false, true);
    if (m_writeFailed) parent.encapsulatingFailed(*this);
    else kit::NotificationCenter::defaultCenter().post(kEncapsulatingOverNotification, this, kit::Json{{"fileName", m_fileName}});
  }
  // Parent and operation hold each other; letting go here breaks the cycle so both can be freed.
  m_parent.reset();
}

void EncapsulatingOperation::inputOggPacketFromSpeexData(const std::vector<std::uint8_t>& data) {
  // Advanced before use, so a packet carries the sample count up to its own end: the first has
  // 160, the fiftieth 8000.
  m_granulepos += kEncapsulateFrameSamples;
  ogg_packet packet{};
  packet.packet = const_cast<std::uint8_t*>(data.data());
  packet.bytes = static_cast<long>(data.size());
  packet.granulepos = m_granulepos;
  packet.packetno = m_packetCount++;
  ogg_stream_packetin(&m_oggStreamState, &packet);
  checkPageSufficient();
}

void EncapsulatingOperation::checkPageSufficient() { outputAPage(false, false); }

// Both arguments merely choose flush over page-out; neither marks the page. A result of 0 means no
// page is due or, for a flush, nothing is pending, so a stop without audio adds nothing.
void EncapsulatingOperation::outputAPage(bool flush, bool endOfSteam) {
  int produced = flush || endOfSteam ? ogg_stream_flush(&m_oggStreamState, &m_oggPage)
                                     : ogg_stream_pageout(&m_oggStreamState, &m_oggPage);
  if (produced == 0) return;
  std::vector<std::uint8_t> page;
  {
    std::lock_guard lock(m_parent->m_fileMutex);
    auto& buffer = m_parent->m_bufferData;
    buffer.insert(buffer.end(), m_oggPage.header, m_oggPage.header + m_oggPage.header_len);
    buffer.insert(buffer.end(), m_oggPage.body, m_oggPage.body + m_oggPage.body_len);
    // Takes the bytes and leaves the shared buffer empty, so the slow file write happens outside
    // the lock.
    page.swap(buffer);
  }
  writeDataToFile(page);
}

void EncapsulatingOperation::writeDataToFile(const std::vector<std::uint8_t>& data) {
  // Once a page is lost the file is broken; later pages are not written after it.
  if (m_writeFailed) return;
  // O_APPEND puts each page after the last. A missing folder is not created, so open fails there.
  int fd = ::open(m_fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    m_writeFailed = true;
    return;
  }
  std::size_t written = 0;
  while (written < data.size()) {
    ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // close comes first in the condition so the descriptor is released even after a short write.
  if (::close(fd) != 0 || written != data.size()) m_writeFailed = true;
}

}  // namespace hl
