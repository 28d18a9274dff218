// Fuzzes the IM front's reading of its journal file (a file the stand-in itself
// wrote, possibly cut short by a kill): whatever the bytes, the texts read each wait
// for a receiver, and their whole records end within the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "standin/ImJournal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t whole = 0;
  const auto waiting = standin::ImJournal::read(bytes, &whole);
  if (whole > bytes.size()) __builtin_trap();
  for (const auto& text : waiting)
    if (text.receivers.empty()) __builtin_trap();
  // Read again up to its last whole record, the same texts.
  if (standin::ImJournal::read(bytes.substr(0, whole)).size() != waiting.size()) __builtin_trap();
  return 0;
}
