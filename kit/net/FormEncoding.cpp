/*
 * Turns a JSON parameter object into form text and reads such text back into pairs. Encoding goes
 * in two steps: the object is flattened depth first into unescaped pairs, then each key and value
 * is escaped and joined. Escaping a whole URL is a separate job with a wider set of kept
 * characters, since there the reserved characters are syntax. Nothing is shared between calls but
 * constants.
 */
#include "kit/net/FormEncoding.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "kit/foundation/Text.h"

namespace kit::net {
namespace {

// Characters legal in a URL that the form escaping keeps. The reserved characters
// ":/?&=;+!@#$()',*" are escaped on purpose; "[" and "]" stay in keys only.
constexpr std::string_view kValueKeeps = "-._~";
// The brackets are kept so that nested keys such as "data[][num]" stay readable in the output.
constexpr std::string_view kKeyKeeps = "-._~[]";
// What a URL may hold unescaped: unreserved, reserved and the fragment mark.
constexpr std::string_view kURLKeeps = "-._~!$&'()*+,/:;=?@#[]";

// Compares the lowered texts first; "B" and "b" tie there and are settled by their bytes, "B"
// first.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
  std::string la = text::toLowerAscii(a), lb = text::toLowerAscii(b);
  if (la != lb) return la < lb;
  return a < b;  // a stable order for keys that differ only in case
}

// Walks depth first, carrying the key built so far. {"data": [{"num": 2, "key": "1"}]} gives
// "data[][key]" = "1" and then "data[][num]" = "2". An empty object or array adds no pair at all.
void flatten(const std::string& key, const Json& value, std::vector<FormPair>& out) {
  if (value.is_object()) {
    std::vector<std::string> keys;
    for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(it.key());
    std::sort(keys.begin(), keys.end(), lessIgnoringCase);
    // The key is empty at the top level, where names stand alone; below it they go in brackets.
    for (const auto& k : keys) flatten(key.empty() ? k : key + "[" + k + "]", value.at(k), out);
  } else if (value.is_array()) {
    // Elements keep their array order and share one key, so the receiver tells them apart by
    // position only.
    for (const auto& element : value) flatten(key + "[]", element, out);
  } else if (value.is_null()) {
    out.push_back({key, "", true});
  } else {
    out.push_back({key, formText(value), false});
  }
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::string formText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (!std::isfinite(d)) return value.dump();
    char buffer[64];
    // Gives the shortest text that reads back as the same double, whatever the locale: 0.5 is
    // "0.5" and 2.0 is "2".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    if (ec != std::errc()) return value.dump();
    return std::string(buffer, end);
  }
  // Flattening handles null before it gets here, so this serves direct callers. Objects and arrays
  // fall through to their JSON text.
  if (value.is_null()) return "";
  return value.dump();
}

std::vector<FormPair> formPairs(const Json& parameters) {
  std::vector<FormPair> out;
  if (parameters.is_object()) flatten("", parameters, out);
  return out;
}

std::string escapeFormKey(std::string_view key) { return text::percentEscape(key, kKeyKeeps); }
std::string escapeFormValue(std::string_view value) { return text::percentEscape(value, kValueKeeps); }

std::string queryString(const Json& parameters) {
  std::string out;
  for (const auto& pair : formPairs(parameters)) {
    if (!out.empty()) out += '&';
    out += escapeFormKey(pair.key);
    // Null and the empty string stay distinct: {"a": null, "b": ""} becomes "a&b=".
    if (!pair.bare) {
      out += '=';
      out += escapeFormValue(pair.value);
    }
  }
  return out;
}

std::string escapeURLString(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (std::size_t i = 0; i < url.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    bool keep = (c < 0x80 && std::isalnum(c)) || (c != 0 && kURLKeeps.find(static_cast<char>(c)) != std::string_view::npos);
    // A percent sign is not in the kept set, so it survives only ahead of two hex digits. "100%"
    // becomes "100%25", and a second pass finds "%25" and leaves it alone.
    if (c == '%' && i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2])) {
      keep = true;
    }
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first: a space, 0x20, is written as "%20". Multi-byte characters are escaped
      // byte by byte.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

FormPairs parseQueryString(std::string_view text) {
  FormPairs out;
  auto decode = [](std::string_view piece) {
    std::string plus(piece);
    // Must come before the unescaping: an escaped plus, "%2B", is still hidden then and comes out
    // as a real plus, not a space.
    std::replace(plus.begin(), plus.end(), '+', ' ');
    auto unescaped = text::percentUnescape(plus);
    return unescaped ? *unescaped : plus;
  };
  std::size_t start = 0;
  // The bound includes the end of the text, which is where a trailing "&" leaves the start. The
  // piece there is empty and is skipped, as are those between doubled separators.
  while (start <= text.size()) {
    std::size_t amp = text.find('&', start);
    std::string_view piece = text.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    if (!piece.empty()) {
      // Splits at the first "=" only, so "a=b=c" gives "a" and "b=c".
      std::size_t eq = piece.find('=');
      if (eq == std::string_view::npos) {
        out.emplace_back(decode(piece), "");
      } else {
        out.emplace_back(decode(piece.substr(0, eq)), decode(piece.substr(eq + 1)));
      }
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return out;
}

}  // namespace kit::net
