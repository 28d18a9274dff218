#pragma once
// Readers of the IM HTTP service's answers: the body of any answer (JSON with the
// service's content types, an empty body read as none), the login answer, the
// clock answer and the upload answer. Pure functions, safe on any thread; none of
// them throws, whatever the bytes.
#include <cstdint>
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace kit::net {
struct ResponseSerializer;
}

namespace hl::im {

// Statuses 200 to 299; "application/json", "text/json", "text/javascript" and
// "text/html"; a JSON array or object, or none for an empty body or a single space.
kit::net::ResponseSerializer QuvImAnswerReader();

// What a login answer says.
struct QuvLoginAnswer {
  // -1 no usable answer (none, no object, no "result"); 0 accepted; else refused.
  std::int32_t result = -1;
  std::int32_t userid = 0;
  std::optional<std::string> identification;
  std::optional<std::string> sessionid;
  std::string prefix;   // "" when missing or no text
  std::string userIdf;  // the identification without the prefix
};
QuvLoginAnswer QuvReadLoginAnswer(const std::optional<kit::Json>& answer);

// The server's clock from a clock answer: "time" when it is above 0.
std::optional<std::int32_t> QuvReadServerTime(const std::optional<kit::Json>& answer);

// The file's URL from an upload answer: "http://<address>/<result>"; none when the
// answer is no object, has no usable "result", or "result" is a whole number (an
// error code, also as text such as "-1").
std::optional<std::string> QuvReadUploadUrl(const std::optional<kit::Json>& answer, const std::string& httpServerAddress);

}  // namespace hl::im
