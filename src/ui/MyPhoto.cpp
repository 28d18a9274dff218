/*
 * The shorter factories forward to the three-argument one, which moves its arguments into a
 * default photo; size keeps its default and failed stays false, whichever factory is used.
 */
#include "ui/MyPhoto.h"

namespace hl {

MyPhoto MyPhoto::initWithImageURL(std::string url, std::string name, kit::ImagePtr image) {
  MyPhoto photo;
  photo.URL = std::move(url);
  photo.caption = std::move(name);
  photo.image = std::move(image);
  return photo;
}

MyPhoto MyPhoto::initWithImageURL(std::string url, std::string name) {
  return initWithImageURL(std::move(url), std::move(name), nullptr);
}

MyPhoto MyPhoto::initWithImageURL(std::string url) { return initWithImageURL(std::move(url), {}, nullptr); }

MyPhoto MyPhoto::initWithImage(kit::ImagePtr image) { return initWithImageURL({}, {}, std::move(image)); }

}  // namespace hl
