#pragma once
// A photo of a photo browser: where it is, its caption, the image once loaded,
// its size and whether loading failed. A plain value holder; nothing in the app
// uses it.
#include <string>

#include "kit/ui/Image.h"

namespace hl {

struct MyPhoto {
  std::string URL;
  std::string caption;
  kit::ImagePtr image;
  kit::Size size;
  bool failed = false;

  static MyPhoto initWithImageURL(std::string url, std::string name, kit::ImagePtr image);
  static MyPhoto initWithImageURL(std::string url, std::string name);
  static MyPhoto initWithImageURL(std::string url);
  static MyPhoto initWithImage(kit::ImagePtr image);
};

}  // namespace hl
