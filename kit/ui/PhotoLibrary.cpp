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

std::optional<std::vector<ImagePtr>>& photoLibraryOverride() {
  static std::optional<std::vector<ImagePtr>> pictures;
  return pictures;
}

bool photoLibraryIsPictureName(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".gif";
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

std::vector<ImagePtr> PhotoLibrary::pictures() {
  if (photoLibraryOverride()) return *photoLibraryOverride();
  const std::string dir = directory();
  std::error_code error;
  if (!std::filesystem::exists(dir, error)) photoLibrarySeed(dir);
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && photoLibraryIsPictureName(it->path())) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::vector<ImagePtr> pictures;
  for (const auto& file : files) {
    if (ImagePtr picture = Image::fromFile(file.string())) pictures.push_back(std::move(picture));
  }
  return pictures;
}

void PhotoLibrary::setPictures(std::vector<ImagePtr> pictures) { photoLibraryOverride() = std::move(pictures); }

void PhotoLibrary::reset() { photoLibraryOverride().reset(); }

}  // namespace kit
