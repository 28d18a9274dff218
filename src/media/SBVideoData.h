#pragma once
// One clip of the segment recorder: its length in seconds and its file URL.
#include <string>

namespace hl {

struct SBVideoData {
  float duration = 0;
  std::string fileURL;
};

}  // namespace hl
