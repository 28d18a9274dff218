#include "kit/media/MovieStill.h"

#include <cmath>

#include "kit/media/MovieFileOutput.h"
#include "kit/media/MovieReader.h"

namespace kit::media {

BitmapPtr movieStillAtTime(const std::string& location, double seconds, double* actualTime, std::string* error) {
  MovieReader reader;
  if (!reader.open(pathOfFileURL(location), error)) return nullptr;
  // The last key frame at or before the time and the first one after it; decoding
  // stops as soon as no later key frame can be nearer.
  BitmapPtr before, after;
  double beforeTime = 0, afterTime = 0;
  MovieReader::VideoFrame frame;
  MovieReader::AudioChunk chunk;
  for (;;) {
    const auto item = reader.next(frame, chunk);
    if (item == MovieReader::Item::end || item == MovieReader::Item::error) break;
    if (item != MovieReader::Item::video || !frame.picture) continue;
    if (before && frame.time - seconds >= seconds - beforeTime) break;
    if (!frame.keyFrame) continue;
    if (frame.time <= seconds) {
      before = frame.picture;
      beforeTime = frame.time;
    } else {
      after = frame.picture;
      afterTime = frame.time;
      break;
    }
  }
  const bool takeAfter = after && (!before || afterTime - seconds < seconds - beforeTime);
  if (!before && !after) {
    if (error) *error = "the movie holds no key frame";
    return nullptr;
  }
  if (actualTime) *actualTime = takeAfter ? afterTime : beforeTime;
  return takeAfter ? after : before;
}

}  // namespace kit::media
