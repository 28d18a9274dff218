/*
 * Keeps push marks and dissolved group ids per user in the store, answers the two terminal
 * commands that read them, and sends pushes. sendPush() ties the parts together: it derives a mark
 * code from the payload, raises the stored mark, then looks up the user's deviceId and uses it as
 * the channel id on PushChannel. The functions that write to the tables create them first, so they
 * do not depend on installPushCommands() having run.
 */
#include "standin/PushCommands.h"

#include "standin/CatalogueReplies.h"
#include "standin/Platform.h"
#include "standin/PushChannel.h"
#include "standin/StandinStore.h"

namespace standin {
namespace {

using namespace replies;

void createTables(StandinStore& store) {
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_push_max_ids (userId TEXT NOT NULL, code INTEGER NOT NULL, "
      "maxId INTEGER NOT NULL, PRIMARY KEY (userId, code))");
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_dissolved_groups (userId TEXT NOT NULL, groupId TEXT NOT NULL, "
      "UNIQUE (userId, groupId))");
}

// The mark kind of a payload, as the app reads it; 0 for kinds without a mark.
int codeOf(const kit::Json& payload) {
  // Accepts an integer or a string of up to nine digits, so 3 and "3" read alike; a missing or
  // other value counts as 0.
  auto integer = [&](const char* key) -> long long {
    auto it = payload.find(key);
    if (it == payload.end()) return 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_string() && isDigits(it->get<std::string>()) && it->get<std::string>().size() < 10) {
      return std::stoll(it->get<std::string>());
    }
    return 0;
  };
  long long type = integer("type");
  long long sub = integer("sub_type");
  // Type 2 has one code whatever its sub_type; type 3 is split by sub_type, so sub_type 14 gives
  // 1003.
  if (type == 2) return 1002;
  if (type != 3) return 0;
  switch (sub) {
    case 20:
      return 1001;
    case 14:
      return 1003;
    case 3:
      return 1004;
    case 2:
      return 1005;
    case 4:
      return 1006;
    default:
      return 0;
  }
}

Reply getMaxPushIds(const CommandRequest& r) {
  kit::Json maxids = kit::Json::array();
  for (const kit::Json& row : r.store.query(
           "SELECT code, maxId FROM standin_push_max_ids WHERE userId = ? ORDER BY code", {r.session->userId})) {
    maxids.push_back(
        {{"key", std::to_string(row.value("code", 0))}, {"value", std::to_string(row.value("maxId", 0LL))}});
  }
  return success({{"maxids", maxids}});
}

// Joins the ids with commas, as in "12,34"; a user without any gets an empty string.
Reply getDissolutionGroupId(const CommandRequest& r) {
  std::string ids;
  for (const kit::Json& row : r.store.query(
           "SELECT groupId FROM standin_dissolved_groups WHERE userId = ? ORDER BY rowid", {r.session->userId})) {
    if (!ids.empty()) ids += ",";
    ids += row.value("groupId", "");
  }
  return success({{"groupId", ids}});
}

}  // namespace

void installPushCommands(Platform& platform) {
  createTables(platform.store());
  platform.registerCommand(Service::Terminal, "getMaxPushIds", getMaxPushIds);
  platform.registerCommand(Service::Terminal, "getDissolutionGroupId", getDissolutionGroupId);
  PushChannel::shared().start();
}

// Overwrites the stored mark, even with a lower id, unlike sendPush(), which only raises it.
bool setMaxPushId(StandinStore& store, const std::string& userId, int code, std::int64_t id) {
  createTables(store);
  return store.execute(
      "INSERT INTO standin_push_max_ids (userId, code, maxId) VALUES (?, ?, ?) "
      "ON CONFLICT (userId, code) DO UPDATE SET maxId = excluded.maxId",
      {userId, code, id});
}

bool addDissolvedGroup(StandinStore& store, const std::string& userId, const std::string& groupId) {
  // Digits only, so an id cannot contain the comma that separates ids in the reply.
  if (!isDigits(groupId)) return false;
  createTables(store);
  return store.execute("INSERT OR IGNORE INTO standin_dissolved_groups (userId, groupId) VALUES (?, ?)",
                       {userId, groupId});
}

bool sendPush(StandinStore& store, const std::string& userId, const kit::Json& payload) {
  if (!payload.is_object() || !isDigits(userId) || userId.size() > 18) return false;
  int code = codeOf(payload);
  std::string srcId = payload.contains("src_id") && payload["src_id"].is_string() ? payload["src_id"].get<std::string>()
                      : payload.contains("src_id") && payload["src_id"].is_number_integer()
                          ? std::to_string(payload["src_id"].get<long long>())
                          : std::string();
  // At most 17 digits, so the conversion below fits in 64 bits. MAX keeps the mark from falling:
  // with 50 stored, a push with src_id 40 leaves 50.
  if (code != 0 && isDigits(srcId) && srcId.size() < 18) {
    createTables(store);
    store.execute(
        "INSERT INTO standin_push_max_ids (userId, code, maxId) VALUES (?, ?, ?) "
        "ON CONFLICT (userId, code) DO UPDATE SET maxId = MAX(maxId, excluded.maxId)",
        {userId, code, std::stoll(srcId)});
  }
  auto rows = store.query("SELECT deviceId FROM standin_users WHERE id = ?", {std::stoll(userId)});
  // The mark is already stored by now, so it stays even when the user is unknown.
  if (rows.empty()) return false;
  // True means the payload was queued, not that a poll has fetched it. An empty deviceId gives
  // false, since send() refuses an empty channel id.
  return PushChannel::shared().send(rows.front().value("deviceId", ""), payload);
}

}  // namespace standin
