#pragma once
// Where downloaded pictures are kept, by namespace and URL: decoded images in
// memory (least recently used go first once a byte budget is exceeded) and the
// downloaded bytes on disk under Library/Caches/images/<namespace>/, one file per
// URL named by the MD5 of the URL, so no outside text ever becomes a path. A disk
// entry older than the age its reader allows counts as absent and is removed.
//
// One per process (shared()). The memory side is safe on any thread; the disk side
// blocks on file I/O and is meant for background threads.
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kit/ui/Image.h"

namespace kit::image {

class ImageCache {
 public:
  static constexpr std::size_t kDefaultMemoryLimit = 64u << 20;

  static ImageCache& shared();

  // --- Memory ----------------------------------------------------------------------------
  ImagePtr memoryImage(const std::string& nameSpace, const std::string& url);
  void storeInMemory(const std::string& nameSpace, const std::string& url, ImagePtr image);
  void setMemoryLimit(std::size_t bytes);
  std::size_t memoryCost() const;
  std::size_t memoryCount() const;
  void clearMemory();

  // --- Disk ------------------------------------------------------------------------------
  // The bytes stored for the URL when they are younger than `maxAge` seconds.
  std::optional<std::string> diskData(const std::string& nameSpace, const std::string& url, double maxAge);
  // Stores the bytes (atomically: written aside, then renamed); false when it cannot.
  bool storeOnDisk(const std::string& nameSpace, const std::string& url, std::string_view bytes);
  // The file a URL's bytes live in (whether or not it exists).
  std::string diskPath(const std::string& nameSpace, const std::string& url) const;
  void clearDisk();
  void clearDisk(const std::string& nameSpace);

  // --- Both ------------------------------------------------------------------------------
  void removeImage(const std::string& nameSpace, const std::string& url);
  // Empties memory and disk, every namespace.
  void clearAll();

  // The memory an image takes, for the budget.
  static std::size_t costOf(const Image& image);

  ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

 private:
  struct Entry {
    std::string key;
    ImagePtr image;
    std::size_t cost;
  };
  void trimLocked();

  mutable std::mutex m_lock;
  std::list<Entry> m_lru;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
  std::size_t m_cost = 0;
  std::size_t m_limit = kDefaultMemoryLimit;
  std::mutex m_diskLock;  // one writer or remover at a time
};

// The folder name a namespace is stored under: the namespace itself when it is a
// plain name (letters, digits, '.', '_', '-'; not "." or ".."), else a hash of it.
std::string namespaceFolder(std::string_view nameSpace);

}  // namespace kit::image
