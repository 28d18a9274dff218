#pragma once
// Property-list files: XML and binary plists read into Json (dictionaries → objects,
// arrays → arrays, strings, integers, reals, booleans; dates become their ISO text,
// data its Base64 text), and Json written out as XML plists (null values dropped).
// Pure functions; safe on any thread.
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace kit::plist {

// nullopt when the file is missing, unreadable or not a plist.
std::optional<Json> readFile(const std::string& path);
std::optional<Json> parse(const std::string& bytes);  // XML or binary
// A dictionary file the app keeps its own state in (defaults, keychain, login
// record): read as readFile, but a file that is there and cannot be read, or holds
// no dictionary, is moved aside (renamed to "<path>.damaged-<UTC time>") with one
// warning in the log, so that the app goes on as on a fresh install and the bytes
// stay for a look. nullopt then and when there is no file.
std::optional<Json> readOrSetAside(const std::string& path);
// XML text of `value`; nulls inside dictionaries and arrays are dropped.
std::string toXml(const Json& value);
// Writes atomically (temporary file + rename, mode 0600); false on failure, and the
// previous file is left untouched then.
bool writeFile(const std::string& path, const Json& value);

}  // namespace kit::plist
