#pragma once
// Numbers the requests of one kind that a screen sends, so that only the answer to
// the newest is taken: once the screen has asked again (another class, another day),
// an answer to an earlier request, however late it comes, is dropped. A value the
// screen keeps; main thread only.
#include <cstdint>

namespace hl {

class NewestRequest {
 public:
  // A new request: its number, which makes every earlier request stale.
  std::uint64_t next() { return ++m_newest; }
  // Makes every request sent so far stale, without a new one.
  void dropEarlier() { ++m_newest; }
  // The newest request's number (0 before the first).
  std::uint64_t newest() const { return m_newest; }
  bool isNewest(std::uint64_t request) const { return request == m_newest; }

 private:
  std::uint64_t m_newest = 0;
};

}  // namespace hl
