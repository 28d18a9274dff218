#pragma once
// Exports one movie file again at a preset quality, as the platform's asset export
// did: the pictures scaled down to fit the preset's size (never up), at most 30
// frames a second, the sound kept, written as MPEG-4 (H.264 or MPEG-4 part 2, AAC)
// with the index at the front when asked for network use.
//
//   Preset                 fits within      bits per pixel and frame
//   kPresetLowQuality      192 × 144        0.05
//   kPresetMediumQuality   480 × 360        0.1
//   kPresetHighestQuality  the source size  0.2
//
// The box turns with the picture: a portrait movie fits within 360 × 480.
// exportAsynchronouslyWithCompletionHandler() runs the export on the global queue and
// calls the handler there once the status is final (Completed, Failed or Cancelled);
// a failed or cancelled export leaves no output file. The input is outside bytes,
// read with MovieReader; a movie longer than ten minutes fails.
//
// Made with exportSessionWithAsset(); set the output before exporting. The status
// and the error may be read from any thread.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kit::media {

class AssetExportSession : public std::enable_shared_from_this<AssetExportSession> {
 public:
  static constexpr const char* kPresetLowQuality = "AVAssetExportPresetLowQuality";
  static constexpr const char* kPresetMediumQuality = "AVAssetExportPresetMediumQuality";
  static constexpr const char* kPresetHighestQuality = "AVAssetExportPresetHighestQuality";
  // Both are written as MPEG-4, the QuickTime family's member that every reader and
  // upload here accepts.
  static constexpr const char* kFileTypeQuickTimeMovie = "AVFileTypeQuickTimeMovie";
  static constexpr const char* kFileTypeMPEG4 = "AVFileTypeMPEG4";

  // The platform's numbering.
  enum class Status { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };

  // The movie at `inputURL` (a path or a file URL) at one of the presets; null for
  // another preset name.
  static std::shared_ptr<AssetExportSession> exportSessionWithAsset(const std::string& inputURL,
                                                                    const std::string& presetName);
  AssetExportSession(std::string inputURL, std::string presetName);  // use exportSessionWithAsset()

  const std::string& presetName() const { return m_preset; }
  const std::string& inputURL() const { return m_input; }
  std::string outputURL;
  std::string outputFileType = kFileTypeMPEG4;
  bool shouldOptimizeForNetworkUse = false;

  // Once; a second call is ignored.
  void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
  // Stops a waiting or running export (its status becomes Cancelled).
  void cancelExport();

  Status status() const { return m_status.load(); }
  std::string error() const;

  // The picture size a preset makes of a `width` × `height` movie (even sides).
  struct PixelSize {
    int width = 0;
    int height = 0;
  };
  static PixelSize outputSize(const std::string& presetName, int width, int height);
  static int bitRate(const std::string& presetName, PixelSize size, int framesPerSecond);

 private:
  // Writes the output on the caller's thread; false with the error set.
  bool run();

  std::string m_input;
  std::string m_preset;
  std::atomic<Status> m_status{Status::Unknown};
  std::atomic<bool> m_cancelled{false};
  std::atomic<bool> m_started{false};
  mutable std::mutex m_errorMutex;
  std::string m_error;
};

}  // namespace kit::media
