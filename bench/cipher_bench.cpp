// The request signature and the answer reader as fair pairs against the bare
// libraries (OpenSSL's EVP, nlohmann::json) doing the same work on the same bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Pair.h"
#include "kit/foundation/Json.h"
#include "platform/AnswerReader.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/ZUVEncrypt.h"
#include "platform/valueCheck.h"

namespace {

// Deleter for the unique_ptr in bareDes3, so the cipher context is released on return without an
// explicit call.
struct CipherBenchCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// The static is filled on the first call and reused afterwards, so the provider lookup behind a
// fetch is paid once and stays out of the repeated passes.
const EVP_CIPHER* cipherBenchDes3() {
  static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr);
  return cipher;
}

// Fetched once and kept, like the cipher above, so that each signature pays for the digest alone
// and not for finding the algorithm.
const EVP_MD* cipherBenchMd5() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md;
}

// One 3DES-CBC pass with a fetched cipher, as lean as EVP allows.
std::string bareDes3(const std::string& in, const std::string& key, const std::string& iv, bool encipher) {
  std::unique_ptr<EVP_CIPHER_CTX, CipherBenchCtxFree> ctx(EVP_CIPHER_CTX_new());
  // No lengths are passed: OpenSSL reads 24 key bytes and 8 IV bytes for this cipher, so both
  // strings must hold at least that many. The last flag picks the direction, 1 to encipher and 0
  // to decipher.
  EVP_CipherInit_ex2(ctx.get(), cipherBenchDes3(), reinterpret_cast<const unsigned char*>(key.data()),
                     reinterpret_cast<const unsigned char*>(iv.data()), encipher ? 1 : 0, nullptr);
  // Padding adds between 1 and 8 bytes when enciphering, so one extra block is the most the output
  // can need. An input of 20 bytes gets a 28-byte buffer and uses 24 of it.
  std::string out(in.size() + 8, '\0');
  int n = 0, tail = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  EVP_CipherUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  // Final writes after the n bytes that Update produced. For 20 bytes enciphered, Update gives 16
  // and Final the padded last block of 8; when deciphering, Final releases the held-back last
  // block without its padding.
  EVP_CipherFinal_ex(ctx.get(), dst + n, &tail);
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

std::string bareBase64(const std::string& bytes) {
  // Every started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock also writes a closing
  // NUL, hence the extra 1. For 5 bytes that is 4 * 2 + 1 = 9, and the returned count of 8 then
  // cuts the NUL off.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

const std::string kToken = "8d1f0c3e-5b7a-4a2e-9c61-2f4d3b8e7a90";

// A typical terminal form: the three fixed keys and five of the command's own.
kit::Json typicalForm(const std::string& extend) {
  // The extend text comes from the caller because it differs per request, while the other seven
  // fields are fixed. They match the list in bareSignedForm, and the two must stay equal for the
  // pair to do the same work.
  return {{"commandtype", "getMessageList"},
          {"extend", extend},
          {"origin", "l76s73w82"},
          {"searchPage", "1"},
          {"month", "202405"},
          {"smsMessageType", "2,3,10"},
          {"childrenId", "1032457"},
          {"pageSize", "20"}};
}

// The careful hand-written equivalent of a signed form: the extend text (token,
// time, random number; 3DES; Base64), the fields sorted by name, joined with the
// salt, escaped, MD5 in upper-case hex, and the signature added.
std::vector<std::pair<std::string, std::string>> bareSignedForm(const std::string& keyA, const std::string& iv,
                                                                const std::string& salt) {
  char now[32];
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  std::strftime(now, sizeof now, "%Y%m%d%H%M%S", &local);
  unsigned char random[4];
  RAND_bytes(random, sizeof random);
  // The four bytes are joined with the first as the highest. Each shifted byte is widened to 32
  // unsigned bits first, since shifting a promoted int by 24 could run into its sign bit.
  std::uint32_t number = (std::uint32_t{random[0]} << 24) | (std::uint32_t{random[1]} << 16) |
                         (std::uint32_t{random[2]} << 8) | random[3];
  // The number is reduced to 0 to 999999 and written without leading zeros, so 1000042 becomes
  // "42". The plain text is therefore 53 to 58 bytes long, which pads to 56 or 64 before Base64.
  std::string extend = bareBase64(bareDes3(kToken + "," + now + "," + std::to_string(number % 1000000), keyA, iv, true));
  std::vector<std::pair<std::string, std::string>> form{{"commandtype", "getMessageList"},
                                                        {"extend", std::move(extend)},
                                                        {"origin", "l76s73w82"},
                                                        {"searchPage", "1"},
                                                        {"month", "202405"},
                                                        {"smsMessageType", "2,3,10"},
                                                        {"childrenId", "1032457"},
                                                        {"pageSize", "20"}};
  // Pairs compare by name first, and the names here are all different, so the values have no say.
  // The order becomes childrenId, commandtype, extend, month, origin, pageSize, searchPage,
  // smsMessageType.
  std::sort(form.begin(), form.end());
  std::string text;
  // Nothing separates one field from the next, so the text begins
  // "childrenId=1032457commandtype=getMessageList". The salt follows the last value and goes
  // through the escaping below with the rest.
  for (const auto& [key, value] : form) text += key + "=" + value;
  text += salt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size() * 3 / 2);
  // The unsigned char matters twice: std::isalnum is undefined for negative values, and the shift
  // in the hex branch must give an index from 0 to 15.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '*') {
      escaped += static_cast<char>(c);
    } else if (c == ' ') {
      escaped += '+';
    } else {
      // A comma, 0x2C, takes kHex[2] and kHex[12] and becomes "%2C"; the "=" between name and
      // value becomes "%3D" in the same way.
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0xF];
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(escaped.data(), escaped.size(), digest, &length, cipherBenchMd5(), nullptr);
  std::string sig;
  // MD5 sets length to 16, so the signature has 32 characters, high half of each byte first.
  for (unsigned int i = 0; i < length; ++i) {
    sig += kHex[digest[i] >> 4];
    sig += kHex[digest[i] & 0xF];
  }
  // Added only after the digest is taken, since the signature can't cover itself. It stays at the
  // end and is not sorted in.
  form.emplace_back("sig", std::move(sig));
  return form;
}

// The settings for the bare side are read once before timing. Both sides build their whole form
// anew on each call; the bare one also takes a new time and random number, so its output differs
// between calls.
void BM_Pair_Signing(benchmark::State& state) {
  const std::string keyA = hl::CipherSettings::keyA(), iv = hl::CipherSettings::iv();
  const std::string salt = hl::CipherSettings::signatureSalt();
  bench::runPair(
      state, "signing", "hand-written form: 3DES + Base64 of extend, sort, join, escape, MD5 (OpenSSL EVP)",
      [&] { benchmark::DoNotOptimize(hl::valueCheck::addSigdic(typicalForm(hl::ZUVEncrypt::extendDES(kToken)))); },
      [&] { benchmark::DoNotOptimize(bareSignedForm(keyA, iv, salt)); });
}
// Manual time makes the library report the durations handed to it through SetIterationTime and not
// the clock of its own loop.
BENCHMARK(BM_Pair_Signing)->UseManualTime();

// An answer envelope of about `bytes` bytes of JSON, enciphered as the platform
// sends it.
std::string answerBody(std::size_t bytes) {
  kit::Json rows = kit::Json::array();
  kit::Json envelope = {{"ret", 0}, {"msg", ""}, {"count", "0"}};
  std::size_t size = 0;
  // Stops with the first row that brings the sum to the target, so the JSON ends up a little over
  // `bytes`. A target of 0 would give an empty data array.
  for (int i = 0; size < bytes; ++i) {
    kit::Json row = {{"messageId", std::to_string(100000 + i)},
                     {"title", "关于本周五家长会的通知"},
                     {"content", "各位家长：本周五下午三点在学校礼堂召开家长会，请准时参加。"},
                     {"sendTime", "2024-05-18 09:30:12"},
                     {"senderName", "王老师"},
                     {"readFlag", i % 2}};
    // Measured before the move below empties the row. The 1 stands for the comma between rows; the
    // envelope's own fields are not counted.
    size += row.dump().size() + 1;
    rows.push_back(std::move(row));
  }
  envelope["data"] = std::move(rows);
  return hl::DES3Util::encryptWithKey(envelope.dump(), hl::CipherSettings::keyB());
}

// Base64, 3DES and the JSON parse by hand on the same body.
kit::Json bareReadAnswer(const std::string& body, const std::string& key, const std::string& iv) {
  std::string raw(body.size() / 4 * 3, '\0');
  // EVP_DecodeBlock counts the "=" padding as decoded zero bytes, so the length needs correcting.
  // "TWE=" returns 3, one pad character is subtracted, and the 2 real bytes remain.
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(raw.data()),
                          reinterpret_cast<const unsigned char*>(body.data()), static_cast<int>(body.size()));
  std::size_t pad = body.ends_with("==") ? 2 : body.ends_with("=") ? 1 : 0;
  raw.resize(static_cast<std::size_t>(n) - pad);
  // The last argument turns exceptions off: text that is not JSON gives a discarded value here and
  // does not throw out of the timed loop.
  return nlohmann::json::parse(bareDes3(raw, key, iv, false), nullptr, false);
}

void BM_Pair_AnswerReading(benchmark::State& state) {
  const std::string body = answerBody(static_cast<std::size_t>(state.range(0)));
  const std::string key = hl::CipherSettings::keyB(), iv = hl::CipherSettings::iv();
  hl::AnswerReader reader(true);
  bench::runPair(
      state, "answer reading " + std::to_string(state.range(0) / 1024) + " KB",
      "Base64 + 3DES (OpenSSL EVP) + nlohmann::json::parse",
      [&] {
        hl::AnswerReader::Result r = reader.read(200, "application/json", body);
        // An unread answer would time an early exit and make the pair meaningless, so it is
        // reported as an error.
        if (!r.envelope) state.SkipWithError("the answer did not read");
        benchmark::DoNotOptimize(r);
      },
      [&] { benchmark::DoNotOptimize(bareReadAnswer(body, key, iv)); });
  // Counts the enciphered Base64 body, which is about a third larger than the JSON inside it.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_Pair_AnswerReading)->Arg(2 * 1024)->Arg(200 * 1024)->UseManualTime();

}  // namespace
