#pragma once
// What the command methods of the request manager share: the terminal request
// form, query texts whose values are escaped one by one, and the answer handling
// of the uploads that go past the manager's own transports (answer reader, no
// expired-token test, failures with the operation). Free functions; the forms are
// built on the main thread, the reader runs on the HTTP client's worker thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/net/HttpClient.h"
#include "platform/PlatformError.h"

namespace hl {

class FailedBolck;  // HttpConnctionManager.h
class HttpConnctionManager;
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

namespace catalogue {

// The fixed client identification of every terminal form.
inline constexpr std::string_view kOrigin = "l76s73w82";

// Which token a terminal form's `extend` carries: the signed-in user's access token,
// or the empty text for the commands sent before login.
enum class Extend { AccessToken, EmptyToken };

// `commandtype`, `extend` and `origin`, then `keys` (an object of texts).
kit::Json terminalForm(std::string_view command, kit::Json keys = kit::Json::object(),
                       Extend extend = Extend::AccessToken);

// A URL with a query: the address, "?", then "key=value" pairs joined by "&". Each
// value is escaped as one query component, so a value holding "&", "=", "?" or "#"
// stays one value; keys are the command's own and go in as written.
class Query {
 public:
  explicit Query(std::string address);
  Query& add(std::string_view key, std::string_view value);
  const std::string& str() const { return m_text; }

 private:
  std::string m_text;
  bool m_first = true;
};

// One value escaped as a query component (RFC 3986 unreserved characters stay).
std::string component(std::string_view value);

// The platform error of an HTTP client error (the same fields).
PlatformError platformError(const kit::net::Error& error);
kit::net::Error clientError(const PlatformError& error);

// A response serializer over the platform's answer reader: status and content type
// checked, the body deciphered and parsed. An answer that decodes to nothing fails
// (it must not read as success).
kit::net::ResponseSerializer answerSerializer(bool allowFragments);

// An unsigned multipart POST on the manager's queue: one field per pair of `fields`,
// then `files`. The answer reader decodes the answer (no expired-token test); a
// failure gets the operation and the error. A URL outside the platform's hosts is
// refused, since the fields carry a token.
void postMultipart(HttpConnctionManager& manager, const std::string& url, const kit::Json& fields,
                   std::vector<kit::net::FileData> files, SuccessedBlock successedBlock, FailedBolck failedBolck);

// Calls `failedBolck` with no operation and `error` on the next turn of the main run
// loop, as an answer would arrive.
void failSoon(FailedBolck failedBolck, PlatformError error);
// The error of a request that cannot be formed from its arguments.
PlatformError requestError(std::string description);

}  // namespace catalogue
}  // namespace hl
