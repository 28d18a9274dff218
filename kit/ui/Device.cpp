/*
 * Reads the system version, idiom and model from Config on each call, and keeps the vendor
 * identifier in a file in the library directory. model falls back on isPad when no name is set,
 * and modelCannotCall judges whatever model returns, so a changed idiom can reach all three.
 */
#include "kit/ui/Device.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>

#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"

namespace kit {

std::string Device::systemVersion() { return Config::shared().string("device.systemVersion", "8.0"); }

double Device::systemVersionNumber() {
  // floatValue: the leading number, so "7.1.2" reads as 7.1.
  std::string v = systemVersion();
  // Reading stops at a second dot. "7.10" gives 7.1, below "7.9", so compareVersions is the one to
  // order versions with.
  return std::strtod(v.c_str(), nullptr);
}

int Device::compareVersions(const std::string& a, const std::string& b) {
  auto pieces = [](const std::string& s) {
    std::vector<long> out;
    std::stringstream in(s);
    std::string piece;
    while (std::getline(in, piece, '.')) out.push_back(std::strtol(piece.c_str(), nullptr, 10));
    return out;
  };
  auto pa = pieces(a), pb = pieces(b);
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    // Missing pieces count as 0, so "7.1" equals "7.1.0"; pieces compare as numbers, so "7.10"
    // comes after "7.9".
    long x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool Device::isPad() { return Config::shared().string("device.idiom", "phone") == "pad"; }

std::string Device::model() {
  std::string named = Config::shared().string("device.model");
  if (!named.empty()) return named;
  return isPad() ? "iPad" : "iPhone";
}

bool Device::modelCannotCall() {
  const std::string name = model();
  return name == "iPod touch" || name == "iPad" || name == "iPhone Simulator";
}

namespace {

bool deviceIsIdentifier(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !(std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] >= 'A' && text[i] <= 'F')))
      return false;
  }
  return true;
}

}  // namespace

std::string Device::identifierForVendor() {
  // Held from the read to the write, so two threads asking at once cannot each make an identifier.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const std::string path = paths::join(paths::library(), "DeviceIdentifier");
  {
    std::ifstream in(path, std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file reads as empty and fails the check, as does one with a trailing newline (37
    // characters); a new identifier then replaces it.
    if (deviceIsIdentifier(kept)) return kept;
  }
  std::random_device random;
  unsigned char bytes[16];
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random() & 0xFF);
  // Marks a random (version 4) UUID: 0xC7 becomes 0x47 here, and the next line sets the top two
  // bits to 10.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  const std::string made(text, 36);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // If the file cannot be opened the identifier is still returned but not kept, and the next call
  // makes another.
  if (fd >= 0) {
    [[maybe_unused]] ssize_t written = ::write(fd, made.data(), made.size());
    ::close(fd);
  }
  return made;
}

}  // namespace kit
