#pragma once
// The request manager: the one way every screen reaches the school platform. A
// subclass of the HTTP client whose base URL is the class server's "/api/", whose
// queue runs at most 5 requests at once, whose requests carry `Accept` and
// `Content-type` "application/json" (the bodies stay form-encoded) and whose answers
// pass the platform's answer reader. It offers the transports every command method
// rests on (signed and unsigned form POSTs, GETs with and without deciphering,
// multipart uploads), the server addresses by kind, the expired-token path and the
// single delegate slot.
//
// One instance for the process (sharedInstance), created on first use and never
// released. Used on the main thread; every callback runs on the main run loop.
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/net/HttpClient.h"
#include "platform/HttpAccountCommands.h"
#include "platform/HttpAttachmentCommands.h"
#include "platform/HttpClassCommands.h"
#include "platform/HttpClassServerCommands.h"
#include "platform/HttpFriendCommands.h"
#include "platform/HttpSchoolCommands.h"
#include "platform/HttpAppCentreCommands.h"
#include "platform/HttpAttendanceCommands.h"
#include "platform/HttpConnctionManagerDelegate.h"
#include "platform/HttpFeedCommands.h"
#include "platform/HttpMessageCommands.h"
#include "platform/HttpScoreCommands.h"
#include "platform/PlatformError.h"

namespace hl {

// The user-defaults key set to "1" by every expired-token answer.
inline constexpr const char* KEY_IS_OUTDEATE_TOKEN = "KEY_IS_OUTDEATE_TOKEN";
// Posted one second after an expired-token answer.
inline constexpr const char* TOKEN_OUTDATE = "TOKEN_OUTDATE";
// The text of the blocking mask shown meanwhile.
inline constexpr std::string_view kTokenOutdateText = "用户身份失效,自动重新登录";

// The error that an expired-token answer hands to the caller's failure callback, so
// that waiting views stop.
inline constexpr std::string_view kSessionErrorDomain = "hl.session";
inline constexpr long kExpiredSessionCode = -10000;
// Errors of the manager itself.
inline constexpr std::string_view kRequestErrorDomain = "hl.request";
// A token or `extend` addressed to a host outside the configured platform hosts.
inline constexpr long kUntrustedHostCode = -1022;

using RequestOperationPtr = std::shared_ptr<kit::net::RequestOperation>;

// A transport's failure callback: the request operation (null where the transport
// gives none) and the error. A callback taking only the error is accepted too.
class FailedBolck {
 public:
  using Function = std::function<void(const RequestOperationPtr& operation, const PlatformError& error)>;

  FailedBolck() = default;
  FailedBolck(std::nullptr_t) {}
  template <class F>
    requires std::invocable<F&, const RequestOperationPtr&, const PlatformError&>
  FailedBolck(F f) {
    if (!isEmpty(f)) m_function = std::move(f);
  }
  template <class F>
    requires(!std::invocable<F&, const RequestOperationPtr&, const PlatformError&> &&
             std::invocable<F&, const PlatformError&>)
  FailedBolck(F f) {
    if (!isEmpty(f)) {
      m_function = [f = std::move(f)](const RequestOperationPtr&, const PlatformError& error) mutable { f(error); };
    }
  }

  explicit operator bool() const { return static_cast<bool>(m_function); }
  void operator()(const RequestOperationPtr& operation, const PlatformError& error) const {
    if (m_function) m_function(operation, error);
  }

 private:
  template <class F>
  static bool isEmpty(const F& f) {
    if constexpr (std::is_constructible_v<bool, const F&>) {
      return !static_cast<bool>(f);
    } else {
      return false;
    }
  }
  Function m_function;
};

// A transport's success callback: the decoded answer.
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

class HttpConnctionManager : public kit::net::HttpClient,
                             public HttpAccountCommands,
                             public HttpSchoolCommands,
                             public HttpClassCommands,
                             public HttpFriendCommands,
                             public HttpClassServerCommands,
                             public HttpAttachmentCommands,
                             public HttpAppCentreCommands,
                             public HttpMessageCommands,
                             public HttpAttendanceCommands,
                             public HttpFeedCommands,
                             public HttpScoreCommands {
 public:
  static HttpConnctionManager& sharedInstance();

  // --- Server addresses by kind (from the settings "servers.*") -------------------------
  // Scheme, host and port of the terminal server.
  const std::string& terminalServerAddress() const { return m_terminalServer; }
  // Terminal server + "/marlipo/api/terminal": most terminal commands.
  std::string terminalAddress() const;
  // Scheme, host and port of the class server (paths from the root).
  const std::string& classServerAddress() const { return m_classServer; }
  // The class server's host on its second port.
  const std::string& classServerSecondAddress() const { return m_classServerSecond; }
  const std::string& contentServerAddress() const { return m_contentServer; }
  // Terminal server + "/marlipo/api/terminalClient/" + the command name.
  std::string newUrlWithCommandType(const std::string& commandType) const;

  // --- Plumbing ---------------------------------------------------------------------------
  // Cancels every operation of the manager's queue.
  void cancelAllReq();
  // The delayed half of the expired-token path: posts TOKEN_OUTDATE, then removes
  // the blocking mask.
  void logoutForTokenOutdate();
  // The delegate slot, set by a screen before it starts an upload or download: each
  // transfer reports to the delegate that held the slot when it started.
  std::shared_ptr<HttpConnctionManagerDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(const std::shared_ptr<HttpConnctionManagerDelegate>& delegate) { m_delegate = delegate; }

  // --- Transports ------------------------------------------------------------------------------
  // Signed form POST on the queue: the parameters plus `sig`, to `url` resolved
  // against the base ("/path" from the class server's root).
  void startNormalPostWith(const std::string& url, const kit::Json& paragram, SuccessedBlock successedBlock,
                           FailedBolck failedBolck);
  // The same without `sig`.
  void startNormalPostWithNoSig(const std::string& url, const kit::Json& paragram, SuccessedBlock successedBlock,
                                FailedBolck failedBolck);
  // The same to an absolute URL, unresolved and unsigned.
  void startOLPostWith(const std::string& url, const kit::Json& paragram, SuccessedBlock successedBlock,
                       FailedBolck failedBolck);
  // GET of the full URL text (escaped where a URL may not hold a character), started
  // at once beside the queue; the answer is deciphered and parsed. `paragram` is
  // ignored.
  void startGetWith(const std::string& url, const kit::Json& paragram, SuccessedBlock successedBlock,
                    FailedBolck failedBolck);
  // The same without deciphering.
  void startNormalGetWith(const std::string& url, const kit::Json& paragram, SuccessedBlock successedBlock,
                          FailedBolck failedBolck);
  // Multipart POSTs on the queue: the signed parameters as fields, then one file
  // part "fileupload" when data is given (a picture, a voice file, a video). Their
  // failure callback receives no operation.
  void startMulitDataPost(const std::string& url, const std::optional<std::string>& postFile,
                          const kit::Json& paragram, SuccessedBlock successedBlock, FailedBolck failedBolck);
  void startVoiceMulitDataPost(const std::string& url, const std::optional<std::string>& postFile,
                               const kit::Json& paragram, SuccessedBlock successedBlock, FailedBolck failedBolck);
  void startVideoMulitDataPost(const std::string& url, const std::optional<std::string>& postFile,
                               const kit::Json& paragram, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // One picture part per element.
  void startMulitSomeDataPost(const std::string& url, const std::optional<std::vector<std::string>>& postFile,
                              const kit::Json& paragram, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // A complete terminal form built by the caller, signed and POSTed to the terminal
  // address.
  void commonPostWithDic(const kit::Json& dic, SuccessedBlock successedBlock, FailedBolck failedBolck);
  void checkVersionWithparam(const kit::Json& param, SuccessedBlock successedBlock, FailedBolck failedBolck);

  // A form POST to `url` exactly as given, with the manager's serializers, added to
  // the queue. Its callbacks get the answer reader's outcome as it is.
  RequestOperationPtr POSTWithAbsoluteUrl(const std::string& url, const kit::Json& parameters,
                                          kit::net::HttpClient::Success success, kit::net::HttpClient::Failure failure);

  // The content server's plain JSON answers: a GET through a fresh client (not this
  // manager's queue), whose answer is parsed as JSON without deciphering.
  void startContentGetWith(const std::string& url, SuccessedBlock successBlock, FailedBolck failedBolck);

  // Whether `url` may carry a token: its host is one of the settings'
  // "platform.hosts".
  static bool isPlatformURL(const std::string& url);

  // The success callback of an upload whose answer must end an expired session as
  // form POSTs do: an expired-token answer takes the expired-token path and reaches
  // `failedBolck`; every other answer reaches `successedBlock`.
  SuccessedBlock endingExpiredSession(SuccessedBlock successedBlock, FailedBolck failedBolck);

 private:
  HttpConnctionManager();

  void startMultipart(const std::string& url, std::vector<kit::net::FileData> files, const kit::Json& paragram,
                      SuccessedBlock successedBlock, FailedBolck failedBolck);
  void startPost(const std::string& url, const kit::Json& form, SuccessedBlock successedBlock,
                 FailedBolck failedBolck);
  void startGet(const std::string& url, bool decipher, SuccessedBlock successedBlock, FailedBolck failedBolck);
  void expiredToken(const RequestOperationPtr& operation, const FailedBolck& failedBolck);
  // Fails the request on the next turn of the main run loop when it would carry a
  // token to a host outside the platform; true when it did.
  bool refuseUntrustedHost(const std::string& url, const kit::Json& form, const FailedBolck& failedBolck);

  std::string m_terminalServer;
  std::string m_classServer;
  std::string m_classServerSecond;
  std::string m_contentServer;
  std::weak_ptr<HttpConnctionManagerDelegate> m_delegate;
};

}  // namespace hl
