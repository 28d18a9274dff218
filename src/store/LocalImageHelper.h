#pragma once
// The signed-in user's own files outside the database: the folders of pictures and
// voice files under Documents/uploadFile/<login id>/, time-based file names, saving,
// loading and deleting those files, their sizes, and the photo-library and camera
// pickers. Class methods only, no state of its own.
//
// Threads: the pickers are main-thread only. Everything else is safe on any thread
// (the request manager's downloads save from a background queue); each save writes
// a whole file atomically (written aside, then renamed), so a reader never sees
// half a file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Geometry.h"
#include "kit/ui/Image.h"

namespace kit {
class ViewController;
}

namespace hl {

class LocalImageHelper {
 public:
  LocalImageHelper() = delete;

  // --- Folders and names ------------------------------------------------------------------
  // Creates the "picture" and "audio" folders (and missing parents, all private)
  // when the user's root folder is not yet a directory. The login screens call it
  // after each login.
  static void createUploadFileInDocument();
  // The picture folder (true) or the voice folder (false) of the signed-in user.
  static std::string getStoredFilePath(bool isPicture);
  // The full path of `fileName` in the picture (true) or voice (false) folder. The
  // name is reduced to one safe path component.
  static std::string getFinalPath(const std::string& fileName, bool With);
  // "<voice folder>/<name>.spx", the name reduced to one safe path component.
  static std::string getPathWithAudioUrl(const std::string& audioName);
  // The current time as "yyyy-MM-dd HH:mm:ss:SSS" (locale zh_CN), with ".png" for
  // pictures. Names are unique within the process: a second name in the same
  // millisecond gets "_1", "_2", … so that one file never replaces another.
  static std::string getPicNameFromCurrentTime();
  static std::string getAudioNameFromCurrentTime();

  // --- Saving and loading -----------------------------------------------------------------
  // Saves the picture as JPEG (quality 0.5) under a new picture name in the picture
  // folder; the name, or nullopt when nothing was written.
  static std::optional<std::string> saveImage(const kit::ImagePtr& image);
  // Writes the picture as JPEG (quality 0.5) to `path`; whether it was written. The
  // error text, when asked for, says why not (the platform left it unfilled; only
  // tests read it).
  static bool saveOriginalImage(const std::string& path, const kit::ImagePtr& withImage, std::string* error = nullptr);
  // Writes the bytes to `withPath`; whether they were written.
  static bool saveAudioFileWithFileData(const std::string& data, const std::string& withPath);
  // The picture in the file, reduced to at most 100 points on its longer side;
  // null when the file holds no picture.
  static kit::ImagePtr getImageWithPath(const std::string& path);
  // The picture drawn into a new picture of `scaledToSize` points; null for no
  // picture or an empty size.
  static kit::ImagePtr imageWithImageSimple(const kit::ImagePtr& image, kit::Size scaledToSize);

  // --- Removing and measuring -----------------------------------------------------------------
  // Removes the file; false when it does not exist or cannot be removed.
  static bool deleteCurrentFile(const std::string& path);
  // Empties the picture folder, then the voice folder, sparing ".DS_Store" items.
  static void clearSavedFile();
  // Bytes of the file, 0 when missing.
  static std::int64_t fileSizeAtPath(const std::string& path);
  // Kilobytes (bytes / 1024) of everything below the folder, 0 when missing.
  static double folderSizeAtPath(const std::string& path);
  static double lengthOfSavedPictureFileData(bool isPicture);

  // --- Pickers (main thread) ----------------------------------------------------------------------
  // Presents, animated, the photo-library picker over `controller`, pictures only.
  // The controller is the picker's delegate when it implements
  // kit::ImagePickerControllerDelegate.
  static void selectPhotoFromLibray(const std::shared_ptr<kit::ViewController>& controller, bool allowsEditing = true);
  // Presents the camera picker (all media the camera offers, or pictures only; low
  // video quality), or, on a device without a camera, the alert "该设备没有拍照功能".
  static void selectPhotoFromCamera(const std::shared_ptr<kit::ViewController>& controller, bool allowsEditing = true,
                                    bool onlyAllowPhoto = false);

  // --- Size texts -------------------------------------------------------------------------------
  // Free space of the file system holding the sandbox, total space of the one holding
  // Documents, as "<n> K", "<n> M" or "<n> G"; nullopt below 1,024 bytes.
  static std::optional<std::string> freeDiskSpaceInGB();
  static std::optional<std::string> totalDiskSpaceInGB();
  // "<n> B", "<n> K", "<n> M" or "<n> G" for a byte count.
  static std::string MSpaceOfByte(std::int64_t bytes);
  // The text of a disk-space byte count (the two methods above); nullopt below 1,024.
  static std::optional<std::string> diskSpaceText(std::uint64_t bytes);
};

}  // namespace hl
