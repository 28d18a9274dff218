// The application-centre and online-chat commands against the stand-in platform:
// each method's address, transport, keys and values; the `app` of the online-chat
// login by role; and the page walk over the user's own applications.
#include "standin/AppCentreCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "appcentre/MyAppRecursor.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

using standin::CommandRequest;
using standin::Reply;
using standin::Service;

// Tests built on this fixture overwrite the installed application-centre handlers or add paths of
// their own, so each one must leave the platform as it found it.
class AppCentreCommandsTest : public CommandTableTest {
 protected:
  void TearDown() override {
    // Installing again puts the real handlers back over whatever a test registered under the same
    // names. The three paths below were added by tests, so they are removed by name, and the base
    // class's teardown runs last.
    standin::installAppCentreCommands(platform);
    platform.removeCommand(Service::ClassServer, "/apps/105/page");
    platform.removeCommand(Service::ClassServer, "/ol/echo");
    platform.removeCommand(Service::Content, "/ol/get");
    CommandTableTest::TearDown();
  }
};

TEST_F(AppCentreCommandsTest, EachCommandSendsItsFormToItsAddress) {
  answerEverything({"getAppList", "getAppDetail", "sendPayCode", "appPay", "getMyAppList", "companyAppGrant",
                    "refreshScore", "appSimpleGrant", "apiList", "appGrant", "olLogin", "olSendMessage"});
  answerEverything({"/apps/105/page", "/ol/echo"}, Service::ClassServer, standin::Access::Public);
  kit::UserDefaults::standard().setString("account", "13800000001");
  // The key ends in the account stored just above, so the two settings belong together. Type "1"
  // is what makes the getOLParam row below expect the app "QEM".
  kit::UserDefaults::standard().setString("KEY_CURRENT_USER_TYPE_13800000001", "1");
  const std::string token = session.token;
  const std::string classServer = HttpConnctionManager::sharedInstance().classServerAddress();

  // Each row gives a call, the address and command it must reach and the exact fields it must
  // carry. The arguments differ from one another so that a swapped pair shows: myApp("24", "110")
  // must send 24 as pageSize and 110 as id. Some expected fields are not arguments at all, such as
  // the pageSize 10 of getAppList or the app_type of getMyAppList. Where a row passes "not sent",
  // the session's token is expected instead, so that argument must be ignored.
  const CommandCase cases[] = {
      {"applicationRecommendList",
       [](auto& m, auto s, auto f) { m.applicationRecommendList("2", "3", s, f); },
       kClient + "getAppList",
       "getAppList",
       {{"app_type", "2"}, {"page", "3"}, {"pageSize", "10"}}},
      {"appDetail",
       [](auto& m, auto s, auto f) { m.appDetail("105", s, f); },
       kClient + "getAppDetail",
       "getAppDetail",
       {{"token", token}, {"id", "105"}}},
      {"sendAppVerifyCode",
       [](auto& m, auto s, auto f) { m.sendAppVerifyCode("105", "13800000000", s, f); },
       kClient + "sendPayCode",
       "sendPayCode",
       {{"id", "105"}, {"phone", "13800000000"}, {"token", token}}},
      {"appPurchase",
       [](auto& m, auto s, auto f) { m.appPurchase("105", "13800000000", "4321", s, f); },
       kClient + "appPay",
       "appPay",
       {{"token", token}, {"id", "105"}, {"phone", "13800000000"}, {"sms_code", "4321"}}},
      {"myApp",
       [](auto& m, auto s, auto f) { m.myApp("24", "110", s, f); },
       kClient + "getMyAppList",
       "getMyAppList",
       {{"token", token}, {"id", "110"}, {"app_type", "2"}, {"pageSize", "24"}}},
      {"companyAppGrant",
       [](auto& m, auto s, auto f) { m.companyAppGrant("105", s, f); },
       kClient + "companyAppGrant",
       "companyAppGrant",
       {{"id", "105"}}},
      {"refreshScore",
       [](auto& m, auto s, auto f) { m.refreshScore("1", "105", s, f); },
       kClient + "refreshScore",
       "refreshScore",
       {{"type", "1"}, {"causeId", "105"}}},
      {"appSimpleGrant",
       [](auto& m, auto s, auto f) { m.appSimpleGrant("105", s, f); },
       kTerminal,
       "appSimpleGrant",
       {{"appId", "105"}}},
      {"internalAuthorizationInfo",
       [](auto& m, auto s, auto f) { m.internalAuthorizationInfo("not sent", "105", "basic", s, f); },
       kTerminal,
       "apiList",
       {{"token", token}, {"appId", "105"}, {"scope", "basic"}}},
      {"applicationAuthorization",
       [](auto& m, auto s, auto f) { m.applicationAuthorization("not sent", "105", "1,2", s, f); },
       kTerminal,
       "appGrant",
       {{"token", token}, {"appId", "105"}, {"api_ids", "1,2"}}},
      {"getOLParam",
       [](auto& m, auto s, auto f) { m.getOLParam("device 1", "1001", s, f); },
       kTerminal,
       "olLogin",
       {{"uid", "1001"},
        {"ostype", "ios"},
        {"osversion", "8.0"},
        {"devicemodel", "iPhone"},
        {"deviceno", "device 1"},
        {"appversion", "1.0"},
        {"act", "login"},
        {"app", "QEM"}},
       std::nullopt,
       std::nullopt,
       "",
       "aa"},
      {"olSendMsg",
       [](auto& m, auto s, auto f) { m.olSendMsg("2", "77", "1001", "王老师", "你好 & 再见", "chat", s, f); },
       kTerminal,
       "olSendMessage",
       {{"chattype", "2"},
        {"chatid", "77"},
        {"fromuserid", "1001"},
        {"fromusername", "王老师"},
        {"sendcontents", "你好 & 再见"},
        {"module", "chat"},
        {"type", "1"}},
       std::nullopt,
       std::nullopt,
       "",
       "aa"},
      {"postAppHtmlView",
       [classServer](auto& m, auto s, auto f) { m.postAppHtmlView(classServer + "/apps/105/page", "app-t", s, f); },
       "/apps/105/page",
       "",
       {{"appToken", "app-t"}},
       std::nullopt,
       std::nullopt,
       "",
       "",
       Service::ClassServer},
      {"sendOLPostRequest",
       [classServer](auto& m, auto s, auto f) {
         // The second value holds both form separators. Sent unescaped, it would arrive as b = "x"
         // and a further field y = "z".
         m.sendOLPostRequest(classServer + "/ol/echo", {{"a", "1"}, {"b", "x&y=z"}}, s, f);
       },
       "/ol/echo",
       "",
       {{"a", "1"}, {"b", "x&y=z"}},
       std::nullopt,
       std::nullopt,
       "",
       "",
       Service::ClassServer},
  };
  for (const CommandCase& c : cases) expectRequest(c);
}

// The online-chat forms go to the online-chat server's own address.
TEST_F(AppCentreCommandsTest, OnlineChatAddressIsTheChatServersTerminal) {
  kit::Config& config = kit::Config::shared();
  // The configuration is shared by the whole process, so the port is kept here and put back at the
  // end.
  std::int64_t port = config.integer("servers.onlineChat.port");
  EXPECT_EQ(HttpAppCentreCommands::onlineChatAddress(),
            "http://127.0.0.1:" + std::to_string(port) + "/marlipo/api/terminal");
  // A port of 0 means that the address names no port at all, rather than ending the host in ":0".
  config.set("servers.onlineChat.port", 0);
  config.set("servers.onlineChat.host", "chat.example.org");
  EXPECT_EQ(HttpAppCentreCommands::onlineChatAddress(), "http://chat.example.org/marlipo/api/terminal");
  // Without these two lines later online-chat requests would go to the example host. The checks
  // above are EXPECTs, which let the test run on to this point even when one fails.
  config.set("servers.onlineChat.host", "127.0.0.1");
  config.set("servers.onlineChat.port", port);
}

TEST_F(AppCentreCommandsTest, OnlineChatLoginNamesTheAppByRole) {
  answerEverything({"olLogin"});
  kit::UserDefaults::standard().setString("account", "13800000001");
  struct Case {
    const char* selectType;
    const char* app;
  } cases[] = {{"1", "QEM"}, {"2", "ZUV"}, {"3", ""}, {"", ""}};
  // The select type is changed between calls on the same shared manager, so the role has to be
  // read at each login and not remembered from the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selectType);
    kit::UserDefaults::standard().setString("KEY_CURRENT_USER_TYPE_13800000001", c.selectType);
    // Emptying the log makes entry 0 below the request of this pass.
    platform.clearReceived();
    Calls calls;
    HttpConnctionManager::sharedInstance().getOLParam("d", "1001", calls.success(), calls.failure());
    ASSERT_TRUE(wait(calls));
    // The field is optional, so for types "3" and "" this demands an `app` that is present and
    // empty; a login that left the key out would fail.
    EXPECT_EQ(platform.received().at(0).field("app"), std::string(c.app));
  }
}

// The pass-through GET appends its parameters as a query, each value escaped as one
// component, and reads the plain JSON answer.
TEST_F(AppCentreCommandsTest, PassThroughGetEscapesEachValue) {
  // The query carries just the caller's two values and no token, so the path has to be open to
  // requests without a session.
  standin::CommandOptions open;
  open.access = standin::Access::Public;
  platform.registerCommand(
      Service::Content, "/ol/get",
      [](const CommandRequest& r) {
        // Echoing the parameters as the server decoded them lets the test compare the whole round
        // trip, not merely the escaped text.
        return Reply(kit::Json{{"echo", r.params}});
      },
      open);
  Calls calls;
  HttpConnctionManager& m = HttpConnctionManager::sharedInstance();
  // The first value is made of characters that have a meaning in an address. Left raw, "&" would
  // end q at "a" and start a parameter b, and "#" would cut the query off. The second value checks
  // text outside ASCII.
  m.sendOLGetRequest(m.contentServerAddress() + "/ol/get", {{"q", "a&b=c?d #e"}, {"n", "中文"}}, calls.success(),
                     calls.failure());
  ASSERT_TRUE(wait(calls));
  ASSERT_EQ(calls.successes, 1);
  EXPECT_EQ(calls.answer["echo"], (kit::Json{{"q", "a&b=c?d #e"}, {"n", "中文"}}));
  auto received = platform.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].query.size(), 2u);
  EXPECT_TRUE(received[0].form.empty());
}

TEST_F(AppCentreCommandsTest, OnlineChatTextToleratesMissingCallbacks) {
  answerEverything({"olSendMessage"});
  HttpConnctionManager::sharedInstance().olSendMsg("1", "2", "3", "4", "5", "6", nullptr, nullptr);
  // With no callbacks there is nothing to wait on, so the test waits for the platform to receive
  // the request and then keeps the main loop turning long enough for the answer to be delivered.
  // Calling an empty callback would fail there.
  ASSERT_TRUE(platform.waitForReceived(1));
  // Let the answer arrive and its callbacks (none) run.
  kit::RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(platform.received().at(0).outcome, standin::Outcome::Answered);
}

// The installed handlers check the plain token and page the demo applications.
TEST_F(AppCentreCommandsTest, StandInPagesTheUsersApplicationsByCursor) {
  Calls calls;
  // With a page size of 2 the first page brings 101 and 106 and is full, so the walk asks again
  // from 106. The second brings 107 alone, which is fewer than 2 and ends it.
  HttpConnctionManager::sharedInstance().getAllMyApp("2", calls.success(), calls.failure());
  ASSERT_TRUE(wait(calls));
  ASSERT_EQ(calls.successes, 1);
  // The applications every user holds; none is bought or granted yet.
  ASSERT_EQ(calls.answer["data"].size(), 3u);
  EXPECT_EQ(calls.answer["data"][0]["appId"], "101");
  EXPECT_EQ(calls.answer["data"][2]["appId"], "107");
  EXPECT_EQ(platform.received().size(), 2u);  // 2 + 1
}

// --- The page walk -----------------------------------------------------------------------------------

kit::Json app(int id) { return {{"appId", std::to_string(id)}, {"appName", "应用" + std::to_string(id)}}; }
// `ret` is JSON rather than a number so that a case can send it as the text "0" or as 0.5.
kit::Json page(std::initializer_list<int> ids, kit::Json ret = 0) {
  // Starting from an explicit array makes an empty page carry [] instead of null.
  kit::Json data = kit::Json::array();
  for (int id : ids) data.push_back(app(id));
  return {{"ret", ret}, {"msg", ""}, {"data", data}, {"count", data.size()}};
}

// A page of `count` applications with the ids from `first` on.
kit::Json pageOfRange(int first, int count) {
  kit::Json data = kit::Json::array();
  // The range excludes its end: first 1049 and count 3 give 1049, 1050 and 1051, and count 0 gives
  // an empty page.
  for (int id = first; id < first + count; ++id) data.push_back(app(id));
  return {{"ret", 0}, {"msg", ""}, {"data", data}, {"count", data.size()}};
}

// A case sets either `answer` or `failureCode`. The loop dereferences the code whenever there is
// no answer, so a case with neither would be invalid.
struct WalkCase {
  const char* name;
  std::string pageSize;
  std::vector<Reply> replies;  // one per request; the last repeats
  // Such a case leaves `replies` empty, because the handler makes up its pages from the request
  // count.
  bool endless = false;        // full pages with fresh ids, for ever
  // Expectations.
  std::vector<std::string> cursors = {};           // the `id` of every request (endless: the first few)
  std::optional<kit::Json> answer = std::nullopt;  // what the success callback gets
  std::optional<long> failureCode = std::nullopt;  // else: the failure callback's code
  // The default suits errors raised by the walker itself; a transport failure keeps the client's
  // domain and has to name it.
  std::string failureDomain = std::string(kMyAppErrorDomain);
};

class MyAppRecursorTest : public AppCentreCommandsTest {};

// A page holding as many applications as the page size is full, and the walk goes on with its last
// appId as the next cursor, starting from "0". Any shorter page ends it.
TEST_F(MyAppRecursorTest, WalksPagesUntilOneIsNotFull) {
  // A refusal reaches the success callback unchanged, and the applications gathered before it are
  // dropped.
  kit::Json refusal = {{"ret", 1}, {"msg", "应用列表暂不可用"}};
  kit::Json lastPage = page({105});
  // The final answer is the last page's envelope with the gathered list as its data. Its `count`
  // is therefore still 1 here although five applications are returned.
  kit::Json whole = lastPage;
  whole["data"] = kit::Json::array({app(101), app(102), app(103), app(104), app(105)});

  // The failing rows guard the walk against running on. A full page that ends on the cursor it was
  // asked with would be fetched again and again, and one whose last entry has no appId gives
  // nothing to continue from. A page size of 0 or "many" fails before a request is sent, hence the
  // empty cursor lists. A ret of 0.5 must count as a refusal, though cutting it to a whole number
  // would give 0.
  const WalkCase cases[] = {
      {"full, full, short",
       "2",
       {Reply(page({101, 102})), Reply(page({103, 104})), Reply(lastPage)},
       false,
       {"0", "102", "104"},
       whole},
      {"full then empty",
       "2",
       {Reply(page({101, 102})), Reply(page({}))},
       false,
       {"0", "102"},
       [] {
         kit::Json a = page({});
         a["data"] = kit::Json::array({app(101), app(102)});
         return a;
       }()},
      {"short first page", "24", {Reply(page({101}))}, false, {"0"}, page({101})},
      {"empty first page", "24", {Reply(page({}))}, false, {"0"}, page({})},
      {"ret as text \"0\"",
       "1",
       {Reply(page({101}, "0")), Reply(page({}, "0"))},
       false,
       {"0", "101"},
       [] {
         // The envelope keeps ret as the text it came in; the walk accepts "0" as success but does
         // not rewrite it.
         kit::Json a = page({}, "0");
         a["data"] = kit::Json::array({app(101)});
         return a;
       }()},
      {"refusal on the second page", "2", {Reply(page({101, 102})), Reply(refusal)}, false, {"0", "102"}, refusal},
      {"refusal with ret 0.5 is no success", "2", {Reply(page({101, 102}, 0.5))}, false, {"0"}, page({101, 102}, 0.5)},
      {"transport failure",
       "2",
       {Reply(page({101, 102})), Reply(kit::Json{{"ret", 0}}, 500)},
       false,
       {"0", "102"},
       std::nullopt,
       kBadServerResponse,
       std::string(kClientErrorDomain)},
      {"24, 24 and 3 applications",
       "24",
       {Reply(pageOfRange(1001, 24)), Reply(pageOfRange(1025, 24)), Reply(pageOfRange(1049, 3))},
       false,
       {"0", "1024", "1048"},
       [] {
         // The cursors are the last ids of the full pages, 1001 + 23 = 1024 and 1025 + 23 = 1048.
         // Together the pages hold 24 + 24 + 3 = 51 applications.
         kit::Json a = pageOfRange(1049, 3);
         a["data"] = pageOfRange(1001, 51)["data"];
         return a;
       }()},
      {"24 then an empty page",
       "24",
       {Reply(pageOfRange(1001, 24)), Reply(pageOfRange(0, 0))},
       false,
       {"0", "1024"},
       [] {
         // When the total is an exact multiple of the page size, the end shows only in one
         // further, empty page, whose envelope becomes the answer.
         kit::Json a = pageOfRange(0, 0);
         a["data"] = pageOfRange(1001, 24)["data"];
         return a;
       }()},
      {"a full page ending on the cursor it followed",
       "2",
       {Reply(page({101, 102})), Reply(page({101, 102}))},
       false,
       {"0", "102"},
       std::nullopt,
       kMyAppRepeatedCursor},
      {"full page without a cursor",
       "1",
       {Reply(kit::Json{{"ret", 0}, {"data", {{{"appName", "x"}}}}})},
       false,
       {"0"},
       std::nullopt,
       kMyAppNoCursor},
      {"page size 0", "0", {Reply(page({}))}, false, {}, std::nullopt, kMyAppBadPageSize},
      {"page size not a number", "many", {Reply(page({}))}, false, {}, std::nullopt, kMyAppBadPageSize},
      {"endless full pages", "2", {}, true, {"0", "2", "4"}, std::nullopt, kMyAppTooManyPages},
  };

  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform.clearReceived();
    std::atomic<int> served{0};
    // The handler refers to this pass's case and counter. The next pass, or the teardown after the
    // last one, replaces it.
    platform.registerCommand(Service::Terminal, "getMyAppList", [&c, &served](const CommandRequest&) {
      int index = served++;
      // Requests 0, 1 and 2 get the ids 1 and 2, 3 and 4, 5 and 6, which is why the expected
      // cursors begin "0", "2", "4".
      if (c.endless) return Reply(page({2 * index + 1, 2 * index + 2}));
      // Repeating the last reply means that a request too many is still answered and shows in the
      // count below. A case that is not endless needs at least one reply, even when no request is
      // expected.
      return c.replies.at(std::min<std::size_t>(index, c.replies.size() - 1));
    });

    Calls calls;
    HttpConnctionManager::sharedInstance().getAllMyApp(c.pageSize, calls.success(), calls.failure());
    // The limit is generous because the endless case makes kMaxPages round trips before it gives
    // up.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return calls.done(); }, 60.0));
    // Nothing more arrives after the walk ended.
    kit::RunLoop::main().runUntil([] { return false; }, 0.05);
    // Exactly one callback may fire, and once; the pause above gives a stray second one time to
    // arrive.
    EXPECT_EQ(calls.successes + calls.failures, 1);

    auto received = platform.received();
    if (c.endless) {
      EXPECT_EQ(received.size(), static_cast<std::size_t>(MyAppRecursor::kMaxPages));
    } else {
      ASSERT_EQ(received.size(), c.cursors.size());
    }
    // An endless case lists just its first cursors, so both lengths bound the loop.
    for (std::size_t i = 0; i < c.cursors.size() && i < received.size(); ++i) {
      EXPECT_EQ(received[i].field("id"), c.cursors[i]);
      EXPECT_EQ(received[i].field("pageSize"), c.pageSize);
    }
    if (c.answer) {
      EXPECT_EQ(calls.successes, 1);
      EXPECT_EQ(calls.answer, *c.answer);
    } else {
      // This must stop the case, since the error is dereferenced next.
      ASSERT_EQ(calls.failures, 1);
      EXPECT_EQ(calls.error->domain, c.failureDomain);
      EXPECT_EQ(calls.error->code, *c.failureCode);
    }
  }
}

// The walker lives on through its pending request alone and goes away after it.
TEST_F(MyAppRecursorTest, LivesExactlyAsLongAsItsWalk) {
  answerEverything({"getMyAppList"});
  // Holding every request freezes the walk at its first page, so ownership can be examined while
  // the answer is outstanding.
  platform.holdRequests([](const standin::ReceivedRequest&) { return true; });
  // A weak pointer watches the walker without keeping it alive.
  std::weak_ptr<MyAppRecursor> watched;
  Calls calls;
  {
    auto walker = MyAppRecursor::create();
    watched = walker;
    walker->getMyApp("24", "0", calls.success(), calls.failure());
  }
  ASSERT_TRUE(platform.waitForHeld(1));
  // The block's own pointer is gone, so the pending request must hold the walker. If it did not,
  // the answer would find nobody to continue the walk.
  EXPECT_FALSE(watched.expired());
  platform.releaseAllHeld();
  ASSERT_TRUE(wait(calls));
  EXPECT_EQ(calls.successes, 1);
  // The success callback may run while the walker is still held by the answer being handled, so
  // the loop turns until that last reference is dropped.
  kit::RunLoop::main().runUntil([&] { return watched.expired(); }, 5.0);
  EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace hl::catalogue_test
