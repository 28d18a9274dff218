#pragma once
// Pixels that a group of pictures shares (a web page's): each picture reserves its
// pixels, as its header gives them, before it is decoded, so a picture that does not
// fit in what the group has left is refused without its pixels ever being made.
//
// Thread-safe: pictures are decoded, and so reserve, on background threads.
#include <cstdint>
#include <mutex>

namespace kit::image {

class PixelBudget {
 public:
  explicit PixelBudget(std::int64_t pixels) : m_left(pixels > 0 ? pixels : 0) {}
  PixelBudget(const PixelBudget&) = delete;
  PixelBudget& operator=(const PixelBudget&) = delete;

  // Takes `pixels` when they fit in what is left; false, taking nothing, otherwise.
  bool reserve(std::int64_t pixels) {
    std::lock_guard lock(m_mutex);
    if (pixels < 0 || pixels > m_left) return false;
    m_left -= pixels;
    return true;
  }
  // Gives back what was reserved for a picture that could not be had after all.
  void giveBack(std::int64_t pixels) {
    std::lock_guard lock(m_mutex);
    if (pixels > 0) m_left += pixels;
  }
  std::int64_t left() const {
    std::lock_guard lock(m_mutex);
    return m_left;
  }

 private:
  mutable std::mutex m_mutex;
  std::int64_t m_left;
};

}  // namespace kit::image
