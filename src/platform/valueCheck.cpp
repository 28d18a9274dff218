/*
 * Signs request forms. signatureText sorts the pairs with numericCompare and appends the salt,
 * escapeForSignature encodes the result, and sign takes its MD5 text, which signedCopy stores
 * under `sig`. The ordinary and the advert variants differ only in the salt they read from
 * CipherSettings. Key order, value formatting and escaping all feed the digest, so a change to one
 * of them changes the signatures.
 */
#include "platform/valueCheck.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/foundation/Text.h"
#include "platform/CipherSettings.h"
#include "platform/Description.h"
#include "platform/ZUVEncrypt.h"

namespace hl::valueCheck {
namespace {

template <class Char>
bool isDigit(Char c) {
  return c >= '0' && c <= '9';
}

// Compares two digit runs as numbers of any length.
template <class Char>
int compareDigitRuns(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  auto significant = [](std::basic_string_view<Char> run) {
    // Leading zeros are dropped but one digit always stays, so "000" becomes "0" and "007" becomes
    // "7".
    std::size_t zeros = 0;
    while (zeros + 1 < run.size() && run[zeros] == '0') ++zeros;
    return run.substr(zeros);
  };
  a = significant(a);
  b = significant(b);
  // Without leading zeros the longer run is the larger number, and runs of equal length compare
  // digit by digit. Nothing is converted to an integer, so long runs cannot overflow.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The comparison on code units: bytes for ASCII texts, UTF-16 units otherwise (the
// platform's order of non-ASCII characters).
template <class Char>
int compareUnits(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  using Unit = std::make_unsigned_t<Char>;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && isDigit(a[ie])) ++ie;
      while (je < b.size() && isDigit(b[je])) ++je;
      int c = compareDigitRuns(a.substr(i, ie - i), b.substr(j, je - j));
      if (c != 0) return c;
      // Equal numbers may differ in length ("01" and "1"), so each side skips its own run.
      i = ie;
      j = je;
      continue;
    }
    // The unsigned cast keeps the order independent of whether the character type is signed.
    if (a[i] != b[j]) return static_cast<Unit>(a[i]) < static_cast<Unit>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool isAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

std::string sign(const kit::Json& form, std::string_view salt) {
  return ZUVEncrypt::ZUVmd5(escapeForSignature(signatureText(form, salt)));
}

kit::Json signedCopy(kit::Json form, std::string_view salt) {
  if (!form.is_object()) form = kit::Json::object();
  // The right side is evaluated before `sig` is inserted, so the new entry is not part of its own
  // signature. A `sig` already in the form would be signed like any other pair.
  form["sig"] = sign(form, salt);
  return form;
}

}  // namespace

int numericCompare(std::string_view a, std::string_view b) {
  int c = 0;
  // One non-ASCII text is enough to convert both, so that the two sides are compared in the same
  // units.
  if (isAscii(a) && isAscii(b)) {
    c = compareUnits(a, b);
  } else {
    std::u16string ua = kit::text::toUtf16(a), ub = kit::text::toUtf16(b);
    c = compareUnits(std::u16string_view(ua), std::u16string_view(ub));
  }
  if (c != 0) return c;
  c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string signatureText(const kit::Json& form, std::string_view salt) {
  using Field = std::pair<const std::string*, const kit::Json*>;
  // The fields point into the form, so sorting moves pointers and copies no values; the form must
  // stay unchanged until the text is built.
  std::vector<Field> fields;
  if (form.is_object()) {
    fields.reserve(form.size());
    for (auto it = form.begin(); it != form.end(); ++it) fields.emplace_back(&it.key(), &it.value());
  }
  std::sort(fields.begin(), fields.end(),
            [](const Field& a, const Field& b) { return numericCompare(*a.first, *b.first) < 0; });
  std::string out;
  for (const auto& [key, value] : fields) {
    out += *key;
    out += '=';
    // Strings go in raw, without JSON quotes; other values use their platform description. No
    // separator stands between pairs.
    if (value->is_string()) {
      out += value->get_ref<const std::string&>();
    } else {
      out += description::text(*value);
    }
  }
  out += salt;
  return out;
}

std::string escapeForSignature(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  // Reading bytes as unsigned keeps the table index in range: 0xE4 gives "%E4", where a signed
  // value would shift to a negative index.
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

kit::Json addSigdic(const kit::Json& form) { return signedCopy(form, CipherSettings::signatureSalt()); }

kit::Json addSigdic(kit::Json&& form) { return signedCopy(std::move(form), CipherSettings::signatureSalt()); }

std::string inputStrWithDic(const kit::Json& form) {
  return escapeForSignature(signatureText(form, CipherSettings::signatureSalt()));
}

kit::Json addAdsSigdic(const kit::Json& form) { return signedCopy(form, CipherSettings::advertSalt()); }

std::string inputStrWithAdsDic(const kit::Json& form) {
  return escapeForSignature(signatureText(form, CipherSettings::advertSalt()));
}

kit::Json dictionarySort(const kit::Json& form) { return form.is_object() ? form : kit::Json::object(); }

std::optional<kit::Json> stringWithFilted(const kit::Json& dictionary, std::string_view key) {
  if (!dictionary.is_object()) return std::nullopt;
  auto it = dictionary.find(key);
  if (it == dictionary.end()) return std::nullopt;
  // A null value is present but empty, so it gives "" and not the nullopt of a missing key.
  if (it->is_null()) return kit::Json("");
  return *it;
}

}  // namespace hl::valueCheck
