/*
 * Checks and stores the chat lines that users report, one row each, and reads them back in the
 * order of insertion. Both installing the command and reading the records create the table when it
 * is missing, so either may come first.
 */
#include "standin/ChatCommands.h"

#include "kit/foundation/Text.h"
#include "standin/CatalogueReplies.h"
#include "standin/Platform.h"
#include "standin/StandinStore.h"

namespace standin {
namespace {

// The longest text the app lets a chat line have is 300 characters; emoji codes make
// the stored text longer, so the stand-in allows well above it.
constexpr std::size_t kChatRecordMaxLength = 4000;

void chatRecordTables(StandinStore& store) {
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_chat_records (id INTEGER PRIMARY KEY AUTOINCREMENT, userId TEXT NOT NULL, "
      "isgroup TEXT NOT NULL, toid TEXT NOT NULL, type TEXT NOT NULL, time TEXT NOT NULL, data TEXT NOT NULL)");
}

Reply saveChatRecords(const CommandRequest& r) {
  const std::string isgroup = r.param("isgroup");
  const std::string toid = r.param("toid");
  const std::string type = r.param("type");
  const std::string time = r.param("time");
  const std::string data = r.param("data");
  // The time is judged by its length alone: the form "yyyy-MM-dd HH:mm:ss" has 19 characters.
  // `toid` is limited in bytes, the other two by kit::text::length().
  if ((isgroup != "1" && isgroup != "2") || type != "1" || toid.empty() || toid.size() > 64 ||
      kit::text::length(time) != 19 || data.empty() || kit::text::length(data) > kChatRecordMaxLength) {
    return replies::refusal("参数错误");
  }
  // The sender comes from the session and not from the form, so a line is filed under the user who
  // is logged in.
  r.store.execute("INSERT INTO standin_chat_records (userId, isgroup, toid, type, time, data) VALUES (?, ?, ?, ?, ?, ?)",
                  {r.session->userId, isgroup, toid, type, time, data});
  return replies::success(kit::Json::object());
}

}  // namespace

void installChatCommands(Platform& platform) {
  chatRecordTables(platform.store());
  platform.registerCommand(Service::Terminal, "saveChatRecords", saveChatRecords);
}

std::vector<kit::Json> chatRecords(StandinStore& store) {
  chatRecordTables(store);
  return store.query("SELECT userId, isgroup, toid, type, time, data FROM standin_chat_records ORDER BY id");
}

}  // namespace standin
