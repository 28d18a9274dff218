#include "store/UnreadNumUtil.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/UserDefaults.h"
#include "store/LoginUserUtil.h"
#include "store/SafeFileName.h"
#include "store/StoreText.h"

namespace hl {
namespace {

constexpr const char* kCurrent = "CURRENT_MESSAGES";
constexpr const char* kLast = "LAST_MESSAGES";

std::string loginName() { return storetext::orNull(LoginUserUtil::nameOfCurrentLoginer()); }

std::string filePath() {
  return kit::paths::join(kit::paths::documents(), files::safePathComponent(loginName() + "_AllMessageNummber.plist"));
}

// A count as the platform's integerValue read it: numbers as they are, texts by
// their leading digits, anything else 0.
std::int64_t integerOf(const kit::Json& dictionary, const char* key) {
  if (!dictionary.is_object()) return 0;
  auto it = dictionary.find(key);
  if (it == dictionary.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) return static_cast<std::int64_t>(it->get<double>());
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (it->is_string()) return storetext::longLongValue(it->get<std::string>());
  return 0;
}

kit::Json entryOf(const kit::Json& info, const char* key) {
  if (!info.is_object()) return nullptr;
  auto it = info.find(key);
  return it != info.end() && it->is_object() ? *it : kit::Json(nullptr);
}

}  // namespace

std::string UnreadNumUtil::pathOfAllMessageInfo() {
  std::string path = filePath();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) kit::plist::writeFile(path, kit::Json::object());
  return path;
}

kit::Json UnreadNumUtil::readMessageInfoFromPlist() {
  std::optional<kit::Json> file = kit::plist::readOrSetAside(pathOfAllMessageInfo());
  if (!file) return nullptr;
  auto it = file->find(loginName());
  return it != file->end() ? *it : kit::Json(nullptr);
}

kit::Json UnreadNumUtil::currentMessagDic() { return entryOf(readMessageInfoFromPlist(), kCurrent); }

kit::Json UnreadNumUtil::lastCurrentMessageDic() { return entryOf(readMessageInfoFromPlist(), kLast); }

std::int64_t UnreadNumUtil::numOfUnreadWithType(int type) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  std::string gate = loginName() + "KEY_SELECT_TIMEOUT_ROW";
  if (!defaults.hasKey(gate) || defaults.integerForKey(gate) == 3) return 0;

  kit::Json info = readMessageInfoFromPlist();
  kit::Json current = entryOf(info, kCurrent);
  kit::Json last = entryOf(info, kLast);
  auto unread = [&](const char* key) { return integerOf(current, key) - integerOf(last, key); };
  switch (type) {
    case 0:
      return unread("notice_count") + unread("homework_count") + unread("remark_count") + unread("safemsg_count") +
             unread("score_count");
    case 1:
      return unread("jobmsg_count");
    case 2:
      return unread("safemsg_count");
    case 3:
      return unread("notice_count");
    case 4:
      return unread("homework_count");
    case 5:
      return unread("score_count");
    case 6:
      return unread("remark_count");
    case 7:
      return unread("homemsg_count");
    default:
      return 0;
  }
}

bool UnreadNumUtil::readMsgWithType(int type) {
  kit::Json info = readMessageInfoFromPlist();
  kit::Json current = entryOf(info, kCurrent);
  kit::Json last = entryOf(info, kLast);
  if (current.is_null() || last.is_null()) return false;

  static constexpr std::array<const char*, 8> kKeys = {"homemsg_count", "jobmsg_count",   "safemsg_count",
                                                       "notice_count",  "homework_count", "score_count",
                                                       "remark_count",  "homemsg_count"};
  std::string_view selected = type >= 0 && type < static_cast<int>(kKeys.size()) ? kKeys[type] : "";

  kit::Json newLast = kit::Json::object();
  for (auto it = last.begin(); it != last.end(); ++it) {
    if (it.key() != selected) {
      newLast[it.key()] = it.value();
    } else if (auto now = current.find(it.key()); now != current.end()) {
      newLast[it.key()] = *now;
    } else {
      // No current count means none arrived: read means nothing is left unread.
      newLast[it.key()] = 0;
    }
  }
  kit::Json file = kit::Json::object();
  file[loginName()] = kit::Json{{kLast, newLast}, {kCurrent, current}};
  return writeMessageInfoToPlist(file);
}

bool UnreadNumUtil::writeMessageInfoToPlist(const kit::Json& dictionary) {
  return kit::plist::writeFile(pathOfAllMessageInfo(), dictionary);
}

bool UnreadNumUtil::isExistedPlist() {
  struct stat info {};
  return ::stat(filePath().c_str(), &info) == 0;
}

bool UnreadNumUtil::isNeedRefresh() {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  return defaults.hasKey("KEY_REFRESH_UNREADNUM_TIMEOUT") &&
         defaults.integerForKey("KEY_REFRESH_UNREADNUM_TIMEOUT") != 0;
}

}  // namespace hl
