#pragma once
// Single DES in ECB mode without padding, hex text on the outside (the location
// cipher's older path). Class methods only; pure, safe on any thread.
#include <optional>
#include <string>
#include <string_view>

namespace hl {

class DesUtil {
 public:
  DesUtil() = delete;

  // Enciphers the text's UTF-8 bytes with the key's first 8 bytes (a shorter key is
  // filled with zero bytes) and writes them as lower-case hex. nullopt when the
  // length is not a multiple of 8 or exceeds the 1024-byte output limit.
  static std::optional<std::string> encryptUseDES(std::string_view text, std::string_view key);
  // Reverses encryptUseDES; nullopt on bad hex, a bad length or text that is not
  // UTF-8.
  static std::optional<std::string> decryptUseDES(std::string_view hex, std::string_view key);
};

}  // namespace hl
