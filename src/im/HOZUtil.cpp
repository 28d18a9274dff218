/*
 * Names, writes and reads the messaging library's files, digests the login password and reads
 * values out of JSON. A new file's name is built from hozAbsoluteTime plus a random number or a
 * counter, then handed to hozWriteNewFile, which refuses a name already on disk; errno tells the
 * caller whether another name is worth trying. The state shared between threads is the clock
 * override, two random seeds, the voice counter and the UUID engine, each atomic or behind a
 * mutex.
 */
#include "im/HOZUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "im/DocumentPath.h"
#include "im/QuvLog.h"
#include "kit/foundation/Paths.h"

namespace hl::im {
namespace {

// Seconds from 1970-01-01 to 2001-01-01, the platform's reference date.
constexpr double kHozReferenceDate = 978307200.0;
// A name that is taken gives way to the next candidate this many times at most.
constexpr int kHozNameTries = 1000;

// Tests may fix the clock (seconds since 2001); negative: the real clock.
std::atomic<double> g_hozFixedTime{-1.0};

double hozAbsoluteTime() {
  double fixed = g_hozFixedTime.load();
  // Zero counts as a fixed time, since only negative values select the real clock. With the real
  // clock, Unix time 978307260 gives 60.
  if (fixed >= 0) return fixed;
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count() - kHozReferenceDate;
}

// rand_r on a process-wide seed, seeded from the time at the first draw. Each call
// draws its own number, whichever thread it comes from.
class HozRandom {
 public:
  unsigned draw() {
    std::lock_guard lock(m_mutex);
    // A seed of 0 means not seeded yet. rand_r writes its next state back into m_seed, so the lock
    // has to cover both the seeding and the draw.
    if (m_seed == 0) m_seed = static_cast<unsigned>(static_cast<std::int64_t>(hozAbsoluteTime()));
    return static_cast<unsigned>(rand_r(&m_seed));
  }

 private:
  std::mutex m_mutex;
  unsigned m_seed = 0;
};

HozRandom& hozDataSeed() {
  static HozRandom random;
  return random;
}

// A sequence of its own, so temporary names do not advance the one used for data files.
HozRandom& hozTmpSeed() {
  static HozRandom random;
  return random;
}

// Writes a new file; false when the name is taken (errno EEXIST) or the write fails
// (nothing is left behind then).
bool hozWriteNewFile(const std::string& path, std::string_view data) {
  // O_CREAT with O_EXCL checks and creates in one step, so two threads or processes cannot both
  // take the same name. Mode 0600 lets only the owner read and write.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    // write may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on with the
    // remaining 6. An interrupted call is simply repeated.
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // close runs here only when everything was written, and on the next line only when it was not,
  // so the descriptor is closed exactly once. A failing close counts as a failed write.
  bool ok = left == 0 && ::close(fd) == 0;
  if (left != 0) ::close(fd);
  if (!ok) {
    ::unlink(path.c_str());
    // Set after unlink, which may change errno itself. It must not read EEXIST here, or the
    // callers would go on to another name.
    errno = EIO;
  }
  return ok;
}

std::string hozHex(std::uint64_t value) {
  // A 64-bit value needs at most 16 digits and the end mark. There is no padding: 255 gives "ff".
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(value));
  return buffer;
}

std::string hozUploadFolder() { return kit::paths::join(kit::paths::documents(), "upload"); }

}  // namespace

// --- Login ----------------------------------------------------------------------------

std::string HOZUtil::makePwd(std::string_view password, std::string_view salt) {
  // The root locale keeps the result independent of the device's language; Turkish rules would
  // turn "I" into a dotless letter and change the digest. Only the salt is lowered: password "Abc"
  // with salt "XY" gives MD5("Abc" + MD5("xy")).
  std::string lowered;
  icu::UnicodeString::fromUTF8(icu::StringPiece(salt.data(), static_cast<std::int32_t>(salt.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lowered);
  return QuvMD5Hex(std::string(password) + QuvMD5Hex(lowered));
}

// --- Files ----------------------------------------------------------------------------

void HOZUtil::generateTmpPath() { documentPath(); }

std::optional<std::string> HOZUtil::filenameSaveData(std::string_view data, const std::string& suffix) {
  generateTmpPath();
  const std::string folder = hozUploadFolder();
  for (int attempt = 0; attempt < kHozNameTries; ++attempt) {
    // Time, a random number and the bytes' whereabouts in memory, run together in hex.
    auto seconds = static_cast<std::int32_t>(static_cast<std::int64_t>(hozAbsoluteTime()));
    // With time 255 and draw 16 the name starts "ff10". The addresses stay the same from try to
    // try, so the new draw is what changes the name. The suffix is added as given, so it must
    // bring its own dot.
    std::string name = hozHex(static_cast<std::uint32_t>(seconds)) + hozHex(hozDataSeed().draw()) +
                       hozHex(reinterpret_cast<std::uintptr_t>(&data)) +
                       hozHex(reinterpret_cast<std::uintptr_t>(data.data())) + suffix;
    if (hozWriteNewFile(kit::paths::join(folder, name), data)) return name;
    // Other errors, such as a full disk, would meet the next name too, so the loop ends.
    if (errno != EEXIST) break;
  }
  QuvLog("filenameSaveData: cannot write %zu bytes", data.size());
  return std::nullopt;
}

std::string HOZUtil::getAbsolutePath(const std::string& name) { return kit::paths::join(hozUploadFolder(), name); }

std::optional<std::string> HOZUtil::filenameFromVoiceData(std::string_view data) {
  // Signed 8-bit: after 127 comes -128. The voice recorder names its files in the same
  // space, so a taken name moves on to the next counter value.
  static std::atomic<std::int8_t> counter{0};
  const std::string documents = documentPath();
  // Read once before the loop, so the counter alone tells the tries apart.
  const double millis = hozAbsoluteTime() * 1000.0;
  for (int attempt = 0; attempt < kHozNameTries; ++attempt) {
    std::int8_t number = counter.fetch_add(1);
    char name[64];
    // At 5000 ms with counter -128 this gives "upload/5000-128.opus". The folder is part of the
    // name, so it belongs with voicePathFromFileName and voiceDataFromFileName, not with
    // getAbsolutePath, which would add "upload" again.
    std::snprintf(name, sizeof name, "upload/%.0f%d.opus", millis, static_cast<int>(number));
    if (hozWriteNewFile(kit::paths::join(documents, name), data)) return std::string(name);
    if (errno != EEXIST) break;
  }
  QuvLog("filenameFromVoiceData: cannot write %zu bytes", data.size());
  return std::nullopt;
}

// Unlike fullPath, this also makes sure the upload folder exists.
std::string HOZUtil::voicePathFromFileName(const std::string& name) { return kit::paths::join(documentPath(), name); }

std::string HOZUtil::generateTmpFileName(const void* key1, std::int32_t key2) {
  generateTmpPath();
  auto seconds = static_cast<std::int32_t>(static_cast<std::int64_t>(hozAbsoluteTime()));
  // key1 counts only as an address and is never read through, so null is allowed. key2 is taken as
  // unsigned: -1 gives "ffffffff".
  std::string name = hozHex(static_cast<std::uint32_t>(seconds)) + hozHex(hozTmpSeed().draw()) +
                     hozHex(reinterpret_cast<std::uintptr_t>(key1)) + hozHex(static_cast<std::uint32_t>(key2));
  return kit::paths::join(hozUploadFolder(), name);
}

std::string HOZUtil::fullPath(const std::string& name) { return kit::paths::join(kit::paths::documents(), name); }

std::optional<std::string> HOZUtil::voiceDataFromFileName(const std::string& name) {
  std::ifstream in(fullPath(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end does not set bad, so an empty file gives an empty string and only a read
  // error gives nothing.
  if (in.bad()) return std::nullopt;
  return bytes;
}

// --- Dictionaries ---------------------------------------------------------------------

std::string HOZUtil::GetDicString(const kit::Json& dic, const std::string& key) {
  if (!dic.is_object()) return "";
  auto it = dic.find(key);
  if (it == dic.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

std::int32_t HOZUtil::GetDicInt(const kit::Json& dic, const std::string& key) {
  if (!dic.is_object()) return 0;
  auto it = dic.find(key);
  if (it == dic.end()) return 0;
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (it->is_number_integer()) return static_cast<std::int32_t>(it->get<std::int64_t>());
  if (it->is_number_unsigned()) return static_cast<std::int32_t>(it->get<std::uint64_t>());
  if (it->is_number_float()) {
    double d = it->get<double>();
    // The bounds lie just outside the 32-bit range because the cast drops the fraction:
    // 2147483647.5 still fits. The negated test also catches NaN, which fails both comparisons and
    // ends as 0.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return d > 0 ? INT32_MAX : (d < 0 ? INT32_MIN : 0);
    return static_cast<std::int32_t>(d);
  }
  if (it->is_string()) {
    // The leading decimal integer after white space and a sign, clamped; 0 when none.
    const std::string& text = it->get_ref<const std::string&>();
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      // Capping at 2^32 on each digit keeps value * 10 from overflowing however long the text is,
      // and still lies beyond both 32-bit ends for the final clamp. "-12ab" gives -12,
      // "99999999999" gives 2147483647.
      value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 32);
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  }
  return 0;  // null, arrays, dictionaries
}

std::string HOZUtil::UUID() {
  static std::mutex mutex;
  static std::mt19937_64 engine{std::random_device{}()};
  std::uint8_t bytes[16];
  {
    // The engine changes its state with each draw, so both draws are made under the lock; the
    // formatting below needs only local bytes.
    std::lock_guard lock(mutex);
    for (int i = 0; i < 16; i += 8) {
      std::uint64_t r = engine();
      for (int j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(r >> (8 * j));
    }
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

namespace hozutil_testing {
// Affects later clock readings only; a random sequence already seeded keeps its state.
void setAbsoluteTime(double secondsSince2001) { g_hozFixedTime = secondsSince2001; }
void useRealTime() { g_hozFixedTime = -1.0; }
}  // namespace hozutil_testing

}  // namespace hl::im
