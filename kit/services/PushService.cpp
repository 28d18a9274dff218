/*
 * Keeps what the app asks of the push SDK and plays the phone's side of it. A bind is answered
 * later on the main run loop; when it succeeds it fixes the channel id and, if a host and port are
 * configured, starts a PushChannelPoller. Payloads from the poller or from direct calls meet in
 * deliver(), which brings them to the main thread and hands each to the application or to its
 * background-fetch delegate. m_mutex guards the state and is let go before delegates, completions
 * or the poller's shutdown run, because those may call back into the service.
 */
#include "kit/services/PushService.h"

#include <random>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/services/PushChannelPoller.h"
#include "kit/services/ServiceJournal.h"

namespace kit {
namespace {

std::string randomBytes(std::size_t count) {
  std::random_device device;
  std::string out(count, '\0');
  for (char& c : out) c = static_cast<char>(device() & 0xff);
  return out;
}

std::string randomDigits(std::size_t count) {
  std::random_device device;
  std::string out;
  // The first digit is 1 to 9, so the number has no leading zero.
  out.push_back(static_cast<char>('1' + device() % 9));
  while (out.size() < count) out.push_back(static_cast<char>('0' + device() % 10));
  return out;
}

bool isContentAvailable(const Json& payload) {
  if (!payload.is_object()) return false;
  auto aps = payload.find("aps");
  if (aps == payload.end() || !aps->is_object()) return false;
  auto flag = aps->find("content-available");
  if (flag == aps->end()) return false;
  // Accepts 1, 1.0 and "1"; a JSON true is neither a number nor a string here and doesn't count.
  return (flag->is_number() && flag->get<double>() == 1) || (flag->is_string() && flag->get<std::string>() == "1");
}

}  // namespace

PushService& PushService::shared() {
  static PushService* service = new PushService();  // lives for the process
  return *service;
}

// Ends the poller first, as its deliveries use this object.
PushService::~PushService() { closeChannel(); }

// --- The app's calls ----------------------------------------------------------------------------

void PushService::registerChannel(const Json& launchOptions, const std::string& apiKey, int pushMode,
                                  const Json& withFirstAction, const Json& withSecondAction, const Json& withCategory,
                                  bool isDebug) {
  ServiceJournal::shared().record("push", "registerChannel",
                                  {{"apiKey", apiKey},
                                   {"pushMode", pushMode},
                                   {"firstAction", withFirstAction},
                                   {"secondAction", withSecondAction},
                                   {"category", withCategory},
                                   {"isDebug", isDebug}});
  // A refused registration is journaled but leaves an earlier accepted one in place.
  if (apiKey.empty()) {
    log::warning("push: refused a channel registration without an API key");
    return;
  }
  std::lock_guard guard(m_mutex);
  m_registration = Registration{launchOptions, apiKey, pushMode, isDebug};
}

void PushService::registerDeviceToken(const std::string& deviceToken) {
  // The token is raw bytes, which need not be valid text for JSON, so the journal gets it in hex.
  ServiceJournal::shared().record("push", "registerDeviceToken", {{"deviceToken", text::hexEncode(deviceToken)}});
  std::lock_guard guard(m_mutex);
  m_tokens.push_back(deviceToken);
}

void PushService::bindChannelWithCompleteHandler(BindCompletion completion) {
  ServiceJournal::shared().record("push", "bindChannel");
  {
    std::lock_guard guard(m_mutex);
    ++m_bindRequests;
  }
  // The SDK answers later, as the real one did after a round trip to its server: by
  // then the launch sequence has registered the channel.
  RunLoop::main().post([this, completion = std::move(completion)] {
    std::optional<int> error;
    Json result;
    std::string channelId;
    std::string apiKey;
    {
      std::lock_guard guard(m_mutex);
      // A failure set by a test wins over the real state; after it, a missing registration is
      // reported before a missing token. All of this is looked up when the answer runs, not when
      // the bind was asked for.
      if (m_bindFailure) {
        error = m_bindFailure;
      } else if (!m_registration) {
        error = kErrorNotRegistered;
      } else if (m_tokens.empty()) {
        error = kErrorNoDeviceToken;
      }
      if (!error) {
        channelId = makeChannelId();
        m_channelId = channelId;
        // Copied out so that the result is built and the channel opened without the lock, which
        // openChannel takes itself.
        apiKey = m_registration->apiKey;
      }
    }
    if (error) {
      // A failed bind carries only the code; the channel id and any open channel from an earlier
      // bind stay.
      result = {{"error_code", *error}};
    } else {
      // app_id and user_id are derived by hash, so the same API key and channel give the same ids
      // at each bind; only request_id is new each time.
      result = {{"channel_id", channelId},
                {"app_id", text::md5Hex(apiKey).substr(0, 8)},
                {"user_id", text::md5Hex(channelId).substr(0, 16)},
                {"error_code", 0},
                {"request_id", randomDigits(10)}};
      openChannel(channelId);
    }
    if (completion) completion(result, error);
  });
}

std::string PushService::getChannelId() const {
  std::lock_guard guard(m_mutex);
  return m_channelId;
}

void PushService::handleNotification(const Json& userInfo) {
  ServiceJournal::shared().record("push", "handleNotification", {{"userInfo", userInfo}});
  std::lock_guard guard(m_mutex);
  m_handled.push_back(userInfo);
}

void PushService::showLocalNotificationAtFront(const Json& notification, const std::string& identifierKey) {
  ServiceJournal::shared().record("push", "showLocalNotificationAtFront",
                                  {{"notification", notification}, {"identifierKey", identifierKey}});
  std::lock_guard guard(m_mutex);
  m_local.push_back(notification);
}

// --- The phone's side ------------------------------------------------------------------------------

std::string PushService::deviceToken() {
  std::lock_guard guard(m_mutex);
  // Chosen at the first call and kept until reset(), so the phone shows one token throughout. A
  // configured value that is empty or can't be decoded from hex gives way to 32 random bytes.
  if (m_deviceToken.empty()) {
    std::string configured = Config::shared().string("services.push.deviceToken");
    std::optional<std::string> bytes = configured.empty() ? std::nullopt : text::hexDecode(configured);
    m_deviceToken = bytes && !bytes->empty() ? *bytes : randomBytes(32);
  }
  return m_deviceToken;
}

void PushService::deliver(const Json& payload) {
  // On the main thread the payload is handled before this returns; from the poller's queue a copy
  // is posted instead.
  if (RunLoop::main().isLoopThread()) {
    deliverOnMain(payload);
  } else {
    RunLoop::main().post([this, payload] { deliverOnMain(payload); });
  }
}

void PushService::deliverOnMain(const Json& payload) {
  {
    // Released before the delegate runs, since the app may answer by calling handleNotification,
    // which takes the same lock.
    std::lock_guard guard(m_mutex);
    m_delivered.push_back(payload);
  }
  Application& app = Application::shared();
  auto delegate = app.delegate();
  auto* fetcher = dynamic_cast<RemoteNotificationFetchReceiver*>(delegate.get());
  // Both conditions are needed: a content-available payload still goes the ordinary way when the
  // delegate can't fetch. A payload takes one way or the other, never both.
  if (fetcher && isContentAvailable(payload)) {
    fetcher->didReceiveRemoteNotification(app, payload, [this](RemoteNotificationFetchReceiver::FetchResult r) {
      // Taken afresh, as the delegate may report its result after deliverOnMain has returned.
      std::lock_guard guard(m_mutex);
      m_fetchResults.push_back(r);
    });
    return;
  }
  app.receiveRemoteNotification(payload);
}

Json PushService::launchOptionsWith(const Json& payload) {
  return {{Application::LaunchOptionsRemoteNotificationKey, payload}};
}

// --- The channel --------------------------------------------------------------------------------------

std::string PushService::makeChannelId() {
  // An id set by a test comes first, then the configured one, then a random 19-digit one. The
  // random id is made once and kept even through reset(), so later binds get the same one. The
  // caller holds m_mutex.
  if (!m_nextChannelId.empty()) return m_nextChannelId;
  std::string configured = Config::shared().string("services.push.channelId");
  if (!configured.empty()) return configured;
  if (m_generatedChannel.empty()) m_generatedChannel = randomDigits(19);
  return m_generatedChannel;
}

void PushService::openChannel(const std::string& channelId) {
  Config& config = Config::shared();
  std::int64_t port = config.integer("services.push.channel.port");
  std::string host = config.string("services.push.channel.host");
  // Done before the settings are checked, so a bind without a usable host and port also ends the
  // previous channel.
  closeChannel();
  if (port <= 0 || host.empty()) return;
  std::string base = config.string("services.push.channel.scheme", "http") + "://" + host + ":" + std::to_string(port);
  auto poller =
      std::make_unique<PushChannelPoller>(base, channelId, config.number("services.push.channel.waitSeconds", 20),
                                          [this](const Json& payload) { deliver(payload); });
  poller->start();
  std::lock_guard guard(m_mutex);
  m_poller = std::move(poller);
}

bool PushService::isChannelOpen() const {
  std::lock_guard guard(m_mutex);
  return m_poller && m_poller->isRunning();
}

void PushService::closeChannel() {
  std::unique_ptr<PushChannelPoller> poller;
  {
    std::lock_guard guard(m_mutex);
    // Leaves m_poller empty, so a second close finds nothing to stop.
    poller = std::move(m_poller);
  }
  poller.reset();  // stops and joins outside the lock: a delivery may take it
}

// --- Tests ----------------------------------------------------------------------------------------------

std::optional<PushService::Registration> PushService::registration() const {
  std::lock_guard guard(m_mutex);
  return m_registration;
}

std::vector<std::string> PushService::registeredDeviceTokens() const {
  std::lock_guard guard(m_mutex);
  return m_tokens;
}

std::vector<Json> PushService::handledNotifications() const {
  std::lock_guard guard(m_mutex);
  return m_handled;
}

std::vector<Json> PushService::localNotificationsShown() const {
  std::lock_guard guard(m_mutex);
  return m_local;
}

std::vector<Json> PushService::delivered() const {
  std::lock_guard guard(m_mutex);
  return m_delivered;
}

std::vector<RemoteNotificationFetchReceiver::FetchResult> PushService::fetchResults() const {
  std::lock_guard guard(m_mutex);
  return m_fetchResults;
}

int PushService::bindRequests() const {
  std::lock_guard guard(m_mutex);
  return m_bindRequests;
}

void PushService::setBindFailure(std::optional<int> errorCode) {
  std::lock_guard guard(m_mutex);
  // Read when a bind is answered, so it also affects one already asked for but not yet run;
  // nullopt lifts the failure.
  m_bindFailure = errorCode;
}

void PushService::setChannelId(std::string channelId) {
  std::lock_guard guard(m_mutex);
  // An empty id hands the choice back to the settings or the random id.
  m_nextChannelId = std::move(channelId);
}

void PushService::reset() {
  // Called before the lock is taken, because closeChannel takes it too.
  closeChannel();
  std::lock_guard guard(m_mutex);
  // A bind still waiting on the main loop will now report that nothing is registered, unless the
  // app registers again first.
  m_registration.reset();
  m_tokens.clear();
  m_handled.clear();
  m_local.clear();
  m_delivered.clear();
  m_fetchResults.clear();
  m_bindRequests = 0;
  m_bindFailure.reset();
  m_channelId.clear();
  m_nextChannelId.clear();
  // The next deviceToken() call reads the setting again or makes new random bytes.
  m_deviceToken.clear();
}

}  // namespace kit
