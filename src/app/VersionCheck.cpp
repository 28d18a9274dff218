/*
 * Builds the form that asks the platform for the newest version and turns the answer's data into
 * an Answer. Both directions use the configured bundle version: form sends it, and read compares
 * it with the answer's versionCode.
 */
#include "app/VersionCheck.h"

#include "kit/foundation/Config.h"
#include "kit/foundation/UserDefaults.h"
#include "platform/DataBaseModel.h"
#include "platform/ZUVEncrypt.h"
#include "store/LoginUserUtil.h"

namespace hl::VersionCheck {
namespace {

// A version text as a whole number; 0 when it is none.
long long versionNumber(const std::string& text) {
  try {
    // Reading stops at the first character that is no digit, so "12b" gives 12; a text without a
    // leading number, or one out of range, throws and becomes 0.
    return std::stoll(text);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

std::string deviceNumber() { return LoginUserUtil::userLoginSelectType() == "1" ? "i01" : "i02"; }

std::optional<kit::Json> form(const std::string& deviceNumber) {
  const std::string account = kit::UserDefaults::standard().stringForKey("account").value_or("");
  const kit::Json skipped = kit::Config::shared().value("settings.versionCheckSkippedAccounts");
  if (skipped.is_array()) {
    for (const auto& entry : skipped) {
      // The account must match an entry exactly; entries that are no text are passed over.
      if (entry.is_string() && entry.get<std::string>() == account) return std::nullopt;
    }
  }
  return kit::Json{{"commandtype", "uploadversion"},
                   {"clientinfo", "PW," + kit::Config::shared().string("app.bundleVersion") + "," + deviceNumber},
                   {"extend", ZUVEncrypt::extendDES(LoginUserUtil::accessToken())},
                   {"origin", "l76s73w82"}};
}

Answer read(const kit::Json& data) {
  // A field without a value reads as an empty text.
  auto field = [&](const char* key) { return DictStringForKey(data, key).value_or(std::string()); };
  Answer answer;
  answer.isCurrent =
      versionNumber(kit::Config::shared().string("app.bundleVersion")) == versionNumber(field("versionCode"));
  answer.update = field("update");
  answer.forceUpdate = field("forceUpdate");
  answer.url = field("url");
  return answer;
}

}  // namespace hl::VersionCheck
