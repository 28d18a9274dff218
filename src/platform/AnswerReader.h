#pragma once
// The answer reader of the platform's requests: checks status and content type,
// deciphers the Base64 3DES body (key B) and parses the JSON envelope inside. The
// HTTP client runs it on its worker thread before the main-thread callbacks; one
// reader may serve several threads (it holds only its settings).
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "kit/foundation/Json.h"
#include "platform/PlatformError.h"

namespace hl {

class AnswerReader {
 public:
  struct Result {
    // The decoded envelope; nullopt is nil: the body did not decipher, was empty
    // or was the single space of an empty answer, or reading failed.
    std::optional<kit::Json> envelope;
    // Set when the request must fail: an unacceptable content type (code -1016,
    // nothing deciphered), a status outside 200 to 299 (code -1011; the body is
    // still decoded), or deciphered text that is not JSON (the JSON reader's error).
    std::optional<PlatformError> error;

    // Whether there is an envelope to hand to a success callback. A result with no
    // error and no envelope is an answer that could not be decoded; it must not
    // read as success (ret 0).
    bool decoded() const { return envelope.has_value() && !error; }

    // What the failure callback receives: the error when there is one, an
    // undecodable-answer error (code -1016) when there is no envelope, nullopt when
    // the answer decoded.
    std::optional<PlatformError> failure() const;
  };

  // allowFragments: accept a JSON text whose top level is no object or array (the
  // request manager's reader does; fresh client readers do not).
  explicit AnswerReader(bool allowFragments = false);

  // Decodes one answer. `contentType` is the header's value (parameters such as
  // "; charset=" are ignored, and so is the charset itself: bodies are UTF-8).
  Result read(int status, std::string_view contentType, std::string_view body) const;

  bool allowFragments() const { return m_allowFragments; }
  const std::set<std::string>& acceptableContentTypes() const { return m_acceptableContentTypes; }
  static bool acceptableStatus(int status) { return status >= 200 && status <= 299; }

 private:
  bool m_allowFragments{false};
  std::set<std::string> m_acceptableContentTypes{"application/json", "text/json", "text/javascript", "text/plain"};
};

}  // namespace hl
