/*
 * Saves an image as a numbered PNG: the caller's thread finds the folder, a worker encodes and
 * writes, and the outcome is posted to the main loop. Every result goes through one wrapper, so
 * even a null image is answered that way and not by a direct call.
 */
#include "kit/image/PhotoAlbum.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/image/Images.h"
#include "kit/ui/PhotoLibrary.h"

namespace kit::image {
namespace {

constexpr int kAlbumMaxNumber = 99999;

std::mutex& albumWriteMutex() {
  static std::mutex mutex;
  return mutex;
}

// Writes the bytes under the first free number; the file is created exclusively, so
// two saves never share one.
std::optional<std::string> albumWriteNext(const std::string& dir, const std::string& bytes) {
  if (!paths::makePrivateDirectory(dir)) return std::string("album folder cannot be made");
  std::lock_guard<std::mutex> lock(albumWriteMutex());
  // The search starts at 1 each time, so gaps are filled: with 1 and 3 taken, the next file is
  // IMG_0002.png. Past 9999 the name simply grows a digit.
  for (int number = 1; number <= kAlbumMaxNumber; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.png", number);
    const std::string path = paths::join(dir, name);
    // The "x" mode makes opening fail with EEXIST when the name is taken, which moves the loop on;
    // other errors end the save.
    std::FILE* file = paths::openPrivateFile(path, "wbx");
    if (!file) {
      if (errno == EEXIST) continue;
      return std::string("album file cannot be made: ") + std::strerror(errno);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here. The file
    // is closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return std::nullopt;
    // Removing the partial file also frees its number.
    std::remove(path.c_str());
    return std::string("album file cannot be written");
  }
  return std::string("album is full");
}

}  // namespace

std::string photoAlbumDirectory() { return PhotoLibrary::directory(); }

void saveImageToPhotosAlbum(ImagePtr image, AlbumSaveCompletion completion) {
  auto done = [completion = std::move(completion)](std::optional<std::string> error) {
    dispatch::main([completion, error = std::move(error)] {
      if (completion) completion(error);
    });
  };
  if (!image) {
    done(std::string("no image"));
    return;
  }
  // The sandbox is looked up here, on the main thread, before the worker starts.
  dispatch::global([dir = photoAlbumDirectory(), image = std::move(image), done = std::move(done)] {
    const std::optional<std::string> bytes = pngRepresentation(*image);
    if (!bytes || bytes->empty()) {
      done(std::string("image has no pixels"));
      return;
    }
    done(albumWriteNext(dir, *bytes));
  });
}

}  // namespace kit::image
