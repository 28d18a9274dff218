#pragma once
// The app's sandbox: one private root folder holding Documents, Library,
// Library/Caches, Library/Preferences and tmp, as the phone gave each app.
// The root comes from HEARTHLINE_HOME, else the setting "sandbox.home", else
// $XDG_DATA_HOME/hearthline (~/.local/share/hearthline). Everything in it is private:
// folders are made 0700 and files 0600, through the helpers below.
#include <cstdio>
#include <string>
#include <string_view>

namespace kit::paths {

// Makes `root` the sandbox and creates its folders (tests use a fresh temporary root).
void setHome(const std::string& root);
// The sandbox root, chosen and created on first use.
const std::string& home();

std::string documents();
std::string library();
std::string caches();
std::string preferences();
std::string tmp();

// The app's bundled resources (the emoji table, images): the setting
// "resources.dir", else the source tree's resources/ folder.
std::string resources();

// Creates `dir` and each missing parent with mode 0700 (folders that exist keep their
// mode; `dir` itself is made 0700). False when it cannot.
bool makePrivateDirectory(const std::string& dir);
// Opens `path` as std::fopen does with `mode` ("wb", "ab", "wb+", "wbx": write,
// append, also read, only when new), a file it creates being private (0600) from its
// first byte. Null when it cannot (errno says why).
std::FILE* openPrivateFile(const std::string& path, const char* mode);
// Writes `bytes` to `path` (replaced when it exists) as a private file. False when it
// cannot.
bool writePrivateFile(const std::string& path, std::string_view bytes);
// Joins two path pieces with one '/'.
std::string join(const std::string& a, const std::string& b);

}  // namespace kit::paths
