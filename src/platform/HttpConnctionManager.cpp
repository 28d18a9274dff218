/*
 * Turns a URL and a JSON form into a request to the platform's servers, and the outcome into a
 * success or failure callback. The form POST variants meet in startPost, the two GET variants in
 * startGet and the uploads in startMultipart. Those three and startContentGetWith first ask
 * refuseUntrustedHost, which fails a token-bearing request before sending when isPlatformURL
 * rejects its address. POSTs and uploads wait in the queue that the constructor limits, while the
 * GETs run beside it. A form POST answered with the expired-session code goes to expiredToken,
 * which sets a flag, shows a mask and has logoutForTokenOutdate run one second later.
 */
#include "platform/HttpConnctionManager.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/FormEncoding.h"
#include "kit/web/WebView.h"
#include "platform/AnswerReader.h"
#include "platform/DES3Util.h"
#include "platform/Envelope.h"
#include "platform/valueCheck.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

constexpr std::string_view kTerminalPath = "/marlipo/api/terminal";
// Keeps its trailing slash because newUrlWithCommandType appends the command name directly.
constexpr std::string_view kTerminalClientPath = "/marlipo/api/terminalClient/";
constexpr int kMaxConcurrentRequests = 5;

// "scheme://host:port" of a server in the settings; the port is left out when 0.
std::string serverAddress(const std::string& server, const char* portKey = "port") {
  const kit::Config& config = kit::Config::shared();
  std::string address = config.string("servers." + server + ".scheme", "http") + "://" +
                        config.string("servers." + server + ".host", "127.0.0.1");
  // With server "classServer" and portKey "secondPort" this reads
  // "servers.classServer.secondPort". isPlatformURL spells the same port keys out, so a renamed or
  // added server has to change in both places.
  std::int64_t port = config.integer("servers." + server + "." + portKey);
  if (port > 0) address += ":" + std::to_string(port);
  return address;
}

PlatformError toPlatformError(const kit::net::Error& error) {
  return PlatformError{error.domain, error.code, error.description, error.failureReason, error.statusCode};
}

// The way back from toPlatformError. An error found by the answer reader passes through here into
// the client and through toPlatformError on its way to the caller, so both functions must carry
// the same five fields.
kit::net::Error toNetError(const PlatformError& error) {
  kit::net::Error out = kit::net::Error::make(error.domain, static_cast<int>(error.code), error.description,
                                              error.failureReason);
  out.statusCode = error.statusCode;
  return out;
}

// An answer that reached the success side without an object: it did not decipher,
// was empty or was not JSON. It must not read as `ret` 0, so the request fails.
PlatformError undecodableAnswer(const RequestOperationPtr& operation) {
  // Status 0 stands for "no response known", when either the operation or its response is null.
  int status = operation && operation->response() ? operation->response()->statusCode : 0;
  return PlatformError{std::string(kClientErrorDomain), kCannotDecodeContentData, "the answer could not be decoded",
                       "the answer did not decipher to JSON", status};
}

// The platform's answer reader as the client's response serializer: it checks the
// status and content type itself, deciphers and parses, on the client's worker
// thread.
kit::net::ResponseSerializer answerReaderSerializer(bool allowFragments) {
  kit::net::ResponseSerializer serializer;
  // The full int range makes the client's own status check pass for a 404 or a 500 too, so such an
  // answer still reaches the reader, which decides on it.
  serializer.minimumStatusCode = std::numeric_limits<int>::min();
  serializer.maximumStatusCode = std::numeric_limits<int>::max();
  serializer.acceptableContentTypes = std::nullopt;
  // Shared, not copied: every request takes a copy of the serializer.
  serializer.reader = [reader = std::make_shared<const AnswerReader>(allowFragments)](
                          const kit::net::HttpResponse& response) {
    AnswerReader::Result result = reader->read(
        response.statusCode, response.headers.get("Content-Type").value_or(response.mimeType), response.body);
    kit::net::ReadResult out;
    // Object and error are carried over independently. A result with neither one ends up as the
    // empty answer that startPost and startMultipart report through undecodableAnswer.
    out.object = std::move(result.envelope);
    if (result.error) out.error = toNetError(*result.error);
    return out;
  };
  return serializer;
}

// Null, an array or a bare value becomes an empty object, so signing and the credential lookup can
// rely on having an object.
kit::Json formOf(const kit::Json& paragram) { return paragram.is_object() ? paragram : kit::Json::object(); }

bool carriesCredentials(const kit::Json& form) {
  for (const char* key : {"extend", "token"}) {
    auto it = form.find(key);
    // A missing key, null and "" count as no credential. Any other value does, even one that is
    // not a string: {"token": ""} gives false, {"token": 0} gives true.
    if (it != form.end() && !(it->is_string() && it->get_ref<const std::string&>().empty()) && !it->is_null()) {
      return true;
    }
  }
  return false;
}

// The port an address reaches: the one written, else its scheme's. The last address
// asked about is kept (per thread), as HttpClient::hostOf keeps its host: every signed
// request asks about its own address, most often the one before's.
std::optional<std::int64_t> platformPortOf(const std::string& url) {
  thread_local std::string lastURL;
  thread_local std::optional<std::int64_t> lastPort;
  thread_local bool known = false;
  // `known` keeps a first question about an empty URL from matching the still untouched cache.
  if (known && url == lastURL) return lastPort;
  CURLU* handle = curl_url();
  // Returns without filling the cache, so the next call for this address tries again.
  if (!handle) return std::nullopt;
  std::optional<std::int64_t> port;
  char* text = nullptr;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(handle, CURLUPART_PORT, &text, CURLU_DEFAULT_PORT) == CURLUE_OK && text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // The whole text must be a number from 1 to 65535; otherwise `port` stays empty and
    // isPlatformURL answers false.
    if (end && *end == '\0' && value > 0 && value <= 65535) port = value;
  }
  // `text` is still null if parsing failed, which curl_free accepts.
  curl_free(text);
  curl_url_cleanup(handle);
  // A failed parse is remembered as well, as an empty port.
  lastURL = url;
  lastPort = port;
  known = true;
  return port;
}

// Whether the listed host `listed` (any case) is `host` (lower case, as hostOf gives it).
bool platformHostIs(std::string_view listed, std::string_view host) {
  // The sizes must be compared first: std::equal takes no end for `host` and would read past it if
  // `listed` were longer. Only A to Z of the listed name are lowered, since `host` already is
  // lower case.
  return listed.size() == host.size() && std::equal(listed.begin(), listed.end(), host.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

kit::Json queryOf(const std::string& url) {
  kit::Json query = kit::Json::object();
  std::size_t mark = url.find('?');
  if (mark == std::string::npos) return query;
  std::size_t end = url.find('#', mark);
  // The length leaves out both the '?' and the '#': with '?' at 10 and '#' at 20 it is 9
  // characters from position 11. Without a '#', npos takes the rest of the text.
  for (auto& [key, value] : kit::net::parseQueryString(
           std::string_view(url).substr(mark + 1, end == std::string::npos ? std::string::npos : end - mark - 1))) {
    query[key] = value;
  }
  return query;
}

}  // namespace

// --- Setup ------------------------------------------------------------------------------------

HttpConnctionManager& HttpConnctionManager::sharedInstance() {
  static HttpConnctionManager manager;
  return manager;
}

// The server addresses are read from the settings here, once for the life of the process.
// isPlatformURL reads the settings at each call, so a change made later would reach that check but
// not these addresses.
HttpConnctionManager::HttpConnctionManager()
    : kit::net::HttpClient(serverAddress("classServer") + "/api/"),
      m_terminalServer(serverAddress("terminal")),
      m_classServer(serverAddress("classServer")),
      m_classServerSecond(serverAddress("classServer", "secondPort")),
      m_contentServer(serverAddress("content")) {
  // The limit covers what is added to this queue, the form POSTs and uploads; GETs are started
  // outside it and do not count.
  operationQueue().setMaxConcurrentOperationCount(kMaxConcurrentRequests);
  kit::net::RequestSerializer serializer;
  serializer.setValue("application/json", "Accept");
  serializer.setValue("application/json", "Content-type");
  setRequestSerializer(std::move(serializer));
  // With fragments allowed an answer may be a bare value instead of an object, which is why the
  // callbacks test is_object before they look up `result`.
  setResponseSerializer(answerReaderSerializer(/*allowFragments=*/true));
}

std::string HttpConnctionManager::terminalAddress() const { return m_terminalServer + std::string(kTerminalPath); }

// The command name is appended unescaped: "abc" gives the terminal address followed by
// "/marlipo/api/terminalClient/abc".
std::string HttpConnctionManager::newUrlWithCommandType(const std::string& commandType) const {
  return m_terminalServer + std::string(kTerminalClientPath) + commandType;
}

// GETs already started go on, because startGet and startContentGetWith do not use this queue.
void HttpConnctionManager::cancelAllReq() { operationQueue().cancelAllOperations(); }

bool HttpConnctionManager::isPlatformURL(const std::string& url) {
  std::optional<std::string> host = HttpClient::hostOf(url);
  if (!host) return false;
  // Read in place: every signed request asks, and a copy of the list cost more than
  // the check.
  const kit::Json& settings = kit::Config::shared().all();
  const auto platform = settings.find("platform");
  // Missing or malformed settings refuse every address, so a broken configuration stops
  // token-bearing requests instead of letting them through.
  if (platform == settings.end() || !platform->is_object()) return false;
  const auto hosts = platform->find("hosts");
  if (hosts == platform->end() || !hosts->is_array()) return false;
  const bool platformHost = std::any_of(hosts->begin(), hosts->end(), [&](const kit::Json& h) {
    // The type test comes first because get_ref throws on an entry that is not a string; such an
    // entry is skipped.
    return h.is_string() && platformHostIs(h.get_ref<const std::string&>(), *host);
  });
  if (!platformHost) return false;
  // Only the platform's servers on it: another port of the same host is another
  // program's.
  const std::optional<std::int64_t> port = platformPortOf(url);
  if (!port) return false;
  const kit::Config& config = kit::Config::shared();
  for (const char* key : {"servers.terminal.port", "servers.classServer.port", "servers.classServer.secondPort",
                          "servers.content.port", "servers.onlineChat.port"}) {
    // The default -1 cannot equal a port, since platformPortOf yields 1 to 65535, so an unset key
    // matches nothing.
    if (config.integer(key, -1) == *port) return true;
  }
  return false;
}

namespace {
// Web views tell the platform's own pages and pictures from others by the same rule
// as tokens.
[[maybe_unused]] const bool kWebViewsKnowThePlatform = [] {
  // Runs during static initialization; the constant exists to give this call a place to run. No
  // manager is created by it, as isPlatformURL is static.
  kit::WebView::setPlatformAddressCheck(&HttpConnctionManager::isPlatformURL);
  return true;
}();
}  // namespace

// A true result means that the failure is already on its way to the caller: the transport must
// return at once and neither send nor call `failedBolck` itself.
bool HttpConnctionManager::refuseUntrustedHost(const std::string& url, const kit::Json& form,
                                               const FailedBolck& failedBolck) {
  // The credential test comes first, so a form without a token goes to any host and costs no URL
  // parsing.
  if (!carriesCredentials(form) || isPlatformURL(url)) return false;
  // Logs the host alone, because the full URL of a GET can hold the token.
  kit::log::warning("request: not sent, it carries a token and ", HttpClient::hostOf(url).value_or("(no host)"),
                  " is no platform host");
  PlatformError error{std::string(kRequestErrorDomain), kUntrustedHostCode, "the request was not sent",
                      "a token is sent only to the platform's hosts", 0};
  // Nothing was sent, so there is no operation.
  kit::RunLoop::main().post([failedBolck, error] { failedBolck(nullptr, error); });
  return true;
}

// --- The expired-token path ---------------------------------------------------------------------

void HttpConnctionManager::expiredToken(const RequestOperationPtr& operation, const FailedBolck& failedBolck) {
  kit::UserDefaults::standard().setString(KEY_IS_OUTDEATE_TOKEN, "1");
  PubllicMaskViewHelper::showMaskViewIn(std::string(kTokenOutdateText));
  // The plain `this` stays valid, as the manager lives as long as the process. Each expired answer
  // arms its own timer, so two of them post TOKEN_OUTDATE twice.
  kit::RunLoop::main().after(1.0, [this] { logoutForTokenOutdate(); });
  // Waiting views must stop: the caller hears of the expired session as a failure.
  failedBolck(operation, PlatformError{std::string(kSessionErrorDomain), kExpiredSessionCode, "用户身份失效",
                                       "the platform answered result -10000", 0});
}

// startMultipart passes its answer on without looking at `result`, so an upload that needs the
// check wraps its success callback here. Both callbacks are kept in the returned function, and the
// failure side gets a null operation because an answer alone is all that arrives.
SuccessedBlock HttpConnctionManager::endingExpiredSession(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  return [this, successedBlock = std::move(successedBlock), failedBolck = std::move(failedBolck)](const kit::Json& answer) {
    if (answer.is_object() && envelope::code(answer, "result") == kExpiredSessionCode) {
      expiredToken(nullptr, failedBolck);
    } else if (successedBlock) {
      successedBlock(answer);
    }
  };
}

void HttpConnctionManager::logoutForTokenOutdate() {
  kit::NotificationCenter::defaultCenter().post(TOKEN_OUTDATE);
  PubllicMaskViewHelper::hideMaskView();
}

// --- Form POSTs -----------------------------------------------------------------------------------

RequestOperationPtr HttpConnctionManager::POSTWithAbsoluteUrl(const std::string& url, const kit::Json& parameters,
                                                              kit::net::HttpClient::Success success,
                                                              kit::net::HttpClient::Failure failure) {
  // Builds the operation with the manager's serializers, so the answer is deciphered by the answer
  // reader. startPost puts the token check and the expired-session test around this call.
  auto operation = HTTPRequestOperation(requestSerializer().requestWithMethod("POST", url, parameters),
                                        std::move(success), std::move(failure));
  operationQueue().addOperation(operation);
  return operation;
}

void HttpConnctionManager::startPost(const std::string& url, const kit::Json& form, SuccessedBlock successedBlock,
                                     FailedBolck failedBolck) {
  // Must come before the operation is queued, since a queued request may start at any moment.
  if (refuseUntrustedHost(url, form, failedBolck)) return;
  // `failedBolck` is copied into both lambdas, not moved, because the success side also needs it
  // for undecodable and expired answers.
  POSTWithAbsoluteUrl(
      url, form,
      [this, successedBlock = std::move(successedBlock), failedBolck](const RequestOperationPtr& operation,
                                                                      const std::optional<kit::Json>& answer) {
        if (!answer) {
          failedBolck(operation, undecodableAnswer(operation));
        } else if (answer->is_object() && envelope::code(*answer, "result") == kExpiredSessionCode) {
          expiredToken(operation, failedBolck);
        } else if (successedBlock) {
          successedBlock(*answer);
        }
      },
      [failedBolck](const RequestOperationPtr& operation, const kit::net::Error& error) {
        failedBolck(operation, toPlatformError(error));
      });
}

void HttpConnctionManager::startNormalPostWith(const std::string& url, const kit::Json& paragram,
                                               SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The address is resolved before startPost because the host check needs an absolute URL. Signing
  // comes last, on the finished form; a field added after it would not be covered by addSigdic.
  startPost(resolveURL(url), valueCheck::addSigdic(formOf(paragram)), std::move(successedBlock),
            std::move(failedBolck));
}

void HttpConnctionManager::startNormalPostWithNoSig(const std::string& url, const kit::Json& paragram,
                                                    SuccessedBlock successedBlock, FailedBolck failedBolck) {
  startPost(resolveURL(url), formOf(paragram), std::move(successedBlock), std::move(failedBolck));
}

void HttpConnctionManager::startOLPostWith(const std::string& url, const kit::Json& paragram,
                                           SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Does not call resolveURL, so the caller must pass a complete address.
  startPost(url, formOf(paragram), std::move(successedBlock), std::move(failedBolck));
}

void HttpConnctionManager::commonPostWithDic(const kit::Json& dic, SuccessedBlock successedBlock,
                                             FailedBolck failedBolck) {
  startNormalPostWith(terminalAddress(), dic, std::move(successedBlock), std::move(failedBolck));
}

void HttpConnctionManager::checkVersionWithparam(const kit::Json& param, SuccessedBlock successedBlock,
                                                 FailedBolck failedBolck) {
  startNormalPostWith(terminalAddress(), param, std::move(successedBlock), std::move(failedBolck));
}

// --- GETs -------------------------------------------------------------------------------------------

void HttpConnctionManager::startGet(const std::string& url, bool decipher, SuccessedBlock successedBlock,
                                    FailedBolck failedBolck) {
  // Escaping comes before the host check so that the text checked is exactly the text sent.
  std::string escaped = kit::net::escapeURLString(url);
  if (refuseUntrustedHost(escaped, queryOf(escaped), failedBolck)) return;
  // A plain GET of its own: none of the manager's header fields, any content type.
  kit::net::HttpRequest request;
  request.url = std::move(escaped);
  auto operation = kit::net::RequestOperation::create(std::move(request), kit::net::ResponseSerializer::http());
  operation->setCompletionBlock(
      [decipher, successedBlock = std::move(successedBlock), failedBolck](const RequestOperationPtr& op,
                                                                          const std::optional<kit::Json>&) {
        // The parsed object of the callback is ignored and the raw text is used. If deciphering
        // yields nothing, `text` stays empty, nothing is parsed and the request ends in
        // undecodableAnswer.
        std::optional<std::string> text = decipher ? DES3Util::decrypt(op->responseString()) : op->responseString();
        kit::net::ReadResult parsed;
        // A bare value such as 5 is refused here and fails the request, unlike in a form POST or a
        // content GET.
        if (text) parsed = kit::net::parseJSON(*text, /*allowFragments=*/false);
        if (!parsed.object) {
          failedBolck(op, undecodableAnswer(op));
        } else if (successedBlock) {
          // There is no expired-session test on this path: an answer with `result` -10000 reaches
          // the caller as a success.
          successedBlock(*parsed.object);
        }
      },
      [failedBolck](const RequestOperationPtr& op, const kit::net::Error& error) {
        failedBolck(op, toPlatformError(error));
      });
  // Started directly, so the request neither waits for one of the five places nor is stopped by
  // cancelAllReq.
  operation->start();
}

void HttpConnctionManager::startGetWith(const std::string& url, const kit::Json& /*paragram*/,
                                        SuccessedBlock successedBlock, FailedBolck failedBolck) {
  startGet(url, /*decipher=*/true, std::move(successedBlock), std::move(failedBolck));
}

void HttpConnctionManager::startNormalGetWith(const std::string& url, const kit::Json& /*paragram*/,
                                              SuccessedBlock successedBlock, FailedBolck failedBolck) {
  startGet(url, /*decipher=*/false, std::move(successedBlock), std::move(failedBolck));
}

void HttpConnctionManager::startContentGetWith(const std::string& url, SuccessedBlock successBlock,
                                               FailedBolck failedBolck) {
  // The URL is checked and sent as given, without the escaping of startGet, so the caller must
  // pass it already escaped.
  if (refuseUntrustedHost(url, queryOf(url), failedBolck)) return;
  // A fresh client: its answer reader cannot decipher the plain JSON and yields
  // nothing, so the text is parsed here.
  kit::net::HttpClient client;
  client.setResponseSerializer(answerReaderSerializer(/*allowFragments=*/false));
  client.GET(
      url, nullptr,
      [successBlock = std::move(successBlock), failedBolck](const RequestOperationPtr& op,
                                                            const std::optional<kit::Json>&) {
        // Fragments are allowed, so a bare number or string from the content server is a success.
        kit::net::ReadResult parsed = kit::net::parseJSON(op->responseString(), /*allowFragments=*/true);
        if (!parsed.object) {
          failedBolck(op, undecodableAnswer(op));
          return;
        }
        if (successBlock) successBlock(*parsed.object);
      },
      [failedBolck](const RequestOperationPtr& op, const kit::net::Error& error) {
        failedBolck(op, toPlatformError(error));
      });
}

// --- Multipart uploads ------------------------------------------------------------------------------

void HttpConnctionManager::startMultipart(const std::string& url, std::vector<kit::net::FileData> files,
                                          const kit::Json& paragram, SuccessedBlock successedBlock,
                                          FailedBolck failedBolck) {
  std::string resolved = resolveURL(url);
  // The signature is added while the form holds just the fields; the file parts join in
  // multipartFormRequest and are not given to addSigdic.
  kit::Json form = valueCheck::addSigdic(formOf(paragram));
  if (refuseUntrustedHost(resolved, form, failedBolck)) return;
  auto operation = HTTPRequestOperation(
      requestSerializer().multipartFormRequest(resolved, form, files),
      [successedBlock = std::move(successedBlock), failedBolck](const RequestOperationPtr& op,
                                                                const std::optional<kit::Json>& answer) {
        if (!answer) {
          // The caller gets a null operation here as in the failure below; `op` serves only to
          // take the status code for the error.
          failedBolck(nullptr, undecodableAnswer(op));
        } else if (successedBlock) {
          successedBlock(*answer);
        }
      },
      // An upload's failure carries no operation.
      [failedBolck](const RequestOperationPtr&, const kit::net::Error& error) {
        failedBolck(nullptr, toPlatformError(error));
      });
  operationQueue().addOperation(operation);
}

void HttpConnctionManager::startMulitDataPost(const std::string& url, const std::optional<std::string>& postFile,
                                              const kit::Json& paragram, SuccessedBlock successedBlock,
                                              FailedBolck failedBolck) {
  std::vector<kit::net::FileData> files;
  // No data sends the fields alone, whereas an empty string still adds a file part with no
  // content.
  if (postFile) files.push_back({"fileupload", "pic.jpg", "image/jpg", *postFile});
  startMultipart(url, std::move(files), paragram, std::move(successedBlock), std::move(failedBolck));
}

void HttpConnctionManager::startVoiceMulitDataPost(const std::string& url, const std::optional<std::string>& postFile,
                                                   const kit::Json& paragram, SuccessedBlock successedBlock,
                                                   FailedBolck failedBolck) {
  std::vector<kit::net::FileData> files;
  // Voice files go up as "image/jpg": the class server expects that type.
  if (postFile) files.push_back({"fileupload", "voice.spx", "image/jpg", *postFile});
  startMultipart(url, std::move(files), paragram, std::move(successedBlock), std::move(failedBolck));
}

void HttpConnctionManager::startVideoMulitDataPost(const std::string& url, const std::optional<std::string>& postFile,
                                                   const kit::Json& paragram, SuccessedBlock successedBlock,
                                                   FailedBolck failedBolck) {
  std::vector<kit::net::FileData> files;
  if (postFile) files.push_back({"fileupload", "video.mp4", "video/mp4", *postFile});
  startMultipart(url, std::move(files), paragram, std::move(successedBlock), std::move(failedBolck));
}

void HttpConnctionManager::startMulitSomeDataPost(const std::string& url,
                                                  const std::optional<std::vector<std::string>>& postFile,
                                                  const kit::Json& paragram, SuccessedBlock successedBlock,
                                                  FailedBolck failedBolck) {
  std::vector<kit::net::FileData> files;
  if (postFile) {
    // The parts share one field name and one file name, so their order, that of `postFile`, is
    // what tells them apart. An empty list sends the fields alone, just as no list does.
    for (const auto& data : *postFile) files.push_back({"fileupload", "pic.jpg", "image/jpg", data});
  }
  startMultipart(url, std::move(files), paragram, std::move(successedBlock), std::move(failedBolck));
}

}  // namespace hl
