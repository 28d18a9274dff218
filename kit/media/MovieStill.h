#pragma once
// The picture of a movie at a time, as the platform's image generator gave it with no
// tolerance set: the key frame nearest to `seconds` (the earlier of two equally near).
// Null, with a reason in `error`, when the movie cannot be read or holds no key frame;
// `actualTime` gets the picture's time. Blocks while it decodes (call it off the main
// thread for long movies). The movie is outside bytes, read with MovieReader.
#include <string>

#include "kit/image/Bitmap.h"

namespace kit::media {

BitmapPtr movieStillAtTime(const std::string& location, double seconds, double* actualTime = nullptr,
                           std::string* error = nullptr);

}  // namespace kit::media
