#pragma once
// Triple DES (three keys, CBC, PKCS#7 padding, the settings' IV) with Base64 text on
// the outside: requests are enciphered with key A, answers deciphered with key B.
// Class methods only; pure functions of their arguments and the settings, safe on
// any thread.
#include <optional>
#include <string>
#include <string_view>

namespace hl {

class DES3Util {
 public:
  DES3Util() = delete;

  // UTF-8 bytes, 3DES with key A, Base64 (standard alphabet, "=" padding, one line).
  static std::string encrypt(std::string_view text);
  // Base64 decoding, 3DES with key B, UTF-8 text. nullopt when the input is not
  // Base64, does not decipher (length, padding) or is not UTF-8; never an error.
  static std::optional<std::string> decrypt(std::string_view base64);
  // As encrypt with key C (the advert token).
  static std::string encryptWithAds(std::string_view text);
  // As decrypt (key B).
  static std::optional<std::string> decryptWithAds(std::string_view base64);
  // As decrypt with key A.
  static std::optional<std::string> decryptTimeError(std::string_view base64);

  // The same with any key; the stand-in server speaks the other side of the cipher
  // (deciphers with key A, enciphers answers with key B). Keys shorter than 24
  // bytes are filled with zero bytes, longer ones cut; the IV likewise to 8 bytes.
  static std::string encryptWithKey(std::string_view text, std::string_view key);
  static std::optional<std::string> decryptWithKey(std::string_view base64, std::string_view key);

  // The raw cipher without Base64. encipherBytes fails only when the cipher cannot
  // be set up (nullopt); decipherBytes fails on a bad length or padding.
  static std::optional<std::string> encipherBytes(std::string_view bytes, std::string_view key, std::string_view iv);
  static std::optional<std::string> decipherBytes(std::string_view bytes, std::string_view key, std::string_view iv);
};

}  // namespace hl
