/*
 * Exercises delivery order, payload, removal, changes made inside handlers, and threading on a
 * separate centre per test. Handlers built by the fixture append "who:name" to a shared vector, so
 * one comparison shows both who was called and in what order. Observers are the addresses of three
 * ints whose values play no part. The threaded test counts in an atomic instead, because its
 * handler runs on several threads at once.
 */
#include "kit/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

// Each test has its own centre; the default one is shared by the process.
class NotificationCenterTest : public ::testing::Test {
 protected:
  // The handler copies `who` but reaches the vector through `this` and takes no lock, so it suits
  // only posts from one thread at a time. With "a2" and a post of "ping" it records "a2:ping".
  NotificationCenter::Handler log(std::string who) {
    return [this, who](const Notification& n) { calls.push_back(who + ":" + n.name); };
  }

  NotificationCenter center;
  std::vector<std::string> calls;
  int a = 0, b = 0, c = 0;  // observer identities
};

TEST_F(NotificationCenterTest, DeliversToObserversOfTheNameInRegistrationOrder) {
  center.addObserver(&b, "ping", log("b"));
  center.addObserver(&a, "ping", log("a"));
  center.addObserver(&c, "pong", log("c"));
  center.addObserver(&a, "ping", log("a2"));  // a second observation of one observer

  center.post("ping");

  EXPECT_EQ(calls, (std::vector<std::string>{"b:ping", "a:ping", "a2:ping"}));
  EXPECT_EQ(center.observerCount("ping"), 3u);
  EXPECT_EQ(center.observerCount("nobody"), 0u);
}

TEST_F(NotificationCenterTest, CarriesTheObjectAndUserInfo) {
  Notification seen;
  center.addObserver(&a, "TOKEN_OUTDATE", [&](const Notification& n) { seen = n; });
  int poster = 0;
  center.post("TOKEN_OUTDATE", &poster, Json{{"reason", "过期"}});
  EXPECT_EQ(seen.name, "TOKEN_OUTDATE");
  EXPECT_EQ(seen.object, &poster);
  EXPECT_EQ(seen.userInfo["reason"], "过期");

  // The handler overwrites `seen` whole, so the defaults of this post must replace the earlier
  // pointer and payload.
  center.post("TOKEN_OUTDATE");
  EXPECT_EQ(seen.object, nullptr);
  EXPECT_TRUE(seen.userInfo.is_null());
}

TEST_F(NotificationCenterTest, RemovalByObserverByNameAndById) {
  center.addObserver(&a, "x", log("a"));
  center.addObserver(&a, "y", log("a"));
  center.addObserver(&b, "x", log("b"));
  center.addObserver(&b, "y", log("b"));
  auto cx = center.addObserver(&c, "x", log("c"));
  center.addObserver(&c, "y", log("c"));

  center.removeObserver(&a);             // every name of a
  center.removeObserver(&b, "x");        // only b's "x"
  center.removeObservation(cx);          // one observation
  center.removeObserver(&b, "unknown");  // nothing to remove
  // Null is compared like any other identity; nothing was registered with it, so nothing goes.
  center.removeObserver(nullptr);

  center.post("x");
  center.post("y");
  EXPECT_EQ(calls, (std::vector<std::string>{"b:y", "c:y"}));

  center.removeAll();
  center.post("y");
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(center.observerCount("y"), 0u);
}

TEST_F(NotificationCenterTest, AnObserverRemovedDuringADeliveryReceivesNothingMore) {
  center.addObserver(&a, "n", [&](const Notification&) {
    calls.push_back("a");
    // The running post already copied its list with b in it; b is skipped because removal clears
    // the flag that the post tests before each call.
    center.removeObserver(&b);  // b comes later in this very delivery
    // The post's copied list shares ownership of this observation, so the handler being executed
    // is not destroyed here.
    center.removeObserver(&a);  // and a removes itself
  });
  center.addObserver(&b, "n", log("b"));
  center.addObserver(&c, "n", log("c"));

  center.post("n");
  center.post("n");

  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c:n", "c:n"}));
}

TEST_F(NotificationCenterTest, AnObserverAddedDuringADeliveryWaitsForTheNextPost) {
  center.addObserver(&a, "n", [&](const Notification&) {
    calls.push_back("a");
    // The size test holds only on the first call; without it the second post would register b
    // again.
    if (calls.size() == 1) center.addObserver(&b, "n", log("b"));
  });

  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b:n"}));
}

TEST_F(NotificationCenterTest, HandlersMayPostAndAreCalledWithoutTheLock) {
  center.addObserver(&a, "outer", [&](const Notification&) {
    calls.push_back("outer");
    center.post("inner");
    // Counting takes the same non-recursive mutex as posting, so a lock held across handlers would
    // hang here.
    EXPECT_EQ(center.observerCount("inner"), 1u);
  });
  center.addObserver(&b, "inner", log("b"));
  center.post("outer");
  EXPECT_EQ(calls, (std::vector<std::string>{"outer", "b:inner"}));
}

TEST_F(NotificationCenterTest, PostsFromManyThreadsWhileObserversComeAndGo) {
  std::atomic<int> delivered{0};
  center.addObserver(&a, "n", [&](const Notification& n) {
    if (n.userInfo == 1) ++delivered;
  });
  std::atomic<bool> churn{true};
  std::thread churner([&] {
    while (churn) {
      auto id = center.addObserver(&b, "n", [](const Notification&) {});
      center.removeObservation(id);
    }
  });
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([&] {
      for (int i = 0; i < 500; ++i) center.post("n", nullptr, 1);
    });
  }
  for (auto& t : posters) t.join();
  // Cleared only after the posters finish, so the list keeps changing while they post, and before
  // the join, which would otherwise wait forever.
  churn = false;
  churner.join();
  EXPECT_EQ(delivered, 2000);
}

}  // namespace
}  // namespace kit
