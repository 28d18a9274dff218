/*
 * Finds images by name in the resources, reads their size from the encoded header without decoding
 * pixels, and keeps one shared instance per name. Image::named() looks in the cache, then searches
 * the folders and loads the file, and falls back to a placeholder, which is cached as well. The
 * same calls feed two side lists: the names that found no picture, and the names asked for while a
 * recording runs. One mutex guards the cache and both lists.
 */
#include "kit/ui/Image.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/ImageRequests.h"
#include "kit/ui/MissingImages.h"

namespace kit {
namespace {

// The helpers below that touch the cache or the lists do not lock; their callers must hold this
// lock. It is not recursive, so a helper that took it would deadlock.
std::mutex g_cacheLock;
std::map<std::string, ImagePtr>& cache() {
  static std::map<std::string, ImagePtr> images;
  return images;
}

// The names that found no file, in the order first asked for (under g_cacheLock).
struct MissingNames {
  std::vector<std::string> order;
  std::set<std::string> seen;
};
MissingNames& missing() {
  static MissingNames names;
  return names;
}
// The set rejects repeats while the vector keeps the order. The list is separate from the cache,
// so clearCache() does not make a name warn again.
void noteMissing(const std::string& name) {
  if (!missing().seen.insert(name).second) return;
  missing().order.push_back(name);
  // Once a name: the screen shows a grey panel where the picture belongs.
  log::warning("image: no picture named \"", name, "\" in the resources");
}

// The names asked for while a recording runs (under g_cacheLock).
struct Recording {
  bool on = false;
  std::vector<imageRequests::Request> order;
  std::set<std::string> seen;
};
Recording& recording() {
  static Recording names;
  return names;
}
// Keeps the result of a name's first request in the recording; a later request with another result
// adds nothing.
void noteRequest(const std::string& name, bool found) {
  if (!recording().on || !recording().seen.insert(name).second) return;
  recording().order.push_back({name, found});
}

// Plain char may be signed, so the cast keeps 0xFF at 255 instead of -1. These readers check no
// bounds: the caller compares the size first.
unsigned byteAt(const std::string& b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
// High byte first: 0x01, 0x2C gives 300.
unsigned be16(const std::string& b, std::size_t i) { return byteAt(b, i) << 8 | byteAt(b, i + 1); }
unsigned be32(const std::string& b, std::size_t i) { return be16(b, i) << 16 | be16(b, i + 2); }
unsigned le16(const std::string& b, std::size_t i) { return byteAt(b, i) | byteAt(b, i + 1) << 8; }

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The scale a file name announces ("@2x", "@3x" before the extension).
double scaleOfFile(const std::string& path) {
  std::string stem = std::filesystem::path(path).stem().string();
  // A stem of just "@2x" has no name before the suffix and counts as scale 1.
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2.0;
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3.0;
  return 1.0;
}

// The name must not be empty, since front() is read; named() sees to that. An empty result means
// no file matched.
std::string findResource(const std::string& name) {
  if (name.find("..") != std::string::npos || name.front() == '/') return {};  // stays inside resources
  std::string root = paths::resources();
  bool hasExtension = std::filesystem::path(name).has_extension();
  for (const char* folder : {"", "images"}) {
    std::string base = *folder ? paths::join(paths::join(root, folder), name) : paths::join(root, name);
    std::vector<std::string> candidates{base};
    if (!hasExtension) {
      for (const char* suffix : {".png", "@2x.png", "@3x.png", ".jpg", ".jpeg", ".gif"})
        candidates.push_back(base + suffix);
    } else {
      // "x.png" is also found as "x@2x.png" and "x@3x.png", as the platform finds it.
      const std::filesystem::path path(base);
      const std::string stem = (path.parent_path() / path.stem()).string();
      const std::string extension = path.extension().string();
      for (const char* scale : {"@2x", "@3x"}) candidates.push_back(stem + scale + extension);
    }
    for (const auto& candidate : candidates) {
      // With an error code, a path that cannot be examined counts as no match instead of throwing.
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
  }
  return {};
}

}  // namespace

// The outputs may already be written when a zero dimension makes this return false, so callers
// must go by the result.
bool Image::readPixelSize(const std::string& b, int& width, int& height) {
  // PNG: signature, then the IHDR chunk with width and height.
  if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0) {
    width = static_cast<int>(be32(b, 16));
    height = static_cast<int>(be32(b, 20));
    return width > 0 && height > 0;
  }
  // GIF: logical screen size, little-endian.
  if (b.size() >= 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) {
    width = static_cast<int>(le16(b, 6));
    height = static_cast<int>(le16(b, 8));
    return width > 0 && height > 0;
  }
  // JPEG: walk the segments to the first start-of-frame.
  if (b.size() >= 4 && byteAt(b, 0) == 0xFF && byteAt(b, 1) == 0xD8) {
    std::size_t i = 2;
    // Four bytes are needed at each step: 0xFF, the marker and a two-byte length.
    while (i + 4 <= b.size()) {
      if (byteAt(b, i) != 0xFF) return false;
      unsigned marker = byteAt(b, i + 1);
      if (marker == 0xFF) {  // fill byte
        ++i;
        continue;
      }
      // These markers stand alone, with no length field to skip.
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        i += 2;
        continue;
      }
      // The length counts its own two bytes but not the marker. A segment at 2 with length 16
      // therefore puts the next one at 2 + 2 + 16 = 20.
      unsigned length = be16(b, i + 2);
      if (length < 2) return false;
      // C4, C8 and CC lie within the range but do not start a frame, so they are skipped like
      // other segments.
      bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (startOfFrame) {
        // Length (2) and precision (1) follow the marker, then height at i + 5 and width at i + 7.
        // The last byte read is i + 8.
        if (i + 9 > b.size()) return false;
        height = static_cast<int>(be16(b, i + 5));
        width = static_cast<int>(be16(b, i + 7));
        return width > 0 && height > 0;
      }
      i += 2 + length;
    }
  }
  return false;
}

ImagePtr Image::named(const std::string& name) {
  if (name.empty()) return nullptr;
  {
    // The lock is released before the file is read, so a slow load does not hold up other users of
    // the cache.
    std::lock_guard lock(g_cacheLock);
    auto it = cache().find(name);
    if (it != cache().end()) {
      // Noted on cache hits too, so a name comes back into the list after missingImages::clear().
      if (it->second->isPlaceholder()) noteMissing(name);
      noteRequest(name, !it->second->isPlaceholder());
      return it->second;
    }
  }
  ImagePtr image;
  std::string path = findResource(name);
  if (!path.empty()) {
    if (auto loaded = fromFile(path)) {
      // fromFile() returns a const image named after its file; the copy lets it carry the name
      // that was asked for.
      auto copy = std::make_shared<Image>(*loaded);
      copy->m_name = name;
      image = copy;
    }
  }
  if (!image) {
    auto placeholder = std::make_shared<Image>();
    placeholder->m_name = name;
    placeholder->m_size = kPlaceholderSize;
    placeholder->m_placeholder = true;
    image = placeholder;
  }
  std::lock_guard lock(g_cacheLock);
  if (image->isPlaceholder()) noteMissing(name);
  noteRequest(name, !image->isPlaceholder());
  // If another thread stored the name meanwhile, emplace keeps that entry and this image is
  // dropped, so both callers share one instance.
  return cache().emplace(name, image).first->second;
}

ImagePtr Image::fromFile(const std::string& path) {
  std::string bytes;
  if (!readFile(path, bytes)) return nullptr;
  int w = 0, h = 0;
  if (!readPixelSize(bytes, w, h)) return nullptr;
  auto image = std::make_shared<Image>();
  image->m_scale = scaleOfFile(path);
  // Pixels become points: 40 pixels in an "@2x" file are 20 points.
  image->m_size = {w / image->m_scale, h / image->m_scale};
  image->m_path = path;
  image->m_name = std::filesystem::path(path).filename().string();
  return image;
}

ImagePtr Image::fromData(std::string bytes, double scale) {
  int w = 0, h = 0;
  if (!readPixelSize(bytes, w, h)) return nullptr;
  // Written this way round so that NaN falls back to 1 as well as zero and negative scales.
  if (!(scale > 0)) scale = 1.0;
  auto image = std::make_shared<Image>();
  image->m_scale = scale;
  image->m_size = {w / scale, h / scale};
  image->m_data = std::move(bytes);
  return image;
}

ImagePtr Image::blank(Size size, std::string name) {
  auto image = std::make_shared<Image>();
  image->m_size = size;
  image->m_name = std::move(name);
  return image;
}

ImagePtr Image::withBitmap(std::shared_ptr<const Bitmap> bitmap, Size size, double scale, std::string name) {
  if (!bitmap) return nullptr;
  auto image = std::make_shared<Image>();
  image->m_bitmap = std::move(bitmap);
  image->m_size = size;
  image->m_scale = scale > 0 ? scale : 1.0;
  image->m_name = std::move(name);
  return image;
}

// Images already handed out live on through their shared pointers; a later named() builds a new
// instance.
void Image::clearCache() {
  std::lock_guard lock(g_cacheLock);
  cache().clear();
}

std::vector<std::string> missingImages::names() {
  std::lock_guard lock(g_cacheLock);
  return missing().order;
}

void missingImages::clear() {
  std::lock_guard lock(g_cacheLock);
  missing() = {};
}

void imageRequests::start() {
  std::lock_guard lock(g_cacheLock);
  // Starting again while a recording runs throws away what it had gathered.
  recording() = {};
  recording().on = true;
}

std::vector<imageRequests::Request> imageRequests::stop() {
  std::lock_guard lock(g_cacheLock);
  std::vector<Request> kept = std::move(recording().order);
  recording() = {};
  return kept;
}

ImagePtr Image::resizable(const EdgeInsets& capInsets) const {
  auto copy = std::make_shared<Image>(*this);
  copy->m_capInsets = capInsets;
  return copy;
}

ImagePtr Image::stretchable(int leftCapWidth, int topCapHeight) const {
  // The platform's old form: the stretched part is the one point after each cap.
  EdgeInsets caps{static_cast<Float>(topCapHeight), static_cast<Float>(leftCapWidth), 0, 0};
  // Right and bottom caps leave one point to stretch: width 20 with a left cap of 9 gives 20 - 9 -
  // 1 = 10. A zero cap leaves both insets of that axis at 0.
  if (topCapHeight > 0) caps.bottom = m_size.height - topCapHeight - 1;
  if (leftCapWidth > 0) caps.right = m_size.width - leftCapWidth - 1;
  return resizable(caps);
}

}  // namespace kit
