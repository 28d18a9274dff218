/*
 * Builds what command methods send and decodes what multipart uploads get back. Forms and queries
 * are plain values made from their arguments and, for a form, the signed-in user's token. An
 * upload checks its URL, is queued with a serializer wrapping the answer reader, and ends in one
 * of two callbacks; errors cross between the platform's type and the HTTP client's on the way.
 */
#include "platform/CatalogueForms.h"

#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "platform/AnswerReader.h"
#include "platform/HttpConnctionManager.h"
#include "platform/ZUVEncrypt.h"
#include "store/LoginUserUtil.h"

namespace hl::catalogue {

// `keys` is copied last, so an entry named like one of the three fixed ones replaces it. Two keys
// of their own give a form of five entries; a `keys` that is no object adds nothing.
kit::Json terminalForm(std::string_view command, kit::Json keys, Extend extend) {
  kit::Json form = kit::Json::object();
  form["commandtype"] = std::string(command);
  form["extend"] = ZUVEncrypt::extendDES(extend == Extend::AccessToken ? LoginUserUtil::accessToken() : "");
  form["origin"] = std::string(kOrigin);
  if (keys.is_object()) {
    for (auto it = keys.begin(); it != keys.end(); ++it) form[it.key()] = it.value();
  }
  return form;
}

// The "?" is added here, so the address must not bring a query of its own.
Query::Query(std::string address) : m_text(std::move(address)) { m_text += '?'; }

Query& Query::add(std::string_view key, std::string_view value) {
  if (!m_first) m_text += '&';
  m_first = false;
  m_text += key;
  m_text += '=';
  m_text += component(value);
  return *this;
}

std::string component(std::string_view value) { return kit::text::percentEscape(value, "-._~"); }

PlatformError platformError(const kit::net::Error& error) {
  return PlatformError{error.domain, error.code, error.description, error.failureReason, error.statusCode};
}

// The code is narrowed to int, so only codes within int's range survive a round trip.
kit::net::Error clientError(const PlatformError& error) {
  kit::net::Error out;
  out.domain = error.domain;
  out.code = static_cast<int>(error.code);
  out.description = error.description;
  out.failureReason = error.failureReason;
  out.statusCode = error.statusCode;
  return out;
}

kit::net::ResponseSerializer answerSerializer(bool allowFragments) {
  kit::net::ResponseSerializer serializer;
  // The reader checks status and content type itself, as the platform's reader did.
  serializer.minimumStatusCode = 0;
  // The range 0 to 999 leaves the verdict to the reader, which still decodes the body of a bad
  // status.
  serializer.maximumStatusCode = 999;
  serializer.acceptableContentTypes.reset();
  AnswerReader reader(allowFragments);
  // The reader is captured by value, so the closure does not depend on this function's local.
  serializer.reader = [reader](const kit::net::HttpResponse& response) {
    AnswerReader::Result result = reader.read(response.statusCode, response.mimeType, response.body);
    kit::net::ReadResult out;
    // Failure is tested first: a 500 whose body decoded has an envelope too, but only its error is
    // passed on.
    if (std::optional<PlatformError> failure = result.failure()) {
      out.error = clientError(*failure);
    } else {
      out.object = std::move(result.envelope);
    }
    return out;
  };
  return serializer;
}

void postMultipart(HttpConnctionManager& manager, const std::string& url, const kit::Json& fields,
                   std::vector<kit::net::FileData> files, SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Tested before the request is built, so the fields never reach a refused host. The refusal
  // arrives through `failSoon`, after this function has returned.
  if (!HttpConnctionManager::isPlatformURL(url)) {
    failSoon(std::move(failedBolck), PlatformError{std::string(kRequestErrorDomain), kUntrustedHostCode,
                                                   "refused to send a token to " + url, "not a platform host", 0});
    return;
  }
  kit::net::HttpRequest request = manager.requestSerializer().multipartFormRequest(url, fields, files);
  auto operation = manager.HTTPRequestOperation(
      std::move(request),
      [successedBlock = std::move(successedBlock)](const RequestOperationPtr&, const std::optional<kit::Json>& object) {
        // An answer without an object is handed on as JSON null.
        if (successedBlock) successedBlock(object ? *object : kit::Json(nullptr));
      },
      [failedBolck = std::move(failedBolck)](const RequestOperationPtr& operation, const kit::net::Error& error) {
        failedBolck(operation, platformError(error));
      });
  // Set before the operation is queued, since it may start as soon as it is added. Fragments are
  // allowed, so a bare 12 counts as a success.
  operation->setResponseSerializer(answerSerializer(true));
  manager.operationQueue().addOperation(operation);
}

// Posting rather than calling lets the caller finish its own work before the failure arrives. The
// block gets a null operation and must not dereference it.
void failSoon(FailedBolck failedBolck, PlatformError error) {
  kit::RunLoop::main().post(
      [failedBolck = std::move(failedBolck), error = std::move(error)] { failedBolck(nullptr, error); });
}

PlatformError requestError(std::string description) {
  return PlatformError{std::string(kRequestErrorDomain), -1, description, "the request could not be formed", 0};
}

}  // namespace hl::catalogue
