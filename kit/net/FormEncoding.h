#pragma once
// Form encoding of parameter dictionaries, as the platform's form serializer wrote
// bodies and queries: pairs in ascending key order ignoring case, nested arrays as
// "key[]" and nested dictionaries as "key[sub]", keys and values percent-escaped
// as UTF-8. Pure functions, safe on any thread.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/foundation/Json.h"

namespace kit::net {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// The flattened (key, value) pairs of a parameter object, unescaped, in body order.
// A null value gives a pair with an empty value and `true` in `bare` (written as the
// key alone). Non-object parameters give no pairs.
struct FormPair {
  std::string key;
  std::string value;
  bool bare = false;
};
std::vector<FormPair> formPairs(const Json& parameters);

// "k1=v1&k2=v2" with keys and values escaped.
std::string queryString(const Json& parameters);

// Escaping of one key or one value: everything but ASCII letters, digits and the
// characters that are legal in a URL and not among ":/?&=;+!@#$()',*" is escaped.
// Keys also keep "[" and "]".
std::string escapeFormKey(std::string_view key);
std::string escapeFormValue(std::string_view value);

// A value as the platform printed it: texts unchanged, integers in decimal, other
// numbers in their shortest form ("0.5"; a whole number without a fraction),
// booleans as 1 or 0, null as "".
std::string formText(const Json& value);

// Escapes the characters that may not appear in a URL (spaces, controls, non-ASCII
// bytes, quotes and the like) and leaves the URL's own syntax alone. An existing
// escape ("%" and two hex digits) is kept, so escaping twice changes nothing.
std::string escapeURLString(std::string_view url);

// Splits a form body or a query ("a=1&b=x%20y") into pairs, unescaping "+" as a
// space and "%XX"; pieces with a bad escape are kept as written.
FormPairs parseQueryString(std::string_view text);

}  // namespace kit::net
