#include "app/VORDataTool.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "platform/Envelope.h"
#include "store/sqliteADO.h"

namespace hl {
namespace {

// The platform's intValue of a text.
long long vorIntegerOf(const std::string& text) { return envelope::code(kit::Json{{"v", text}}, "v"); }

bool vorIsDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The code of a push's kind; 0 for kinds that raise no mark.
int codeOf(const BPushModel& m) {
  long long sub = vorIntegerOf(m.sub_type);
  if (m.type == 3) {
    switch (sub) {
      case 14:
        return VORDataTool::kHomework;
      case 3:
        return VORDataTool::kComment;
      case 2:
        return VORDataTool::kNotice;
      case 4:
        return VORDataTool::kScore;
      case 20:
        return VORDataTool::kFriendRequest;
      default:
        return 0;
    }
  }
  return m.type == 2 ? VORDataTool::kClassFeed : 0;
}

// The mark kind a catch-up code stands for.
std::optional<std::pair<long, std::string>> kindOf(long long code) {
  switch (code) {
    case VORDataTool::kFriendRequest:
      return std::pair<long, std::string>{3, "20"};
    case VORDataTool::kClassFeed:
      return std::pair<long, std::string>{2, ""};
    case VORDataTool::kHomework:
      return std::pair<long, std::string>{3, "14"};
    case VORDataTool::kComment:
      return std::pair<long, std::string>{3, "3"};
    case VORDataTool::kNotice:
      return std::pair<long, std::string>{3, "2"};
    case VORDataTool::kScore:
      return std::pair<long, std::string>{3, "4"};
    default:
      return std::nullopt;
  }
}

// The sub type of the home-school tab's row that was opened; `fallback` elsewhere.
long long subTypeOfRow(long long section, long long row, long long fallback) {
  if (section == 1 && row == 0) return 14;
  if (section == 1 && row == 1) return 2;
  if (section == 1 && row == 2) return 3;
  if (section == 2 && row == 0) return 4;
  return fallback;
}

}  // namespace

VORDataTool& VORDataTool::sharedVORDataTool() {
  static VORDataTool* tool = new VORDataTool();  // lives for the process
  return *tool;
}

VORDataTool::VORDataTool() { reloadPushList(); }

namespace {
std::string currentAccount() { return kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or(""); }
}  // namespace

void VORDataTool::followAccount() const {
  std::string account = currentAccount();
  if (account == m_account) return;
  m_account = account;
  m_pushList = sqliteADO::queryBPushModelAll();
}

// --- Pushes ------------------------------------------------------------------------------------

void VORDataTool::checkBPushInput(const kit::Json& payload) {
  if (!payload.is_object()) return;
  BPushModel model = BPushModel::getModel(payload);
  int code = codeOf(model);
  if (code == 0) {
    long long sub = vorIntegerOf(model.sub_type);
    if (model.type == 3 && sub == 21) {
      deleteGroup(model.sub_id);
      // The object names the chat that ended, so that only its own screen closes.
      const std::string chatId = vorIsDigits(model.sub_id) ? "1062" + model.sub_id : std::string();
      kit::NotificationCenter::defaultCenter().post(keyfordissolvegroup, &chatId, model.content);
    } else if (model.type == 3 && sub == 22) {
      deleteFriend(model.sub_id);
      const std::string chatId = vorIsDigits(model.sub_id) ? "1062_" + model.sub_id : std::string();
      kit::NotificationCenter::defaultCenter().post(keydissolvefriend, &chatId, model.content);
    }
    return;
  }
  kit::UserDefaults::standard().setInteger(pushLocalKey(code), vorIntegerOf(model.src_id));
  priHandleBPush(model);
}

void VORDataTool::checkBPushOffLine(const kit::Json& maxids) {
  if (!maxids.is_array()) return;
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  for (const kit::Json& pair : maxids) {
    if (!pair.is_object()) continue;
    long long code = envelope::code(pair, "key");
    long long newest = envelope::code(pair, "value");
    std::string key = pushLocalKey(static_cast<int>(std::clamp<long long>(code, INT32_MIN, INT32_MAX)));
    long long stored = defaults.integerForKey(key);
    if (newest <= stored) continue;
    defaults.setInteger(key, newest);
    if (stored == 0) continue;  // the first id of a kind only sets the baseline
    auto kind = kindOf(code);
    if (!kind) continue;
    priHandleBPush(BPushModel::getModelWithTypeAndSubType(kind->first, kind->second));
  }
}

void VORDataTool::checkBPushMinus(const kit::Json& dictionary) {
  if (!dictionary.is_object()) return;
  kit::dispatch::global([this, dictionary] {
    long long type = envelope::code(dictionary, "type");
    bool cleared = false;
    {
      std::lock_guard guard(m_mutex);
      std::optional<std::string> subType;  // nullopt: every row of the type
      bool exists = false;
      if (type == 3) {
        long long sub = envelope::code(dictionary, "sub_type");
        if (sub != 20 && sub != 21) {
          sub = subTypeOfRow(envelope::code(dictionary, "section"), envelope::code(dictionary, "row"), sub);
        }
        subType = std::to_string(sub);
        exists = priCheckIsExist(3, *subType);
      } else if (type == 2) {
        exists = hasMark([](const BPushModel& m) { return m.type == 2; });
      } else if (type == 1) {
        exists = hasMark([](const BPushModel& m) { return m.type == 1; });
      }
      if (exists && sqliteADO::deleteBPushModelWithTypeAndParam(type, subType)) {
        m_account = currentAccount();
        m_pushList = sqliteADO::queryBPushModelAll();
        cleared = true;
      }
    }
    if (cleared) kit::dispatch::main([this] { priSendBPushNotifi(); });
  });
}

// --- Queries ---------------------------------------------------------------------------------------

bool VORDataTool::hasMark(bool (*match)(const BPushModel&)) const {
  std::lock_guard guard(m_mutex);
  followAccount();
  return std::any_of(m_pushList.begin(), m_pushList.end(), match);
}

bool VORDataTool::checkHaveMenuOne() const {
  return hasMark([](const BPushModel& m) { return m.type == 1 || (m.type == 3 && vorIntegerOf(m.sub_type) == 20); });
}

bool VORDataTool::checkHaveMenuTwo() const {
  return hasMark([](const BPushModel& m) {
    long long sub = vorIntegerOf(m.sub_type);
    return m.type == 3 && sub != 20 && sub != 21 && sub != 22;
  });
}

bool VORDataTool::checkHaveMenuThree() const {
  return hasMark([](const BPushModel& m) { return m.type == 2; });
}

bool VORDataTool::checkJushNews() const {
  return hasMark([](const BPushModel& m) { return m.type == 1; });
}

bool VORDataTool::checkInteractZY() const {
  return hasMark([](const BPushModel& m) { return m.type == 3 && vorIntegerOf(m.sub_type) == 14; });
}

bool VORDataTool::checkInteractTZ() const {
  return hasMark([](const BPushModel& m) { return m.type == 3 && vorIntegerOf(m.sub_type) == 2; });
}

bool VORDataTool::checkInteractDP() const {
  return hasMark([](const BPushModel& m) { return m.type == 3 && vorIntegerOf(m.sub_type) == 3; });
}

bool VORDataTool::checkInteractCJ() const {
  return hasMark([](const BPushModel& m) { return m.type == 3 && vorIntegerOf(m.sub_type) == 4; });
}

std::string VORDataTool::pushLocalKey(int code) const {
  std::string user = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("(null)");
  return "bPushPrefix_" + user + "_" + std::to_string(code);
}

// --- Removal pushes ------------------------------------------------------------------------------------

void VORDataTool::deleteGroup(const std::string& groupId) {
  if (!vorIsDigits(groupId)) return;
  std::string chatId = "1062" + groupId;
  if (!sqliteADO::queryGroupWith(chatId)) return;
  sqliteADO::transaction(
      [&] { return sqliteADO::deleteGroupWith(chatId) && sqliteADO::deleteAllMessagesWith(chatId); });
}

void VORDataTool::deleteFriend(const std::string& friendId) {
  if (!vorIsDigits(friendId)) return;
  std::string chatId = "1062_" + friendId;
  if (!sqliteADO::querySomeoneFriendInfoFromFriendTable(chatId).m_strFriendId) return;
  sqliteADO::transaction(
      [&] { return sqliteADO::deleteFriendInfoWithFriendId(chatId) && sqliteADO::deleteAllMessagesWith(chatId); });
}

// --- The parts -------------------------------------------------------------------------------------------

// The mark list follows the store: a record the store failed to save adds no mark,
// and an update the store failed to make changes nothing and tells no screen, so a
// mark never shows what the next start would not find.
void VORDataTool::priHandleBPush(const BPushModel& model) {
  bool changed = false;
  {
    std::lock_guard guard(m_mutex);
    if (priCheckIsExist(model.type, model.sub_type)) {
      // The stored row and the list's record change together, so the screens read
      // what the store holds.
      bool updated = sqliteADO::updateBPushModel(model);
      if (updated) {
        for (BPushModel& m : m_pushList) {
          if (m.type != model.type || m.sub_type != model.sub_type) continue;
          std::int32_t bid = m.bid;
          m = model;
          m.bid = bid;
        }
      }
      changed = updated && model.type == 3 && model.sub_type == "14";
    } else if (sqliteADO::saveBPushModel(model)) {
      m_pushList.push_back(model);
      changed = true;
    }
  }
  if (changed) priSendBPushNotifi();
}

bool VORDataTool::priCheckIsExist(std::int32_t type, const std::string& andSubType) const {
  std::lock_guard guard(m_mutex);
  followAccount();
  return std::any_of(m_pushList.begin(), m_pushList.end(),
                     [&](const BPushModel& m) { return m.type == type && m.sub_type == andSubType; });
}

void VORDataTool::priSendBPushNotifi() { kit::NotificationCenter::defaultCenter().post(KBDPushToNotify); }

void VORDataTool::subChangeClassID(std::int64_t classId) {
  kit::UserDefaults::standard().setInteger(pushLocalKey(kClassFeed), classId);
}

std::vector<BPushModel> VORDataTool::pushList() const {
  std::lock_guard guard(m_mutex);
  followAccount();
  return m_pushList;
}

void VORDataTool::reloadPushList() {
  std::lock_guard guard(m_mutex);
  m_account = currentAccount();
  m_pushList = sqliteADO::queryBPushModelAll();
}

}  // namespace hl
