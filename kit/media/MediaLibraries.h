#pragma once
// What the FFmpeg libraries need once per process before any use:
// - their own lines go to the debug log (by default they print to stderr; ours
//   report through their own results);
// - one allocation is capped at kMaxMediaAllocation, so that a damaged or hostile
//   file whose headers claim a huge box cannot make the demuxer ask for gigabytes
//   (the open fails instead). Frames of the sizes we read and write stay far below.
#include <cstddef>

namespace kit::media {

inline constexpr std::size_t kMaxMediaAllocation = 256u << 20;

void setUpMediaLibraries();

}  // namespace kit::media
