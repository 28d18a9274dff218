/*
 * Builds requests from parameters and turns responses into an object, an error or both. A request
 * starts from a copy of the default headers, then gets its parameters in the URL, in a form body
 * or as multipart parts. On the way back read() calls validate() first, then the reader if the
 * content type was accepted, and merges the two verdicts. HeaderFields keeps fields in insertion
 * order and finds them by a linear, case-blind search.
 */
#include "kit/net/Serializers.h"

#include <exception>

#include "kit/foundation/Text.h"
#include "kit/net/FormEncoding.h"

namespace kit::net {

Error Error::make(std::string_view domain, int code, std::string description, std::string failureReason) {
  Error e;
  e.domain = std::string(domain);
  e.code = code;
  e.description = std::move(description);
  e.failureReason = std::move(failureReason);
  return e;
}

// --- HeaderFields ---------------------------------------------------------------------

namespace {
// Field names compare without regard to ASCII case (and without copying them).
bool sameName(std::string_view a, std::string_view b) {
  // Written out rather than using tolower, so the result doesn't depend on the locale and bytes
  // above 127 are left alone.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
}  // namespace

void HeaderFields::set(std::string_view name, std::string value) {
  for (auto& field : m_fields) {
    if (sameName(field.first, name)) {
      // Replaces the value in place; the field keeps its position and the spelling of its name
      // from the first set(). After "Content-type", setting "Content-Type" changes only the value.
      field.second = std::move(value);
      return;
    }
  }
  m_fields.emplace_back(std::string(name), std::move(value));
}

void HeaderFields::remove(std::string_view name) {
  std::erase_if(m_fields, [&](const auto& field) { return sameName(field.first, name); });
}

std::optional<std::string> HeaderFields::get(std::string_view name) const {
  for (const auto& field : m_fields) {
    if (sameName(field.first, name)) return field.second;
  }
  return std::nullopt;
}

// --- RequestSerializer ------------------------------------------------------------------

RequestSerializer::RequestSerializer() = default;

HttpRequest RequestSerializer::requestWithMethod(std::string_view method, const std::string& url,
                                                 const Json& parameters) const {
  HttpRequest request;
  request.method = std::string(method);
  request.url = url;
  request.headers = m_headers;
  std::string query = queryString(parameters);
  // The comparison is exact, so a method in lower case takes the body branch.
  if (method == "GET" || method == "HEAD" || method == "DELETE") {
    if (!query.empty()) request.url += (url.find('?') == std::string::npos ? "?" : "&") + query;
  } else {
    // Set even when the parameters are empty and the body is too. The lookup ignores case, so a
    // default "Content-type" counts.
    if (!request.headers.has("Content-Type")) {
      request.headers.set("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    }
    request.body = std::move(query);
  }
  return request;
}

HttpRequest RequestSerializer::multipartFormRequest(const std::string& url, const Json& parameters,
                                                    const std::vector<FileData>& files) const {
  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers = m_headers;
  // The transfer writes its own multipart Content-Type with the boundary it chose.
  request.headers.remove("Content-Type");
  std::vector<FormPart> parts;
  // The empty file name and type mark a plain field, as opposed to the file parts added next.
  for (auto& pair : formPairs(parameters)) parts.push_back({std::move(pair.key), std::move(pair.value), {}, {}});
  for (const auto& file : files) parts.push_back({file.name, file.data, file.fileName, file.mimeType});
  request.multipart = std::move(parts);
  return request;
}

// --- ResponseSerializer -------------------------------------------------------------------

ResponseSerializer ResponseSerializer::http() { return ResponseSerializer{}; }

ResponseSerializer ResponseSerializer::json(bool allowFragments) {
  ResponseSerializer s;
  s.acceptableContentTypes = std::set<std::string>{"application/json", "text/json", "text/javascript"};
  // The flag is captured by value, so the reader works in any copy of the serializer. A blank body
  // gives neither object nor error, which counts as success.
  s.reader = [allowFragments](const HttpResponse& response) -> ReadResult {
    // A body of one space was the platform's way of saying "no content".
    if (response.body.empty() || response.body == " ") return {};
    return parseJSON(response.body, allowFragments);
  };
  return s;
}

std::optional<Error> ResponseSerializer::validate(const HttpResponse& response) const {
  // An empty body passes whatever its type, since there is nothing to decode. The type must match
  // a set entry exactly. This test comes before the status, so a 500 with an HTML page is reported
  // to a JSON caller as a content type error, with 500 in statusCode.
  if (acceptableContentTypes && !acceptableContentTypes->contains(response.mimeType) && !response.body.empty()) {
    Error e = Error::make(kSerializationErrorDomain, kErrorCannotDecodeContentData,
                          "Request failed: unacceptable content-type: " + response.mimeType);
    e.statusCode = response.statusCode;
    return e;
  }
  if (response.statusCode < minimumStatusCode || response.statusCode > maximumStatusCode) {
    Error e = Error::make(kSerializationErrorDomain, kErrorBadServerResponse,
                          "Request failed: status " + std::to_string(response.statusCode));
    e.statusCode = response.statusCode;
    return e;
  }
  return std::nullopt;
}

ReadResult ResponseSerializer::read(const HttpResponse& response) const {
  std::optional<Error> invalid = validate(response);
  // Only a wrong content type stops here; a bad status goes on, so that the object in an error
  // answer can still be read.
  if (invalid && invalid->code == kErrorCannotDecodeContentData) return {std::nullopt, invalid};
  ReadResult result;
  // The reader runs on the client's worker thread: whatever it throws ends this
  // request, never the process.
  if (reader) {
    try {
      result = reader(response);
    } catch (const std::exception& e) {
      // Starts from an empty result so that no object accompanies the error.
      result = ReadResult{};
      result.error = Error::make(kSerializationErrorDomain, kErrorCannotDecodeContentData, "The data couldn't be read.",
                                 e.what());
    }
  }
  // A bad status wins over whatever the reader found: the request fails either way.
  if (invalid) result.error = invalid;
  return result;
}

ReadResult parseJSON(std::string_view text, bool allowFragments) {
  ReadResult result;
  try {
    Json value = Json::parse(text);
    // Checked after parsing, so malformed text reports the parser's message, while a valid "12"
    // reports the missing option.
    if (!allowFragments && !value.is_object() && !value.is_array()) {
      result.error = Error::make(kJSONErrorDomain, kErrorJSONCorrupt, "The data couldn't be read.",
                                 "JSON text did not start with array or object and option to allow fragments not set.");
      return result;
    }
    result.object = std::move(value);
  } catch (const Json::exception& e) {
    result.error = Error::make(kJSONErrorDomain, kErrorJSONCorrupt, "The data couldn't be read.", e.what());
  }
  return result;
}

}  // namespace kit::net
