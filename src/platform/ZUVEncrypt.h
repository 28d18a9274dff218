#pragma once
// The request-side cipher helpers: the upper-case MD5 text that signatures and
// passwords use, and the `extend` token that carries the access token, the time and
// a random number enciphered. Class methods only; safe on any thread.
#include <optional>
#include <string>
#include <string_view>

namespace hl {

class ZUVEncrypt {
 public:
  ZUVEncrypt() = delete;

  // MD5 of the text's UTF-8 bytes (up to the first zero byte) as 32 upper-case hex
  // digits.
  static std::string ZUVmd5(std::string_view text);

  // The `extend` value: DES3Util::encrypt of "token,yyyyMMddHHmmss,random" with the
  // local time and a random number from 0 to 999998. The token is "" before login.
  static std::string extendDES(std::string_view token);
  // The advert variant: DES3Util::encryptWithAds of "userId,userType,time,random".
  static std::string extendDESWithAds(std::string_view userId, std::string_view userType);

  // Base64 of the MD5 digest of the text followed by key A.
  static std::string ZUVmd5_base64(std::string_view text);
  // The text padded with spaces to a multiple of 8 bytes, then DES3Util::encrypt.
  static std::string encodeDES(std::string_view text);
  // The input padded the same way, then DES3Util::decrypt.
  static std::optional<std::string> decryptDES(std::string_view text);
  // The text padded the same way, then single DES with the location key (hex).
  static std::optional<std::string> encodeDESForLocation(std::string_view text);
  // A new random UUID in its standard upper-case text form.
  static std::string getUDID();

  // The bound of the random part of `extend` (exclusive).
  static constexpr unsigned kRandomBound = 999999;
};

}  // namespace hl
