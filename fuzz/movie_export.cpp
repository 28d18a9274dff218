// Recorded movies as the still picture and the export read them: the key frame
// nearest to a time, and the medium-quality copy (a hostile file may claim hours, so
// only small inputs are exported). The first byte picks the still's time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratchFile.h"
#include "kit/foundation/Dispatch.h"
#include "kit/media/AssetExportSession.h"
#include "kit/media/MovieStill.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const double at = data[0] / 25.0;  // 0 to 10.2 s
  // Scratch files of this input's own: the movie, and the copy the export writes.
  hl::fuzz::ScratchInputFile file(data + 1, size - 1);
  if (!file.ok()) return 0;
  const std::string& path = file.path();

  double actual = -1;
  std::string error;
  auto still = kit::media::movieStillAtTime(path, at, &actual, &error);
  if (still && (still->width() <= 0 || actual < -1e9)) __builtin_trap();
  if (!still && error.empty()) __builtin_trap();

  if (size <= 64 * 1024) {
    auto session = kit::media::AssetExportSession::exportSessionWithAsset(
        path, kit::media::AssetExportSession::kPresetMediumQuality);
    hl::fuzz::ScratchOutputFile out(".mp4");
    if (!out.ok()) return 0;
    session->outputURL = out.path();
    session->exportAsynchronouslyWithCompletionHandler({});
    kit::dispatch::waitGlobalIdle();
    const auto status = session->status();
    if (status != kit::media::AssetExportSession::Status::Completed &&
        status != kit::media::AssetExportSession::Status::Failed)
      __builtin_trap();
  }
  return 0;
}
