#pragma once
// Which font families the machine has, so that a screen can choose its own
// fallback for a typeface that is not installed (the text measuring and drawing
// otherwise fall back to the system family by themselves). Thread-safe.
#include <string>

namespace kit {

// Whether a family of that name is installed (case-insensitive). The families are
// listed once: fonts are not installed while the app runs.
bool fontFamilyInstalled(const std::string& family);

}  // namespace kit
