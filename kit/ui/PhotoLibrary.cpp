/*
 * Lists the photos and movies of the album folder, reading the folder and its files again at each
 * call of items(). Two function-local statics hold the state that outlives a call: a set of items
 * that, once given, replaces the folder altogether, and the function that makes a movie's still. A
 * missing folder is first filled with drawn PNG scenes; then the names are filtered by extension,
 * sorted and loaded, and a file that yields no picture is dropped. pictures() is items() without
 * the movies.
 */
#include "kit/ui/PhotoLibrary.h"

#include <cairo.h>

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

// An engaged optional means the folder is not looked at, even when the vector inside is empty; so
// items() tests the optional, not its size.
std::optional<std::vector<PhotoLibrary::Item>>& photoLibraryOverride() {
  static std::optional<std::vector<PhotoLibrary::Item>> items;
  return items;
}

PhotoLibrary::MovieStill& photoLibraryMovieStill() {
  static PhotoLibrary::MovieStill still;
  return still;
}

// Lower-cased so that IMG_0001.JPG counts as a picture too. The unsigned char matters:
// std::tolower is undefined for negative values, which bytes above 127 can be as plain char.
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

// One demo photo, drawn: a sky over a field with the sun, in the colours of one
// time of day, so a fresh device's album shows pictures rather than blank frames.
struct PhotoLibraryScene {
  double sky[3], field[3], sun[3];
  double sunX, sunY;
};

bool photoLibraryDrawScene(const PhotoLibraryScene& scene, const std::string& file) {
  constexpr int kWidth = 640, kHeight = 480;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  // The gradient ends at 60% of the height, 288 of 480; a cairo gradient goes on with its last
  // colour below that, where the field covers most of it.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kHeight * 0.6);
  cairo_pattern_add_color_stop_rgb(sky, 0, scene.sky[0] * 0.8, scene.sky[1] * 0.8, scene.sky[2] * 0.8);
  cairo_pattern_add_color_stop_rgb(sky, 1, scene.sky[0], scene.sky[1], scene.sky[2]);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  // The context holds its own reference to the pattern.
  cairo_pattern_destroy(sky);
  cairo_set_source_rgb(cr, scene.sun[0], scene.sun[1], scene.sun[2]);
  cairo_arc(cr, scene.sunX * kWidth, scene.sunY * kHeight, 46, 0, 2 * 3.14159265358979);
  cairo_fill(cr);
  // A field of gentle hills.
  cairo_move_to(cr, 0, kHeight * 0.62);
  cairo_curve_to(cr, kWidth * 0.3, kHeight * 0.5, kWidth * 0.6, kHeight * 0.72, kWidth, kHeight * 0.58);
  cairo_line_to(cr, kWidth, kHeight);
  cairo_line_to(cr, 0, kHeight);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, scene.field[0], scene.field[1], scene.field[2]);
  cairo_fill(cr);
  cairo_destroy(cr);
  std::string bytes;
  // Captures nothing, so it converts to the plain function pointer cairo wants; the string comes
  // in through the closure argument.
  const auto append = [](void* out, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  const bool encoded = cairo_surface_write_to_png_stream(surface, append, &bytes) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return encoded && paths::writePrivateFile(file, bytes);
}

// A new album folder with the demo pictures in it, numbered as saved pictures are.
void photoLibrarySeed(const std::string& dir) {
  if (!paths::makePrivateDirectory(dir)) return;
  const PhotoLibraryScene scenes[] = {
      {{0.40, 0.70, 0.95}, {0.35, 0.65, 0.30}, {1.00, 0.90, 0.40}, 0.75, 0.22},  // noon
      {{0.98, 0.62, 0.40}, {0.40, 0.45, 0.25}, {1.00, 0.85, 0.55}, 0.30, 0.45},  // evening
      {{0.55, 0.80, 0.90}, {0.85, 0.80, 0.45}, {1.00, 1.00, 0.85}, 0.20, 0.20},  // autumn
      {{0.20, 0.25, 0.45}, {0.15, 0.30, 0.25}, {0.95, 0.95, 0.85}, 0.80, 0.25},  // moonlight
  };
  int number = 0;
  for (const PhotoLibraryScene& scene : scenes) {
    char file[32];
    // Four digits with leading zeros keep the sorted order of the names the same as the order of
    // the numbers.
    std::snprintf(file, sizeof file, "IMG_%04d.png", ++number);
    photoLibraryDrawScene(scene, paths::join(dir, file));
  }
}

}  // namespace

std::string PhotoLibrary::directory() { return paths::join(paths::home(), "Media/DCIM"); }

std::vector<PhotoLibrary::Item> PhotoLibrary::items() {
  if (photoLibraryOverride()) return *photoLibraryOverride();
  const std::string dir = directory();
  std::error_code error;
  // Only a missing folder is seeded: one that exists but is empty stays empty.
  if (!std::filesystem::exists(dir, error)) photoLibrarySeed(dir);
  const MovieStill& still = photoLibraryMovieStill();
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    // Movies count only once a still maker is set, which also keeps the call of still below from
    // meeting an empty function.
    if (photoLibraryIsPictureName(it->path()) || (still && photoLibraryIsMovieName(it->path()))) {
      files.push_back(it->path());
    }
  }
  // A directory is walked in no set order, so the order of names has to be made here.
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
    // The pictures can be moved out because items() returned a copy; a set given by setItems()
    // keeps its own.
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

// The still maker stays installed; only the given items go.
void PhotoLibrary::reset() { photoLibraryOverride().reset(); }

}  // namespace kit
