#pragma once
// The request signature `sig`: an MD5 text over every pair of the form in numeric key
// order, followed by a salt shared with the server, percent-escaped. Forms are JSON
// objects of texts and numbers. Free functions; pure, safe on any thread.
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Json.h"

namespace hl::valueCheck {

// A copy of the form with `sig` added (signed with the signature salt); a form
// handed over is signed in place instead of copied.
kit::Json addSigdic(const kit::Json& form);
kit::Json addSigdic(kit::Json&& form);
// The escaped text whose MD5 text is `sig`.
std::string inputStrWithDic(const kit::Json& form);
// The same with the advert salt.
kit::Json addAdsSigdic(const kit::Json& form);
std::string inputStrWithAdsDic(const kit::Json& form);
// A copy of the form (the dictionary that receives `sig`); anything but an object
// gives an empty object.
kit::Json dictionarySort(const kit::Json& form);
// The dictionary's value for the key with null turned into ""; nullopt when the
// key is missing or the receiver is no dictionary.
std::optional<kit::Json> stringWithFilted(const kit::Json& dictionary, std::string_view key);

// The key order of the signature: texts compared unit by unit, runs of digits as
// whole numbers ("k2" < "k10"), other characters by their UTF-16 code ("Z" < "a").
// Texts equal under that rule ("k01", "k1") are then ordered by their bytes so the
// order is total. Negative, zero or positive like strcmp.
int numericCompare(std::string_view a, std::string_view b);

// The text that precedes escaping: key=value of every pair in numeric key order
// followed by the salt, values written as the platform printed them.
std::string signatureText(const kit::Json& form, std::string_view salt);
// Percent-escapes everything but ASCII letters, digits and "-._*", then turns each
// "%20" into "+".
std::string escapeForSignature(std::string_view text);

}  // namespace hl::valueCheck
