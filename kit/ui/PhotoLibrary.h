#pragma once
// The device's photo library as the pickers show it: the pictures in the sandbox's
// album folder (Media/DCIM, where saved pictures land too), in file-name order. A
// sandbox whose album folder does not exist yet gets one on first look, holding the
// demo pictures (the launch images of the resources), so a fresh device has photos
// to pick. Tests may set the pictures outright. Main thread only.
#include <string>
#include <vector>

#include "kit/ui/Image.h"

namespace kit {

class PhotoLibrary {
 public:
  // The album folder of the sandbox.
  static std::string directory();
  // The pictures to offer: the test's set, else the album folder's pictures (PNG,
  // JPEG and GIF files; other files are passed over).
  static std::vector<ImagePtr> pictures();
  // Tests: offer exactly these pictures until reset().
  static void setPictures(std::vector<ImagePtr> pictures);
  static void reset();
};

}  // namespace kit
