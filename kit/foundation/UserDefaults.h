#pragma once
// The app's user defaults: typed values by key, persisted as an XML property list
// (Library/Preferences/<domain>.plist) written atomically (temporary file, then
// rename) so a crash never leaves half a file. A corrupt or unreadable file is
// logged and the defaults start empty. Thread-safe (one lock); writes go to disk at
// once (the app keeps very few keys).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace kit {

class UserDefaults {
 public:
  // The app's defaults in the current sandbox (re-read when the sandbox changes).
  static UserDefaults& standard();
  // Opens (or starts empty) the defaults stored in `plistPath`.
  explicit UserDefaults(std::string plistPath);

  // Reads: nullopt when missing or of another type. The platform's conveniences
  // convert where it did: integerForKey of "12" is 12, boolForKey of "1" or "YES"
  // is true, stringForKey of a number is its text.
  std::optional<std::string> stringForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;          // false when missing
  std::int64_t integerForKey(const std::string& key) const;  // 0 when missing
  double doubleForKey(const std::string& key) const;      // 0 when missing
  std::optional<Json> arrayForKey(const std::string& key) const;
  std::optional<Json> dictionaryForKey(const std::string& key) const;
  Json objectForKey(const std::string& key) const;  // null when missing
  bool hasKey(const std::string& key) const;

  // Writes (a null Json removes the key, as setObject:nil did).
  void setString(const std::string& key, const std::string& value);
  void setBool(const std::string& key, bool value);
  void setInteger(const std::string& key, std::int64_t value);
  void setDouble(const std::string& key, double value);
  void setObject(const std::string& key, const Json& value);
  void removeObjectForKey(const std::string& key);
  // Writes the file now (writes already do; kept for callers that synchronise).
  bool synchronize();

  const std::string& path() const { return m_path; }
  Json snapshot() const;  // all keys (tests)

 private:
  void load();
  bool save() const;

  std::string m_path;
  Json m_values;  // object
  mutable std::recursive_mutex m_mutex;
};

}  // namespace kit
