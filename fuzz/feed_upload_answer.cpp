// The composer records each upload answer's "data" (address, width, height) as it
// comes from the school platform. Any JSON must be taken as text or skipped, never
// crash, and once an address is kept the next answer extends the lists.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "feed/SendMoodViewController.h"
#include "kit/foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;
  auto composer = std::make_shared<hl::SendMoodViewController>();
  // A picture still waiting keeps the chain from posting.
  composer->imageArrOriginal.push_back(nullptr);
  composer->parseImageReturnData(answer);
  const std::size_t first = composer->imageStr.size();
  composer->parseImageReturnData(answer);
  if (first > 0) {
    const auto commas = [](const std::string& s) { return std::count(s.begin(), s.end(), ','); };
    if (commas(composer->imageStr) < 1 || commas(composer->imagesWidth) < 1 || commas(composer->imagesHeight) < 1) {
      __builtin_trap();
    }
  }
  return 0;
}
