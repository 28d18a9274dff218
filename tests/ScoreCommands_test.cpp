// The score, receive-flag, advert, sign-in, friend and usage-upload commands and
// the content server's article list against the stand-in platform: each method's
// address, keys and values; the usage upload's records pair by pair with the
// stand-in checking their signature; the counters cleared only after an accepted
// upload.
#include "standin/ScoreCommands.h"

#include <gtest/gtest.h>

#include "app/Global.h"
#include "kit/net/FormEncoding.h"
#include "platform/Envelope.h"
#include "platform/ZUVEncrypt.h"
#include "platform/valueCheck.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

using standin::CommandRequest;
using standin::Reply;
using standin::Service;

class ScoreCommandsTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    clearCounters();
  }
  void TearDown() override {
    standin::installScoreCommands(platform);
    clearCounters();
    CommandTableTest::TearDown();
  }
  // Removes the three keys itself rather than leaving them to allSetClearForStatics, whose effect
  // on "33ForStatistics" is checked by a test below. A fault there then can't leak from one test
  // into the next.
  static void clearCounters() {
    Global::shareInstance().allSetClearForStatics();
    for (const char* key : {"31ForStatistics", "32ForStatistics", "33ForStatistics"}) {
      kit::UserDefaults::standard().removeObjectForKey(key);
    }
  }

  // The form's `data` pairs, in order.
  static kit::net::FormPairs dataPairs(const standin::ReceivedRequest& r) {
    kit::net::FormPairs out;
    for (const auto& pair : r.form) {
      // The prefix takes `data[][key]`, `data[][num]` and the nested `data[][data][]...` keys and
      // leaves out `commandtype`, `extend`, `origin` and `sig`. Keys repeat from record to record,
      // so the result is a list of pairs; a map would lose both the repeats and the order.
      if (pair.first.starts_with("data")) out.push_back(pair);
    }
    return out;
  }
};

TEST_F(ScoreCommandsTest, EachCommandSendsItsFormToItsAddress) {
  // These are the names on the wire, not the C++ method names: checkClassesWithClassids goes out
  // as "reginfoForApply", userSign as "signIn" and maybeInterestFriend as
  // "findInterstedFriendList".
  answerEverything({"getChildResults", "getClassResultBySubject", "getStuResultList", "settingsReceiveFlag",
                    "getReceiveFlag", "getHomeAndSchoolOpenState", "reginfoForApply", "clazzQrcode", "getRollAds",
                    "signIn", "findInterstedFriendList"});
  // A trailing blank, as in "getStuResultList ", belongs to the expected command name, while the
  // address has none; trimming either side breaks the match. Some values come from the method and
  // not from the call: getClassResultBySubject("11", "2", "3") puts 3 under `page` and adds
  // `pageSize` 20 itself, and getChildResults adds `page` 20.
  const CommandCase cases[] = {
      {"getChildResults",
       [](auto& m, auto s, auto f) { m.getChildResults("301", "2", "1", "0", s, f); },
       kClient + "getChildResults",
       "getChildResults",
       {{"studentid", "301"}, {"subjectid", "2"}, {"type", "1"}, {"id", "0"}, {"page", "20"}}},
      {"getClassResultBySubject",
       [](auto& m, auto s, auto f) { m.getClassResultBySubject("11", "2", "3", s, f); },
       kClient + "getClassResultBySubject",
       "getClassResultBySubject ",
       {{"classid", "11"}, {"subjectid", "2"}, {"pageSize", "20"}, {"page", "3"}}},
      {"getStuResultList",
       [](auto& m, auto s, auto f) { m.getStuResultList("401", "2", "11", s, f); },
       kClient + "getStuResultList",
       "getStuResultList ",
       {{"id", "401"}, {"subjectid", "2"}, {"classid", "11"}}},
      {"settingsReceiveFlag",
       [](auto& m, auto s, auto f) { m.settingsReceiveFlag("0", "6", s, f); },
       kClient + "settingsReceiveFlag",
       "settingsReceiveFlag ",
       {{"flag", "0"}, {"smsmessagetype", "6"}}},
      {"getReceiveFlag", [](auto& m, auto s, auto f) { m.getReceiveFlag(s, f); }, kClient + "getReceiveFlag",
       "getReceiveFlag ", kit::Json::object()},
      {"getHomeAndSchoolOpenState",
       [](auto& m, auto s, auto f) { m.getHomeAndSchoolOpenState("1", "301", s, f); },
       kClient + "getHomeAndSchoolOpenState",
       "getHomeAndSchoolOpenState ",
       {{"type", "1"}, {"studentid", "301"}}},
      {"checkClassesWithClassids",
       [](auto& m, auto s, auto f) { m.checkClassesWithClassids("11,12", s, f); },
       kClient + "reginfoForApply",
       "reginfoForApply",
       {{"classids", "11,12"}}},
      {"clazzQrcode",
       [](auto& m, auto s, auto f) { m.clazzQrcode("11", s, f); },
       kClient + "clazzQrcode",
       "clazzQrcode",
       {{"clazzId", "11"}}},
      {"getRollAds",
       [](auto& m, auto s, auto f) { m.getRollAds("5", s, f); },
       kClient + "getRollAds",
       "getRollAds",
       {{"radsType", "5"}}},
      {"userSign", [](auto& m, auto s, auto f) { m.userSign(s, f); }, kTerminal, "signIn", kit::Json::object()},
      {"maybeInterestFriend", [](auto& m, auto s, auto f) { m.maybeInterestFriend(s, f); }, kTerminal,
       "findInterstedFriendList", kit::Json::object()},
      {"deleteFriendList",
       [](auto& m, auto s, auto f) { m.deleteFriendList("305", s, f); },
       kTerminal,
       "deleteFriend",
       {{"friendId", "305"}}},
  };
  // "deleteFriend" keeps the stand-in's own handler, which the friend commands share.
  for (const CommandCase& c : cases) expectRequest(c);
}

// --- The usage upload ------------------------------------------------------------------------------

TEST_F(ScoreCommandsTest, UsageRecordsAreThirteenInOrderAlsoWhenNothingWasCounted) {
  // Built by hand in sending order, since arrays compare position by position: five counts, the
  // two list records 8 and 9, then six counts, which makes thirteen. An unused count is still sent
  // as the text "0", but an empty list leaves its record with `key` alone. Codes 3 and 7 don't
  // occur.
  kit::Json expected = kit::Json::array();
  for (const char* code : {"1", "2", "4", "5", "6"}) expected.push_back({{"key", code}, {"num", "0"}});
  expected.push_back({{"key", "8"}});
  expected.push_back({{"key", "9"}});
  for (const char* code : {"10", "11", "12", "13", "14", "15"}) expected.push_back({{"key", code}, {"num", "0"}});
  EXPECT_EQ(HttpScoreCommands::usageRecords(), expected);
}

TEST_F(ScoreCommandsTest, UsageUploadWritesEveryRecordInTheBracketFormAndTheStandInVerifiesItsSignature) {
  Global& global = Global::shareInstance();
  // Three calls make the count 3, which differs from the single calls below, so a count that lands
  // under the wrong key shows up.
  for (int i = 0; i < 3; ++i) global.activityNumAdd1();  // key "1"
  global.feedbackNumAdd1();                              // key "4"
  global.changPwdNumAdd1();                              // key "6"
  global.templateNumAdd1();                              // key "15"
  global.helpNumAdd1();                                  // never sent
  global.addActivitySub({{"subid", "31"}, {"num", "2"}});
  global.addActivitySub({{"subid", "32 号"}, {"num", 1}});  // a number and a blank still verify

  kit::Json received;
  // Takes the place of the installed handler to keep the form as the platform rebuilt it. The
  // handler writes to the local `received`, so it may run only while this test does.
  platform.registerCommand(
      Service::Terminal, "saveUserOperations",
      [&received](const CommandRequest& r) {
        received = standin::usageForm(r.pairs);
        return Reply(kit::Json{{"ret", 0}, {"result", 1}, {"msg", "保存成功"}});
      },
      [] {
        // The lambda is called on the spot, to set one option within the argument list.
        // `signedForm` gives the platform the rebuilding step it needs before it can check `sig`,
        // because the app signs the nested list and not the flat pairs.
        standin::CommandOptions options;
        options.signedForm = standin::usageForm;
        return options;
      }());

  Calls calls;
  HttpConnctionManager::sharedInstance().dataCountWithsuccessedBlock(calls.success(), calls.failure());
  ASSERT_TRUE(wait(calls));
  ASSERT_EQ(calls.successes, 1);
  auto requests = platform.received();
  // Exactly one request may have gone out. `r` refers into the local `requests`, which has to stay
  // alive as long as `r` is used.
  ASSERT_EQ(requests.size(), 1u);
  const standin::ReceivedRequest& r = requests[0];
  EXPECT_EQ(r.path, kTerminal);
  EXPECT_EQ(r.field("commandtype"), "saveUserOperations");
  EXPECT_EQ(r.outcome, standin::Outcome::Answered);  // `sig` verified over the rebuilt list

  // Twenty-eight pairs: ten for codes 1 to 6, five for code 8 with its two items, one for code 9
  // and twelve for codes 10 to 15. Since `data` sorts before `key`, the items of record 8 arrive
  // ahead of the key that names it. Whoever rebuilds the list must give them to the record that
  // follows, not to code 6 before them.
  const kit::net::FormPairs expected = {
      {"data[][key]", "1"},
      {"data[][num]", "3"},
      {"data[][key]", "2"},
      {"data[][num]", "0"},
      {"data[][key]", "4"},
      {"data[][num]", "1"},
      {"data[][key]", "5"},
      {"data[][num]", "0"},
      {"data[][key]", "6"},
      {"data[][num]", "1"},
      // The records' entries in name order: `data` before `key`; an item's `num`
      // before its `subid`.
      {"data[][data][][num]", "2"},
      {"data[][data][][subid]", "31"},
      {"data[][data][][num]", "1"},
      {"data[][data][][subid]", "32 号"},
      {"data[][key]", "8"},
      // No topic records: the key alone.
      {"data[][key]", "9"},
      {"data[][key]", "10"},
      {"data[][num]", "0"},
      {"data[][key]", "11"},
      {"data[][num]", "0"},
      {"data[][key]", "12"},
      {"data[][num]", "0"},
      {"data[][key]", "13"},
      {"data[][num]", "0"},
      {"data[][key]", "14"},
      {"data[][num]", "0"},
      {"data[][key]", "15"},
      {"data[][num]", "1"},
  };
  EXPECT_EQ(dataPairs(r), expected);
  // Checks the rebuilding as well as the sending: items and keys have to be back in their own
  // records. usageRecords is read afresh after the upload, so this also needs the counters to be
  // unchanged.
  EXPECT_EQ(received["data"], HttpScoreCommands::usageRecords());
  // The upload changes no counter.
  EXPECT_EQ(global.activityList_num(), "3");
  EXPECT_EQ(global.getActivitySub_num().size(), 2u);
}

// The stand-in rebuilds the list from the pairs and signs it as the app did, so a
// changed count no longer matches `sig`.
TEST_F(ScoreCommandsTest, UsageSignatureCoversTheListAsTheFormCarriesIt) {
  // One topic item is enough to give record 9 a nested list, and it makes the only
  // `data[][data][][num]` pair that the last step alters.
  Global::shareInstance().addTodayTopicSub({{"subid", "5"}, {"num", "2"}});
  kit::Json form = {{"commandtype", "saveUserOperations"},
                    {"extend", "x"},
                    {"origin", "l76s73w82"},
                    {"data", HttpScoreCommands::usageRecords()}};
  kit::Json signedForm = valueCheck::addSigdic(form);
  kit::net::FormPairs pairs;
  // Copies the encoder's key and value entries into the pair type that usageForm takes, keeping
  // their order.
  for (const auto& pair : kit::net::formPairs(signedForm)) pairs.emplace_back(pair.key, pair.value);

  kit::Json rebuilt = standin::usageForm(pairs);
  EXPECT_EQ(rebuilt["data"], form["data"]);
  // The pairs come from the signed form and so carry `sig` too. Signing the rebuilt form must
  // still give the same value, so a `sig` that is already there must not count towards the new
  // one.
  EXPECT_EQ(valueCheck::addSigdic(rebuilt)["sig"], signedForm["sig"]);

  // Only the nested count changes, from "2" to "20"; `key`, `subid` and the other records stay. A
  // signature that covered just the outer fields would still match here.
  for (auto& pair : pairs) {
    if (pair.first == "data[][data][][num]") pair.second = "20";
  }
  EXPECT_NE(valueCheck::addSigdic(standin::usageForm(pairs))["sig"], signedForm["sig"]);
}

TEST_F(ScoreCommandsTest, StandInRefusesAUsageListOutOfShape) {
  kit::Json records = HttpScoreCommands::usageRecords();
  // Drops the record of code 1. The remaining twelve are well formed, so only the shape of the
  // whole list is wrong.
  records.erase(records.begin());  // twelve records
  Calls calls;
  // Posts through the general method, because dataCountWithsuccessedBlock takes no list from its
  // caller.
  HttpConnctionManager::sharedInstance().commonPostWithDic({{"commandtype", "saveUserOperations"},
                                                            {"extend", ZUVEncrypt::extendDES(session.token)},
                                                            {"origin", "l76s73w82"},
                                                            {"data", records}},
                                                           calls.success(), calls.failure());
  ASSERT_TRUE(wait(calls));
  ASSERT_EQ(calls.successes, 1);
  // `ret` 1 together with the outcome Answered shows that the request passed the signature check
  // and that the handler refused the list.
  EXPECT_EQ(calls.answer["ret"], 1);
  EXPECT_EQ(platform.received().at(0).outcome, standin::Outcome::Answered);
}

// What the app does when it goes to the background: upload, and clear the counters
// only when the platform answers `result` 1.
TEST_F(ScoreCommandsTest, CountersAreClearedOnlyAfterAnAcceptedUpload) {
  // `cleared` is the expected end state. The text "1" counts as accepted even without a `ret`. The
  // last case has a body that would count as accepted, but status 500 must keep it from clearing
  // anything.
  struct Case {
    const char* name;
    std::optional<Reply> reply;  // nullopt: the installed handler
    bool cleared;
  } cases[] = {
      {"accepted by the stand-in", std::nullopt, true},
      {"refused", Reply(kit::Json{{"ret", 1}, {"result", 0}, {"msg", "失败"}}), false},
      {"result as text 1", Reply(kit::Json{{"result", "1"}, {"msg", "ok"}}), true},
      {"server error", Reply(kit::Json{{"ret", 0}, {"result", 1}}, 500), false},
  };
  Global& global = Global::shareInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the installed handler back on every round, so that a reply registered for one case
    // doesn't answer the next.
    standin::installScoreCommands(platform);
    if (c.reply) {
      standin::CommandOptions options;
      options.signedForm = standin::usageForm;
      // Copied by value into the handler, which stays registered after this round's locals are
      // gone.
      Reply reply = *c.reply;
      platform.registerCommand(
          Service::Terminal, "saveUserOperations", [reply](const CommandRequest&) { return reply; }, options);
    }
    // Counters carry over between cases. The activity count runs 1, cleared, 1 and kept, 2 and
    // cleared, 1 and kept. Both cases that keep their counters follow one that cleared them, so
    // the single topic record expected below is the case's own.
    global.activityNumAdd1();
    global.addTodayTopicSub({{"subid", "33"}, {"num", "1"}});
    kit::UserDefaults::standard().setString("33ForStatistics", "1");
    const std::string before = global.activityList_num();

    Calls calls;
    // The clearing sits in the caller's success block, not in the manager. The answer is passed on
    // to `calls` last, so the clearing is done before the wait can end.
    HttpConnctionManager::sharedInstance().dataCountWithsuccessedBlock(
        [&calls](const kit::Json& answer) {
          if (envelope::resultSucceeded(answer)) Global::shareInstance().allSetClearForStatics();
          calls.success()(answer);
        },
        calls.failure());
    ASSERT_TRUE(wait(calls));
    if (c.cleared) {
      EXPECT_EQ(global.activityList_num(), "0");
      EXPECT_EQ(global.getTodayTopicSub_num(), kit::Json::array());
      EXPECT_FALSE(kit::UserDefaults::standard().hasKey("33ForStatistics"));
    } else {
      EXPECT_EQ(global.activityList_num(), before);
      EXPECT_EQ(global.getTodayTopicSub_num().size(), 1u);
      EXPECT_TRUE(kit::UserDefaults::standard().hasKey("33ForStatistics"));
    }
  }
}

// --- The content server's article list ------------------------------------------------------------

TEST_F(ScoreCommandsTest, ArticleListIsAPlainGetOfTheContentServer) {
  Calls calls;
  HttpConnctionManager::sharedInstance().togetherWithPageNum("1", "3", calls.success(), calls.failure());
  ASSERT_TRUE(wait(calls));
  ASSERT_EQ(calls.successes, 1);
  EXPECT_EQ(calls.answer["code"], 0);
  // Three articles because the page size asked for is 3. This server reports its status in `code`,
  // where the commands use `ret`.
  ASSERT_EQ(calls.answer["articles"].size(), 3u);
  for (const char* key : {"imagePath", "recommendAt", "title", "content", "id"}) {
    EXPECT_TRUE(calls.answer["articles"][0].contains(key)) << key;
  }
  auto received = platform.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].service, Service::Content);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].path, "/qe_cms2/api/client/articles");
  // Comparing the whole query shows that nothing is added to the two values, neither a command
  // name nor a signature.
  EXPECT_EQ(received[0].query, (kit::net::FormPairs{{"pagenum", "1"}, {"pagesize", "3"}}));
  EXPECT_TRUE(received[0].form.empty());
}

// Each value stays one query value, whatever it holds.
TEST_F(ScoreCommandsTest, ArticleListEscapesItsValues) {
  Calls calls;
  HttpConnctionManager::sharedInstance().togetherWithPageNum("1&pagesize=99", "3 #x", calls.success(), calls.failure());
  ASSERT_TRUE(wait(calls));
  auto received = platform.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].query, (kit::net::FormPairs{{"pagenum", "1&pagesize=99"}, {"pagesize", "3 #x"}}));
  ASSERT_EQ(calls.successes, 1);
  EXPECT_EQ(calls.answer["code"], 1);
}

// --- The stand-in's own handlers ------------------------------------------------------------------

TEST_F(ScoreCommandsTest, StandInKeepsTheReceiveFlag) {
  HttpConnctionManager& m = HttpConnctionManager::sharedInstance();
  // Going 0, 1, 0 changes the flag in both directions, so neither a fixed answer nor a flag that
  // can only be switched on would pass.
  for (const char* flag : {"0", "1", "0"}) {
    SCOPED_TRACE(flag);
    Calls set;
    m.settingsReceiveFlag(flag, "6", set.success(), set.failure());
    ASSERT_TRUE(wait(set));
    EXPECT_EQ(set.answer["ret"], 0);
    Calls get;
    m.getReceiveFlag(get.success(), get.failure());
    ASSERT_TRUE(wait(get));
    EXPECT_EQ(get.answer["flag"], flag);
  }
  Calls bad;
  // A value other than the two flags is refused with `ret` 1.
  m.settingsReceiveFlag("yes", "6", bad.success(), bad.failure());
  ASSERT_TRUE(wait(bad));
  EXPECT_EQ(bad.answer["ret"], 1);

  Calls noPageSize;
  // 王老师 (the signed-in user) asks for 李明 of the class they teach: the first page
  // of 数学's daily tests, at the answer's top level.
  m.getChildResults("1", "2", "0", "0", noPageSize.success(), noPageSize.failure());
  ASSERT_TRUE(wait(noPageSize));
  EXPECT_EQ(noPageSize.answer["ret"], 0);
  // Twenty entries, the number that getChildResults itself sends under `page`; the call above
  // names no size.
  EXPECT_EQ(noPageSize.answer["examlist"].size(), 20u);
}

}  // namespace
}  // namespace hl::catalogue_test
