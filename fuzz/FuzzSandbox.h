#pragma once
// A private home folder for targets whose readers write files (media of messages,
// stores): made under the temporary folder at start, removed at exit. The log is
// silenced, since the console would slow every run down.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace hl::fuzz {

inline std::string& sandboxRoot() {
  static std::string root;
  return root;
}

inline void useTemporarySandbox() {
  std::string root = (std::filesystem::temp_directory_path() / "hearthline-fuzz-XXXXXX").string();
  if (!mkdtemp(root.data())) std::abort();
  sandboxRoot() = root;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(sandboxRoot(), ec);
  });
  kit::paths::setHome(root);
  kit::log::setSink([](const std::string&) {});
}

// Removes a file a run wrote, when there is one.
inline void removeWrittenFile(const std::optional<std::string>& path) {
  std::error_code ec;
  if (path) std::filesystem::remove(*path, ec);
}

}  // namespace hl::fuzz
