/*
 * Receives the application's callbacks and hands the work to shared services. startApplication
 * makes the delegate and its window, then launches; launch sets up sharing, analytics, stored
 * flags and the database, shows the login screen and ends with push registration. Chat payloads
 * become an ADTChatMessage posted under a name chosen by content type, and detail links are posted
 * too, so the receiving screens needn't be known here. Going to the background logs out of the
 * chat server; coming back logs in again if a user is logged in, and clears dissolved groups from
 * the store. UserDefaults carries flags between callbacks and runs.
 */
#include "app/AppDelegate.h"

#include <algorithm>

#include "account/LoginViewController.h"
#include "app/Global.h"
#include "app/ShareViewAppearanceDelegate.h"
#include "app/VORDataTool.h"
#include "app/ZQNavigationController.h"
#include "chat/ADTChatMessage.h"
#include "chat/IMServerManager.h"
#include "chat/InputContentInChatViewManger.h"
#include "chat/OLMediaURL.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/AnalyticsService.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/ui/Device.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "platform/ZUVEncrypt.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/LocalTimeUtil.h"

namespace hl {
namespace {

// The class name the messaging app's SDK is connected with.
constexpr const char* kWeChatApiClass = "WXApi";
// Which prefix of an opened URL the application-detail rule skips: the app's scheme
// and what follows it.
constexpr std::size_t kOpenURLPrefix = 19;

std::string setting(const char* path) { return kit::Config::shared().string(path); }

bool isDigits(const std::string& text) {
  // An empty text is refused explicitly, because all_of is true for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> split(const std::string& text, char separator) {
  // The result has at least one part, so callers take front() and back() without a check. "a,,b"
  // gives "a", "" and "b"; an empty text gives one empty part; a text without the separator comes
  // back whole, as both front and back.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Trims blanks and tabs (not line breaks) from both ends, as the platform's
// white-space set did.
std::string trimBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  // A text of nothing but blanks must leave here, since substr would throw if given npos as its
  // start.
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A value read as a text the way the platform's dictionaries gave it: texts as they
// are, numbers as their decimal text; nullopt for anything else or nothing.
std::optional<std::string> textAt(const kit::Json& dictionary, const char* key) {
  auto it = dictionary.find(key);
  if (it == dictionary.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  // dump() writes the number 12 as "12", so callers can compare a value with a text whether the
  // payload held a number or a string.
  if (it->is_number()) return it->dump();
  return std::nullopt;
}

// Wraps the text in a one-entry object so that envelope::code does the parsing and no second set
// of number rules is needed here.
long long integerOf(const std::string& text) { return envelope::code(kit::Json{{"v", text}}, "v"); }

}  // namespace

AppDelegate::AppDelegate() : m_viewDelegate(std::make_shared<ShareViewAppearanceDelegate>()) {}

AppDelegate::~AppDelegate() = default;

// --- Launch ---------------------------------------------------------------------------------------

bool AppDelegate::didFinishLaunching(kit::Application& app, const kit::Json& launchOptions) {
  kit::ShareService& share = kit::ShareService::shared();
  share.registerApp(setting("services.share.appKey"));
  share.connectWeChat(setting("services.share.wechatAppId"), setting("services.share.wechatAppSecret"),
                      kWeChatApiClass);
  if (kit::Device::systemVersionNumber() >= 7.0) app.setStatusBarStyle(kit::StatusBarStyle::LightContent);

  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // Describes the current run only, so the value stored by the last run is overwritten at each
  // launch.
  defaults.setBool("ChatMainLoadedSinceAppStart", false);
  defaults.synchronize();

  initializePlat();

  kit::AnalyticsService& analytics = kit::AnalyticsService::shared();
  // Only "1" picks the teacher key. Any other type, or none stored yet, falls to the parent key.
  std::string selectKey = LoginUserUtil::userLoginSelectType() == "1" ? setting("services.analytics.teacherAppKey")
                                                                      : setting("services.analytics.parentAppKey");
  analytics.startWithAppkey(selectKey, kit::AnalyticsService::SendOnLaunch, "");
  analytics.startWithAppkey(setting("services.analytics.fixedAppKey"), kit::AnalyticsService::SendOnLaunch, "");

  kit::Json firstLaunch = defaults.objectForKey("firstLaunch");
  // Must be read before the line below overwrites it. On the first run nothing is stored, so "0"
  // is written; the second run finds that "0", which is not empty, and writes "1", as do later
  // runs. "0" therefore marks the first launch.
  bool launchedBefore = !firstLaunch.is_null() && !(firstLaunch.is_string() && firstLaunch.get<std::string>().empty());
  defaults.setString("firstLaunch", launchedBefore ? "1" : "0");
  kit::Json guidance = defaults.objectForKey("showGuidance");
  // Filled in only when missing or empty, so a value stored by an earlier run survives, unlike
  // showTutorial below, which is set at each launch.
  if (guidance.is_null() || (guidance.is_string() && guidance.get<std::string>().empty())) {
    defaults.setString("showGuidance", "0");
  }
  defaults.setString("showTutorial", "1");
  defaults.removeObjectForKey("KEY_ZUV_TEL");
  defaults.removeObjectForKey("KEY_ZUV_NAME");
  // The default goes in only when the key is absent; writing it each time would undo a choice
  // stored earlier.
  if (!defaults.hasKey("KEY_ALLOW_SOUND_MESSAGECOMING")) defaults.setString("KEY_ALLOW_SOUND_MESSAGECOMING", "1");

  // Comes before the login screen and push registration, because code reached later queries and
  // deletes through sqliteADO.
  sqliteADO::initDatabase();
  kit::NetworkActivityIndicatorManager::sharedManager().setEnabled(true);

  std::optional<kit::Json> emoji =
      kit::plist::readFile(kit::paths::join(kit::paths::resources(), "EmotionImage.plist"));
  // A file that can't be read, or whose top level is not a dictionary, is passed on as nullopt, so
  // the chat input gets either a dictionary or nothing.
  InputContentInChatViewManger::sharedInstance().setGlobal_TopicEmoji(emoji && emoji->is_object() ? emoji
                                                                                                  : std::nullopt);

  // Each run starts as a non-tourist. didEnterBackground reads this flag to decide whether
  // statistics are sent.
  defaults.setBool("KEY_IS_TOURIST", false);
  // The monthly roll call's "I stand above a daily roll call" flag belongs to one run:
  // left true by a run that ended with the monthly page open, it would keep today's
  // roll call from showing the monthly page again.
  defaults.setBool("RollCallMonthViewControllerPushed", false);

  auto navigation = std::make_shared<ZQNavigationController>(std::make_shared<LoginViewController>());
  // startApplication sets the window before launching. Without one the error is logged and the
  // rest of the launch still runs.
  if (m_window) {
    m_window->setRootViewController(navigation);
  } else {
    kit::log::error("AppDelegate: no window to show the login screen in");
  }

  // Left until the login screen is in the window, because a push that started the app is handed to
  // the push service inside this call.
  registBaiDuPush(app, launchOptions);
  return true;
}

void AppDelegate::initializePlat() {
  kit::ShareService& share = kit::ShareService::shared();
  std::optional<std::string> selectType = LoginUserUtil::userLoginSelectType();
  // An empty optional equals neither text, so before a type has been chosen only the SMS
  // connection below is made.
  if (selectType == "1" || selectType == "2") {
    share.registerApp(setting("services.share.appKey"));
    share.connectWeChat(setting("services.share.wechatAppId"), setting("services.share.wechatAppSecret"),
                        kWeChatApiClass);
  }
  share.connectSMS();
}

void AppDelegate::registBaiDuPush(kit::Application& app, const kit::Json& launchOptions) {
  constexpr unsigned kAllTypes =
      kit::notificationType::Badge | kit::notificationType::Sound | kit::notificationType::Alert;
  // From 8.0 registration takes two steps: the settings are asked for here, and
  // didRegisterUserNotificationSettings then asks for the device token. Earlier systems do both in
  // the one call below.
  if (kit::Device::systemVersionNumber() >= 8.0) {
    app.registerUserNotificationSettings(kAllTypes);
  } else {
    app.registerForRemoteNotificationTypes(kAllTypes);
  }
  kit::PushService& push = kit::PushService::shared();
  push.registerChannel(launchOptions, setting("services.push.apiKey"), 0, nullptr, nullptr, nullptr, true);
  if (launchOptions.is_object()) {
    // When the app was opened by a push, its payload comes in the launch options and is handled
    // here.
    auto payload = launchOptions.find(kit::Application::LaunchOptionsRemoteNotificationKey);
    if (payload != launchOptions.end() && !payload->is_null()) push.handleNotification(*payload);
  }
  app.setApplicationIconBadgeNumber(0);
}

void AppDelegate::didRegisterUserNotificationSettings(kit::Application& app, unsigned types) {
  (void)types;
  // The second step of the registration begun in registBaiDuPush; without it no device token would
  // be requested on 8.0 and later.
  app.registerForRemoteNotifications();
}

std::string AppDelegate::deviceTokenDescription(const std::string& deviceToken) {
  // The token is raw bytes. Eight hex digits, or four bytes, make a group, so the bytes 01 to 06
  // read "<01020304 0506>", and a 32-byte token gives eight groups.
  std::string hex = kit::text::hexEncode(deviceToken);
  std::string out = "<";
  for (std::size_t i = 0; i < hex.size(); i += 8) {
    if (i > 0) out += " ";
    out += hex.substr(i, 8);
  }
  return out + ">";
}

void AppDelegate::didRegisterForRemoteNotifications(kit::Application& app, const std::string& deviceToken) {
  (void)app;
  kit::PushService& push = kit::PushService::shared();
  // The device token is registered before the channel is bound. Two values end up in the defaults:
  // the channel id, once binding succeeds, and the plain hex token, which is stored whatever the
  // binding's outcome.
  push.registerDeviceToken(deviceToken);
  push.bindChannelWithCompleteHandler([](const kit::Json&, const std::optional<int>& error) {
    // Tests whether an error is present, not its value, so even a code of 0 counts as a failure
    // and leaves the stored channel id as it was.
    if (error) return;  // a failed binding is ignored
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("KEY_PUSH_BAIDUDEVICE_TOKEN", kit::PushService::shared().getChannelId());
    defaults.synchronize();
  });

  std::string text = deviceTokenDescription(deviceToken);
  // Strips the brackets, then the spaces: "<01020304 0506>" becomes "010203040506". A text of
  // brackets alone, as an empty token gives, becomes an empty text.
  std::size_t first = text.find_first_not_of("<>");
  std::size_t last = text.find_last_not_of("<>");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  defaults.setString("KEY_PUSH_IMDEVICE_TOKEN", text);
  defaults.synchronize();
}

void AppDelegate::didFailToRegisterForRemoteNotifications(kit::Application& app, const std::string& error) {
  (void)app;
  (void)error;
}

// --- Pushes -----------------------------------------------------------------------------------------

void AppDelegate::didReceiveRemoteNotification(kit::Application& app, const kit::Json& payload) {
  (void)app;
  kit::PushService::shared().handleNotification(payload);
  VORDataTool::sharedVORDataTool().checkBPushInput(payload);
}

void AppDelegate::didReceiveRemoteNotification(kit::Application& app, const kit::Json& payload,
                                               std::function<void(FetchResult)> completionHandler) {
  (void)app;
  // The system hears the outcome once the payload is handled: it may suspend the app
  // as soon as it is told.
  auto subId = payload.is_object() ? payload.find("sub_id") : payload.end();
  // The object test comes first, so subId is read only when it points at an entry. The completion
  // handler may be empty and is checked before each call.
  if (!payload.is_object() || subId == payload.end() || subId->is_null()) {
    kit::log::line("push: a background payload without \"sub_id\" was dropped");
    if (completionHandler) completionHandler(FetchResult::NoData);
    return;
  }
  kit::PushService::shared().handleNotification(payload);
  VORDataTool::sharedVORDataTool().checkBPushInput(payload);
  if (completionHandler) completionHandler(FetchResult::NewData);
}

void AppDelegate::didReceiveLocalNotification(kit::Application& app, const kit::Json& notification) {
  (void)app;
  kit::PushService::shared().showLocalNotificationAtFront(notification, "");
}

void AppDelegate::processOlChatNotific(const kit::Json& dictionary) {
  // Turns a chat payload into a message and posts it. "message" comes in two shapes: a text is a
  // chat line whose kind is found from the alert, while an object describes an item by "id" and
  // "type". A payload lacking one of the three keys is dropped without a notification.
  if (!dictionary.is_object() || !dictionary.contains("type") || !dictionary.contains("chatid") ||
      !dictionary.contains("message")) {
    return;
  }
  std::optional<std::string> type = textAt(dictionary, "type");
  // Matches both the number 2 and the text "2", since textAt turns numbers into text. Such
  // payloads are not posted.
  if (type == "2") return;
  const kit::Json& message = dictionary["message"];
  const std::string remoteId = LoginUserUtil::remoteId();
  // With no remote id, a default-made Text is passed to the queries in place of an empty string.
  sqliteADO::Text userId = remoteId.empty() ? sqliteADO::Text() : sqliteADO::Text(remoteId);

  ADTChatMessage msg;
  msg.m_strTime = LocalTimeUtil::getCurrentTime();
  if (message.is_string()) {
    std::string chatId = textAt(dictionary, "chatid").value_or("");
    std::string content = message.get<std::string>();
    msg.m_chatId = chatId;
    std::string alert;
    if (auto aps = dictionary.find("aps"); aps != dictionary.end() && aps->is_object()) {
      alert = textAt(*aps, "alert").value_or("");
    }
    // Sets m_contentType from the alert text, so it has to run before the branches below, which
    // choose by that type how the content is read.
    msg.setContentTypeWithAlertMsg(alert);
    // Type 3 fills the body with the large picture's URL and keeps the small one beside it; type 2
    // fills it with the sound's URL and sets the duration; type 1 takes the content as it is. For
    // other types the body is not set here.
    if (msg.m_contentType == 3) {
      OLMediaURL media(content, 3);
      msg.m_strMessageBody = media.bigPicUrl;
      msg.m_strSmallPicUrl = media.smallPicUrl;
    } else if (msg.m_contentType == 2) {
      OLMediaURL media(content, 2);
      msg.m_strMessageBody = media.audioUrl;
      msg.m_duration = static_cast<std::int32_t>(integerOf(media.duration));
    } else if (msg.m_contentType == 1) {
      msg.m_strMessageBody = content;
    }
    msg.m_chatType = static_cast<std::int32_t>(integerOf(type.value_or("")));
    std::optional<std::string> name;
    // Names are tried in order: friend, then class member, then class. Chat type 1 goes straight
    // to the class lookup, which the other types reach only when the first two find nothing. Only
    // that lookup fills m_strGroupName, and a name found nowhere is left empty.
    if (msg.m_chatType != 1) {
      name = sqliteADO::queryFriendNameWithFriendId(chatId, userId);
      if (!name) name = sqliteADO::getNickNameByClassMemberId(chatId);
    }
    if (!name) {
      name = sqliteADO::queryClassNameWithTaskid(chatId);
      msg.m_strGroupName = name.value_or("");
    }
    msg.m_strOppositeSideName = name.value_or("");
  } else if (message.is_object()) {
    std::string chatId = textAt(message, "id").value_or("");
    msg.m_chatId = chatId;
    // The payload's type is one below the content type used here: 5 becomes 6 and opens homework,
    // 6 and 7 become 7 and 8 and open a notice, 8 becomes 9 and opens attendance.
    msg.m_contentType = static_cast<std::int32_t>(integerOf(textAt(message, "type").value_or("")) + 1);
    msg.m_chatType = 0;
    std::optional<std::string> name = sqliteADO::queryFriendNameWithFriendId(chatId, userId);
    if (!name) name = sqliteADO::getNickNameByClassMemberId(chatId);
    msg.m_strOppositeSideName = name.value_or("");
  } else {
    // A message that is neither text nor object, such as a number or null, posts nothing.
    return;
  }

  // Content types not named below, among them 1, 2 and 3, open the chat.
  const char* notification = "PopChat";
  if (msg.m_contentType == 7 || msg.m_contentType == 8) {
    notification = "PopNoticeDetail";
  } else if (msg.m_contentType == 9) {
    notification = "PopPAttendanceDetail";
  } else if (msg.m_contentType == 6) {
    notification = "PopHomeworkDetail";
  }
  // msg is a local, so the pointer is good only until this method returns. An observer that needs
  // the message later must copy it.
  kit::NotificationCenter::defaultCenter().post(notification, &msg);
}

// --- Opened URLs ------------------------------------------------------------------------------------

bool AppDelegate::handleOpenURL(kit::Application& app, const std::string& url) {
  (void)app;
  return kit::ShareService::shared().handleOpenURL(url, this);
}

std::optional<kit::Json> AppDelegate::openAppDetailParameters(const std::string& url) {
  // At least one character must follow the prefix. With "a=OpenAppDetail&id=5" after it, the first
  // part ends in the expected word and the result is {"id": "5"}. With no further parts the result
  // is an empty object, which still counts as a match.
  if (kit::text::length(url) < kOpenURLPrefix + 1) return std::nullopt;
  std::vector<std::string> parts = split(kit::text::substringFrom(url, kOpenURLPrefix), '&');
  if (split(parts.front(), '=').back() != "OpenAppDetail") return std::nullopt;
  kit::Json parameters = kit::Json::object();
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::vector<std::string> pieces = split(parts[i], '=');
    parameters[pieces.front()] = pieces.back();
  }
  return parameters;
}

bool AppDelegate::openURL(kit::Application& app, const std::string& url, const std::string& sourceApplication) {
  return openURL(app, url, sourceApplication, nullptr);
}

bool AppDelegate::openURL(kit::Application& app, const std::string& url, const std::string& sourceApplication,
                          const kit::Json& annotation) {
  (void)app;
  // The app's own detail links are tried first; a URL that isn't one goes to the share service,
  // whose answer is returned.
  if (std::optional<kit::Json> parameters = openAppDetailParameters(url)) {
    kit::NotificationCenter::defaultCenter().post(kOpenAppDetail, nullptr, *parameters);
    return true;
  }
  return kit::ShareService::shared().handleOpenURL(url, sourceApplication, annotation, this);
}

// --- Activity -----------------------------------------------------------------------------------------

void AppDelegate::willResignActive(kit::Application& app) {
  (void)app;
  // An app out of the foreground can be ended without another callback, so changed defaults are
  // written now.
  kit::UserDefaults::standard().synchronize();
}

void AppDelegate::didEnterBackground(kit::Application& app) {
  (void)app;
  if (!kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST")) {
    HttpConnctionManager::sharedInstance().dataCountWithsuccessedBlock(
        [](const kit::Json& answer) {
          // Statistics are cleared only after the platform has accepted the request. A refusal
          // returns here and a failed request has no handler, so in both cases they stay for the
          // next time the app goes to the background.
          if (!answer.is_object() || !envelope::resultSucceeded(answer)) return;
          kit::log::info("数据统计", textAt(answer, "msg").value_or("(null)"));
          Global::shareInstance().allSetClearForStatics();
        },
        nullptr);
  }
  // Runs for tourists too, and doesn't wait for the statistics answer. willEnterForeground makes
  // the matching login.
  IMServerManager::sharedInstance().logoutFromIMServer();
}

void AppDelegate::willEnterForeground(kit::Application& app) {
  (void)app;
  kit::NotificationCenter::defaultCenter().post(kApplicationWillEnterForeground);
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  defaults.removeObjectForKey("KEY_ZUV_TEL");
  defaults.removeObjectForKey("KEY_ZUV_NAME");
  // Undoes the logout made on entering the background, but only while a user is logged in.
  if (LoginUserUtil::isLogined()) IMServerManager::sharedInstance().loginIM();
  getDissolutionGroups();
}

// Clears the badge on each return to the app, where registBaiDuPush clears it only at launch.
void AppDelegate::didBecomeActive(kit::Application& app) { app.setApplicationIconBadgeNumber(0); }

void AppDelegate::willTerminate(kit::Application& app) {
  (void)app;
  // No thread may write a store once the process has begun to end: the library's
  // connection closes and its store writes what it holds, then the chat's store queue
  // ends the batch it writes. What the chat table lacks then is written at the next
  // start, from the library's store.
  IMServerManager::sharedInstance().stopForExit();
}

void AppDelegate::getDissolutionGroups() {
  // Asks the platform which groups have been dissolved and deletes them, with their messages, from
  // the local store. A failed request is ignored; the question is put again at the next return to
  // the foreground.
  kit::Json form = {{"commandtype", "getDissolutionGroupId"},
                    {"extend", ZUVEncrypt::extendDES(LoginUserUtil::accessToken())},
                    {"origin", "l76s73w82"}};
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      form,
      [](const kit::Json& answer) {
        if (!answer.is_object() || !envelope::retSucceeded(answer)) return;
        auto groupId = answer.find("groupId");
        if (groupId == answer.end() || !groupId->is_string()) return;
        std::vector<std::string> ids = split(trimBlanks(groupId->get<std::string>()), ',');
        // An empty list still splits into one empty part, so this is the test for nothing to
        // delete.
        if (ids.front().empty()) return;
        for (const std::string& id : ids) {
          // Only ids of digits reach the store; anything else names no group.
          if (!isDigits(id)) continue;
          // The store knows a group by its id with this prefix: id 57 is chat "106257". The group
          // and its messages are removed under that same key, so both calls must use it.
          std::string chatId = "1062" + id;
          sqliteADO::deleteGroupWith(chatId);
          sqliteADO::deleteAllMessagesWith(chatId);
        }
      },
      nullptr);
}

// --- Start-up ----------------------------------------------------------------------------------------------

std::shared_ptr<AppDelegate> startApplication(const kit::Json& launchOptions) {
  // The order matters: the delegate needs its window before launch, because didFinishLaunching
  // puts the login screen into it, and the application needs its delegate and device token before
  // launch starts the callbacks.
  kit::Application& app = kit::Application::shared();
  auto delegate = std::make_shared<AppDelegate>();
  auto window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
  delegate->setWindow(window);
  app.setDelegate(delegate);
  app.setDeviceToken(kit::PushService::shared().deviceToken());
  app.launch(launchOptions);
  // Shown only after launch has returned, when the login screen is already the window's root.
  window->makeKeyAndVisible();
  return delegate;
}

}  // namespace hl
