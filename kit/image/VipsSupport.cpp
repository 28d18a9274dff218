#include "kit/image/VipsSupport.h"

#include <malloc.h>

#include <mutex>

#include "kit/foundation/Log.h"

namespace kit::image::detail {

void ensureVips() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Pictures' pixels are blocks of megabytes, decoded on the library's worker
    // threads. With the allocator's default, the first such block freed raises the
    // size it maps on its own to that block's, and every later picture then lands in
    // a worker's heap, which keeps it after its page has gone (four workers' heaps
    // held 280 MB of one picture visited again and again). A fixed size keeps every
    // block of a megabyte and more mapped on its own and given back when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    if (VIPS_INIT("hearthline") != 0) {
      kit::log::error("image library failed to start: " + std::string(vips_error_buffer()));
      vips_error_clear();
      return;
    }
    vips_cache_set_max(0);
    vips_block_untrusted_set(TRUE);
    // Bad pictures make the decoders warn on stderr; the callers get the failure
    // as a value, so the warnings only add noise.
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  });
}

#if KIT_VIPS_REPLACES_IDLE_WAIT
// These libvips releases retire a worker thread after 15 s without work, and the
// retiring thread frees its wait semaphore without seeing that a task was handed to
// it in the same instant: the hand-over then locks a mutex that is being cleared
// (glib aborts the whole process) or writes to freed memory. The app and the tests
// hit it now and then, since pictures come in bursts. This wait is the only caller
// of the timed wait, so this definition takes the place of the library's own (the
// library reaches it through the dynamic symbol table) and waits without a time
// limit: idle workers stay, as they did before 8.14, and still end when the library
// shuts down. Later releases rebuilt the wait.
extern "C" int vips_semaphore_down_timeout(VipsSemaphore* semaphore, gint64 /*timeout*/) {
  return vips_semaphore_down(semaphore);
}
#endif

vips::VImage toVips(const Bitmap& bitmap) {
  return vips::VImage::new_from_memory(const_cast<std::uint8_t*>(bitmap.pixels().data()), bitmap.pixels().size(),
                                       bitmap.width(), bitmap.height(), Bitmap::kBytesPerPixel, VIPS_FORMAT_UCHAR);
}

vips::VImage toRgba8(vips::VImage image) {
  VipsInterpretation interpretation = image.interpretation();
  bool isSrgb = interpretation == VIPS_INTERPRETATION_sRGB && image.format() == VIPS_FORMAT_UCHAR;
  if (!isSrgb) {
    // Greyscale, CMYK, 16-bit and the rest: libvips knows the way to sRGB. An
    // interpretation it cannot convert from is read as plain sRGB bands.
    if (vips_colourspace_issupported(image.get_image())) {
      image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    }
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
  }
  int bands = image.bands();
  if (bands == 1) image = vips::VImage::bandjoin(std::vector<vips::VImage>{image, image, image});
  if (bands == 2) image = vips::VImage::bandjoin(std::vector<vips::VImage>{image[0], image[0], image[0], image[1]});
  if (image.bands() == 3) image = image.bandjoin_const({255});
  if (image.bands() > 4) image = image.extract_band(0, vips::VImage::option()->set("n", 4));
  return image;
}

BitmapPtr fromVips(vips::VImage image, bool hasAlpha, Orientation orientation) {
  image = toRgba8(image);
  const int width = image.width(), height = image.height();
  if (width <= 0 || height <= 0) return nullptr;
  // The pipeline writes straight into the bitmap's own pixels: a buffer of the
  // library's own and a copy out of it would touch every pixel twice more (and
  // fault in a second block of megabytes for a photo).
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                   Bitmap::kBytesPerPixel);
  vips::VImage target =
      vips::VImage::new_from_memory(pixels.data(), pixels.size(), width, height, Bitmap::kBytesPerPixel,
                                    VIPS_FORMAT_UCHAR);
  image.write(target);
  return Bitmap::make(width, height, std::move(pixels), hasAlpha, orientation);
}

std::string takeError(const vips::VError& error) {
  std::string text = error.what();
  vips_error_clear();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "image library error" : text;
}

}  // namespace kit::image::detail
