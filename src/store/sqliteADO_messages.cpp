// Chat messages and their read marks: messageTable and unreadMsgTable. Every row
// belongs to the signed-in user's login id.
#include <algorithm>

#include "kit/foundation/Text.h"
#include "store/StoreAccess.h"
#include "store/StoreText.h"
#include "store/sqliteADO.h"
#include "ui/LocalTimeUtil.h"

namespace hl {
namespace {

using storetext::orNull;

constexpr std::int64_t kUnread = ADTChatMessage::kStatusUnread;
constexpr std::int64_t kMessagesHomework = ADTChatMessage::kContentHomework;

// "SELECT *" of messageTable, by column position.
ADTChatMessage messageFrom(const SqlRow& r) {
  ADTChatMessage m;
  m.m_idInDB = r.text(0);
  m.m_chatId = r.text(1);
  m.m_strOppositeSideName = r.text(2);
  m.m_strMessageBody = r.text(3);
  m.m_isFromSelf = r.int32(4);
  m.m_messageStatus = r.int32(5);
  m.m_strTime = r.text(6);
  m.m_oppositeChaterId = r.text(7);
  m.m_contentType = r.int32(8);
  m.m_chatType = r.int32(9);
  m.m_strMediaPath = r.text(10);
  // 11 is the owner, which records do not carry.
  m.m_duration = r.int32(12);
  m.m_timeLabState = r.int32(13);
  if (m.m_chatType == 1) m.m_groupId = r.text(14);
  m.m_strBelongToDuration = r.text(15);
  m.m_childId = r.int64(16);
  m.m_bIsOfflineMsg = r.int32(17) != 0;
  m.m_strMsgId = r.text(18);
  m.m_strGroupName = r.text(19);
  m.m_strGroupCount = r.text(20);
  m.m_bIsHistoryMsg = r.int32(21) != 0;
  m.m_strGroupAvatar = r.text(22);
  m.unreadCount = r.text(23);
  m.m_strSmallPicUrl = r.text(24);
  m.m_isSelfCreateGroup = r.int32(25) != 0;
  return m;
}

std::optional<std::vector<ADTChatMessage>> messages(SqliteDataManager& db, std::string_view sql,
                                                    const SqlValues& values) {
  std::vector<ADTChatMessage> list;
  if (!db.query(sql, values, [&](const SqlRow& r) { list.push_back(messageFrom(r)); })) return std::nullopt;
  return list;
}

std::int32_t count(SqliteDataManager& db, std::string_view sql, const SqlValues& values) {
  std::int64_t n = 0;
  if (!db.query(sql, values, [&](const SqlRow& r) { n = r.int64(0); })) return 0;
  return static_cast<std::int32_t>(n);
}

// The newest message of a conversation: the greatest id, read as a number (local
// ids are decimal message ids, and "10" is newer than "9"); among equal ids the row
// stored last.
constexpr std::string_view kNewestOfChat =
    "SELECT  * from messageTable where  loginUserId = ?  and m_contentType in(1,2,3,6) and m_chatId = ? and "
    "m_bIsHistoryMsg = '0' order by CAST(ID AS INTEGER) DESC, rowid DESC limit 0,1 ";

// Whether a message of the minute bucket already shows the time label.
constexpr std::string_view kHasTimeLabel =
    "SELECT timeTitleState FROM messageTable where loginUserId = ? and belongToDuration = ? and timeTitleState = ?";

bool messagesIsDecimalId(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// --- Writes ---------------------------------------------------------------------------

bool sqliteADO::insertMessage(ADTChatMessage message) {
  return store::run(false, [&](SqliteDataManager& db) {
    const std::int64_t owner = store::loginId();
    const std::string& time = message.m_strTime;
    if (kit::text::length(time) == 19) {  // "yyyy-MM-dd HH:mm:ss"
      // The same minute bucket the chat screens ask about (LocalTimeUtil).
      std::string bucket = LocalTimeUtil::timeLabelKey(time);
      message.m_timeLabState = db.exists(kHasTimeLabel, {owner, bucket, std::int64_t{1}}) ? 0 : 1;
      message.m_strBelongToDuration = std::move(bucket);
    } else {
      message.m_timeLabState = 1;
    }
    if (message.m_isFromSelf == 0 && messagesIsDecimalId(message.m_strMsgId) &&
        db.exists("SELECT * FROM messageTable where loginUserId = ? and m_strMsgId = ?", {owner, message.m_strMsgId})) {
      return false;
    }
    return db.execute(
        "INSERT INTO messageTable (ID, m_chatId, m_strOppositeSideName, m_strMessageBody, m_isFromSelf, "
        "m_messageStatus, m_strTime, m_oppositeChaterId, m_contentType, m_chatType, mediaPath, loginUserId, duration, "
        "timeTitleState, groupId, belongToDuration, childId, isOffline, m_strMsgId, m_strGroupName, m_strGroupCount, "
        "m_bIsHistoryMsg, m_strGroupAvatar, unreadCount, m_strSmallPicUrl, m_isSelfCreateGroup) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {orNull(message.m_idInDB), orNull(message.m_chatId), message.m_strOppositeSideName, message.m_strMessageBody,
         std::int64_t{message.m_isFromSelf}, std::int64_t{message.m_messageStatus}, message.m_strTime,
         orNull(message.m_oppositeChaterId), std::int64_t{message.m_contentType}, std::int64_t{message.m_chatType},
         message.m_strMediaPath, owner, std::int64_t{message.m_duration}, std::int64_t{message.m_timeLabState},
         orNull(message.m_groupId), message.m_strBelongToDuration, message.m_childId,
         std::int64_t{message.m_bIsOfflineMsg ? 1 : 0}, message.m_strMsgId, message.m_strGroupName,
         message.m_strGroupCount, std::int64_t{message.m_bIsHistoryMsg ? 1 : 0}, message.m_strGroupAvatar,
         message.unreadCount, message.m_strSmallPicUrl, std::int64_t{message.m_isSelfCreateGroup ? 1 : 0}});
  });
}

std::uint64_t sqliteADO::receivedImMark() {
  std::int64_t mark = 0;
  store::run(false, [&](SqliteDataManager& db) {
    return db.query("SELECT lastMid FROM imReceivedMarkTable WHERE loginUserId = ?", {store::loginId()},
                    [&](const SqlRow& r) { mark = r.int64(0); });
  });
  return static_cast<std::uint64_t>(mark);
}

bool sqliteADO::setReceivedImMark(std::uint64_t mid) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The mark only rises: a batch written late never takes it back.
    return db.execute(
        "INSERT INTO imReceivedMarkTable (loginUserId, lastMid) VALUES (?, ?) ON CONFLICT(loginUserId) DO UPDATE SET "
        "lastMid = max(lastMid, excluded.lastMid)",
        {store::loginId(), static_cast<std::int64_t>(mid)});
  });
}

bool sqliteADO::hasMessageWithId(const std::string& localId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.exists("SELECT 1 FROM messageTable WHERE ID = ? AND loginUserId = ?", {localId, store::loginId()});
  });
}

bool sqliteADO::updateMsgStatusToWithCid(std::int32_t status, const std::string& withCid) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("update messageTable set m_messageStatus = ? where ID = ? and loginUserId = ?",
                      {std::int64_t{status}, withCid, store::loginId()});
  });
}

bool sqliteADO::updateMsgStatusToWithChatid(std::int32_t status, const std::string& withChatid) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute(
        "update messageTable set m_messageStatus = ? where m_chatId = ? and m_messageStatus = ? and loginUserId = ?",
        {std::int64_t{status}, withChatid, kUnread, store::loginId()});
  });
}

bool sqliteADO::updateMsgUrlWith(const std::string& body, const std::string& withCid) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("update messageTable set m_strMessageBody = ? where ID = ? and loginUserId = ?",
                      {body, withCid, store::loginId()});
  });
}

bool sqliteADO::deleteAllMessagesWith(const std::string& chatId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("delete from messageTable where m_chatId = ? and loginUserId = ?", {chatId, store::loginId()});
  });
}

bool sqliteADO::deleteAnMsgWith(const std::string& localId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("delete from messageTable where ID = ? and loginUserId = ?", {localId, store::loginId()});
  });
}

bool sqliteADO::updateMessageMediaPath(const ADTChatMessage& message) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("update messageTable set mediaPath = ? where ID = ? and loginUserId = ?",
                      {message.m_strMediaPath, orNull(message.m_idInDB), store::loginId()});
  });
}

bool sqliteADO::updateTimeTitleState(std::int32_t state, const std::string& withCid) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("update messageTable set timeTitleState = ? where ID = ? and loginUserId = ?",
                      {std::int64_t{state}, withCid, store::loginId()});
  });
}

bool sqliteADO::updateAllHomeworkMsgStateTo(std::int32_t status) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("update messageTable set m_messageStatus = ? where loginUserId = ? and m_contentType = ?",
                      {std::int64_t{status}, store::loginId(), kMessagesHomework});
  });
}

bool sqliteADO::updateMessageBody(const std::string& body, const std::string& SmallPicUrl,
                                  const std::string& MediaPath, const std::string& withTimestamp) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute(
        "update messageTable set m_strMessageBody = ?, m_strSmallPicUrl = ?, mediaPath = ? where cellTimeStamp = ? "
        "and loginUserId = ?",
        {body, SmallPicUrl, MediaPath, withTimestamp, store::loginId()});
  });
}

bool sqliteADO::updateMsgStatusToWithTimestamp(std::int32_t status, const std::string& withTimestamp) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("update messageTable set m_messageStatus = ? where cellTimeStamp = ? and loginUserId = ?",
                      {std::int64_t{status}, withTimestamp, store::loginId()});
  });
}

void sqliteADO::setMsgToReaded(const std::string& msgId) {
  store::run(false, [&](SqliteDataManager& db) {
    std::int64_t owner = store::loginId();
    // One transaction: an insert that fails leaves the old mark, never none.
    return db.transaction([&] {
      return db.execute("delete from unreadMsgTable where msgId = ?  and userId = ?", {msgId, owner}) &&
             db.execute("INSERT INTO unreadMsgTable ('msgId','userId') VALUES (?,?)", {msgId, owner});
    });
  });
}

// --- Queries --------------------------------------------------------------------------

std::optional<std::vector<ADTChatMessage>> sqliteADO::queryCellChatLastMsg(std::int32_t) {
  using Result = std::optional<std::vector<ADTChatMessage>>;
  return store::run(Result(), [&](SqliteDataManager& db) -> Result {
    std::int64_t owner = store::loginId();
    std::vector<std::string> chatIds;
    if (!db.query("SELECT DISTINCT  m_chatId   FROM messageTable where m_contentType in(1,2,3,6) and loginUserId = ? "
                  "and m_bIsHistoryMsg = '0'",
                  {owner}, [&](const SqlRow& r) { chatIds.push_back(r.text(0)); })) {
      return std::nullopt;
    }
    std::vector<ADTChatMessage> newest;
    for (const std::string& chatId : chatIds) {
      db.query(kNewestOfChat, {owner, chatId}, [&](const SqlRow& r) { newest.push_back(messageFrom(r)); });
    }
    return newest;
  });
}

std::optional<std::vector<ADTChatMessage>> sqliteADO::queryAllMessagesWithChatId(const std::string& chatId) {
  using Result = std::optional<std::vector<ADTChatMessage>>;
  return store::run(Result(), [&](SqliteDataManager& db) {
    return messages(db,
                    "SELECT * FROM messageTable where m_chatId = ? and loginUserId = ? and m_contentType in(1,2,3,6)",
                    {chatId, store::loginId()});
  });
}

std::optional<std::vector<ADTChatMessage>> sqliteADO::queryAllMessagesWithChatMsg(const ADTChatMessage& message) {
  using Result = std::optional<std::vector<ADTChatMessage>>;
  return store::run(Result(), [&](SqliteDataManager& db) {
    return messages(db,
                    "SELECT * FROM messageTable where m_chatId = ? and loginUserId = ? and m_contentType in(1,2,3,6) "
                    "and groupId = ? and childId = ?",
                    {orNull(message.m_chatId), store::loginId(), orNull(message.m_groupId), message.m_childId});
  });
}

std::optional<ADTChatMessage> sqliteADO::queryFinalMessageWithChatId(const std::string& chatId) {
  return store::run(std::optional<ADTChatMessage>(), [&](SqliteDataManager& db) {
    std::optional<ADTChatMessage> newest;
    db.query(kNewestOfChat, {store::loginId(), chatId}, [&](const SqlRow& r) { newest = messageFrom(r); });
    return newest;
  });
}

std::optional<std::vector<ADTChatMessage>> sqliteADO::queryAllMessages(std::int32_t kind) {
  using Result = std::optional<std::vector<ADTChatMessage>>;
  return store::run(Result(), [&](SqliteDataManager& db) -> Result {
    std::int64_t owner = store::loginId();
    switch (kind) {
      case 0:
      case 9:
        return messages(db, "SELECT * FROM messageTable where loginUserId = ?", {owner});
      case 6:
        return messages(db, "SELECT * FROM messageTable where m_contentType = ? and loginUserId =? ",
                        {std::int64_t{kind}, owner});
      case 10:
        return messages(db, "SELECT * FROM messageTable where loginUserId = ? and m_contentType in(1,2,3,6)", {owner});
      default:
        return std::nullopt;
    }
  });
}

std::int32_t sqliteADO::numOfUnreadedMessage() {
  return store::run(0, [&](SqliteDataManager& db) {
    return count(db, "SELECT COUNT(*) FROM messageTable where loginUserId = ? and m_messageStatus = ?",
                 {store::loginId(), kUnread});
  });
}

std::int32_t sqliteADO::numOfUnreadedMessageWithMsg(const ADTChatMessage& message) {
  return store::run(0, [&](SqliteDataManager& db) {
    // A one-to-one chat is its chat id alone: its rows carry no class group id (a
    // received message has none), so comparing one would count nothing.
    if (message.m_chatType == 0) {
      return count(db,
                   "SELECT COUNT(*) FROM messageTable where loginUserId = ? and m_messageStatus = ? and m_chatId = ? and "
                   "m_chatType = ?",
                   {store::loginId(), kUnread, orNull(message.m_chatId), std::int64_t{0}});
    }
    return count(db,
                 "SELECT COUNT(*) FROM messageTable where loginUserId = ? and m_messageStatus = ? and m_chatId = ? and "
                 "m_chatType = ? and groupId = ?",
                 {store::loginId(), kUnread, orNull(message.m_chatId), std::int64_t{message.m_chatType},
                  orNull(message.m_groupId)});
  });
}

std::int32_t sqliteADO::numOfUnreadedMsgWith(const ADTIMGroup& group) {
  return store::run(0, [&](SqliteDataManager&) {
    auto probe = [&](const std::string& chatId, std::int64_t childId) {
      ADTChatMessage message;
      message.m_chatId = chatId;
      message.m_groupId = group.m_strGroupId;
      message.m_contentType = 10;
      message.m_childId = childId;
      message.m_chatType = 0;
      return numOfUnreadedMessageWithMsg(message);
    };
    if (!LoginUserUtil::isTeacher()) {
      return probe(group.m_strCreaterId, storetext::longLongValue(group.m_strChildId));
    }
    std::int32_t total = 0;
    for (const ADTIMContacter& member : queryAllContactFromDBWith(group.m_strGroupId)) {
      total += probe(member.m_strId, storetext::longLongValue(member.m_strChildId));
    }
    return total;
  });
}

std::int32_t sqliteADO::numOfUnreadHomeworkNoti() {
  return store::run(0, [&](SqliteDataManager& db) {
    return count(db,
                 "SELECT COUNT(*) FROM messageTable where loginUserId = ? and m_contentType = ? and m_messageStatus = ? "
                 "and m_chatType = ?",
                 {store::loginId(), kMessagesHomework, kUnread, std::int64_t{0}});
  });
}

bool sqliteADO::isHaveExistedShowtimeLabelMsg(const std::string& bucket) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.exists(kHasTimeLabel, {store::loginId(), bucket, std::int64_t{1}});
  });
}

std::int32_t sqliteADO::checkTimeTitleStateWtiCid(const std::string& localId) {
  return store::run(0, [&](SqliteDataManager& db) {
    std::int32_t state = 0;
    db.query("SELECT timeTitleState  FROM messageTable where ID = ? and loginUserId = ?", {localId, store::loginId()},
             [&](const SqlRow& r) { state = r.int32(0); });
    return state;
  });
}

std::int32_t sqliteADO::timeLabelStateWith(const std::string& localId) {
  return store::run(1, [&](SqliteDataManager& db) {
    std::optional<std::int32_t> first;
    db.query("SELECT timeTitleState FROM messageTable where ID = ? and loginUserId = ?", {localId, store::loginId()},
             [&](const SqlRow& r) {
               if (!first) first = r.int32(0);
             });
    return first.value_or(1);
  });
}

std::int64_t sqliteADO::getMaxDBId() {
  return store::run(std::int64_t{0}, [&](SqliteDataManager& db) {
    std::int64_t maximum = 0;
    db.query("SELECT MAX(CAST(ID AS INTEGER)) FROM messageTable where loginUserId = ?", {store::loginId()},
             [&](const SqlRow& r) { maximum = r.int64(0); });
    return maximum;
  });
}

bool sqliteADO::isReadedMsg(const std::string& msgId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.exists("SELECT * FROM unreadMsgTable where msgId = ? and userId=?", {msgId, store::loginId()});
  });
}

}  // namespace hl
