/*
 * Hands out file paths for recorded clips and merged movies, and changes single parts of a view's
 * frame. Each path request formats a time into a stem and passes it to one search, which skips
 * names found on disk or in a process-wide set and then adds its choice to that set. Asking for a
 * path does not create the folder; createVideoFolderIfNotExist() does that separately.
 */
#include "media/SBCaptureToolKit.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "kit/foundation/Paths.h"
#include "kit/ui/View.h"

namespace hl {

namespace {

// The names this process has handed out: a clip's file appears only with its first
// frame, so a name may be taken before it is on disk.
struct CaptureToolKitNames {
  std::mutex mutex;
  std::set<std::string> issued;
};

// A local static is built once even when threads race to it. Names are not taken out again, so a
// path stays reserved for the life of the process even if its file is deleted.
CaptureToolKitNames& captureToolKitNames() {
  static CaptureToolKitNames names;
  return names;
}

// The folder plus `stem` + `ending`, or + "-2" + `ending`, "-3"… when taken.
std::string captureToolKitFreePath(const std::string& stem, const std::string& ending) {
  const std::string folder = SBCaptureToolKit::getVideoSaveFolderPathString();
  auto& names = captureToolKitNames();
  // The lock covers both the test and the insert; otherwise two threads could find the same name
  // free.
  std::lock_guard lock(names.mutex);
  for (int n = 1;; ++n) {
    std::string path = folder + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + ending;
    std::error_code ec;
    // If "20240101120000.mp4" is taken, n = 2 tries "20240101120000-2.mp4"; for a merged movie it
    // is "20240101120000merge-2.mp4".
    if (names.issued.count(path) || std::filesystem::exists(path, ec)) continue;
    names.issued.insert(path);
    return path;
  }
}

std::string captureToolKitTimeText(kit::Date at) {
  static const kit::DateFormatter formatter("yyyyMMddHHmmss");
  return formatter.format(at);
}

}  // namespace

std::string SBCaptureToolKit::getVideoSaveFolderPathString() { return kit::paths::documents() + "/" + kFolderName; }

bool SBCaptureToolKit::createVideoFolderIfNotExist() {
  const std::string folder = getVideoSaveFolderPathString();
  std::error_code ec;
  // A plain file of that name does not count as the folder.
  if (std::filesystem::is_directory(folder, ec)) return true;
  return kit::paths::makePrivateDirectory(folder);
}

std::string SBCaptureToolKit::getVideoSaveFilePathString() { return getVideoSaveFilePathString(kit::Date::now()); }

std::string SBCaptureToolKit::getVideoMergeFilePathString() { return getVideoMergeFilePathString(kit::Date::now()); }

std::string SBCaptureToolKit::getVideoSaveFilePathString(kit::Date at) {
  return captureToolKitFreePath(captureToolKitTimeText(at), ".mp4");
}

std::string SBCaptureToolKit::getVideoMergeFilePathString(kit::Date at) {
  return captureToolKitFreePath(captureToolKitTimeText(at) + "merge", ".mp4");
}

void SBCaptureToolKit::setViewToSizeWidth(kit::View& view, double width) {
  kit::Rect frame = view.frame();
  frame.size.width = width;
  view.setFrame(frame);
}

void SBCaptureToolKit::setViewToOriginX(kit::View& view, double x) {
  kit::Rect frame = view.frame();
  frame.origin.x = x;
  view.setFrame(frame);
}

void SBCaptureToolKit::setViewToOriginY(kit::View& view, double y) {
  kit::Rect frame = view.frame();
  frame.origin.y = y;
  view.setFrame(frame);
}

void SBCaptureToolKit::setViewToOrigin(kit::View& view, kit::Point origin) {
  kit::Rect frame = view.frame();
  frame.origin = origin;
  view.setFrame(frame);
}

}  // namespace hl
