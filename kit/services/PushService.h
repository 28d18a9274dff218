#pragma once
// The push-notification stand-in: the SDK the app registers with (API key, push
// mode, debug flag), hands the device token to, binds a channel with (the channel
// id the app then tells the platform), and hands received payloads to; and the
// phone's side of push delivery: the device token the application gets when it
// registers, and delivery of payloads to the running app in the foreground, the
// background and at launch.
//
// Payloads arrive from tests (deliver()) and, once the channel is bound, from the
// push server's channel on loopback (the setting "services.push.channel": scheme,
// host, port — 0 turns it off — and waitSeconds), polled by a PushChannelPoller on
// its own serial queue. Every payload reaches the app on the main run loop.
//
// Every call is recorded (here and in the ServiceJournal). Registration and binding
// are main-thread calls; deliver() may be called from any thread. One per process.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/ui/Application.h"

namespace kit {

class PushChannelPoller;

// An application delegate that takes every push with a completion handler for the
// background fetch it may start (pushes marked "content-available"). Such pushes
// go here instead of ApplicationDelegate::didReceiveRemoteNotification.
class RemoteNotificationFetchReceiver {
 public:
  enum class FetchResult { NewData = 0, NoData = 1, Failed = 2 };
  virtual ~RemoteNotificationFetchReceiver() = default;
  virtual void didReceiveRemoteNotification(Application& app, const Json& payload,
                                            std::function<void(FetchResult)> completionHandler) = 0;
};

class PushService {
 public:
  // The SDK's error codes for a binding that fails.
  static constexpr int kErrorNotRegistered = 10001;  // no channel registered (no API key)
  static constexpr int kErrorNoDeviceToken = 10002;  // no device token handed over

  struct Registration {
    Json launchOptions;
    std::string apiKey;
    int pushMode = 0;  // 0 development, 1 production
    bool isDebug = false;
  };
  using BindCompletion = std::function<void(const Json& result, const std::optional<int>& errorCode)>;

  static PushService& shared();
  ~PushService();

  // --- The app's calls (main thread) --------------------------------------------------------
  void registerChannel(const Json& launchOptions, const std::string& apiKey, int pushMode, const Json& withFirstAction,
                       const Json& withSecondAction, const Json& withCategory, bool isDebug);
  // The raw token bytes the application was given.
  void registerDeviceToken(const std::string& deviceToken);
  // Binds the channel; `completion` runs on the main run loop with {"channel_id",
  // "app_id", "user_id", "error_code": 0, "request_id"} or an error code. A
  // successful binding opens the push channel.
  void bindChannelWithCompleteHandler(BindCompletion completion);
  // The bound channel id; "" before a binding.
  std::string getChannelId() const;
  void handleNotification(const Json& userInfo);
  void showLocalNotificationAtFront(const Json& notification, const std::string& identifierKey);

  // --- The phone's side ----------------------------------------------------------------------
  // The device token (raw bytes) the application receives on registering: the hex
  // setting "services.push.deviceToken", else 32 random bytes made once.
  std::string deviceToken();
  // Hands a payload to the running app on the main run loop (at once when called
  // there): "content-available" pushes to a RemoteNotificationFetchReceiver
  // delegate, every other push to Application::receiveRemoteNotification.
  void deliver(const Json& payload);
  // Launch options carrying a push that started the app.
  static Json launchOptionsWith(const Json& payload);

  // --- The channel -----------------------------------------------------------------------------
  bool isChannelOpen() const;
  void closeChannel();

  // --- What was asked (tests) ------------------------------------------------------------------
  std::optional<Registration> registration() const;
  std::vector<std::string> registeredDeviceTokens() const;
  std::vector<Json> handledNotifications() const;
  std::vector<Json> localNotificationsShown() const;
  std::vector<Json> delivered() const;
  std::vector<RemoteNotificationFetchReceiver::FetchResult> fetchResults() const;
  int bindRequests() const;
  // The next bindings fail with this code (nullopt: they succeed again).
  void setBindFailure(std::optional<int> errorCode);
  // The channel id the next binding gives (else the setting "services.push.channelId",
  // else a random 19-digit id made once).
  void setChannelId(std::string channelId);
  // Forgets everything, closes the channel and drops the device token.
  void reset();

 private:
  PushService() = default;
  void deliverOnMain(const Json& payload);
  void openChannel(const std::string& channelId);
  std::string makeChannelId();

  mutable std::mutex m_mutex;
  std::optional<Registration> m_registration;
  std::vector<std::string> m_tokens;
  std::vector<Json> m_handled;
  std::vector<Json> m_local;
  std::vector<Json> m_delivered;
  std::vector<RemoteNotificationFetchReceiver::FetchResult> m_fetchResults;
  int m_bindRequests = 0;
  std::optional<int> m_bindFailure;
  std::string m_channelId;      // bound
  std::string m_nextChannelId;  // given by a test
  std::string m_generatedChannel;
  std::string m_deviceToken;
  std::unique_ptr<PushChannelPoller> m_poller;
};

}  // namespace kit
