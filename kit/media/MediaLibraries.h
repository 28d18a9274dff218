#pragma once
// The FFmpeg libraries print to stderr by default; ours report through their own
// results, so the libraries' own lines go to the debug log.
namespace kit::media {

void quietMediaLibraries();

}  // namespace kit::media
