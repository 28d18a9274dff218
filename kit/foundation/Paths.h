#pragma once
// The app's sandbox: one private root folder holding Documents, Library,
// Library/Caches, Library/Preferences and tmp, as the phone gave each app.
// The root comes from HEARTHLINE_HOME, else the setting "sandbox.home", else
// $XDG_DATA_HOME/hearthline (~/.local/share/hearthline). Folders are made 0700.
#include <string>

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

// Creates `dir` and its parents with mode 0700. False when it cannot.
bool makePrivateDirectory(const std::string& dir);
// Joins two path pieces with one '/'.
std::string join(const std::string& a, const std::string& b);

}  // namespace kit::paths
