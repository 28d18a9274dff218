/*
 * Turns the IM service's parsed JSON replies into values QuvImKit can act on, and supplies the
 * serializer setup for those replies. Each reader first rejects a missing or non-object reply,
 * then reports failure through its return value: a result of -1 or an empty optional. The readers
 * share no state and need no call order.
 */
#include "im/net/QuvImAnswers.h"

#include <cerrno>
#include <cstdlib>

#include "im/HOZUtil.h"
#include "kit/net/Serializers.h"

namespace hl::im {
namespace {

// A JSON integer, a number without a fraction, or text that is exactly the decimal
// form of its own integer value.
bool imAnswerIsWholeNumber(const kit::Json& value) {
  if (value.is_number_integer()) return true;
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The range test must come first, since casting a double outside long long's range is
    // undefined; NaN fails it too.
    return d >= -9.2e18 && d <= 9.2e18 && d == static_cast<double>(static_cast<long long>(d));
  }
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  // Twenty characters fit the longest 64-bit value, a sign and 19 digits.
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an older error would reject a good
  // number.
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  // "-1" survives the round trip and counts as a number; "007" comes back as "7" and does not.
  return std::to_string(parsed) == text;
}

}  // namespace

kit::net::ResponseSerializer QuvImAnswerReader() {
  kit::net::ResponseSerializer serializer = kit::net::ResponseSerializer::json();
  serializer.acceptableContentTypes =
      std::set<std::string>{"application/json", "text/json", "text/javascript", "text/html"};
  return serializer;
}

QuvLoginAnswer QuvReadLoginAnswer(const std::optional<kit::Json>& answer) {
  QuvLoginAnswer read;
  // Without "result" the answer is not usable: it must not read as an accepted login
  // of user 0 with an empty identity.
  if (!answer || !answer->is_object()) return read;
  auto result = answer->find("result");
  if (result == answer->end() || result->is_null()) return read;
  read.result = HOZUtil::GetDicInt(*answer, "result");
  // A refusal carries only its code; the other fields keep their defaults.
  if (read.result != 0) return read;
  if (auto it = answer->find("sessionid"); it != answer->end() && it->is_string()) read.sessionid = it->get<std::string>();
  if (auto it = answer->find("identification"); it != answer->end() && it->is_string())
    read.identification = it->get<std::string>();
  read.userid = HOZUtil::GetDicInt(*answer, "userid");
  read.prefix = HOZUtil::GetDicString(*answer, "prefix");
  const std::string identity = read.identification.value_or("");
  // With prefix "ab_", "ab_17" gives "17"; an identity that doesn't start with the prefix stays
  // whole.
  read.userIdf = !read.prefix.empty() && identity.rfind(read.prefix, 0) == 0 ? identity.substr(read.prefix.size())
                                                                             : identity;
  return read;
}

std::optional<std::int32_t> QuvReadServerTime(const std::optional<kit::Json>& answer) {
  if (!answer || !answer->is_object()) return std::nullopt;
  const std::int32_t time = HOZUtil::GetDicInt(*answer, "time");
  // QuvImKit subtracts device time from this value, so a zero let through would shift its clock by
  // decades.
  if (time <= 0) return std::nullopt;
  return time;
}

std::optional<std::string> QuvReadUploadUrl(const std::optional<kit::Json>& answer,
                                            const std::string& httpServerAddress) {
  if (!answer || !answer->is_object()) return std::nullopt;
  auto result = answer->find("result");
  // Checked before the string test, or the error text "-1" would become a URL ending in "/-1".
  if (result == answer->end() || imAnswerIsWholeNumber(*result)) return std::nullopt;
  if (!result->is_string() || result->get_ref<const std::string&>().empty()) return std::nullopt;
  return "http://" + httpServerAddress + "/" + result->get<std::string>();
}

}  // namespace hl::im
