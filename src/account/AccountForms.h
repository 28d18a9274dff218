#pragma once
// The input rules and session keys that the recovery, registration and password
// screens share: what counts as a mobile number, as a password the login accepts
// and as a new password, and how a typed password becomes the form the login sends.
// Free functions; pure, safe on any thread.
#include <string>
#include <string_view>

namespace hl::accountforms {

// User-defaults keys these screens read or write.
inline constexpr const char* KEY_IS_LOGINED = "KEY_IS_LOGINED";
inline constexpr const char* KEY_REMOTEID = "KEY_REMOTEID";
inline constexpr const char* KEY_SENDCODE_TYPE = "KEY_SENDCODE_TYPE";

// Holds somewhere a run of eleven characters: "1", one of "3578|", then nine ASCII
// digits. The text may be longer than the run ("1381234567890" passes); "120…" fails.
bool isMobileNumber(std::string_view text);
// 4 to 16 ASCII letters or digits: what the login screen lets through.
bool isLoginPassword(std::string_view text);
// 6 to 16 ASCII letters or digits: a new password of the recovery.
bool isNewPassword(std::string_view text);
// The upper-case hexadecimal MD5 of the typed text, as the login sends and keeps it.
std::string loginHash(std::string_view password);

}  // namespace hl::accountforms
