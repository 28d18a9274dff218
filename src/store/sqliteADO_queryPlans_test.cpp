// The chat's lookups in messageTable are answered by an index: a store holding years of
// messages must not read the whole table to open one conversation, count its unread
// messages, label a minute or find a row by its id. Each statement here is the one the
// facade runs; its query plan must search an index and never scan the table.
#include <string>
#include <vector>

#include "store/StoreTestSupport.h"

namespace hl {
namespace {

struct QueryPlanCase {
  const char* what;
  const char* sql;
  const char* index;  // the index the plan must search
};

const QueryPlanCase kMessageQueryPlans[] = {
    {"one conversation opened",
     "SELECT * FROM messageTable where m_chatId = ? and loginUserId = ? and m_contentType in(1,2,3,6)",
     "messageTable_chat"},
    {"a conversation's newest message",
     "SELECT  * from messageTable where  loginUserId = ?  and m_contentType in(1,2,3,6) and m_chatId = ? and "
     "m_bIsHistoryMsg = '0' order by CAST(ID AS INTEGER) DESC, rowid DESC limit 0,1 ",
     "messageTable_chat"},
    {"a conversation's unread count",
     "SELECT COUNT(*) FROM messageTable where loginUserId = ? and m_messageStatus = ? and m_chatId = ? and "
     "m_chatType = ?",
     "messageTable_chat"},
    {"a group conversation's unread count",
     "SELECT COUNT(*) FROM messageTable where loginUserId = ? and m_messageStatus = ? and m_chatId = ? and "
     "m_chatType = ? and groupId = ?",
     "messageTable_chat"},
    {"a conversation deleted", "delete from messageTable where m_chatId = ? and loginUserId = ?", "messageTable_chat"},
    {"a conversation marked read",
     "update messageTable set m_messageStatus = ? where m_chatId = ? and m_messageStatus = ? and loginUserId = ?",
     "messageTable_chat"},
    {"the minute's time label, asked at every insert",
     "SELECT timeTitleState FROM messageTable where loginUserId = ? and belongToDuration = ? and timeTitleState = ?",
     "messageTable_timeLabel"},
    {"a received message's duplicate check", "SELECT * FROM messageTable where loginUserId = ? and m_strMsgId = ?",
     "messageTable_msgId"},
    {"a sent message's status", "update messageTable set m_messageStatus = ? where ID = ? and loginUserId = ?",
     "messageTable_localId"},
    {"a row's time label read", "SELECT timeTitleState FROM messageTable where ID = ? and loginUserId = ?",
     "messageTable_localId"},
    {"a row deleted", "delete from messageTable where ID = ? and loginUserId = ?", "messageTable_localId"},
};

std::vector<std::string> queryPlanOf(const std::string& sql) {
  // Every parameter bound (the plan does not depend on the values).
  SqlValues values;
  for (char c : sql) {
    if (c == '?') values.push_back(std::string("1"));
  }
  std::vector<std::string> details;
  SqliteDataManager::sharedInstance()->query("EXPLAIN QUERY PLAN " + sql, values,
                                             [&](const SqlRow& r) { details.push_back(r.text(3)); });
  return details;
}

class MessageQueryPlanTest : public testing::StoreTest {};

TEST_F(MessageQueryPlanTest, EveryChatLookupSearchesItsIndex) {
  for (const QueryPlanCase& c : kMessageQueryPlans) {
    const std::vector<std::string> plan = queryPlanOf(c.sql);
    ASSERT_FALSE(plan.empty()) << c.what;
    bool searchesIndex = false;
    for (const std::string& step : plan) {
      EXPECT_EQ(step.find("SCAN messageTable"), std::string::npos) << c.what << ": " << step;
      if (step.find("SEARCH messageTable USING INDEX " + std::string(c.index)) != std::string::npos ||
          step.find("SEARCH messageTable USING COVERING INDEX " + std::string(c.index)) != std::string::npos) {
        searchesIndex = true;
      }
    }
    EXPECT_TRUE(searchesIndex) << c.what << " does not search " << c.index << ": " << plan.front();
  }
}

TEST_F(MessageQueryPlanTest, TheIndexesAreMadeOnAStoreOfAnEarlierVersionToo) {
  // A store made before the indexes existed: its table without them, then a launch.
  SqliteDataManager& db = *SqliteDataManager::sharedInstance();
  for (const char* index : {"messageTable_chat", "messageTable_timeLabel", "messageTable_msgId", "messageTable_localId"})
    ASSERT_TRUE(db.execSql(std::string("DROP INDEX ") + index));
  relaunch();
  for (const QueryPlanCase& c : kMessageQueryPlans) {
    const std::vector<std::string> plan = queryPlanOf(c.sql);
    ASSERT_FALSE(plan.empty()) << c.what;
    EXPECT_NE(plan.front().find(c.index), std::string::npos) << c.what << ": " << plan.front();
  }
}

}  // namespace
}  // namespace hl
