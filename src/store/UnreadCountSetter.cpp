#include "store/UnreadCountSetter.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "store/StoreText.h"

namespace hl {
namespace {

std::string unreadRemoteId() { return kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("(null)"); }

std::string dictionaryKey() { return "unreadChatMsgCount" + unreadRemoteId(); }

std::string chatKey(const std::string& chatId, bool isHomework) { return chatId + "_" + (isHomework ? "1" : "0"); }

// A count as text: texts stay as given, numbers become their decimal text.
std::string unreadTextOf(const kit::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number_float()) return std::to_string(static_cast<std::int64_t>(value.get<double>()));
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  return "0";
}

std::int64_t integerOf(const kit::Json& value) { return storetext::longLongValue(unreadTextOf(value)); }

}  // namespace

void UnreadCountSetter::increaseUnreadCount(const kit::Json& count, const std::string& forChatId, bool IsHomework) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  if (defaults.boolForKey("ChatMainLoadedSinceAppStart") &&
      defaults.boolForKey("ChatMainLoaded" + forChatId + "_" + unreadRemoteId())) {
    return;
  }
  kit::Json counters = defaults.dictionaryForKey(dictionaryKey()).value_or(kit::Json::object());
  std::string key = chatKey(forChatId, IsHomework);
  auto it = counters.find(key);
  if (it == counters.end()) {
    counters[key] = unreadTextOf(count);
  } else {
    counters[key] = std::to_string(integerOf(*it) + integerOf(count));
  }
  defaults.setObject(dictionaryKey(), counters);
  kit::NotificationCenter::defaultCenter().post(kShowUnreadNotification);
}

std::optional<std::string> UnreadCountSetter::unreadCountForChatId(const std::string& chatId, bool IsHomework) {
  std::optional<kit::Json> counters = kit::UserDefaults::standard().dictionaryForKey(dictionaryKey());
  if (!counters) return std::nullopt;
  auto it = counters->find(chatKey(chatId, IsHomework));
  if (it == counters->end()) return std::nullopt;
  return unreadTextOf(*it);
}

void UnreadCountSetter::cleanUnreadCountForChatId(const std::string& chatId, bool IsHomework) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  std::optional<kit::Json> counters = defaults.dictionaryForKey(dictionaryKey());
  std::string key = chatKey(chatId, IsHomework);
  if (!counters || !counters->contains(key)) return;
  (*counters)[key] = "0";
  defaults.setObject(dictionaryKey(), *counters);
  kit::NotificationCenter::defaultCenter().post(kShowUnreadNotification);
}

}  // namespace hl
