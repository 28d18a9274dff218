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
  if (text.size() != 11 || text.front() != '1') return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool isLoginPassword(std::string_view text) { return lettersOrDigits(text, 4, 16); }

bool isNewPassword(std::string_view text) { return lettersOrDigits(text, 6, 16); }

std::string loginHash(std::string_view password) { return kit::text::toUpperAscii(ZUVEncrypt::ZUVmd5(password)); }

}  // namespace hl::accountforms
