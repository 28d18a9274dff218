#pragma once
// Clips joined one after another into one square MPEG-4 movie: the composition and
// export step of the segment recorder. Each clip's pictures are scaled to fill the
// square and centred (what overflows the square is cut off evenly on both sides);
// the square's side is the smaller of the largest clip width and the largest clip
// height, each clip measured as its sensor recorded it (the long side across), so
// 640 × 480 and 480 × 640 clips make a square of 480. The movie runs at a steady frame rate (30 by default); each clip lasts as
// long as its pictures did, and its sound (mono, 44.1 kHz; silence where a clip has
// none) is cut or padded to that length, so the movie's length is the clips' sum.
// Written at a medium quality with the index at the front for network use.
//
// The clips are outside bytes (read with MovieReader): a clip that cannot be read
// fails the export, which then leaves no file. Runs on the caller's thread (a
// worker: it decodes and encodes every frame).
#include <string>
#include <vector>

namespace kit::media {

class MovieComposition {
 public:
  enum class Quality { Low, Medium, High };
  struct ExportSettings {
    int framesPerSecond = 30;
    Quality quality = Quality::Medium;
    bool indexAtFront = true;  // optimised for network use
  };
  struct ExportResult {
    bool ok = false;
    std::string error;
    int side = 0;          // the square's side in pixels
    double duration = 0;   // seconds written
  };

  // Clips in order: paths or file URLs.
  void addClip(const std::string& fileURL) { m_clips.push_back(fileURL); }
  const std::vector<std::string>& clips() const { return m_clips; }

  ExportResult exportSquareMovie(const std::string& outputFileURL, const ExportSettings& settings) const;
  ExportResult exportSquareMovie(const std::string& outputFileURL) const { return exportSquareMovie(outputFileURL, {}); }

  // Bits a second for a square of `side` at `fps` and a quality.
  static int bitRateFor(int side, int fps, Quality quality);

 private:
  std::vector<std::string> m_clips;
};

}  // namespace kit::media
