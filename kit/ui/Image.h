#pragma once
// An image as the screens use it: a name, a size in points and, when it came from a
// file or from bytes, where its pixels are. Images are immutable values shared by
// std::shared_ptr<const Image>.
//
// Images by name come from the resources folder (kit::paths::resources()): "name",
// "name.png", "name@2x.png", "name@3x.png", "name.jpg" in that order, also under
// "images/". A name with no file gives a placeholder that keeps the name and a
// fixed size, so screens that refer to art we do not have still lay out and tests
// can still read which image was set. Named images are cached for the process.
// Main thread for named(); the rest is safe on any thread.
#include <memory>
#include <string>

#include "kit/ui/Geometry.h"

namespace kit {

class Image;
class Bitmap;  // decoded pixels (kit/image/Bitmap.h)
using ImagePtr = std::shared_ptr<const Image>;

class Image {
 public:
  // The size a missing named image is given.
  static constexpr Size kPlaceholderSize{20, 20};

  // The image named `name` in the resources; null for the empty name, a placeholder
  // when no file matches.
  static ImagePtr named(const std::string& name);
  // An image read from a file (the size comes from its header: PNG, JPEG, GIF);
  // null when the file cannot be read or is no image.
  static ImagePtr fromFile(const std::string& path);
  // An image made of encoded bytes (downloads, camera frames); null when the bytes
  // are no image we know.
  static ImagePtr fromData(std::string bytes, double scale = 1.0);
  // An image of a size with no pixels of its own (drawn images, generated codes).
  static ImagePtr blank(Size size, std::string name = {});
  // An image over decoded pixels (kit/image makes these); `size` is in points.
  static ImagePtr withBitmap(std::shared_ptr<const Bitmap> bitmap, Size size, double scale = 1.0,
                             std::string name = {});
  // Forgets the cache of named images (tests that add resource files).
  static void clearCache();

  const std::string& name() const { return m_name; }
  Size size() const { return m_size; }
  double scale() const { return m_scale; }
  // The file the image was read from (empty for placeholders and data images).
  const std::string& path() const { return m_path; }
  // Encoded bytes of an image made from data.
  const std::string& data() const { return m_data; }
  bool isPlaceholder() const { return m_placeholder; }
  // The decoded pixels, when the image carries them (kit/image reads them; images
  // from files and data are decoded there on demand).
  const std::shared_ptr<const Bitmap>& bitmap() const { return m_bitmap; }

  // Stretchable copy: the cap insets stay fixed when the image is stretched.
  ImagePtr resizable(const EdgeInsets& capInsets) const;
  ImagePtr stretchable(int leftCapWidth, int topCapHeight) const;
  const EdgeInsets& capInsets() const { return m_capInsets; }

  // Reads the pixel size of encoded image bytes (PNG, JPEG, GIF); false when the
  // header is not one of those.
  static bool readPixelSize(const std::string& bytes, int& width, int& height);

 private:
  std::string m_name;
  Size m_size;
  double m_scale = 1.0;
  std::string m_path;
  std::string m_data;
  bool m_placeholder = false;
  EdgeInsets m_capInsets;
  std::shared_ptr<const Bitmap> m_bitmap;
};

}  // namespace kit
