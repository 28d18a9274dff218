#pragma once
// Byte and text conversions of the older DES path: lower-case hex and Base64 with
// spaces every 60 characters. Class methods only; pure, safe on any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hl {

class ConverUtil {
 public:
  ConverUtil() = delete;

  // The first `length` bytes (at most all of them), two lower-case hex digits each.
  static std::string parseByteArray2HexString(std::string_view bytes, std::size_t length);
  // The bytes of a zero-terminated byte string, two lower-case hex digits each.
  static std::string parseByte2HexString(const char* bytes);
  // Two hex digits (either case) per byte; nullopt on an odd length or a non-hex
  // character.
  static std::optional<std::string> parseHexToByteArray(std::string_view hex);
  // Standard Base64 with "=" padding and a space after every 60 output characters;
  // the empty text for no data.
  static std::string base64Encoding(std::string_view data);
};

}  // namespace hl
