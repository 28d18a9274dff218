// Video addresses as feed answers carry them, turned into local file names: whatever
// the address, one safe name inside the video folder, the same one every time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "feed/FeedSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  const std::string name = hl::feed::videoFileName(url);
  if (name.empty() || name == "." || name == ".." || name.front() == '.') __builtin_trap();
  if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) __builtin_trap();
  if (name.size() > 110) __builtin_trap();
  if (hl::feed::videoFileName(url) != name) __builtin_trap();
  return 0;
}
