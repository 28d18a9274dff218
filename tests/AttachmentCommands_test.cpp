// The chat attachment upload and the voice and picture downloads across loopback:
// the multipart body the class server receives, the files stored in the signed-in
// user's folders, and the reports that reach the delegate (on the main thread,
// failures included).
#include "standin/AttachmentCommands.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "kit/net/ListenSocket.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/image/Bitmap.h"
#include "kit/image/ImageCodec.h"
#include "tests/PlatformCommandsSupport.h"

namespace hl::commands_test {
namespace {

namespace fs = std::filesystem;
using standin::Service;

// Records every report and whether each came on the main run loop's thread.
class RecordingDelegate : public HttpConnctionManagerDelegate {
 public:
  // Each override passes its own name to note(), and the tests compare these strings to tell which
  // report came.
  void uploadPicSucceed(const std::string& filePath, const kit::Json& returnedDic) override {
    note("uploadPicSucceed", filePath, returnedDic);
  }
  void uploadPicFailed(const std::string& filePath, const PlatformError& error) override {
    note("uploadPicFailed", filePath, nullptr, error);
  }
  void uploadAudioSucceed(const std::string& filePath, const kit::Json& returnedDic) override {
    note("uploadAudioSucceed", filePath, returnedDic);
  }
  void uploadAudioFailed(const std::string& filePath, const PlatformError& error) override {
    note("uploadAudioFailed", filePath, nullptr, error);
  }
  void downloadAudioFileSucceed(const std::string& filePath, const kit::Json& withReturnDic) override {
    note("downloadAudioFileSucceed", filePath, withReturnDic);
  }
  void downloadAudioFileFailed() override { note("downloadAudioFileFailed", ""); }
  void downloadPictureFileSucceed(const std::string& filePath) override {
    note("downloadPictureFileSucceed", filePath);
  }
  void downloadPictureFileFailed() override { note("downloadPictureFileFailed", ""); }

  // `answer` stays null for reports that carry none, and `error` is set for failed uploads only;
  // the failed downloads bring neither a path nor a reason.
  struct Report {
    std::string operation;
    std::string path;
    kit::Json answer;
    std::optional<PlatformError> error;
    bool onMainThread = false;
  };
  // Returns a copy made under the lock, so a test can go through it while further reports arrive.
  std::vector<Report> reports() const {
    std::lock_guard lock(m_mutex);
    return m_reports;
  }
  std::size_t count() const {
    std::lock_guard lock(m_mutex);
    return m_reports.size();
  }

 private:
  // The thread is checked here, inside the reporting call, because afterwards nothing would tell
  // which thread made it. The lock is needed since a report on the wrong thread must be recorded
  // too, not race with the test.
  void note(std::string operation, std::string path, kit::Json answer = nullptr,
            std::optional<PlatformError> error = std::nullopt) {
    std::lock_guard lock(m_mutex);
    m_reports.push_back({std::move(operation), std::move(path), std::move(answer), std::move(error),
                         kit::RunLoop::main().isLoopThread()});
  }
  // Mutable so that the const readers can lock it.
  mutable std::mutex m_mutex;
  std::vector<Report> m_reports;
};

// A plain file server on loopback for the downloads.
class FileServer {
 public:
  // Serves three paths; others, such as "/missing.spx", get httplib's 404, which the tests use as
  // a failed download.
  FileServer() {
    // One request per connection, so stopping never waits for an idle keep-alive.
    m_server.set_keep_alive_max_count(1);
    m_server.Get("/voice.spx", [](const httplib::Request&, httplib::Response& res) {
      // The explicit length 11 is 5 for "Speex", 1 for the zero byte and 5 for "voice". Without it
      // the string would end at the zero byte, and a download that cuts binary data there would go
      // unnoticed.
      res.set_content(std::string("Speex\0voice", 11), "application/octet-stream");
    });
    m_server.Get("/picture.jpg", [](const httplib::Request&, httplib::Response& res) {
      // A real JPEG of 12 by 8 pixels; the picture test finds the width 12 again in the stored
      // file.
      auto jpeg = kit::image::encodeJPEG(*kit::Bitmap::filled(12, 8, {10, 200, 30, 255}), 0.9);
      res.set_content(jpeg.value_or(""), "image/jpeg");
    });
    // Answers with status 200, so a failure on this path comes from the content and not from the
    // transfer.
    m_server.Get("/not-a-picture",
                 [](const httplib::Request&, httplib::Response& res) { res.set_content("plain words", "text/plain"); });
    m_server.set_socket_options(kit::net::exclusiveListenSocket);
    // The system picks a free port. It is bound before the thread starts, so url() has the right
    // number as soon as the constructor returns.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // Without this wait, a short test could reach stop() before the server thread is listening.
    kit::net::waitUntilListening(m_server);
  }
  ~FileServer() {
    // Must precede the join: listen_after_bind() returns only once the server is stopped.
    m_server.stop();
    m_thread.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

 private:
  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
};

// Adds a recording delegate and a captured log to the signed-in platform fixture. A transfer
// started on the shared manager ends either in a report to the delegate or, when nobody is there
// to hear it, in a log line, and the tests wait for one or the other while running the main loop.
class AttachmentCommandsTest : public PlatformCommandsTest {
 protected:
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    delegate = std::make_shared<RecordingDelegate>();
    manager().setDelegate(delegate);
    // The sink captures this fixture, so TearDown() has to take it out before the fixture is
    // destroyed. Log lines may come from other threads, hence the lock.
    kit::log::setSink([this](const std::string& line) {
      std::lock_guard lock(m_logMutex);
      m_log.push_back(line);
    });
  }
  void TearDown() override {
    kit::log::setSink({});
    // Puts the real upload handler back after the test that replaced it with a failing one.
    standin::installAttachmentCommands(platform);
    // Tests that take a folder away put it back (the login only makes a missing root).
    fs::create_directories(LocalImageHelper::getStoredFilePath(true));
    fs::create_directories(LocalImageHelper::getStoredFilePath(false));
    PlatformCommandsTest::TearDown();
  }
  static HttpConnctionManager& manager() { return HttpConnctionManager::sharedInstance(); }

  // The unnamed stream is closed at the end of its statement, so the bytes are on disk before the
  // path is handed to an upload.
  std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = kit::paths::tmp() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Waits for at least `count` reports in total, not for `count` new ones, so a second transfer on
  // the same delegate waits for 2. Without `d` it watches the fixture's current delegate.
  bool waitForReports(std::size_t count, const std::shared_ptr<RecordingDelegate>& d = nullptr) {
    auto target = d ? d : delegate;
    return kit::RunLoop::main().runUntil([&] { return target->count() >= count; }, 10.0);
  }
  static kit::net::HttpRequest get(const std::string& url) {
    kit::net::HttpRequest request;
    request.url = url;
    return request;
  }
  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // A line holding both fragments was logged.
  bool logged(const std::string& fragment, const std::string& also) {
    // Both fragments must be in the same line, so the start of one message and the end of another
    // do not match together.
    std::lock_guard lock(m_logMutex);
    return std::any_of(m_log.begin(), m_log.end(), [&](const std::string& l) {
      return l.find(fragment) != std::string::npos && l.find(also) != std::string::npos;
    });
  }

  // The whole captured log, printed when an expected line did not come.
  std::string logText() {
    std::lock_guard lock(m_logMutex);
    std::string text;
    for (const std::string& l : m_log) text += l + "\n";
    return text;
  }

  std::shared_ptr<RecordingDelegate> delegate;
  std::mutex m_logMutex;
  std::vector<std::string> m_log;
};

// --- Uploads -------------------------------------------------------------------------------

TEST_F(AttachmentCommandsTest, UploadsSendTheirPartsAndReportOnTheMainThread) {
  struct Case {
    bool picture;
    const char* contentType;
    const char* fileName;
    const char* mimeType;
    const char* succeeded;
  };
  // Each row pairs the flag given to uploadFile() with what must follow from it: the form field,
  // the fixed file name, the MIME type and the report. The file name sent does not depend on the
  // local one, "upload-picture" going out as "pic.jpg".
  const Case cases[] = {{true, "picture", "pic.jpg", "image/jpg", "uploadPicSucceed"},
                        {false, "audio", "audio.spx", "audio/spx", "uploadAudioSucceed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contentType);
    platform.clearReceived();
    // A fresh recorder per case; with the old one, the wait for one report would be over at once
    // in the second round.
    delegate = std::make_shared<RecordingDelegate>();
    manager().setDelegate(delegate);
    std::string path = writeFile(std::string("upload-") + c.contentType, "bytes of " + std::string(c.contentType));

    manager().uploadFile(path, c.picture);
    ASSERT_TRUE(waitForReports(1));

    auto received = platform.received();
    ASSERT_EQ(received.size(), 1u);
    const standin::ReceivedRequest& r = received[0];
    EXPECT_EQ(r.service, Service::ClassServer);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/attachment/upload");
    EXPECT_TRUE(r.contentType.starts_with("multipart/form-data; boundary=")) << r.contentType;
    // The token of the form is the session's IM token, not its login token. The comparison covers
    // the whole list, so an extra field or another order fails.
    kit::net::FormPairs fields{{"contentType", c.contentType}, {"token", session.imToken}};
    EXPECT_EQ(r.form, fields);
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].name, "file");
    EXPECT_EQ(r.files[0].fileName, c.fileName);
    EXPECT_EQ(r.files[0].contentType, c.mimeType);
    EXPECT_EQ(r.files[0].data, "bytes of " + std::string(c.contentType));
    EXPECT_EQ(r.outcome, standin::Outcome::Answered);

    auto reports = delegate->reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].operation, c.succeeded);
    EXPECT_EQ(reports[0].path, path);
    // The default -1 makes an answer without `ret` fail instead of passing as 0.
    EXPECT_EQ(reports[0].answer.value("ret", -1), 0);
    EXPECT_FALSE(reports[0].answer["data"].value("url", "").empty());
    EXPECT_TRUE(reports[0].onMainThread);
  }
}

TEST_F(AttachmentCommandsTest, AFailedUploadIsReportedAsAFailure) {
  platform.registerCommand(Service::ClassServer, "/attachment/upload", [](const standin::CommandRequest&) {
    // The HTTP status 500 is what the delegate's error must carry, not the `ret` of 1 in the body.
    return standin::Reply(kit::Json{{"ret", 1}, {"msg", "busy"}}, 500);
  });
  std::string path = writeFile("failing", "x");
  manager().uploadFile(path, true);
  ASSERT_TRUE(waitForReports(1));
  // Sent after the first report came, which fixes the order of the two entries checked below.
  manager().uploadFile(path, false);
  ASSERT_TRUE(waitForReports(2));
  auto reports = delegate->reports();
  EXPECT_EQ(reports[0].operation, "uploadPicFailed");
  EXPECT_EQ(reports[1].operation, "uploadAudioFailed");
  for (const auto& report : reports) {
    EXPECT_EQ(report.path, path);
    ASSERT_TRUE(report.error);
    EXPECT_EQ(report.error->statusCode, 500);
    EXPECT_TRUE(report.onMainThread);
  }
}

TEST_F(AttachmentCommandsTest, AMissingFileSendsAndReportsNothing) {
  platform.clearReceived();
  manager().uploadFile(kit::paths::tmp() + "/no such file", true);
  kit::RunLoop::main().drain();
  // Expects the wait to run out: no request within 0.3 seconds. The drains around it let work
  // queued on the main loop run, so that a late request or report would be seen.
  EXPECT_FALSE(platform.waitForReceived(1, 0.3));
  kit::RunLoop::main().drain();
  EXPECT_EQ(delegate->count(), 0u);
}

TEST_F(AttachmentCommandsTest, WithoutADelegateTheUploadStillGoesAndTheReportIsLogged) {
  // The recorder itself lives on in the fixture, so the zero count at the end shows that the
  // manager no longer reports to it.
  manager().setDelegate(nullptr);
  platform.clearReceived();
  manager().uploadFile(writeFile("voice", "v"), false);
  // The app's own result: the report it could not deliver.
  EXPECT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return logged("attachment: nobody asked to hear the voice upload of", "(answered)"); }, 10.0))
      << logText();
  ASSERT_EQ(platform.received().size(), 1u);
  EXPECT_EQ(platform.received()[0].path, "/attachment/upload");
  EXPECT_EQ(delegate->count(), 0u);
}

// Each report reaches the screen that asked for that transfer, whichever screen
// set itself as the delegate since.
TEST_F(AttachmentCommandsTest, EachTransferReportsToTheScreenThatAskedForIt) {
  FileServer server;
  // Holds the upload's answer back, so that the delegate can be replaced while the transfer is
  // under way.
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.path == "/attachment/upload"; });
  manager().uploadFile(writeFile("held", "h"), true);
  ASSERT_TRUE(platform.waitForHeld(1));
  auto second = std::make_shared<RecordingDelegate>();
  manager().setDelegate(second);
  // Goes to the file server and is not held, so it may finish before the older upload; the two
  // reports are awaited separately.
  manager().downloadAudioFiel(get(server.url("/voice.spx")));
  platform.releaseAllHeld();
  ASSERT_TRUE(waitForReports(1));
  ASSERT_TRUE(waitForReports(1, second));
  // Gives a doubled or misdirected report the chance to arrive before the exact counts are
  // checked.
  kit::RunLoop::main().drain();
  ASSERT_EQ(delegate->count(), 1u);
  EXPECT_EQ(delegate->reports()[0].operation, "uploadPicSucceed");
  ASSERT_EQ(second->count(), 1u);
  EXPECT_EQ(second->reports()[0].operation, "downloadAudioFileSucceed");

  // A screen gone before its answer came hears nothing, and neither does the one
  // that holds the slot now: the report is logged.
  auto gone = std::make_shared<RecordingDelegate>();
  manager().setDelegate(gone);
  manager().uploadFile(writeFile("held2", "h"), false);
  ASSERT_TRUE(platform.waitForHeld(1));  // the first was released: one held now
  // Drops the test's pointer to the screen. The case works only if neither the manager nor the
  // pending upload keeps the screen alive.
  gone.reset();
  manager().setDelegate(delegate);
  platform.releaseAllHeld();
  EXPECT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return logged("attachment: nobody asked to hear the voice upload of", "held2 (answered)"); }, 10.0))
      << logText();
  EXPECT_EQ(delegate->count(), 1u);
  EXPECT_EQ(second->count(), 1u);
}

// --- Downloads -------------------------------------------------------------------------------

TEST_F(AttachmentCommandsTest, AVoiceFileIsStoredUnderItsNameInTheUsersAudioFolder) {
  FileServer server;
  std::optional<std::string> stored;
  bool called = false, onMain = false;
  // The slashes in the name become underscores, so "语音/../12" is stored as "语音_.._12.spx" and
  // stays inside the audio folder instead of climbing out of it.
  manager().downloadAudioFile("语音/../12", server.url("/voice.spx"), [&](const std::optional<std::string>& path) {
    called = true;
    onMain = kit::RunLoop::main().isLoopThread();
    stored = path;
  });
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return called; }, 10.0));
  EXPECT_TRUE(onMain);
  const std::string expected = kit::paths::documents() + "/uploadFile/1001/audio/语音_.._12.spx";
  EXPECT_EQ(stored, expected);
  // Compared with its length, so the zero byte in the middle must have survived the download and
  // the write.
  EXPECT_EQ(readFile(expected), std::string("Speex\0voice", 11));
  EXPECT_EQ(fs::path(expected).parent_path(), fs::path(LocalImageHelper::getStoredFilePath(false)));
}

TEST_F(AttachmentCommandsTest, AFailedVoiceDownloadOrWriteGivesNoPath) {
  FileServer server;
  auto download = [&](const std::string& url) {
    // The outer optional tells whether the callback ran, the inner one what it gave. A reported
    // failure is a set outer with an empty inner; if the callback never ran, the text "not called"
    // is returned and differs from nullopt.
    std::optional<std::optional<std::string>> result;
    manager().downloadAudioFile("v", url, [&](const std::optional<std::string>& path) { result = path; });
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return result.has_value(); }, 10.0)) << url;
    return result.value_or(std::optional<std::string>("not called"));
  };
  // Port 1 on loopback is expected to have no listener, so the connection itself fails; the next
  // address reaches the server and gets a 404.
  EXPECT_EQ(download("http://127.0.0.1:1/unreachable"), std::nullopt);
  EXPECT_EQ(download(server.url("/missing.spx")), std::nullopt);
  // A folder that cannot be written: the failure is reported, not dropped.
  fs::remove_all(LocalImageHelper::getStoredFilePath(false));
  // The same address serves a good file, so the failure can come only from the missing folder.
  // TearDown() makes the folder again.
  EXPECT_EQ(download(server.url("/voice.spx")), std::nullopt);
}

TEST_F(AttachmentCommandsTest, VoiceDownloadsReportToTheDelegate) {
  FileServer server;
  // The three transfers run one after another, each waiting for its report, so the indexes below
  // match the order of the calls.
  manager().downloadAudioFiel(get(server.url("/voice.spx")));
  ASSERT_TRUE(waitForReports(1));
  manager().downloadAudioFiel(get(server.url("/missing.spx")));
  ASSERT_TRUE(waitForReports(2));
  fs::remove_all(LocalImageHelper::getStoredFilePath(false));
  manager().downloadAudioFiel(get(server.url("/voice.spx")));
  ASSERT_TRUE(waitForReports(3));

  auto reports = delegate->reports();
  EXPECT_EQ(reports[0].operation, "downloadAudioFileSucceed");
  // Nothing but the path comes with a voice download; the dictionary argument is null even on
  // success.
  EXPECT_TRUE(reports[0].answer.is_null());
  EXPECT_EQ(fs::path(reports[0].path).parent_path(), fs::path(LocalImageHelper::getStoredFilePath(false)));
  EXPECT_TRUE(reports[0].path.ends_with(".spx"));
  EXPECT_EQ(reports[1].operation, "downloadAudioFileFailed");
  EXPECT_EQ(reports[2].operation, "downloadAudioFileFailed") << "a failed write is a failure";
  for (const auto& report : reports) EXPECT_TRUE(report.onMainThread) << report.operation;
}

TEST_F(AttachmentCommandsTest, PictureDownloadsAreStoredAsPicturesOrFail) {
  FileServer server;
  manager().downloadPictureFiel(get(server.url("/picture.jpg")));
  ASSERT_TRUE(waitForReports(1));
  // The transfer succeeds but the bytes are no picture, which has to end in the same failure
  // report as the 404 after it.
  manager().downloadPictureFiel(get(server.url("/not-a-picture")));
  ASSERT_TRUE(waitForReports(2));
  manager().downloadPictureFiel(get(server.url("/missing.jpg")));
  ASSERT_TRUE(waitForReports(3));

  auto reports = delegate->reports();
  EXPECT_EQ(reports[0].operation, "downloadPictureFileSucceed");
  EXPECT_EQ(fs::path(reports[0].path).parent_path(), fs::path(LocalImageHelper::getStoredFilePath(true)));
  // Looks at the stored bytes and not at the file's name, so the content itself must be a JPEG.
  auto info = kit::image::probe(readFile(reports[0].path));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->format, kit::image::Format::JPEG);
  EXPECT_EQ(info->width, 12);
  EXPECT_EQ(reports[1].operation, "downloadPictureFileFailed");
  EXPECT_EQ(reports[2].operation, "downloadPictureFileFailed");
  for (const auto& report : reports) EXPECT_TRUE(report.onMainThread) << report.operation;
}

}  // namespace
}  // namespace hl::commands_test
