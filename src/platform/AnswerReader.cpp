#include "platform/AnswerReader.h"

#include "kit/foundation/Text.h"
#include "platform/DES3Util.h"

namespace hl {
namespace {

// "Text/HTML; charset=UTF-8" -> "text/html".
std::string mimeType(std::string_view contentType) {
  return kit::text::toLowerAscii(kit::text::trim(contentType.substr(0, contentType.find(';'))));
}

PlatformError statusError(int status) {
  return PlatformError{std::string(kClientErrorDomain), kBadServerResponse,
                       "request failed: status " + std::to_string(status), "the answer's status is not 2xx", status};
}

PlatformError contentTypeError(int status, const std::string& type) {
  return PlatformError{std::string(kClientErrorDomain), kCannotDecodeContentData,
                       "request failed: unacceptable content type: " + (type.empty() ? "(none)" : type),
                       "the answer's content type is not one the reader accepts", status};
}

}  // namespace

std::optional<PlatformError> AnswerReader::Result::failure() const {
  if (error) return error;
  if (envelope) return std::nullopt;
  return PlatformError{std::string(kClientErrorDomain), kCannotDecodeContentData, "the answer could not be decoded",
                       "the body is not an enciphered JSON text", 0};
}

AnswerReader::AnswerReader(bool allowFragments) : m_allowFragments(allowFragments) {}

AnswerReader::Result AnswerReader::read(int status, std::string_view contentType, std::string_view body) const {
  Result result;

  // An empty answer without a content type is acceptable; any other answer must
  // declare a type the reader knows, or it is not deciphered at all.
  std::string type = mimeType(contentType);
  if (!(type.empty() && body.empty()) && !m_acceptableContentTypes.contains(type)) {
    result.error = contentTypeError(status, type);
    return result;
  }
  if (!acceptableStatus(status)) result.error = statusError(status);

  // Body bytes as text, deciphered: anything that is not Base64 of ciphertext under
  // key B, or does not give UTF-8, gives no text (DES3Util checks the UTF-8 once;
  // it is not checked again here).
  std::optional<std::string> text = DES3Util::decrypt(body);
  if (!text || *text == " " || text->empty()) return result;

  // A status error stays the request's error; the reader's own error is kept only
  // when there is none.
  auto fail = [&](std::string reason) {
    if (!result.error) {
      result.error = PlatformError{std::string(kJsonErrorDomain), kJsonReadCorrupt, "the answer is not JSON",
                                   std::move(reason), status};
    }
    return result;
  };
  // A raw NUL is never valid JSON, but the parser would take it for the end of the
  // text and accept whatever came before it.
  if (text->find('\0') != std::string::npos) return fail("the text holds a NUL character");
  kit::Json envelope;
  try {
    envelope = kit::Json::parse(*text);
  } catch (const kit::Json::exception& e) {
    // Not only syntax: a number beyond double's range (1e400) is an out_of_range error.
    return fail(e.what());
  }
  if (!m_allowFragments && !envelope.is_object() && !envelope.is_array()) {
    return fail("the JSON text is no object or array and fragments are not allowed");
  }
  result.envelope = std::move(envelope);
  return result;
}

}  // namespace hl
