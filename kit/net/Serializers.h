#pragma once
// How the HTTP client turns parameters into requests (RequestSerializer) and
// responses into objects (ResponseSerializer). A client owns one of each; copies
// are plain values, so an operation keeps the serializers it was made with.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kit/net/Http.h"

namespace kit::net {

// A file part of a multipart body: part name, file name, MIME type and bytes.
struct FileData {
  std::string name;
  std::string fileName;
  std::string mimeType;
  std::string data;
};

// The plain form serializer: default header fields on every request, parameters
// form-encoded into the query (GET, HEAD, DELETE) or the body (other methods).
class RequestSerializer {
 public:
  RequestSerializer();

  // Default header fields, set on every request this serializer makes.
  void setValue(std::string value, std::string_view headerField) { m_headers.set(headerField, std::move(value)); }
  const HeaderFields& HTTPRequestHeaders() const { return m_headers; }

  // A request for `url` with `parameters` encoded. A body request gets
  // "application/x-www-form-urlencoded; charset=utf-8" unless a default header
  // already names a Content-Type.
  HttpRequest requestWithMethod(std::string_view method, const std::string& url, const Json& parameters) const;
  // A multipart/form-data POST: one field per parameter pair (form order), then the
  // file parts in the given order. The Content-Type (with its boundary) is the
  // multipart one whatever the default headers say.
  HttpRequest multipartFormRequest(const std::string& url, const Json& parameters,
                                   const std::vector<FileData>& files) const;

 private:
  HeaderFields m_headers;
};

// Validates a response and reads its body. Statuses outside the acceptable range fail
// with kErrorBadServerResponse (-1011) but the body is still read; a content type
// outside the acceptable set fails with kErrorCannotDecodeContentData (-1016) and the
// body is not read. The reader runs on the client's network thread, never on the main
// run loop.
struct ResponseSerializer {
  using Reader = std::function<ReadResult(const HttpResponse&)>;

  int minimumStatusCode = 200;
  int maximumStatusCode = 299;
  std::optional<std::set<std::string>> acceptableContentTypes;  // none: any type
  Reader reader;  // empty: no object

  // Any content type, statuses 200 to 299, no object (callers read the text).
  static ResponseSerializer http();
  // "application/json", "text/json", "text/javascript"; parses JSON, with or
  // without top-level values other than arrays and objects.
  static ResponseSerializer json(bool allowFragments = false);

  std::optional<Error> validate(const HttpResponse& response) const;
  ReadResult read(const HttpResponse& response) const;
};

// Parses `text` as JSON. Without `allowFragments` only arrays and objects are
// accepted. A parse error is kErrorJSONCorrupt in kJSONErrorDomain with the parser's
// message as failure reason.
ReadResult parseJSON(std::string_view text, bool allowFragments);

}  // namespace kit::net
