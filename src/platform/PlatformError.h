#pragma once
// The error that a failed platform request carries to its failure callback: where
// it came from (domain), a numeric code in that domain, and texts for the log.
// A plain value; made on the HTTP client's worker thread, read on the main thread.
#include <string>
#include <string_view>

namespace hl {

struct PlatformError {
  std::string domain;
  long code = 0;
  std::string description;
  std::string failureReason;
  int statusCode = 0;  // the answer's HTTP status when there was an answer, else 0

  friend bool operator==(const PlatformError&, const PlatformError&) = default;
};

// Errors of the HTTP client and its answer reader.
inline constexpr std::string_view kClientErrorDomain = "hl.client";
// The answer's status is outside 200 to 299.
inline constexpr long kBadServerResponse = -1011;
// The answer's content type is not one the reader accepts, or its text is not UTF-8.
inline constexpr long kCannotDecodeContentData = -1016;

// Errors of the JSON reader.
inline constexpr std::string_view kJsonErrorDomain = "hl.json";
inline constexpr long kJsonReadCorrupt = 3840;

}  // namespace hl
