#pragma once
// For the im library's tests: a fixed standard clock, captured log lines, hex bytes
// and a look at the upload folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
}
#endif

#include "im/QuvLog.h"
#include "im/QuvMessage.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace hl::im::testing {

class FixedStandardTime : public QuvStandardTime {
 public:
  explicit FixedStandardTime(std::int32_t seconds) : m_seconds(seconds) {}
  std::int32_t getStandardTime() const override { return m_seconds; }
  void set(std::int32_t seconds) { m_seconds = seconds; }

 private:
  std::atomic<std::int32_t> m_seconds;
};

// "97 01 a2 31 32" → bytes.
inline std::string bytesOf(const std::string& hex) {
  std::string out;
  std::istringstream in(hex);
  std::string pair;
  while (in >> pair) out.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
  return out;
}

inline std::string hexOf(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string uploadFolder() { return kit::paths::join(kit::paths::documents(), "upload"); }

inline std::vector<std::string> uploadFiles() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(uploadFolder(), ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The most memory the process held, beyond what it held at construction, while the
// object lived: every thread's allocations count, so it bounds what one call costs
// from above. Measured only under AddressSanitizer (its allocator reports each
// allocation); elsewhere `measured()` is false.
class AllocationPeak {
 public:
  AllocationPeak() {
#if defined(__SANITIZE_ADDRESS__)
    // The runtime takes a pair of hooks or none.
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(&onAllocation, [](const volatile void*) {}) != 0;
    m_measured = installed;
    s_base = __sanitizer_get_current_allocated_bytes();
    s_peak = s_base.load();
    s_active = true;
#endif
  }
  ~AllocationPeak() { s_active = false; }
  AllocationPeak(const AllocationPeak&) = delete;
  AllocationPeak& operator=(const AllocationPeak&) = delete;

  bool measured() const { return m_measured; }
  std::size_t extraBytes() const { return s_peak.load() - s_base.load(); }

 private:
#if defined(__SANITIZE_ADDRESS__)
  // Called once the allocation is counted.
  static void onAllocation(const volatile void*, std::size_t) {
    if (!s_active) return;
    const std::size_t now = __sanitizer_get_current_allocated_bytes();
    std::size_t peak = s_peak.load();
    while (now > peak && !s_peak.compare_exchange_weak(peak, now)) {
    }
  }
#endif
  static inline std::atomic<bool> s_active{false};
  static inline std::atomic<std::size_t> s_base{0};
  static inline std::atomic<std::size_t> s_peak{0};
  bool m_measured = false;
};

// Messages made at standard time 1 500 000 000, log lines captured.
class ImTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setQuvStandardTime(clock);
    kit::log::setSink([this](const std::string& line) {
      std::lock_guard lock(m_linesMutex);
      m_lines.push_back(line);
    });
  }
  void TearDown() override {
    quvlog_testing::flush();
    kit::log::setSink(nullptr);
    setQuvStandardTime(nullptr);
  }

  std::vector<std::string> lines() {
    std::lock_guard lock(m_linesMutex);
    return m_lines;
  }
  // The captured lines other than the id lines every new message writes.
  // The log lines besides the id lines and the received payload's own line.
  std::vector<std::string> linesBesideIds() {
    std::vector<std::string> out;
    for (const std::string& line : lines()) {
      if (line.rfind("messageId:", 0) != 0 && line.rfind("MQTT msg: ", 0) != 0) out.push_back(line);
    }
    return out;
  }
  void clearLines() {
    std::lock_guard lock(m_linesMutex);
    m_lines.clear();
  }

  std::shared_ptr<FixedStandardTime> clock = std::make_shared<FixedStandardTime>(1'500'000'000);

 private:
  std::mutex m_linesMutex;
  std::vector<std::string> m_lines;
};

}  // namespace hl::im::testing
