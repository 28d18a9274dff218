#pragma once
// The keys, IV and salts of the request cipher and signature, read from the settings
// section "cipher" (config/hearthline.json). The stand-in server reads the same
// settings, so both ends always agree. Reads are safe from any thread once the
// settings are loaded.
#include <string>

namespace hl {

class CipherSettings {
 public:
  // 3DES keys (24 bytes): A enciphers requests, B deciphers answers, C enciphers
  // the advert token.
  static std::string keyA();
  static std::string keyB();
  static std::string keyC();
  // The 8-byte IV of every 3DES operation.
  static std::string iv();
  // The single-DES key of the location cipher.
  static std::string locationKey();
  // Appended to the text that `sig` signs; shared with the server.
  static std::string signatureSalt();
  static std::string advertSalt();
};

}  // namespace hl
