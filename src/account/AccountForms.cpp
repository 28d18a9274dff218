#include "account/AccountForms.h"

#include "kit/foundation/Text.h"
#include "platform/ZUVEncrypt.h"

namespace hl::accountforms {
namespace {

bool lettersOrDigits(std::string_view text, std::size_t least, std::size_t most) {
  if (text.size() < least || text.size() > most) return false;
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!digit && !letter) return false;
  }
  return true;
}

}  // namespace

bool isMobileNumber(std::string_view text) {
  // The pattern 1[3|5|7|8|][0-9]{9} found anywhere in the text: the bars belong to
  // the class as written, and a longer text holding such a run passes, since the
  // platform's code check has the last word on the number. Bytes are compared; a
  // multi-byte character has no ASCII byte, so no run is found inside one.
  constexpr std::size_t kRunLength = 11;
  constexpr std::string_view kSecondDigits = "3578|";
  if (text.size() < kRunLength) return false;
  for (std::size_t start = 0; start + kRunLength <= text.size(); ++start) {
    if (text[start] != '1' || kSecondDigits.find(text[start + 1]) == std::string_view::npos) continue;
    bool digits = true;
    for (std::size_t i = start + 2; i < start + kRunLength && digits; ++i) digits = text[i] >= '0' && text[i] <= '9';
    if (digits) return true;
  }
  return false;
}

bool isLoginPassword(std::string_view text) { return lettersOrDigits(text, 4, 16); }

bool isNewPassword(std::string_view text) { return lettersOrDigits(text, 6, 16); }

std::string loginHash(std::string_view password) { return kit::text::toUpperAscii(ZUVEncrypt::ZUVmd5(password)); }

}  // namespace hl::accountforms
