#include "kit/ui/PhotoLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "kit/foundation/Paths.h"

namespace kit {
namespace {

std::optional<std::vector<PhotoLibrary::Item>>& photoLibraryOverride() {
  static std::optional<std::vector<PhotoLibrary::Item>> items;
  return items;
}

PhotoLibrary::MovieStill& photoLibraryMovieStill() {
  static PhotoLibrary::MovieStill still;
  return still;
}

std::string photoLibraryExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

bool photoLibraryIsPictureName(const std::filesystem::path& path) {
  const std::string extension = photoLibraryExtension(path);
  return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".gif";
}

bool photoLibraryIsMovieName(const std::filesystem::path& path) {
  const std::string extension = photoLibraryExtension(path);
  return extension == ".mp4" || extension == ".mov" || extension == ".m4v";
}

// A new album folder with the demo pictures in it, numbered as saved pictures are.
void photoLibrarySeed(const std::string& dir) {
  if (!paths::makePrivateDirectory(dir)) return;
  int number = 0;
  for (const char* name : {"Default-568", "Default-6", "Default-6p", "Default"}) {
    ImagePtr picture = Image::named(name);
    if (!picture || picture->isPlaceholder() || picture->path().empty()) continue;
    std::ifstream in(picture->path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) continue;
    char file[32];
    const std::string extension = std::filesystem::path(picture->path()).extension().string();
    std::snprintf(file, sizeof file, "IMG_%04d%s", ++number, extension.c_str());
    paths::writePrivateFile(paths::join(dir, file), bytes);
  }
}

}  // namespace

std::string PhotoLibrary::directory() { return paths::join(paths::home(), "Media/DCIM"); }

std::vector<PhotoLibrary::Item> PhotoLibrary::items() {
  if (photoLibraryOverride()) return *photoLibraryOverride();
  const std::string dir = directory();
  std::error_code error;
  if (!std::filesystem::exists(dir, error)) photoLibrarySeed(dir);
  const MovieStill& still = photoLibraryMovieStill();
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    if (photoLibraryIsPictureName(it->path()) || (still && photoLibraryIsMovieName(it->path()))) {
      files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<Item> items;
  for (const auto& file : files) {
    if (photoLibraryIsPictureName(file)) {
      if (ImagePtr picture = Image::fromFile(file.string())) items.push_back({std::move(picture), false, ""});
    } else if (ImagePtr picture = still(file.string())) {
      items.push_back({std::move(picture), true, file.string()});
    }
  }
  return items;
}

std::vector<ImagePtr> PhotoLibrary::pictures() {
  std::vector<ImagePtr> pictures;
  for (Item& item : items()) {
    if (!item.movie) pictures.push_back(std::move(item.picture));
  }
  return pictures;
}

void PhotoLibrary::setItems(std::vector<Item> items) { photoLibraryOverride() = std::move(items); }

void PhotoLibrary::setPictures(std::vector<ImagePtr> pictures) {
  std::vector<Item> items;
  for (ImagePtr& picture : pictures) items.push_back({std::move(picture), false, ""});
  photoLibraryOverride() = std::move(items);
}

void PhotoLibrary::setMovieStill(MovieStill still) { photoLibraryMovieStill() = std::move(still); }

void PhotoLibrary::reset() { photoLibraryOverride().reset(); }

}  // namespace kit
