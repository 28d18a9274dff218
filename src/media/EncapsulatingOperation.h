#pragma once
// The encoding operation of one recording: writes the two header pages, then
// encodes its Encapsulator's PCM chunks with a SpeexCodec and appends Ogg pages to
// the file as they fill. Runs on the Encapsulator's serial queue; the header pages
// are written on the caller's thread before it is queued.
#include <ogg/ogg.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hl {

class Encapsulator;

class EncapsulatingOperation {
 public:
  // Draws the stream's serial number (a random value modulo 8888) and takes the
  // parent's current file as its own for good.
  explicit EncapsulatingOperation(std::shared_ptr<Encapsulator> parent);  // initWithParent
  ~EncapsulatingOperation();
  EncapsulatingOperation(const EncapsulatingOperation&) = delete;
  EncapsulatingOperation& operator=(const EncapsulatingOperation&) = delete;

  // Pages 0 and 1: the Speex header and the comment packet.
  void writeHeaderWithComment(const std::string& comment);
  // The encoding loop; posts "EncapsulatingOver" with this operation as the object and
  // its file as the user info's "fileName" after a normal end, or reports a failure
  // when the file could not be written.
  void main();
  void inputOggPacketFromSpeexData(const std::vector<std::uint8_t>& data);
  void checkPageSufficient();
  void outputAPage(bool flush, bool endOfSteam);
  void writeDataToFile(const std::vector<std::uint8_t>& data);

  // Ends the loop after the chunk in hand, with no last page and nothing reported.
  void cancel() { m_cancelled = true; }
  bool isCancelled() const { return m_cancelled; }
  bool writeFailed() const { return m_writeFailed; }
  int serialNumber() const { return m_oggStreamState.serialno; }
  // The file this operation writes: the parent's at its creation.
  const std::string& fileName() const { return m_fileName; }

  // The random source of serial numbers (tests make it predictable); null restores
  // the default.
  static void setRandomSource(std::function<std::uint32_t()> source);

 private:
  std::shared_ptr<Encapsulator> m_parent;  // dropped when main() ends
  const std::string m_fileName;
  ogg_stream_state m_oggStreamState{};
  ogg_page m_oggPage{};
  std::int64_t m_packetCount = 0;
  std::int64_t m_granulepos = 0;
  std::atomic<bool> m_cancelled{false};
  bool m_writeFailed = false;
};

}  // namespace hl
