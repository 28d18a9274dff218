#include "kit/foundation/Keychain.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "kit/foundation/Json.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"

namespace kit {
namespace {

// One lock for the file: every call reads it whole and writes it whole, so two
// threads never interleave a read and a write.
std::mutex g_mutex;

std::string keychainPath() { return paths::join(paths::library(), "Keychain.plist"); }

// The stored items: { service: { account: secret } }. A damaged file is moved aside
// with a warning (never its contents) and reads as empty.
Json loadItems(const std::string& path) {
  std::optional<Json> stored = plist::readOrSetAside(path);
  return stored ? std::move(*stored) : Json::object();
}

bool saveItems(const std::string& path, const Json& items) {
  paths::makePrivateDirectory(std::filesystem::path(path).parent_path().string());
  return plist::writeFile(path, items);
}

}  // namespace

std::optional<std::string> Keychain::get(const std::string& service, const std::string& account) {
  std::lock_guard lock(g_mutex);
  Json items = loadItems(keychainPath());
  auto s = items.find(service);
  if (s == items.end() || !s->is_object()) return std::nullopt;
  auto a = s->find(account);
  if (a == s->end() || !a->is_string()) return std::nullopt;
  return a->get<std::string>();
}

bool Keychain::set(const std::string& service, const std::string& account, const std::string& secret) {
  // The file keeps texts; a NUL would silently cut the secret short.
  if (secret.find('\0') != std::string::npos) return false;
  std::lock_guard lock(g_mutex);
  std::string path = keychainPath();
  Json items = loadItems(path);
  if (!items[service].is_object()) items[service] = Json::object();
  items[service][account] = secret;
  return saveItems(path, items);
}

bool Keychain::remove(const std::string& service, const std::string& account) {
  std::lock_guard lock(g_mutex);
  std::string path = keychainPath();
  Json items = loadItems(path);
  auto s = items.find(service);
  if (s == items.end() || !s->is_object() || s->erase(account) == 0) return false;
  if (s->empty()) items.erase(s);
  return saveItems(path, items);
}

}  // namespace kit
