#pragma once
// The device's photo library as the pickers show it: the pictures in the sandbox's
// album folder (Media/DCIM, where saved pictures land too), in file-name order. A
// sandbox whose album folder does not exist yet gets one on first look, holding the
// demo pictures (the launch images of the resources), so a fresh device has photos
// to pick. The movies of the folder (MP4, MOV, M4V) are among the items too, each
// shown by its still picture, once the media layer has said how a movie's still is
// made (a movie without a still is passed over). Tests may set the items outright.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "kit/ui/Image.h"

namespace kit {

class PhotoLibrary {
 public:
  // One item of the library: a picture, or a movie with its still picture and file.
  struct Item {
    ImagePtr picture;
    bool movie = false;
    std::string path;  // a movie's file ("" for a picture)
  };
  // Every item, pictures and movies, in file-name order (the test's set, else the
  // album folder's).
  static std::vector<Item> items();
  // Tests: offer exactly these items until reset().
  static void setItems(std::vector<Item> items);
  // How a movie's still picture is made (the media layer installs it).
  using MovieStill = std::function<ImagePtr(const std::string& path)>;
  static void setMovieStill(MovieStill still);

  // The album folder of the sandbox.
  static std::string directory();
  // The pictures to offer: the pictures among the items (PNG, JPEG and GIF files).
  static std::vector<ImagePtr> pictures();
  // Tests: offer exactly these pictures until reset().
  static void setPictures(std::vector<ImagePtr> pictures);
  static void reset();
};

}  // namespace kit
