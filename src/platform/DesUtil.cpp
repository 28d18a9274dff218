/*
 * Enciphers text to hex with DES in ECB mode and reads it back. There is no padding, so the data
 * must already be whole 8-byte blocks. Both directions share desEcb: encryptUseDES writes its
 * bytes as hex, while decryptUseDES decodes the hex first and returns the result only when it is
 * UTF-8.
 */
#include "platform/DesUtil.h"

#include <openssl/evp.h>

#include <memory>

#include "kit/foundation/Text.h"
#include "platform/ConverUtil.h"

namespace hl {
namespace {

constexpr std::size_t kOutputLimit = 1024;

struct DesCipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Single DES lives in OpenSSL's legacy provider, which may be absent. Triple DES
// with the same 8-byte key three times computes exactly single DES (E(K) D(K) E(K)
// = E(K)), so the default provider's DES-EDE3-ECB serves.
std::optional<std::string> desEcb(std::string_view in, std::string_view key, bool encipher) {
  static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-EDE3-ECB", nullptr);
  if (!cipher || in.size() % 8 != 0 || in.size() > kOutputLimit) return std::nullopt;
  std::string k(key.substr(0, 8));
  // A 5-byte key gains three zero bytes here; the three copies then make up the 24 bytes that
  // OpenSSL reads through the bare pointer.
  k.resize(8, '\0');
  std::string k3 = k + k + k;
  std::unique_ptr<EVP_CIPHER_CTX, DesCipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex2(ctx.get(), cipher, reinterpret_cast<const unsigned char*>(k3.data()), nullptr,
                                 encipher ? 1 : 0, nullptr) != 1) {
    return std::nullopt;
  }
  // With padding left on, 8 bytes would encipher to 16, and deciphering would look for padding
  // bytes that were never written.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::string out(in.size() + 8, '\0');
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

std::optional<std::string> DesUtil::encryptUseDES(std::string_view text, std::string_view key) {
  auto bytes = desEcb(text, key, true);
  if (!bytes) return std::nullopt;
  return ConverUtil::parseByteArray2HexString(*bytes, bytes->size());
}

std::optional<std::string> DesUtil::decryptUseDES(std::string_view hex, std::string_view key) {
  auto bytes = ConverUtil::parseHexToByteArray(hex);
  if (!bytes) return std::nullopt;
  auto plain = desEcb(*bytes, key, false);
  // Blocks carry no padding that could be checked, so the text test is the only one made on the
  // deciphered bytes.
  if (!plain || !kit::text::isValidUtf8(*plain)) return std::nullopt;
  return plain;
}

}  // namespace hl
