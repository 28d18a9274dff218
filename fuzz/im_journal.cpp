// Fuzzes the IM front's reading of its journal file (a file the stand-in itself
// wrote, possibly cut short by a kill or damaged on disk): whatever the bytes, the
// texts read each wait for a receiver, each sender's kept publishes stay within their
// bound, a mark of earlier damage comes only with its record, what was skipped lies
// within the bytes, and the file read in other chunk sizes (as it comes from the disk)
// gives the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "standin/ImJournal.h"

namespace {

bool imJournalSame(const standin::ImJournal::Contents& a, const standin::ImJournal::Contents& b) {
  if (a.waiting.size() != b.waiting.size() || a.skippedBytes != b.skippedBytes ||
      a.skippedPlaces != b.skippedPlaces || a.skippedRecords != b.skippedRecords || a.known != b.known ||
      a.framed != b.framed || a.lastSequence != b.lastSequence || a.handOverPending != b.handOverPending ||
      a.damagedAtAnEarlierOpen != b.damagedAtAnEarlierOpen || a.saveMayLackFrom != b.saveMayLackFrom ||
      a.published != b.published)
    return false;
  for (std::size_t i = 0; i < a.waiting.size(); ++i) {
    const auto& x = a.waiting[i];
    const auto& y = b.waiting[i];
    if (x.sequence != y.sequence || x.topic != y.topic || x.payload != y.payload || x.receivers != y.receivers)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto whole = standin::ImJournal::read(bytes);
  if (whole.skippedBytes > bytes.size() || whole.skippedPlaces > whole.skippedBytes) __builtin_trap();
  for (const auto& text : whole.waiting)
    if (text.receivers.empty() || text.sequence == 0 || text.sequence > whole.lastSequence) __builtin_trap();
  // A mark of damage found earlier is read from a record of its own, never made up.
  if (!whole.damagedAtAnEarlierOpen && whole.saveMayLackFrom != 0) __builtin_trap();
  for (const auto& [sender, keys] : whole.published)
    if (keys.empty() || keys.size() > standin::ImJournal::kPublishedKept) __builtin_trap();
  // The chunk size comes from the input's first byte, so the fuzzer explores cuts.
  const std::size_t chunk = size > 0 ? 1 + static_cast<unsigned char>(bytes[0]) % 17 : 1;
  if (!imJournalSame(whole, standin::ImJournal::read(bytes, chunk))) __builtin_trap();
  return 0;
}
