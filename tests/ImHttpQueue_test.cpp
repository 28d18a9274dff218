// The IM library's HTTP request queue against the stand-in's IM HTTP service:
// retries on the manual clock, what counts as a failure, cancels, and the upload's
// body as the service received it.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>

#include "im/net/MQHttpRquestManager.h"
#include "im/net/QuvImAnswers.h"
#include "kit/foundation/Paths.h"
#include "tests/ImHttpTestSupport.h"

namespace hl {
namespace {

using im::MQHttpRequsetPtr;
using im::MQHttpRquestManager;
using im::QuvImKit;

// What reached one request's finish block.
struct QueueFinishes {
  // The finish block writes here from the queue it runs on while a test polls count(), so both
  // take the lock. Tests index replies and urls without it, but only once count() has shown that
  // the entry is there.
  std::mutex mutex;
  std::vector<std::optional<kit::Json>> replies;
  std::vector<std::string> urls;
  // Starts true and is ANDed with each call, so one finish off the send-file queue leaves it false
  // for good. With no finish at all it is still true, so check count() as well.
  bool onSendFileQueue = true;
  std::size_t count() {
    std::lock_guard lock(mutex);
    return replies.size();
  }
  // The block captures this, so the QueueFinishes must outlive any request that can still finish.
  // A request that would go on retrying has to be cancelled before the struct goes out of scope.
  MQHttpRquestManager::FinishBlock block() {
    return [this](const std::string& url, const std::optional<kit::Json>& reply) {
      std::lock_guard lock(mutex);
      onSendFileQueue = onSendFileQueue && QuvImKit::isCurrentQueueSendFileQueue();
      replies.push_back(reply);
      urls.push_back(url);
    };
  }
};

class HttpQueueTest : public testing::ImHttpTest {
 protected:
  // Attempts that have ended, read on the send-file queue.
  static std::int32_t endedAttempts(const MQHttpRequsetPtr& request) {
    std::int32_t count = 0;
    // sync() returns only after the lambda has run, so capturing the local by reference is sound
    // and the counter is read on the queue rather than beside it.
    QuvImKit::sendFileDispatchQueue()->sync([&] { count = request->retryCount; });
    return count;
  }
  MQHttpRequsetPtr post(std::int32_t limit, QueueFinishes& finishes, const std::string& path = "/ClientAPI/gettime") {
    return MQHttpRquestManager::getInstance().doRequestRawHttp(url(path), limit, kit::Json{{"a", "1"}},
                                                               finishes.block(), nullptr);
  }
  // The body is valid JSON, so it is the status alone that makes this answer a failure. The same
  // body with status 200 and text/html is a success in WhatCountsAsAFailure.
  static standin::ImHttpAnswer serverError() { return jsonAnswer({{"result", 0}}, 500); }
};

TEST_F(HttpQueueTest, ThreeFailuresGiveOneEmptyFinishAfterTwoPausesOfOneSecond) {
  service.scriptAnswers("/ClientAPI/gettime", {serverError(), serverError(), serverError()});
  QueueFinishes finishes;
  auto request = post(3, finishes);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    // The clock may move only after the attempt has ended. Advanced earlier, the second would pass
    // before the pause had begun and the retry would not come when expected.
    ASSERT_TRUE(until([&] { return endedAttempts(request) == attempt; })) << attempt;
    settle();
    kit::RunLoop::main().advance(0.5);  // not yet
    settle();
    // Half a second into the pause the service must still have seen only the attempts so far: 1 in
    // the first round, 2 in the second. The next half second completes the pause and lets the
    // following attempt out.
    EXPECT_EQ(service.received().size(), static_cast<std::size_t>(attempt));
    EXPECT_EQ(finishes.count(), 0u);
    kit::RunLoop::main().advance(0.5);
  }
  ASSERT_TRUE(until([&] { return finishes.count() == 1; }));
  // Gives a surplus finish time to show up before the count is checked again.
  settle();
  EXPECT_EQ(finishes.count(), 1u);
  EXPECT_FALSE(finishes.replies[0]);
  EXPECT_EQ(finishes.urls[0], url("/ClientAPI/gettime"));
  EXPECT_TRUE(finishes.onSendFileQueue);
  EXPECT_EQ(receivedAt("/ClientAPI/gettime").size(), 3u);
  // The third request still carries the form field, so a retry sends the parameters again and not
  // just the URL.
  EXPECT_EQ(receivedAt("/ClientAPI/gettime")[2].field("a"), "1");
}

// The limit counts attempts, not extra retries: 2 means two requests in all. A limit of 0 still
// sends one request, just as 1 does, and -1 retries without end.
TEST_F(HttpQueueTest, AttemptLimits) {
  struct Case {
    std::int32_t limit;
    std::size_t attemptsBeforeGivingUp;  // 0: never gives up
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{-1, 0}}) {
    SCOPED_TRACE(c.limit);
    service.clearReceived();
    // The endless case needs some finite number to watch; after 4 failed attempts it must still
    // have called no finish.
    const std::size_t attempts = c.attemptsBeforeGivingUp ? c.attemptsBeforeGivingUp : 4;
    service.scriptAnswers("/ClientAPI/gettime", std::vector<standin::ImHttpAnswer>(attempts, serverError()));
    QueueFinishes finishes;
    auto request = post(c.limit, finishes);
    for (std::size_t n = 1; n <= attempts; ++n) {
      ASSERT_TRUE(until([&] { return endedAttempts(request) == static_cast<std::int32_t>(n); }));
      settle();
      // No advance follows the last attempt, so with limit -1 a fifth request is still waiting in
      // its pause when the counts are checked.
      if (n < attempts) kit::RunLoop::main().advance(1.0);
    }
    settle();
    EXPECT_EQ(service.received().size(), attempts);
    EXPECT_EQ(finishes.count(), c.attemptsBeforeGivingUp ? 1u : 0u);
    // For limit -1 this drops the waiting retry, which the second that follows would otherwise
    // send into the next case while its finish block pointed at a dead struct. For the other
    // limits the request is already over and the cancel has no effect.
    MQHttpRquestManager::getInstance().cancelRequestByToken(request);
    kit::RunLoop::main().advance(1.0);
    settle();
    EXPECT_EQ(service.received().size(), attempts);
  }
  MQHttpRquestManager::getInstance().cancelRequestByToken(nullptr);  // ignored
}

// An empty reply does not prove a failure, since an empty body also gives one. What sets a failure
// apart is that no finish comes after the first answer and a second request goes out after the
// pause.
TEST_F(HttpQueueTest, WhatCountsAsAFailure) {
  struct Case {
    const char* name;
    standin::ImHttpAnswer answer;
    bool failure;
    std::optional<kit::Json> reply;
  };
  // A bare 3 parses as JSON yet counts as a failure, while a body of nothing or one space is a
  // success without a reply. A charset after the content type does no harm, and 201 is accepted
  // like 200.
  const Case cases[] = {
      {"status 500 with JSON", serverError(), true, std::nullopt},
      {"text/plain with JSON", jsonAnswer({{"result", 0}}, 200, "text/plain"), true, std::nullopt},
      {"JSON that does not parse", {200, "application/json", "{\"result\":"}, true, std::nullopt},
      {"a number alone", {200, "application/json", "3"}, true, std::nullopt},
      {"an empty body", {200, "application/json", ""}, false, std::nullopt},
      {"a single space", {200, "text/html", " "}, false, std::nullopt},
      {"text/html", jsonAnswer({{"result", 0}}, 200, "text/html; charset=utf-8"), false, kit::Json{{"result", 0}}},
      {"text/javascript", jsonAnswer({{"time", 5}}, 200, "text/javascript"), false, kit::Json{{"time", 5}}},
      {"status 201", jsonAnswer({{"x", 1}}, 201, "text/json"), false, kit::Json{{"x", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearReceived();
    // With a limit of 2 a failing answer is used up twice, a good one once.
    service.scriptAnswers("/ClientAPI/gettime", std::vector<standin::ImHttpAnswer>(c.failure ? 2 : 1, c.answer));
    QueueFinishes finishes;
    post(2, finishes);
    if (c.failure) {
      ASSERT_TRUE(until([&] { return service.received().size() == 1; }));
      settle();
      EXPECT_EQ(finishes.count(), 0u);
      kit::RunLoop::main().advance(1.0);
    }
    ASSERT_TRUE(until([&] { return finishes.count() == 1; }));
    EXPECT_EQ(service.received().size(), c.failure ? 2u : 1u);
    EXPECT_EQ(finishes.replies[0], c.reply);
  }
}

TEST_F(HttpQueueTest, ACancelDuringThePauseEndsTheRequestWithoutAFinish) {
  service.scriptAnswers("/ClientAPI/gettime", {serverError(), serverError()});
  QueueFinishes finishes;
  auto request = post(3, finishes);
  // Waiting for the attempt to end puts the cancel inside the pause, not in the middle of a
  // running request.
  ASSERT_TRUE(until([&] { return endedAttempts(request) == 1; }));
  MQHttpRquestManager::getInstance().cancelRequestByToken(request, true);
  kit::RunLoop::main().advance(1.0);
  settle();
  EXPECT_EQ(service.received().size(), 1u);
  EXPECT_EQ(finishes.count(), 0u);
  // The token stays readable after the cancel because the test still holds it, but its URL and
  // manager have been let go.
  QuvImKit::sendFileDispatchQueue()->sync([&] {
    EXPECT_TRUE(request->cancelled);
    EXPECT_FALSE(request->url);
    EXPECT_FALSE(request->realManager());
  });
}

TEST_F(HttpQueueTest, ASuccessAndACancelRaceOnTheSendFileQueue) {
  // The cancel first: the reply that follows is dropped.
  service.holdRequests(true);
  QueueFinishes cancelledFirst;
  auto request = post(3, cancelledFirst);
  // The request is held at the service, so no reply can arrive before the cancel.
  ASSERT_TRUE(service.waitForHeld(1));
  MQHttpRquestManager::getInstance().cancelRequestByToken(request);
  // The cancel has to take effect on the queue before the answer is released; without this wait
  // the reply could get there first.
  QuvImKit::sendFileDispatchQueue()->waitIdle();
  service.holdRequests(false);
  service.releaseHeld();
  settle();
  EXPECT_EQ(cancelledFirst.count(), 0u);

  // The reply first: its finish has run and the cancel changes nothing.
  QueueFinishes finishedFirst;
  auto second = post(3, finishedFirst);
  ASSERT_TRUE(until([&] { return finishedFirst.count() == 1; }));
  MQHttpRquestManager::getInstance().cancelRequestByToken(second);
  settle();
  EXPECT_EQ(finishedFirst.count(), 1u);
  ASSERT_TRUE(finishedFirst.replies[0]);
  EXPECT_TRUE(finishedFirst.replies[0]->contains("time"));
}

// A refused connection yields no HTTP answer at all, yet follows the same path as a bad status:
// three attempts, two pauses, one empty finish.
TEST_F(HttpQueueTest, AnUnreachableServerIsTriedThreeTimes) {
  QueueFinishes finishes;
  auto request = MQHttpRquestManager::getInstance().doRequestRawHttp("http://" + refusingAddress + "/ClientAPI/gettime",
                                                                     3, std::nullopt, finishes.block(), nullptr);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_TRUE(until([&] { return endedAttempts(request) == attempt; }));
    kit::RunLoop::main().advance(1.0);
  }
  ASSERT_TRUE(until([&] { return finishes.count() == 1; }));
  EXPECT_FALSE(finishes.replies[0]);
}

// --- Uploads --------------------------------------------------------------------------------

TEST_F(HttpQueueTest, AnUploadSendsItsFieldsInKeyOrderThenTheFileAsAJpegAndItsPathBecomesAUrl) {
  kit().setHttpServerAddress(service.address());
  std::string bytes(70000, '\0');
  // Since 7 is odd, i * 7 runs through all 256 byte values every 256 steps, so the file holds
  // zeros, line breaks and high bytes that a text-minded multipart writer would damage.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::mutex mutex;
  std::vector<float> progress;
  // The outer optional says whether the callback has run, the inner one whether it brought a URL.
  std::optional<std::optional<std::string>> remote;
  kit().requestUpload(
      42, std::string("notes.pdf"), bytes,
      [&](float fraction) {
        EXPECT_TRUE(kit::RunLoop::main().isLoopThread());
        progress.push_back(fraction);
      },
      [&](const std::optional<std::string>& url) {
        std::lock_guard lock(mutex);
        remote = url;
      });
  ASSERT_TRUE(until([&] {
    std::lock_guard lock(mutex);
    return remote.has_value();
  }));
  // Lets late progress calls arrive before the vector is read.
  settle();
  auto uploads = receivedAt("/ClientAPI/uploadfile");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].form, (kit::net::FormPairs{{"filename", "notes.pdf"}, {"fromid", "0"}, {"randomfile", "1"}}));
  ASSERT_EQ(uploads[0].files.size(), 1u);
  EXPECT_EQ(uploads[0].files[0].name, "filedata");
  EXPECT_EQ(uploads[0].files[0].fileName, "notes.pdf");
  // The type is image/jpg even though the file is named notes.pdf; it does not follow the
  // extension.
  EXPECT_EQ(uploads[0].files[0].contentType, "image/jpg");
  EXPECT_EQ(uploads[0].files[0].data, bytes);
  ASSERT_TRUE(*remote);
  const std::string prefix = "http://" + service.address() + "/upload/";
  // rfind with position 0 can match only at the start, so a result of 0 means the URL begins with
  // the prefix.
  EXPECT_EQ(remote->value().rfind(prefix, 0), 0u) << **remote;
  ASSERT_FALSE(progress.empty());
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(kit().pendingUploads(), 0u);

  // The same server serves the file at that URL.
  const std::string path = kit::paths::join(kit::paths::tmp(), "downloaded.pdf");
  QueueFinishes download;
  MQHttpRquestManager::getInstance().doDownloadFile(**remote, path, download.block(), nullptr);
  ASSERT_TRUE(until([&] { return download.count() == 1; }));
  ASSERT_TRUE(download.replies[0]);
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators copy raw bytes and skip no whitespace, which an exact comparison
  // needs.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), bytes);
}

TEST_F(HttpQueueTest, ADownloadOfUnknownLengthReportsNoFractionOfIt) {
  const std::string body(50000, 'z');
  service.scriptAnswers("/upload/unknown.bin", {{200, "application/octet-stream", body, true}});
  const std::string path = kit::paths::join(kit::paths::tmp(), "unknown.bin");
  std::vector<float> progress;
  QueueFinishes download;
  MQHttpRquestManager::getInstance().doDownloadFile(url("/upload/unknown.bin"), path, download.block(),
                                                    [&progress](float fraction) { progress.push_back(fraction); });
  ASSERT_TRUE(until([&] { return download.count() == 1; }));
  // A stray progress call would have to land before the check that there was none.
  settle();
  ASSERT_TRUE(download.replies[0]);
  EXPECT_TRUE(progress.empty());  // no division by an unknown total
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), body);
}

TEST_F(HttpQueueTest, UploadResultsThatAreWholeNumbersAreErrors) {
  struct Case {
    kit::Json reply;
    std::optional<std::string> url;
  };
  // Whole numbers fail as a number or as text, 3.0 included. "-1.5" is not whole and "01" is not
  // how a whole number is written, so both pass as paths and are joined to the address after a
  // slash. An empty, null or missing result fails, and so does a reply that is not an object.
  const Case cases[] = {
      {{{"result", "upload/2014/abc.jpg"}}, "http://host:80/upload/2014/abc.jpg"},
      {{{"result", -1}}, std::nullopt},
      {{{"result", "-1"}}, std::nullopt},
      {{{"result", "0"}}, std::nullopt},
      {{{"result", 3.0}}, std::nullopt},
      {{{"result", "-1.5"}}, "http://host:80/-1.5"},
      {{{"result", "01"}}, "http://host:80/01"},
      {{{"result", ""}}, std::nullopt},
      {{{"result", nullptr}}, std::nullopt},
      {kit::Json::object(), std::nullopt},
      {kit::Json::array({1}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    EXPECT_EQ(im::QuvReadUploadUrl(c.reply, "host:80"), c.url);
  }
  EXPECT_EQ(im::QuvReadUploadUrl(std::nullopt, "host:80"), std::nullopt);

  // Through the service: minus one as a number and as text fail the upload.
  kit().setHttpServerAddress(service.address());
  service.scriptAnswers("/ClientAPI/uploadfile", {jsonAnswer({{"result", -1}}), jsonAnswer({{"result", "-1"}})});
  std::atomic<int> failed{0};
  for (int i = 0; i < 2; ++i) {
    kit().requestUpload(7 + i, std::nullopt, "x", nullptr, [&](const std::optional<std::string>& url) {
      // Only failures count, so an upload that wrongly succeeded would leave the total below 2 and
      // the wait would fail.
      if (!url) ++failed;
    });
  }
  ASSERT_TRUE(until([&] { return failed == 2; }));
  // An upload without a name leaves the field out instead of sending it empty.
  for (const auto& upload : receivedAt("/ClientAPI/uploadfile")) EXPECT_FALSE(upload.field("filename"));
}

TEST_F(HttpQueueTest, UploadsThatFailAreRetriedUpToTheLimit) {
  kit().setHttpServerAddress(service.address());
  // The first two uploads fail and the third goes through, so the loop below steps over exactly
  // two pauses.
  service.failUploads(2);
  std::optional<std::optional<std::string>> remote;
  std::mutex mutex;
  kit().requestUpload(9, std::string("a.jpg"), "jpeg", nullptr, [&](const std::optional<std::string>& url) {
    std::lock_guard lock(mutex);
    remote = url;
  });
  for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
    // There is no token here to read a retry count from, so arrival at the service marks the
    // attempt, and settle() then lets its failure come back before the clock moves.
    ASSERT_TRUE(until([&] { return receivedAt("/ClientAPI/uploadfile").size() == attempt; }));
    settle();
    kit::RunLoop::main().advance(1.0);
  }
  ASSERT_TRUE(until([&] {
    std::lock_guard lock(mutex);
    return remote.has_value();
  }));
  // The wait has shown that the callback ran; this checks the inner optional, that it brought a
  // URL.
  EXPECT_TRUE(*remote);
}

}  // namespace
}  // namespace hl
