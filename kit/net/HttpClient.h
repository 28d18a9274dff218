#pragma once
// The HTTP request-operation client: a base URL, a request serializer, a response
// serializer and an operation queue. Request methods build an operation, add it to
// the queue and return it; callbacks run on the main run loop. Meant to be
// subclassed by a service's own request manager. Configure it on one thread before
// sending; sending is main-thread use.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/net/OperationQueue.h"
#include "kit/net/RequestOperation.h"
#include "kit/net/Serializers.h"

namespace kit::net {

class HttpClient {
 public:
  using Success = RequestOperation::Success;
  using Failure = RequestOperation::Failure;

  explicit HttpClient(std::string baseURL = {});
  virtual ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // --- Configuration --------------------------------------------------------------------
  const std::string& baseURL() const { return m_baseURL; }
  RequestSerializer& requestSerializer() { return m_requestSerializer; }
  void setRequestSerializer(RequestSerializer serializer) { m_requestSerializer = std::move(serializer); }
  ResponseSerializer& responseSerializer() { return m_responseSerializer; }
  void setResponseSerializer(ResponseSerializer serializer) { m_responseSerializer = std::move(serializer); }
  OperationQueue& operationQueue() { return m_queue; }

  // `urlString` resolved against the base URL: an absolute URL stays as it is, a
  // path beginning with "/" replaces the base's path, any other relative reference
  // is resolved under the base's path. Without a base URL, or when the text cannot
  // be read as a URL reference, the text comes back unchanged (and the transfer
  // fails with kErrorBadURL).
  std::string resolveURL(const std::string& urlString) const;
  // The host of an absolute URL, lower case; nullopt when there is none.
  static std::optional<std::string> hostOf(const std::string& url);

  // --- Requests ------------------------------------------------------------------------------
  // An operation for `request` with the client's response serializer; not started.
  std::shared_ptr<RequestOperation> HTTPRequestOperation(HttpRequest request, Success success, Failure failure) const;

  // These resolve `urlString`, serialise `parameters` and queue the operation.
  std::shared_ptr<RequestOperation> GET(const std::string& urlString, const Json& parameters, Success success,
                                        Failure failure);
  std::shared_ptr<RequestOperation> POST(const std::string& urlString, const Json& parameters, Success success,
                                         Failure failure);
  // multipart/form-data: the parameters as fields, then `files`.
  std::shared_ptr<RequestOperation> POST(const std::string& urlString, const Json& parameters,
                                         const std::vector<FileData>& files, Success success, Failure failure);

  // Cancels every operation of the queue.
  void cancelAllOperations() { m_queue.cancelAllOperations(); }

 private:
  static std::string resolveAgainstBase(const std::string& baseURL, const std::string& urlString);

  std::string m_baseURL;
  RequestSerializer m_requestSerializer;
  ResponseSerializer m_responseSerializer = ResponseSerializer::json();
  OperationQueue m_queue;
};

}  // namespace kit::net
