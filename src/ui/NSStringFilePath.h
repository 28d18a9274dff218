#pragma once
// File paths in the app's sandbox folders for a file name. Safe on any thread.
#include <optional>
#include <string>
#include <string_view>

namespace hl::FilePath {

// `self` appended as a path component to the Documents, Caches, Library or
// temporary folder.
std::string filePathOfDocuments(std::string_view self);
std::string filePathOfCaches(std::string_view self);
std::string filePathOfLibrary(std::string_view self);
std::string filePathOfTmp(std::string_view self);
// The device's model text: always nullopt.
std::optional<std::string> deviceString(std::string_view self);

}  // namespace hl::FilePath
