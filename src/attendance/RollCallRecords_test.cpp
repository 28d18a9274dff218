/*
 * Checks that answer envelopes of many shapes become records without failing, and that client
 * singletons stay single. Envelopes are written as literal Json and passed to the answer types'
 * fromDict, which reach the record types through their data field, so both layers are covered at
 * once. No request is sent. The last test works on the clients instead, asking for their shared
 * object from two threads.
 */
#include "attendance/RollCallRecords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "attendance/CreateKaoqinClient.h"
#include "attendance/GetKaoqinByDateClient.h"
#include "attendance/GetKaoqinByMonthClient.h"
#include "attendance/GetKaoqinMembersClient.h"
#include "attendance/RollCallAnswers.h"
#include "attendance/SendRollCallPicClient.h"

namespace hl {
namespace {

TEST(RollCallRecordsTest, AnswersWithoutDataGiveEmptyRecords) {
  // Four ways to have no usable data: a refusal without it, a null envelope, data that is a text,
  // and an envelope that is itself a list.
  for (const kit::Json& envelope : {kit::Json{{"ret", "1"}, {"msg", "失败"}}, kit::Json(nullptr),
                                    kit::Json{{"ret", "0"}, {"data", "text"}}, kit::Json::array({1, 2})}) {
    const GetKaoqinByDateRet day = GetKaoqinByDateRet::fromDict(envelope);
    // The envelope is printed on failure, since the loop would otherwise not tell which of the
    // four broke.
    EXPECT_EQ(day.data.displayKqCount, "") << envelope.dump();
    EXPECT_EQ(day.data.displayKqPhoto, "");
    EXPECT_TRUE(day.data.kqList.empty());
    EXPECT_TRUE(GetKaoqinMembersRet::fromDict(envelope).data.empty());
    EXPECT_TRUE(GetKaoqinByMonthRet::fromDict(envelope).data.kqList.empty());
  }
  // A refusal still has to carry its code and message through.
  const GetKaoqinByDateRet refused = GetKaoqinByDateRet::fromDict({{"ret", "1"}, {"msg", "查询成功,未考勤！"}});
  EXPECT_EQ(refused.ret, "1");
  EXPECT_EQ(refused.msg, "查询成功,未考勤！");
}

TEST(RollCallRecordsTest, ChildRowsReadNullReasonsNumericIdsAndNumericRet) {
  const GetKaoqinMembersRet members = GetKaoqinMembersRet::fromDict(
      {{"ret", 0},
       {"data",
        {{{"id", 1024}, {"name", "王小雨"}, {"phone", "13900001024"}, {"state", "2"}, {"reason", "null"}},
         {{"id", "7"}, {"name", "张子涵"}, {"state", 3}, {"reason", "感冒"}},
         "not a dictionary"}}});
  // The number 0 arrives as the text "0", so code comparing ret with a text works for both forms.
  EXPECT_EQ(members.ret, "0");
  // The third element is a plain text, yet it counts as a row; dropping it would give 2.
  ASSERT_EQ(members.data.size(), 3u);
  EXPECT_EQ(members.data[0]->studentid, "1024");
  EXPECT_EQ(members.data[0]->reason, "");
  EXPECT_EQ(members.data[0]->phone, "13900001024");
  EXPECT_EQ(members.data[1]->state, "3");
  EXPECT_EQ(members.data[1]->reason, "感冒");
  EXPECT_EQ(members.data[1]->phone, "");
  EXPECT_EQ(members.data[2]->name, "");  // a row all ""
}

TEST(RollCallRecordsTest, ListFieldsThatAreNotListsGiveEmptyLists) {
  // The last value, a default Json, is null, so a key that is present but null is covered too.
  for (const kit::Json& notAList : {kit::Json("text"), kit::Json(5), kit::Json::object({{"a", 1}}), kit::Json()}) {
    EXPECT_TRUE(GetKaoqinMembersRet::fromDict({{"ret", "0"}, {"data", notAList}}).data.empty());
    EXPECT_TRUE(GetKaoqinByDateRet::fromDict({{"data", {{"kqList", notAList}}}}).data.kqList.empty());
    EXPECT_TRUE(GetKaoqinByMonthRet::fromDict({{"data", {{"kqList", notAList}}}}).data.kqList.empty());
  }
}

TEST(RollCallRecordsTest, DayAndMonthRecordsKeepTheirFieldsInAnswerOrder) {
  const GetKaoqinByDateRet day = GetKaoqinByDateRet::fromDict(
      {{"ret", "0"},
       {"data",
        {{"today", "20261214"},
         {"displayKqCount", 20},
         {"displayKqQj", "1"},
         {"displayKqQq", "2"},
         {"displayKqPhoto", "http://x/p.jpg"},
         {"kqList", {{{"id", "5"}, {"state", "2"}}, {{"id", "6"}, {"state", "3"}}}}}}});
  // The count was sent as the number 20 and is kept as text.
  EXPECT_EQ(day.data.displayKqCount, "20");
  EXPECT_EQ(day.data.displayKqPhoto, "http://x/p.jpg");
  ASSERT_EQ(day.data.kqList.size(), 2u);
  EXPECT_EQ(day.data.kqList[1]->studentid, "6");

  const GetKaoqinByMonthRet month = GetKaoqinByMonthRet::fromDict(
      {{"ret", -1}, {"data", {{"kqList", {{{"kqDate", "20261201"}, {"kqStatus", "3"}}, {{"kqDate", 20261202}}}}}}});
  // A negative number keeps its sign when it becomes text.
  EXPECT_EQ(month.ret, "-1");
  ASSERT_EQ(month.data.kqList.size(), 2u);
  EXPECT_EQ(month.data.kqList[0].kqStatus, "3");
  // The second day sends its date as a number and no status, so the date becomes text and the
  // status "".
  EXPECT_EQ(month.data.kqList[1].kqDate, "20261202");
  EXPECT_EQ(month.data.kqList[1].kqStatus, "");

  const SendPicRet pic = SendPicRet::fromDict({{"ret", 0}, {"path", "/upload/message?id=a&name=pic.jpg"}});
  // The path is read from the envelope itself, not from data, and its "?" and "&" come through
  // unchanged.
  EXPECT_EQ(pic.path, "/upload/message?id=a&name=pic.jpg");
  EXPECT_EQ(CreateKaoqinRet::fromDict({{"ret", 1}, {"msg", "考勤人数不一致"}}).msg, "考勤人数不一致");
}

template <class Client>
void expectOneSharedClientAcrossThreads() {
  std::set<const void*> seen;
  // Each thread writes its own pointer, and both are read only after the joins, so the test itself
  // has no data race.
  const void* first = nullptr;
  const void* second = nullptr;
  std::thread a([&] { first = &Client::sharedClient(); });
  std::thread b([&] { second = &Client::sharedClient(); });
  a.join();
  b.join();
  EXPECT_EQ(first, second);
  // A third call, from the test's own thread, must give the same object as well.
  EXPECT_EQ(first, &Client::sharedClient());
}

TEST(RollCallRecordsTest, EachClientIsOneObjectWhenTwoThreadsAskAtOnce) {
  expectOneSharedClientAcrossThreads<GetKaoqinByDateClient>();
  expectOneSharedClientAcrossThreads<GetKaoqinMembersClient>();
  expectOneSharedClientAcrossThreads<CreateKaoqinClient>();
  expectOneSharedClientAcrossThreads<SendRollCallPicClient>();
  expectOneSharedClientAcrossThreads<GetKaoqinByMonthClient>();
}

}  // namespace
}  // namespace hl
