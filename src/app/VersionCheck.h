#pragma once
// The "uploadversion" check that the tab bar and the settings share: the form for
// the signed-in role and the reading of the platform's answer. Free functions;
// main thread (they read the user defaults and the settings).
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl::VersionCheck {

// "i01" for the teacher side (login select type "1"), "i02" otherwise.
std::string deviceNumber();

// The form that asks for the newest version ("clientinfo" is "PW", the bundle
// version and `deviceNumber`); nullopt for the accounts the check skips (the
// setting settings.versionCheckSkippedAccounts).
std::optional<kit::Json> form(const std::string& deviceNumber);

// The `data` of a successful answer, its values read as texts.
struct Answer {
  bool isCurrent = false;  // versionCode equals the bundle version, both as integers
  std::string update;
  std::string forceUpdate;
  std::string url;
};
Answer read(const kit::Json& data);

}  // namespace hl::VersionCheck
