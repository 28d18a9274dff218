#include "ui/NSStringFilePath.h"

#include "kit/foundation/Paths.h"

namespace hl::FilePath {
namespace {

// The platform's appending of a path component: one "/" between folder and name,
// trailing slashes of the name dropped.
std::string append(const std::string& folder, std::string_view name) {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  if (name.empty() || name == "/") return folder;
  return kit::paths::join(folder, std::string(name));
}

}  // namespace

std::string filePathOfDocuments(std::string_view self) { return append(kit::paths::documents(), self); }
std::string filePathOfCaches(std::string_view self) { return append(kit::paths::caches(), self); }
std::string filePathOfLibrary(std::string_view self) { return append(kit::paths::library(), self); }
std::string filePathOfTmp(std::string_view self) { return append(kit::paths::tmp(), self); }

std::optional<std::string> deviceString(std::string_view) { return std::nullopt; }

}  // namespace hl::FilePath
