/*
 * Stores pictures and voice data in per-user folders, and measures, empties and reloads them.
 * Paths are rebuilt from the current login id on each call, so a change of login redirects later
 * saves, clears and measurements. createUploadFileInDocument has to run for a user before the
 * first save, because the writer does not create folders. Both kinds of save end in
 * writeAtomically, while saveImage also picks the time-based name. The rest presents the system
 * pickers and turns byte counts into short texts.
 */
#include "store/LocalImageHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "kit/foundation/Date.h"
#include "kit/foundation/Paths.h"
#include "kit/image/Images.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ViewController.h"
#include "store/LoginUserUtil.h"
#include "store/SafeFileName.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

constexpr double kJpegQuality = 0.5;
constexpr double kReducedSide = 100.0;

// Depends on who is signed in at the moment of the call. A path kept across a change of login
// still points into the previous user's folder.
std::string userRoot() {
  return kit::paths::documents() + "/uploadFile/" + std::to_string(LoginUserUtil::loginUserId());
}

std::string folderName(bool isPicture) { return isPicture ? "picture" : "audio"; }

// Writes `bytes` beside `path` under a temporary name, then renames it into place,
// so the file is either the old one or the whole new one. Private to the user.
bool writeAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  // The temporary file sits in the target's own folder, so the rename stays within one file
  // system, where it can replace the target in one step. mkstemp overwrites the X's in this string
  // with the name it really used.
  std::string temporary = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fail("create");
  ::fchmod(fd, 0600);
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    // A signal may interrupt the write before any byte is taken; that is no failure, so the same
    // bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return fail("write");
    }
    // write may take fewer bytes than asked. If 4,096 of 10,000 are taken, the next round
    // continues with the remaining 5,904.
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temporary.c_str());
    return fail("flush");
  }
  // This comes last, after the contents have been flushed, so the final name does not point at
  // data still waiting to reach the disk. An existing file at `path` is replaced.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    // unlink can overwrite errno, so the rename's code is put back before `fail` turns it into
    // text.
    int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    return fail("rename");
  }
  return true;
}

// The time-based names: one clock text per millisecond, a counter when the same
// millisecond asks twice.
std::string timeName() {
  static const kit::DateFormatter formatter("yyyy-MM-dd HH:mm:ss:SSS", {}, "zh_CN");
  static std::mutex mutex;
  static std::string last;
  static unsigned repeats = 0;
  std::string text = formatter.format(kit::Date::now());
  std::lock_guard lock(mutex);
  // Three calls in a row within one millisecond give the plain text, then "_1" and "_2". The next
  // new millisecond resets the counter.
  if (text == last) return text + "_" + std::to_string(++repeats);
  last = text;
  repeats = 0;
  return text;
}

// The free or total bytes of the file system holding `path`.
std::optional<std::uint64_t> fileSystemBytes(const std::string& path, bool free) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // f_bavail leaves out blocks reserved for privileged processes, so it is the space the app can
  // really use. Both counts are in units of f_frsize: 1,000 blocks of 4,096 bytes are 4,096,000
  // bytes.
  std::uint64_t blocks = free ? info.f_bavail : info.f_blocks;
  return blocks * static_cast<std::uint64_t>(info.f_frsize);
}

}  // namespace

// --- Folders and names ----------------------------------------------------------------

void LocalImageHelper::createUploadFileInDocument() {
  std::error_code ec;
  if (fs::is_directory(userRoot(), ec)) return;
  // Each level is made on its own so every one of them is private, not just the last.
  kit::paths::makePrivateDirectory(kit::paths::documents() + "/uploadFile");
  kit::paths::makePrivateDirectory(userRoot());
  kit::paths::makePrivateDirectory(getStoredFilePath(true));
  kit::paths::makePrivateDirectory(getStoredFilePath(false));
}

std::string LocalImageHelper::getStoredFilePath(bool isPicture) { return userRoot() + "/" + folderName(isPicture); }

std::string LocalImageHelper::getFinalPath(const std::string& fileName, bool With) {
  return getStoredFilePath(With) + "/" + files::safePathComponent(fileName);
}

std::string LocalImageHelper::getPathWithAudioUrl(const std::string& audioName) {
  return getStoredFilePath(false) + "/" + files::safePathComponent(audioName) + ".spx";
}

std::string LocalImageHelper::getPicNameFromCurrentTime() { return timeName() + ".png"; }

std::string LocalImageHelper::getAudioNameFromCurrentTime() { return timeName(); }

// --- Saving and loading ------------------------------------------------------------------

std::optional<std::string> LocalImageHelper::saveImage(const kit::ImagePtr& image) {
  std::string name = getPicNameFromCurrentTime();
  // Only the bare name is returned, not the path; getFinalPath with true finds the folder again. A
  // missing folder makes the write fail and gives nullopt.
  if (!saveOriginalImage(getStoredFilePath(true) + "/" + name, image)) return std::nullopt;
  return name;
}

bool LocalImageHelper::saveOriginalImage(const std::string& path, const kit::ImagePtr& withImage, std::string* error) {
  if (!withImage) {
    if (error) *error = "no picture";
    return false;
  }
  // The bytes are JPEG whatever extension `path` carries, including the ".png" names made above,
  // so a file's type cannot be told from its name.
  std::optional<std::string> jpeg = kit::image::jpegRepresentation(*withImage, kJpegQuality);
  if (!jpeg) {
    if (error) *error = "the picture has no pixels to encode";
    return false;
  }
  return writeAtomically(path, *jpeg, error);
}

bool LocalImageHelper::saveAudioFileWithFileData(const std::string& data, const std::string& withPath) {
  return writeAtomically(withPath, data, nullptr);
}

kit::ImagePtr LocalImageHelper::getImageWithPath(const std::string& path) {
  kit::ImagePtr image = kit::Image::fromFile(path);
  if (!image) return nullptr;
  kit::Size size = image->size();
  // A picture already within the limit on both sides is returned as loaded, never enlarged.
  if (size.width <= kReducedSide && size.height <= kReducedSide) return image;
  // The longer side becomes 100 and the other keeps the proportion: 400 by 200 becomes 100 by 50,
  // and 300 by 600 becomes 50 by 100. A square takes the second branch and becomes 100 by 100.
  kit::Size reduced = size.height > size.width ? kit::Size{size.width * kReducedSide / size.height, kReducedSide}
                                               : kit::Size{kReducedSide, size.height * kReducedSide / size.width};
  return imageWithImageSimple(image, reduced);
}

kit::ImagePtr LocalImageHelper::imageWithImageSimple(const kit::ImagePtr& image, kit::Size scaledToSize) {
  if (!image) return nullptr;
  return kit::image::redraw(*image, scaledToSize, 1.0);
}

// --- Removing and measuring -------------------------------------------------------------------

bool LocalImageHelper::deleteCurrentFile(const std::string& path) {
  std::error_code ec;
  // remove reports a missing file by returning false without setting an error, so the return value
  // has to be tested as well as `ec`.
  return fs::remove(path, ec) && !ec;
}

void LocalImageHelper::clearSavedFile() {
  for (bool isPicture : {true, false}) {
    std::error_code ec;
    fs::directory_iterator it(getStoredFilePath(isPicture), ec);
    // A folder that is missing or cannot be opened is passed over, so the other one is still
    // emptied.
    if (ec) continue;
    for (const fs::directory_entry& entry : it) {
      if (entry.path().string().find(".DS_Store") != std::string::npos) continue;
      // Each entry has its own error code, which is ignored: one item that cannot be removed does
      // not stop the rest. Subfolders go with their contents, but the picture and audio folders
      // themselves stay.
      std::error_code removeError;
      fs::remove_all(entry.path(), removeError);
    }
  }
}

std::int64_t LocalImageHelper::fileSizeAtPath(const std::string& path) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  // On failure file_size returns the largest uintmax_t value, not 0, so the error must be checked
  // before the size is used.
  return ec ? 0 : static_cast<std::int64_t>(size);
}

double LocalImageHelper::folderSizeAtPath(const std::string& path) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return 0;
  std::uintmax_t total = 0;
  fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
  // An error while advancing ends the walk, and the result is then the sum of the files reached so
  // far. Only regular files count, and one whose size cannot be read adds nothing.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code sizeError;
    if (it->is_regular_file(sizeError)) {
      std::uintmax_t size = it->file_size(sizeError);
      if (!sizeError) total += size;
    }
  }
  // Fractions are kept: 1,536 bytes give 1.5.
  return static_cast<double>(total) / 1024.0;
}

double LocalImageHelper::lengthOfSavedPictureFileData(bool isPicture) {
  return folderSizeAtPath(getStoredFilePath(isPicture));
}

// --- Pickers --------------------------------------------------------------------------------------

void LocalImageHelper::selectPhotoFromLibray(const std::shared_ptr<kit::ViewController>& controller,
                                             bool allowsEditing) {
  if (!controller) return;
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(kit::ImagePickerController::SourceType::PhotoLibrary);
  picker->setMediaTypes({kit::kMediaTypeImage});
  picker->setAllowsEditing(allowsEditing);
  picker->setDelegate(std::dynamic_pointer_cast<kit::ImagePickerControllerDelegate>(controller));
  controller->presentViewController(picker, true);
}

void LocalImageHelper::selectPhotoFromCamera(const std::shared_ptr<kit::ViewController>& controller, bool allowsEditing,
                                             bool onlyAllowPhoto) {
  using Source = kit::ImagePickerController::SourceType;
  // The camera is checked before the controller, so the alert appears even when `controller` is
  // null. Past this point a null controller does nothing.
  if (!kit::ImagePickerController::isSourceTypeAvailable(Source::Camera)) {
    auto alert = std::make_shared<kit::AlertView>("提示", "该设备没有拍照功能", std::weak_ptr<kit::AlertViewDelegate>(),
                                                  "知道了");
    alert->show();
    return;
  }
  if (!controller) return;
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(Source::Camera);
  if (onlyAllowPhoto) {
    picker->setMediaTypes({kit::kMediaTypeImage});
  } else {
    picker->setMediaTypes(kit::ImagePickerController::availableMediaTypesForSourceType(Source::Camera));
  }
  picker->setVideoQuality(kit::ImagePickerController::QualityType::Low);
  picker->setAllowsEditing(allowsEditing);
  picker->setDelegate(std::dynamic_pointer_cast<kit::ImagePickerControllerDelegate>(controller));
  controller->presentViewController(picker, true);
}

// --- Size texts ----------------------------------------------------------------------------------

std::optional<std::string> LocalImageHelper::freeDiskSpaceInGB() {
  std::optional<std::uint64_t> bytes = fileSystemBytes(kit::paths::home(), true);
  // nullopt can mean two things here: the file system could not be queried, or the count was too
  // small for diskSpaceText.
  return bytes ? diskSpaceText(*bytes) : std::nullopt;
}

std::optional<std::string> LocalImageHelper::totalDiskSpaceInGB() {
  std::optional<std::uint64_t> bytes = fileSystemBytes(kit::paths::documents(), false);
  return bytes ? diskSpaceText(*bytes) : std::nullopt;
}

std::string LocalImageHelper::MSpaceOfByte(std::int64_t bytes) {
  char text[64];
  double value = static_cast<double>(bytes);
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%" PRId64 " B", bytes);
  } else if (bytes < 1243136) {
    std::snprintf(text, sizeof text, "%1.0f K", value / 1024.0);
  } else if (bytes < 1496735744) {
    std::snprintf(text, sizeof text, "%1.0f M", value / (1024.0 * 1024.0));
  } else {
    std::snprintf(text, sizeof text, "%1.0f G", value / (1024.0 * 1024.0 * 1024.0));
  }
  return text;
}

std::optional<std::string> LocalImageHelper::diskSpaceText(std::uint64_t bytes) {
  // Each unit shows the count in that unit (the thresholds are the platform's): the
  // count in G under every unit would print "0 K" and "0 M" for every size shown
  // in those units. Nothing in the app shows these texts.
  if (bytes < 1024) return std::nullopt;
  std::uint64_t value;
  const char* unit;
  if (bytes < 1048576) {
    // Shifting drops the remainder where MSpaceOfByte rounds: 1,600 bytes are "1 K" here and "2 K"
    // there, and 5,000,000,000 bytes are "4 G" here and "5 G" there.
    value = bytes >> 10;
    unit = "K";
  } else if (bytes < 1496735744) {
    value = bytes >> 20;
    unit = "M";
  } else {
    value = bytes >> 30;
    unit = "G";
  }
  return std::to_string(value) + " " + unit;
}

}  // namespace hl
