#include "kit/image/Images.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/image/Canvas.h"
#include "kit/image/ImageOps.h"

namespace kit::image {

ImagePtr makeImage(BitmapPtr bitmap, double scale, std::string name) {
  if (!bitmap) return nullptr;
  if (!(scale > 0)) scale = 1.0;
  Size size{bitmap->uprightWidth() / scale, bitmap->uprightHeight() / scale};
  return Image::withBitmap(std::move(bitmap), size, scale, std::move(name));
}

ImagePtr imageFromData(std::string_view bytes, double scale, const DecodeOptions& options) {
  DecodeResult result = decode(bytes, options);
  return result ? makeImage(result.bitmap, scale) : nullptr;
}

int pixelWidth(const Image& image) { return static_cast<int>(std::lround(image.size().width * image.scale())); }
int pixelHeight(const Image& image) { return static_cast<int>(std::lround(image.size().height * image.scale())); }

namespace {

// Decoded resource files (placeholders, frames, tiles) are asked for again and
// again; small ones are kept so that each is decoded once. Only the app's own
// resources, which never change: other files (saved photos) are read afresh.
class FilePixels {
 public:
  static constexpr std::size_t kMaxEntries = 64;
  static constexpr std::size_t kMaxBytes = 1u << 20;  // per picture

  BitmapPtr find(const std::string& path) {
    std::lock_guard lock(m_lock);
    for (const auto& [p, b] : m_entries)
      if (p == path) return b;
    return nullptr;
  }
  void keep(const std::string& path, const BitmapPtr& bitmap) {
    if (!bitmap || bitmap->pixels().size() > kMaxBytes) return;
    std::lock_guard lock(m_lock);
    if (m_entries.size() >= kMaxEntries) m_entries.erase(m_entries.begin());
    m_entries.emplace_back(path, bitmap);
  }

 private:
  std::mutex m_lock;
  std::vector<std::pair<std::string, BitmapPtr>> m_entries;
};

FilePixels& filePixels() {
  static FilePixels* cache = new FilePixels;  // never destroyed: read from any thread until exit
  return *cache;
}

// A picture file that cannot be read (cut short as it was written or downloaded, say)
// is drawn empty: the log says so once per file, not at every drawing.
void imagesNoteUnreadableFile(const std::string& path, const std::string& error) {
  static std::mutex* lock = new std::mutex;
  static auto* told = new std::set<std::string>;  // never destroyed, as above
  {
    std::lock_guard guard(*lock);
    if (told->size() >= 256) told->clear();
    if (!told->insert(path).second) return;
  }
  log::warning("image: the picture ", std::filesystem::path(path).filename().string(), " cannot be read (", error,
               "); it is drawn empty");
}

}  // namespace

BitmapPtr pixelsOf(const Image& image) {
  if (image.bitmap()) return image.bitmap();
  if (!image.data().empty()) return decode(image.data()).bitmap;
  if (!image.path().empty()) {
    const std::string resources = paths::resources() + "/";
    bool isResource = image.path().compare(0, resources.size(), resources) == 0;
    if (isResource) {
      if (BitmapPtr known = filePixels().find(image.path())) return known;
    }
    std::ifstream in(image.path(), std::ios::binary);
    if (!in) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodeResult decoded = decode(bytes);
    if (!decoded) imagesNoteUnreadableFile(image.path(), decoded.error);
    if (isResource) filePixels().keep(image.path(), decoded.bitmap);
    return decoded.bitmap;
  }
  int w = pixelWidth(image), h = pixelHeight(image);
  if (w <= 0 || h <= 0) return nullptr;
  return Bitmap::filled(w, h, Rgba{0, 0, 0, 0});
}

ImagePtr redraw(const Image& image, Size size, double scale) {
  if (!(scale > 0)) scale = 1.0;
  int w = static_cast<int>(std::lround(size.width * scale)), h = static_cast<int>(std::lround(size.height * scale));
  if (w <= 0 || h <= 0) return nullptr;
  BitmapPtr source = pixelsOf(image);
  Canvas canvas(w, h);
  if (source) {
    // Drawing turns the picture upright, as the platform's drawing did.
    if (source->orientation() != Orientation::Up) source = applyOrientation(*source);
    if (source) canvas.drawBitmap(*source, 0, 0, w, h);
  }
  return Image::withBitmap(canvas.makeBitmap(), size, scale);
}

std::optional<std::string> jpegRepresentation(const Image& image, double quality) {
  BitmapPtr pixels = pixelsOf(image);
  return pixels ? encodeJPEG(*pixels, quality) : std::nullopt;
}

std::optional<std::string> pngRepresentation(const Image& image) {
  BitmapPtr pixels = pixelsOf(image);
  return pixels ? encodePNG(*pixels) : std::nullopt;
}

}  // namespace kit::image
