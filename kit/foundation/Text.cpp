/*
 * Converts text between UTF-8 and UTF-16, and bytes to and from percent, Base64, hex and MD5
 * forms. Strings are held as UTF-8, but lengths and offsets count UTF-16 units, so a code point
 * from U+10000 up counts as two. Reading UTF-8 goes through one decoder that turns each bad byte
 * into U+FFFD and moves on, so conversions and counts agree on damaged text. The percent, Base64
 * and hex decoders are strict instead: malformed input gives nullopt, not a partial result.
 */
#include "kit/foundation/Text.h"
#include "kit/foundation/Utf8.h"

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace kit::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`, advancing it; invalid sequences give U+FFFD and
// consume one byte.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
  // Where char is signed, a byte such as 0xE2 would be negative and pass the ASCII test below,
  // hence the cast.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = 0;
  char32_t cp = 0;
  // The smallest code point that needs this many bytes; anything lower is an overlong form and is
  // refused after the loop.
  char32_t min = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    // The size is tested first, so a sequence cut off by the end of the text is never read past
    // it. Only the lead byte is consumed on failure: E2 41 gives U+FFFD and then a normal "A".
    if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // C0 80 would decode to 0, below its minimum of 0x80. Surrogates are UTF-16 halves, not
  // characters, so they are invalid in UTF-8 too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return cp;
}

// The digit's value, 0 to 15, or -1 for any other character; callers must test for the negative
// before combining digits.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool isAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The Base64 alphabet as a table: answers run to hundreds of KB, and one lookup per
// character beats five comparisons.
constexpr std::array<bool, 256> kBase64Alphabet = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<std::size_t>(c)] = isAsciiAlnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
  }
  return table;
}();

}  // namespace

// Surrogates and values above U+10FFFF are written as U+FFFD, so what is appended is well-formed
// whatever the caller passes.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: a unit comes from at least one byte, and a pair from four.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = decodeUtf8(utf8, i);
    if (cp >= 0x10000) {
      // The 20 bits left after the subtraction are split in two: U+1F600 leaves 0xF600, giving
      // D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// A high surrogate joins with the low one right after it; a half without its partner becomes
// U+FFFD. This matters to substring(), whose cut may fall inside a pair.
std::string fromUtf16(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // Runs of ASCII go eight bytes at a time: answers are mostly ASCII JSON.
    while (i + 8 <= bytes.size()) {
      // Copied with memcpy because the text may start at any address. The mask picks the top bit
      // of each byte, which is clear in ASCII, so byte order does not matter.
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= bytes.size()) break;
    std::size_t at = i;
    char32_t cp = decodeUtf8(bytes, i);
    // decodeUtf8 consumes one byte for every invalid sequence; a real U+FFFD takes three.
    if (cp == kReplacement && i - at != 3) return false;
  }
  return true;
}

// Equals toUtf16(utf8).size() without building the string.
std::size_t length(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size();) n += decodeUtf8(utf8, i) >= 0x10000 ? 2 : 1;
  return n;
}

std::string substring(std::string_view utf8, std::size_t from, std::size_t count) {
  // ASCII text counts one unit a byte: no conversion needed (dates, ids, numbers).
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // substr() throws when the start lies past the end; here such a start just gives an empty
    // string. A count that is too large is cut to what is left.
    if (from >= utf8.size()) return {};
    return std::string(utf8.substr(from, count));
  }
  std::u16string units = toUtf16(utf8);
  if (from >= units.size()) return {};
  return fromUtf16(std::u16string_view(units).substr(from, count));
}

std::string substringFrom(std::string_view utf8, std::size_t from) {
  return substring(utf8, from, std::u16string::npos);
}

std::string substringTo(std::string_view utf8, std::size_t to) { return substring(utf8, 0, to); }

// The longest prefix, in bytes, that fits in maxUnits UTF-16 units without splitting a code point.
// For "a" followed by U+1F600, a limit of 2 gives 1 byte and a limit of 3 gives 5.
std::size_t prefixBytesWithin(std::string_view utf8, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t next = i;
    const std::size_t width = decodeUtf8(utf8, next) >= 0x10000 ? 2 : 1;
    if (units + width > maxUnits) break;
    units += width;
    i = next;
  }
  return i;
}

std::string trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  std::size_t b = text.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return {};
  std::size_t e = text.find_last_not_of(kSpace);
  return std::string(text.substr(b, e - b + 1));
}

std::string percentEscape(std::string_view text, std::string_view unescaped) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3 / 2);
  for (unsigned char c : text) {
    // A zero byte is escaped even when the caller lists it in `unescaped`.
    if (isAsciiAlnum(c) || (c != 0 && unescaped.find(static_cast<char>(c)) != std::string_view::npos)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::optional<std::string> percentUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be present: "%4" fails here, as 0 + 2 reaches its size of 2, while "%41"
    // passes.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string base64Encode(std::string_view bytes) {
  // Four characters for every three bytes begun: 4 bytes give 8. EVP_EncodeBlock also writes a
  // closing zero, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  // Answers run to hundreds of KB and seldom hold line breaks: the text is copied
  // without its white space only when it has some.
  std::string stripped;
  std::string_view clean = text;
  if (text.find_first_of(" \n\r\t") != std::string_view::npos) {
    stripped.reserve(text.size());
    for (char c : text) {
      if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
      stripped += c;
    }
    clean = stripped;
  }
  if (clean.size() % 4 != 0) return std::nullopt;
  std::size_t pad = 0;
  while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
  bool alphabetOnly = true;
  // An "=" is not in the table, so one anywhere but in the last two places is refused: "A==="
  // fails at its second character.
  for (std::size_t i = 0; i < clean.size() - pad; ++i) {
    alphabetOnly &= kBase64Alphabet[static_cast<unsigned char>(clean[i])];
  }
  if (!alphabetOnly) return std::nullopt;
  std::string out(clean.size() / 4 * 3, '\0');
  if (clean.empty()) return out;
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes: "TQ==" yields 3, and taking off the pad of 2
  // leaves the single byte "M".
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

std::string hexEncode(std::string_view bytes, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0xF];
  }
  return out;
}

std::optional<std::string> hexDecode(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// Returns the raw digest bytes, not text; md5Hex() gives the printable form.
std::string md5(std::string_view bytes) {
  // Fetched once: an implicit fetch on every call costs more than hashing a form.
  static const EVP_MD* const kTextMd5 = [] {
    // The fetch gives null when no loaded provider offers MD5; the built-in handle then takes its
    // place. The handle is kept for the life of the process, so it is not freed.
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return fetched ? fetched : EVP_md5();
  }();
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, kTextMd5, nullptr);
  return std::string(reinterpret_cast<const char*>(digest.data()), len);
}

std::string md5Hex(std::string_view bytes, bool upperCase) { return hexEncode(md5(bytes), upperCase); }

// Bytes outside a-z stay as they are, whatever the locale, so UTF-8 sequences survive and the size
// does not change.
std::string toUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string toLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace kit::text
