// The request cipher, signature and answer reader beside the bare OpenSSL calls on
// the same bytes, so the overhead of our layers shows as a ratio.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <memory>
#include <string>

#include "kit/foundation/Json.h"
#include "kit/foundation/Text.h"
#include "platform/AnswerReader.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/ZUVEncrypt.h"
#include "platform/valueCheck.h"

namespace {

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// One 3DES-CBC pass with a fetched cipher, as lean as EVP allows.
std::string bareDes3(const EVP_CIPHER* cipher, const std::string& in, const std::string& key, const std::string& iv,
                     bool encipher) {
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  EVP_CipherInit_ex2(ctx.get(), cipher, reinterpret_cast<const unsigned char*>(key.data()),
                     reinterpret_cast<const unsigned char*>(iv.data()), encipher ? 1 : 0, nullptr);
  std::string out(in.size() + 8, '\0');
  int n = 0, tail = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  EVP_CipherUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  EVP_CipherFinal_ex(ctx.get(), dst + n, &tail);
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

const EVP_CIPHER* des3() {
  static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr);
  return cipher;
}

const EVP_MD* md5() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md;
}

// A typical terminal form: the three fixed keys and five of the command's own.
kit::Json typicalForm(const std::string& extend) {
  return {{"commandtype", "getMessageList"},
          {"extend", extend},
          {"origin", "l76s73w82"},
          {"searchPage", "1"},
          {"month", "202405"},
          {"smsMessageType", "2,3,10"},
          {"childrenId", "1032457"},
          {"pageSize", "20"}};
}

const std::string kToken = "8d1f0c3e-5b7a-4a2e-9c61-2f4d3b8e7a90";

// extend + sig as a request builds them.
void BM_SignForm(benchmark::State& state) {
  for (auto _ : state) {
    kit::Json form = typicalForm(hl::ZUVEncrypt::extendDES(kToken));
    kit::Json signedForm = hl::valueCheck::addSigdic(form);
    benchmark::DoNotOptimize(signedForm);
  }
}
BENCHMARK(BM_SignForm);

// The same cryptography by hand: 3DES and Base64 of the extend text, MD5 of an
// already escaped signature text of the same length.
void BM_SignForm_BareEvp(benchmark::State& state) {
  const std::string key = hl::CipherSettings::keyA(), iv = hl::CipherSettings::iv();
  const std::string plain = kToken + ",20240518093012,123456";
  const std::string escaped = hl::valueCheck::inputStrWithDic(typicalForm(hl::ZUVEncrypt::extendDES(kToken)));
  for (auto _ : state) {
    std::string cipherText = bareDes3(des3(), plain, key, iv, true);
    std::string b64(4 * ((cipherText.size() + 2) / 3) + 1, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                    reinterpret_cast<const unsigned char*>(cipherText.data()), static_cast<int>(cipherText.size()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(escaped.data(), escaped.size(), digest, &len, md5(), nullptr);
    benchmark::DoNotOptimize(b64);
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(BM_SignForm_BareEvp);

// An answer envelope of about `bytes` bytes of JSON, enciphered as the platform
// sends it.
std::string answerBody(std::size_t bytes) {
  kit::Json rows = kit::Json::array();
  kit::Json envelope = {{"ret", 0}, {"msg", ""}, {"count", "0"}};
  std::size_t size = 0;
  for (int i = 0; size < bytes; ++i) {
    kit::Json row = {{"messageId", std::to_string(100000 + i)},
                     {"title", "关于本周五家长会的通知"},
                     {"content", "各位家长：本周五下午三点在学校礼堂召开家长会，请准时参加。"},
                     {"sendTime", "2024-05-18 09:30:12"},
                     {"senderName", "王老师"},
                     {"readFlag", i % 2}};
    size += row.dump().size() + 1;
    rows.push_back(std::move(row));
  }
  envelope["data"] = std::move(rows);
  return hl::DES3Util::encryptWithKey(envelope.dump(), hl::CipherSettings::keyB());
}

void BM_ReadAnswer(benchmark::State& state) {
  const std::string body = answerBody(static_cast<std::size_t>(state.range(0)));
  hl::AnswerReader reader(true);
  for (auto _ : state) {
    hl::AnswerReader::Result r = reader.read(200, "application/json", body);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ReadAnswer)->Arg(10 * 1024)->Arg(200 * 1024);

// Deciphering alone (Base64, 3DES, UTF-8 check), without the JSON parse.
void BM_DecryptAnswer(benchmark::State& state) {
  const std::string body = answerBody(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto text = hl::DES3Util::decrypt(body);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecryptAnswer)->Arg(10 * 1024)->Arg(200 * 1024);

// Base64 decoding and 3DES by hand on the same body.
void BM_DecryptAnswer_BareEvp(benchmark::State& state) {
  const std::string body = answerBody(static_cast<std::size_t>(state.range(0)));
  const std::string key = hl::CipherSettings::keyB(), iv = hl::CipherSettings::iv();
  for (auto _ : state) {
    std::string raw(body.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(raw.data()),
                            reinterpret_cast<const unsigned char*>(body.data()), static_cast<int>(body.size()));
    std::size_t pad = body.ends_with("==") ? 2 : body.ends_with("=") ? 1 : 0;
    raw.resize(static_cast<std::size_t>(n) - pad);
    std::string plain = bareDes3(des3(), raw, key, iv, false);
    benchmark::DoNotOptimize(plain);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecryptAnswer_BareEvp)->Arg(10 * 1024)->Arg(200 * 1024);

}  // namespace
