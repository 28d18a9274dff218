#pragma once
// Our stand-in for the platform's keychain: small secrets (passwords and their
// hashes) by service and account, kept in one private file of their own
// (Library/Keychain.plist, mode 0600), never in user defaults or the database.
// Thread-safe.
#include <optional>
#include <string>

namespace kit {

class Keychain {
 public:
  // nullopt when there is no such item.
  static std::optional<std::string> get(const std::string& service, const std::string& account);
  // Adds or replaces; false when the file cannot be written (or the secret holds a NUL).
  static bool set(const std::string& service, const std::string& account, const std::string& secret);
  // True when an item was removed; false when there was none or the file cannot be written.
  static bool remove(const std::string& service, const std::string& account);
};

}  // namespace kit
