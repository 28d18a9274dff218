#include "platform/ZUVEncrypt.h"

#include <openssl/rand.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <random>

#include "kit/foundation/Date.h"
#include "kit/foundation/Text.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/DesUtil.h"

namespace hl {
namespace {

// Random bytes from OpenSSL's generator (thread-safe); the standard library's
// device only if that fails.
template <std::size_t N>
std::array<unsigned char, N> randomBytes() {
  std::array<unsigned char, N> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(N)) != 1) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  return bytes;
}

std::uint32_t randomNumber() {
  auto b = randomBytes<4>();
  std::uint32_t r = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
  return r % ZUVEncrypt::kRandomBound;
}

// One formatter for the process: making one costs far more than enciphering the
// token, and it is safe to share (it locks itself and follows the default zone).
// The text changes once a second, so the last one is kept with its second and zone:
// formatting costs more than the rest of a signature.
std::string nowText() {
  static const kit::DateFormatter formatter("yyyyMMddHHmmss");
  static std::mutex mutex;
  static double lastSecond = -1;
  static std::string lastZone, lastText;
  kit::Date now = kit::Date::now();
  double second = std::floor(now.sinceEpoch);
  std::string zone = kit::TimeZone::defaultName();
  std::lock_guard lock(mutex);
  if (second != lastSecond || zone != lastZone) {
    lastText = formatter.format(kit::Date{second});
    lastSecond = second;
    lastZone = std::move(zone);
  }
  return lastText;
}

std::string paddedToBlock(std::string_view text) {
  std::string out(text);
  if (out.size() % 8 != 0) out.append(8 - out.size() % 8, ' ');
  return out;
}

}  // namespace

std::string ZUVEncrypt::ZUVmd5(std::string_view text) {
  return kit::text::md5Hex(text.substr(0, text.find('\0')), /*upperCase=*/true);
}

std::string ZUVEncrypt::extendDES(std::string_view token) {
  std::string plain = std::string(token) + "," + nowText() + "," + std::to_string(randomNumber());
  return DES3Util::encrypt(plain);
}

std::string ZUVEncrypt::extendDESWithAds(std::string_view userId, std::string_view userType) {
  std::string plain =
      std::string(userId) + "," + std::string(userType) + "," + nowText() + "," + std::to_string(randomNumber());
  return DES3Util::encryptWithAds(plain);
}

std::string ZUVEncrypt::ZUVmd5_base64(std::string_view text) {
  return kit::text::base64Encode(kit::text::md5(std::string(text) + CipherSettings::keyA()));
}

std::string ZUVEncrypt::encodeDES(std::string_view text) { return DES3Util::encrypt(paddedToBlock(text)); }

std::optional<std::string> ZUVEncrypt::decryptDES(std::string_view text) {
  return DES3Util::decrypt(paddedToBlock(text));
}

std::optional<std::string> ZUVEncrypt::encodeDESForLocation(std::string_view text) {
  return DesUtil::encryptUseDES(paddedToBlock(text), CipherSettings::locationKey());
}

std::string ZUVEncrypt::getUDID() {
  auto b = randomBytes<16>();
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string hex = kit::text::hexEncode(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), true);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

}  // namespace hl
