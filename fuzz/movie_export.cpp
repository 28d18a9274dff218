// Recorded movies as the still picture and the export read them: the key frame
// nearest to a time, and the medium-quality copy (a hostile file may claim hours, so
// only small inputs are exported). The first byte picks the still's time.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kit/foundation/Dispatch.h"
#include "kit/media/AssetExportSession.h"
#include "kit/media/MovieStill.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const double at = data[0] / 25.0;  // 0 to 10.2 s
  static const std::string path = "/tmp/movie_export_fuzz_" + std::to_string(getpid()) + ".mp4";
  static const std::string out = "/tmp/movie_export_fuzz_" + std::to_string(getpid()) + "_small.mp4";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);

  double actual = -1;
  std::string error;
  auto still = kit::media::movieStillAtTime(path, at, &actual, &error);
  if (still && (still->width() <= 0 || actual < -1e9)) __builtin_trap();
  if (!still && error.empty()) __builtin_trap();

  if (size <= 64 * 1024) {
    auto session = kit::media::AssetExportSession::exportSessionWithAsset(
        path, kit::media::AssetExportSession::kPresetMediumQuality);
    session->outputURL = out;
    std::remove(out.c_str());
    session->exportAsynchronouslyWithCompletionHandler({});
    kit::dispatch::waitGlobalIdle();
    const auto status = session->status();
    if (status != kit::media::AssetExportSession::Status::Completed &&
        status != kit::media::AssetExportSession::Status::Failed)
      __builtin_trap();
  }
  return 0;
}
