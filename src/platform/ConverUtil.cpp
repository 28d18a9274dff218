/*
 * Converts bytes to hex and Base64 text and hex back to bytes, leaving the coding to the text kit.
 */
#include "platform/ConverUtil.h"

#include <cstring>

#include "kit/foundation/Text.h"

namespace hl {

std::string ConverUtil::parseByteArray2HexString(std::string_view bytes, std::size_t length) {
  return kit::text::hexEncode(bytes.substr(0, length));
}

// Stops at the first NUL, so binary data needs the overload with a length.
std::string ConverUtil::parseByte2HexString(const char* bytes) {
  if (!bytes) return {};
  return kit::text::hexEncode(std::string_view(bytes, std::strlen(bytes)));
}

std::optional<std::string> ConverUtil::parseHexToByteArray(std::string_view hex) { return kit::text::hexDecode(hex); }

// A space follows each full group of 60, even the last: 120 characters become 122.
std::string ConverUtil::base64Encoding(std::string_view data) {
  std::string plain = kit::text::base64Encode(data);
  std::string out;
  out.reserve(plain.size() + plain.size() / 60);
  for (std::size_t i = 0; i < plain.size(); i += 60) {
    out.append(plain, i, 60);
    if (i + 60 <= plain.size()) out += ' ';
  }
  return out;
}

}  // namespace hl
