/*
 * Builds request operations and puts them on the client's queue. Each sending method follows one
 * path: the address is resolved against the base, the request serializer makes the request, an
 * operation is created with the response serializer and callbacks, and it is queued and returned.
 * Address work goes through libcurl's URL parser, with the last answer remembered per thread.
 * Those memories belong to the thread and not to a client, so clients on one thread share them.
 */
#include "kit/net/HttpClient.h"

#include <curl/curl.h>

#include "kit/foundation/Text.h"

namespace kit::net {

HttpClient::HttpClient(std::string baseURL) : m_baseURL(std::move(baseURL)) {}

HttpClient::~HttpClient() = default;

std::string HttpClient::resolveURL(const std::string& urlString) const {
  if (m_baseURL.empty()) return urlString;
  // Most requests go to the address of the one before: the last resolution is kept
  // (per thread) instead of parsing both addresses again.
  thread_local std::string lastBase, lastInput, lastResolved;
  // The base is compared too, because another client on this thread may have filled these
  // variables. It also keeps the initial empty values from matching an empty address, since the
  // base is not empty here.
  if (urlString == lastInput && m_baseURL == lastBase) return lastResolved;
  std::string resolved = resolveAgainstBase(m_baseURL, urlString);
  lastBase = m_baseURL;
  lastInput = urlString;
  lastResolved = resolved;
  return resolved;
}

std::string HttpClient::resolveAgainstBase(const std::string& baseURL, const std::string& urlString) {
  CURLU* url = curl_url();
  if (!url) return urlString;
  std::string resolved = urlString;
  // An absolute address replaces the base whole: the base is not parsed for it.
  bool absolute = urlString.starts_with("http://") || urlString.starts_with("https://");
  if ((absolute || curl_url_set(url, CURLUPART_URL, baseURL.c_str(), 0) == CURLUE_OK) &&
      curl_url_set(url, CURLUPART_URL, urlString.c_str(), 0) == CURLUE_OK) {
    char* text = nullptr;
    if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text) resolved = text;
    // The text is allocated by curl and has been copied by now; it must go back through curl_free,
    // which accepts null.
    curl_free(text);
  }
  curl_url_cleanup(url);
  return resolved;
}

std::optional<std::string> HttpClient::hostOf(const std::string& url) {
  // The host of the last address asked about is kept (per thread): each request asks
  // about its own address, most often the one before's.
  thread_local std::string lastURL;
  thread_local std::optional<std::string> lastHost;
  // Tells a filled memory from a fresh one, whose empty address would otherwise match an empty
  // input.
  thread_local bool known = false;
  if (known && url == lastURL) return lastHost;
  CURLU* handle = curl_url();
  // Returns without storing anything, so a failed allocation is not remembered as an address
  // without a host.
  if (!handle) return std::nullopt;
  std::optional<std::string> host;
  char* text = nullptr;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(handle, CURLUPART_HOST, &text, 0) == CURLUE_OK && text) {
    host = text::toLowerAscii(text);
  }
  curl_free(text);
  curl_url_cleanup(handle);
  lastURL = url;
  // An address that does not parse, such as a relative one, is remembered as well, with no host as
  // its answer.
  lastHost = host;
  known = true;
  return host;
}

// Does not touch the queue, so the caller decides whether and when the operation runs. The
// callbacks are attached here, before it can be started.
std::shared_ptr<RequestOperation> HttpClient::HTTPRequestOperation(HttpRequest request, Success success,
                                                                   Failure failure) const {
  auto operation = RequestOperation::create(std::move(request), m_responseSerializer);
  operation->setCompletionBlock(std::move(success), std::move(failure));
  return operation;
}

std::shared_ptr<RequestOperation> HttpClient::GET(const std::string& urlString, const Json& parameters,
                                                  Success success, Failure failure) {
  auto operation = HTTPRequestOperation(m_requestSerializer.requestWithMethod("GET", resolveURL(urlString), parameters),
                                        std::move(success), std::move(failure));
  // Queued last, when request and callbacks are complete, so even a transfer that ends at once
  // finds its callbacks. The returned pointer shares ownership with the caller.
  m_queue.addOperation(operation);
  return operation;
}

std::shared_ptr<RequestOperation> HttpClient::POST(const std::string& urlString, const Json& parameters,
                                                   Success success, Failure failure) {
  auto operation = HTTPRequestOperation(
      m_requestSerializer.requestWithMethod("POST", resolveURL(urlString), parameters), std::move(success),
      std::move(failure));
  m_queue.addOperation(operation);
  return operation;
}

// Differs from the plain POST in the serializer call alone: the parameters and files go into a
// multipart body. Address, callbacks and queueing work the same way.
std::shared_ptr<RequestOperation> HttpClient::POST(const std::string& urlString, const Json& parameters,
                                                   const std::vector<FileData>& files, Success success,
                                                   Failure failure) {
  auto operation =
      HTTPRequestOperation(m_requestSerializer.multipartFormRequest(resolveURL(urlString), parameters, files),
                           std::move(success), std::move(failure));
  m_queue.addOperation(operation);
  return operation;
}

}  // namespace kit::net
