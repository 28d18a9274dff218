/*
 * Keeps two separate stores addressed by the same namespace and URL: images in a recency list with
 * a hash index, and raw bytes in files. Nothing here copies from one store to the other. Each has
 * its own mutex, so slow file work does not hold up memory lookups. In memory, the list, the index
 * and the running cost must change together under m_lock.
 */
#include "kit/image/ImageCache.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/image/Bitmap.h"

namespace kit::image {
namespace {

namespace fs = std::filesystem;

// The separator keeps pairs apart: ("ab", "c") and ("a", "bc") would otherwise share a key.
std::string keyOf(const std::string& nameSpace, const std::string& url) { return nameSpace + '\n' + url; }

std::string cacheRoot() { return paths::join(paths::caches(), "images"); }

}  // namespace

std::string namespaceFolder(std::string_view nameSpace) {
  // The test is on bytes, so non-ASCII letters fail it, as do names over 64 bytes. "a.b" stays as
  // it is, while "a/b" becomes "ns-" and a hash.
  bool plain = !nameSpace.empty() && nameSpace.size() <= 64 && nameSpace != "." && nameSpace != "..";
  for (char c : nameSpace) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-';
    if (!ok) plain = false;
  }
  return plain ? std::string(nameSpace) : "ns-" + text::md5Hex(nameSpace);
}

ImageCache& ImageCache::shared() {
  // Never destroyed: background loads may still reach it while the process exits.
  static ImageCache* cache = new ImageCache;
  return *cache;
}

ImageCache::ImageCache() = default;

std::size_t ImageCache::costOf(const Image& image) {
  // Decoded pixels count in full, so 10 × 10 costs 400 bytes. Without a bitmap the held data
  // counts, plus 64 so that an entry is never free.
  if (image.bitmap()) return image.bitmap()->pixels().size();
  return image.data().size() + 64;
}

ImagePtr ImageCache::memoryImage(const std::string& nameSpace, const std::string& url) {
  std::lock_guard lock(m_lock);
  auto it = m_index.find(keyOf(nameSpace, url));
  if (it == m_index.end()) return nullptr;
  // Even a lookup changes the list, hence the lock. Splicing relinks the node without moving it,
  // so the iterator in m_index stays valid.
  m_lru.splice(m_lru.begin(), m_lru, it->second);
  return it->second->image;
}

void ImageCache::storeInMemory(const std::string& nameSpace, const std::string& url, ImagePtr image) {
  if (!image) return;
  std::string key = keyOf(nameSpace, url);
  std::size_t cost = costOf(*image);
  std::lock_guard lock(m_lock);
  auto it = m_index.find(key);
  // The old entry's cost comes off first, so storing a URL twice counts it once.
  if (it != m_index.end()) {
    m_cost -= it->second->cost;
    m_lru.erase(it->second);
    m_index.erase(it);
  }
  // The entry carries its key because trimLocked starts from the list's tail and has to find the
  // index slot from there.
  m_lru.push_front(Entry{key, std::move(image), cost});
  m_index[key] = m_lru.begin();
  m_cost += cost;
  trimLocked();
}

void ImageCache::trimLocked() {
  // The newest entry stays even when it alone is over the budget.
  while (m_cost > m_limit && m_lru.size() > 1) {
    // The caller holds m_lock. With a limit of 1200, a fourth 400-byte image makes 1600; dropping
    // one gives 1200, which is not over. The index slot goes before pop_back, since `last` refers
    // into the node.
    Entry& last = m_lru.back();
    m_cost -= last.cost;
    m_index.erase(last.key);
    m_lru.pop_back();
  }
}

void ImageCache::setMemoryLimit(std::size_t bytes) {
  std::lock_guard lock(m_lock);
  m_limit = bytes;
  trimLocked();
}

std::size_t ImageCache::memoryCost() const {
  std::lock_guard lock(m_lock);
  return m_cost;
}

std::size_t ImageCache::memoryCount() const {
  std::lock_guard lock(m_lock);
  return m_lru.size();
}

void ImageCache::clearMemory() {
  std::lock_guard lock(m_lock);
  m_lru.clear();
  m_index.clear();
  m_cost = 0;
}

std::string ImageCache::diskPath(const std::string& nameSpace, const std::string& url) const {
  return paths::join(paths::join(cacheRoot(), namespaceFolder(nameSpace)), text::md5Hex(url));
}

std::optional<std::string> ImageCache::diskData(const std::string& nameSpace, const std::string& url,
                                                double maxAge) {
  std::string path = diskPath(nameSpace, url);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  auto now = std::chrono::system_clock::now();
  auto written = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
  double age = std::chrono::duration<double>(now - written).count();
  // Written as a negation so that a NaN age limit also counts as expired. An age equal to the
  // limit is expired too, while a file dated in the future has a negative age and passes.
  if (!(age < maxAge)) {
    std::lock_guard lock(m_diskLock);
    std::error_code ec;
    fs::remove(path, ec);
    return std::nullopt;
  }
  // Reading takes no disk lock: storeOnDisk replaces a file by renaming, so an open stream keeps
  // reading the old contents.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes;
}

bool ImageCache::storeOnDisk(const std::string& nameSpace, const std::string& url, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  std::string path = diskPath(nameSpace, url);
  std::string folder = fs::path(path).parent_path().string();
  std::lock_guard lock(m_diskLock);
  if (!paths::makePrivateDirectory(folder)) return false;
  // The temporary file sits beside its target because a rename is atomic only within one file
  // system; the counter gives each attempt in this process its own name.
  std::string temporary = path + ".part" + std::to_string(counter++);
  std::error_code ec;
  if (!paths::writePrivateFile(temporary, bytes)) {
    fs::remove(temporary, ec);
    return false;
  }
  fs::rename(temporary, path, ec);
  if (!ec) return true;
  fs::remove(temporary, ec);
  return false;
}

void ImageCache::clearDisk() {
  std::lock_guard lock(m_diskLock);
  std::error_code ec;
  fs::remove_all(cacheRoot(), ec);
}

void ImageCache::clearDisk(const std::string& nameSpace) {
  std::lock_guard lock(m_diskLock);
  std::error_code ec;
  fs::remove_all(paths::join(cacheRoot(), namespaceFolder(nameSpace)), ec);
}

void ImageCache::removeImage(const std::string& nameSpace, const std::string& url) {
  {
    // The two locks are taken one after the other, never nested, so there is no lock order to
    // keep. In between, other threads can find the image gone from memory but its file still
    // present.
    std::lock_guard lock(m_lock);
    auto it = m_index.find(keyOf(nameSpace, url));
    if (it != m_index.end()) {
      m_cost -= it->second->cost;
      m_lru.erase(it->second);
      m_index.erase(it);
    }
  }
  std::lock_guard lock(m_diskLock);
  std::error_code ec;
  fs::remove(diskPath(nameSpace, url), ec);
}

void ImageCache::clearAll() {
  clearMemory();
  clearDisk();
}

}  // namespace kit::image
