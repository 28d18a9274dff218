/*
 * Runs triple DES in CBC mode through OpenSSL and adds a Base64 layer for callers that deal in
 * text. Both directions end in run, where a flag picks enciphering or deciphering. The text
 * methods add the settings' IV and, on the way back, a UTF-8 check; the shortest ones only choose
 * a key. Keys and IV are asked of CipherSettings at each call and not kept here.
 */
#include "platform/DES3Util.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "kit/foundation/Text.h"
#include "platform/CipherSettings.h"

namespace hl {
namespace {

constexpr std::size_t kKeySize = 24;
constexpr std::size_t kBlockSize = 8;

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Fetched once: an implicit fetch on every call costs more than enciphering a
// short token. A fetched cipher may be shared between threads.
const EVP_CIPHER* des3Cbc() {
  static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr);
  return cipher;
}

// Gives exactly size bytes: for size 8, a 5-byte value gains three zero bytes and a 10-byte one
// loses its last two. OpenSSL reads fixed lengths from bare pointers, so a shorter buffer would be
// read past its end.
std::string fitted(std::string_view bytes, std::size_t size) {
  std::string out(bytes.substr(0, size));
  out.resize(size, '\0');
  return out;
}

std::optional<std::string> run(std::string_view in, std::string_view key, std::string_view iv, bool encipher) {
  const EVP_CIPHER* cipher = des3Cbc();
  // OpenSSL counts bytes in int; the margin keeps the input length and the padded output length
  // within that range.
  if (!cipher || in.size() > static_cast<std::size_t>(INT_MAX) - 2 * kBlockSize) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  std::string k = fitted(key, kKeySize), v = fitted(iv, kBlockSize);
  if (EVP_CipherInit_ex2(ctx.get(), cipher, reinterpret_cast<const unsigned char*>(k.data()),
                         reinterpret_cast<const unsigned char*>(v.data()), encipher ? 1 : 0, nullptr) != 1) {
    return std::nullopt;
  }
  // Padding adds 1 to 8 bytes: 7 bytes in give 8 out, 16 give 24. Deciphered text fits in the same
  // room.
  std::string out(in.size() + kBlockSize, '\0');
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  int n = 0, tail = 0;
  if (EVP_CipherUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), dst + n, &tail) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

}  // namespace

std::optional<std::string> DES3Util::encipherBytes(std::string_view bytes, std::string_view key, std::string_view iv) {
  return run(bytes, key, iv, true);
}

std::optional<std::string> DES3Util::decipherBytes(std::string_view bytes, std::string_view key, std::string_view iv) {
  return run(bytes, key, iv, false);
}

std::string DES3Util::encryptWithKey(std::string_view text, std::string_view key) {
  auto cipherText = encipherBytes(text, key, CipherSettings::iv());
  // The empty text marks a failure and nothing else, since even empty input enciphers to one
  // block.
  return cipherText ? kit::text::base64Encode(*cipherText) : std::string();
}

std::optional<std::string> DES3Util::decryptWithKey(std::string_view base64, std::string_view key) {
  auto bytes = kit::text::base64Decode(base64);
  if (!bytes) return std::nullopt;
  auto plain = decipherBytes(*bytes, key, CipherSettings::iv());
  // A wrong key can leave valid padding by chance, so the UTF-8 check turns away some of those
  // results too.
  if (!plain || !kit::text::isValidUtf8(*plain)) return std::nullopt;
  return plain;
}

std::string DES3Util::encrypt(std::string_view text) { return encryptWithKey(text, CipherSettings::keyA()); }

std::optional<std::string> DES3Util::decrypt(std::string_view base64) {
  return decryptWithKey(base64, CipherSettings::keyB());
}

std::string DES3Util::encryptWithAds(std::string_view text) { return encryptWithKey(text, CipherSettings::keyC()); }

std::optional<std::string> DES3Util::decryptWithAds(std::string_view base64) {
  return decryptWithKey(base64, CipherSettings::keyB());
}

std::optional<std::string> DES3Util::decryptTimeError(std::string_view base64) {
  return decryptWithKey(base64, CipherSettings::keyA());
}

}  // namespace hl
