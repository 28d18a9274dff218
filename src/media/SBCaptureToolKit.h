#pragma once
// The segment recorder's files and small frame setters: the "videos" folder in the
// app's Documents folder, a clip's file name from the local time ("yyyyMMddHHmmss"
// + ".mp4") and the merged movie's ("yyyyMMddHHmmss" + "merge.mp4").
//
// Names have one-second resolution; a name already taken (on disk, or handed out
// before by this process) gets a numeric suffix ("…-2.mp4"), so two clips of one
// second do not overwrite each other. Class methods only; safe on any thread.
#include <memory>
#include <string>

#include "kit/foundation/Date.h"
#include "kit/ui/Geometry.h"

namespace kit {
class View;
}

namespace hl {

class SBCaptureToolKit {
 public:
  static constexpr const char* kFolderName = "videos";

  static std::string getVideoSaveFolderPathString();
  // Creates the folder (with its parents) when no directory is there; whether it
  // exists now.
  static bool createVideoFolderIfNotExist();
  static std::string getVideoSaveFilePathString();
  static std::string getVideoMergeFilePathString();
  // The same at a given moment (tests).
  static std::string getVideoSaveFilePathString(kit::Date at);
  static std::string getVideoMergeFilePathString(kit::Date at);

  // Change one part of a view's frame, keeping the rest.
  static void setViewToSizeWidth(kit::View& view, double width);
  static void setViewToOriginX(kit::View& view, double x);
  static void setViewToOriginY(kit::View& view, double y);
  static void setViewToOrigin(kit::View& view, kit::Point origin);

  SBCaptureToolKit() = delete;
};

}  // namespace hl
