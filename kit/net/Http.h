#pragma once
// Plain values of the HTTP client: header fields, requests, responses, errors and
// the outcome of an answer reader. Values only; safe to copy between threads.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/foundation/Json.h"

namespace kit::net {

// --- Errors -------------------------------------------------------------------------
// Transport errors carry the URL loading codes the platform used, so callers that
// look at a code (-1016 for content that cannot be decoded, -999 for a cancelled
// request) see the numbers they expect.
inline constexpr std::string_view kURLErrorDomain = "kit.net.URLError";
inline constexpr std::string_view kSerializationErrorDomain = "kit.net.ResponseSerialization";
inline constexpr std::string_view kJSONErrorDomain = "kit.net.JSONReading";
inline constexpr int kErrorJSONCorrupt = 3840;

enum ErrorCode : int {
  kErrorUnknown = -1,
  kErrorCancelled = -999,
  kErrorBadURL = -1000,
  kErrorTimedOut = -1001,
  kErrorUnsupportedURL = -1002,
  kErrorCannotFindHost = -1003,
  kErrorCannotConnectToHost = -1004,
  kErrorNetworkConnectionLost = -1005,
  kErrorNotConnectedToInternet = -1009,
  kErrorBadServerResponse = -1011,
  kErrorCannotDecodeContentData = -1016,
};

struct Error {
  std::string domain;
  int code = 0;
  std::string description;
  std::string failureReason;
  int statusCode = 0;  // the response's status when there was one

  static Error make(std::string_view domain, int code, std::string description, std::string failureReason = {});
};

// --- Header fields ---------------------------------------------------------------------
// Names compare without regard to case, as HTTP says; the first spelling set is kept.
class HeaderFields {
 public:
  void set(std::string_view name, std::string value);  // replaces any field of that name
  void remove(std::string_view name);
  std::optional<std::string> get(std::string_view name) const;
  bool has(std::string_view name) const { return get(name).has_value(); }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return m_fields; }
  bool empty() const { return m_fields.empty(); }

 private:
  std::vector<std::pair<std::string, std::string>> m_fields;
};

// --- Requests -------------------------------------------------------------------------
// One part of a multipart/form-data body: a plain field (no file name, no type) or a
// file part.
struct FormPart {
  std::string name;
  std::string data;
  std::optional<std::string> fileName;
  std::optional<std::string> mimeType;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HeaderFields headers;
  std::string body;                              // sent as is when `multipart` is empty
  std::optional<std::vector<FormPart>> multipart;  // multipart/form-data, parts in order
  double timeoutInterval = 60.0;                 // seconds without progress before failing
  // Seconds from the transfer's start to its end; past them it fails with
  // kErrorTimedOut however its bytes keep coming. 0: no limit.
  double overallTimeout = 0;
  // Connects only to public addresses (PublicAddress.h), whatever the host's name
  // or spelling resolves to, on a connection of its own: for addresses that outside
  // content names.
  bool publicAddressesOnly = false;
};

// --- Responses --------------------------------------------------------------------------
struct HttpResponse {
  int statusCode = 0;
  std::string url;
  HeaderFields headers;
  std::string mimeType;  // the Content-Type without parameters, lower case
  std::string body;
};

// What an answer reader gives back: an object (or none) and an error (or none). An
// error sends the request to its failure callback; otherwise the object, possibly
// none, goes to the success callback.
struct ReadResult {
  std::optional<Json> object;
  std::optional<Error> error;
};

}  // namespace kit::net
