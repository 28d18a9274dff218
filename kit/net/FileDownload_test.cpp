// Downloads into files: only a complete 2xx body is kept, under the destination's
// name; everything else leaves no file, not even the part file.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/FileDownload.h"
#include "kit/net/ListenSocket.h"

namespace kit::net {
namespace {

// Serves three answers on a loopback port from its own thread: a full body, a 404 with a body, and
// a body that ends early. The object must outlive the requests made to it.
class FileDownloadServer {
 public:
  FileDownloadServer() {
    m_server.set_socket_options(exclusiveListenSocket);
    m_server.Get("/video.mp4", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100000, 'v'), "video/mp4");
    });
    m_server.Get("/missing.mp4", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    // Announces 100 000 bytes and stops after 10 000.
    m_server.Get("/cut.mp4", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100000, "video/mp4", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        // The first call has offset 0 and sends 10000 bytes; the next has offset 10000 and returns
        // false, which drops the connection. The client has seen status 200 but is 90000 bytes
        // short.
        if (offset >= 10000) return false;
        std::string chunk(10000, 'c');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    // Binding before the thread starts means the port is known, and url() usable, as soon as the
    // constructor returns.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    waitUntilListening(m_server);
  }
  ~FileDownloadServer() {
    // Stopping makes the listening call return; joining first would wait forever, and destroying a
    // thread that was not joined ends the process.
    m_server.stop();
    m_thread.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
};

// Lists whatever is left in a folder, so a test can catch leftovers under names it did not think
// of.
std::vector<std::string> fileDownloadFolder(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

TEST(FileDownload, KeepsOnlyCompleteAnswersWithA2xxStatus) {
  FileDownloadServer server;
  const std::string dir = paths::join(paths::tmp(), "downloads");
  std::filesystem::create_directories(dir);
  struct Case {
    std::string path;
    bool kept;
    int status;
  };
  // The cut answer expects status 200 and still no file: a good status alone is not enough. The
  // 404 case shows the opposite, a complete body that is refused for its status.
  for (const Case& c : {Case{"/video.mp4", true, 200}, Case{"/missing.mp4", false, 404}, Case{"/cut.mp4", false, 200}}) {
    const std::string destination = paths::join(dir, "out.mp4");
    FileDownload::Result result = FileDownload::transfer(server.url(c.path), destination, 10);
    EXPECT_EQ(result.ok(), c.kept) << c.path;
    EXPECT_EQ(result.statusCode, c.status) << c.path;
    EXPECT_EQ(std::filesystem::exists(destination), c.kept) << c.path;
    EXPECT_FALSE(std::filesystem::exists(destination + ".part")) << c.path;
    if (c.kept) {
      EXPECT_EQ(result.bytes, 100000);
      EXPECT_EQ(std::filesystem::file_size(destination), 100000u);
      // The cases share one destination, so a file left from this one would make the next case's
      // existence check fail.
      std::filesystem::remove(destination);
    }
  }
  EXPECT_TRUE(fileDownloadFolder(dir).empty());

  // Only http and https.
  FileDownload::Result local = FileDownload::transfer("file:///etc/passwd", paths::join(dir, "p"), 10);
  // The part file is opened before curl looks at the address, so the empty folder checked next
  // shows that it was removed again after the protocol was refused.
  EXPECT_FALSE(local.ok());
  EXPECT_TRUE(fileDownloadFolder(dir).empty());
  // A folder that is not there: a clear failure.
  EXPECT_FALSE(FileDownload::transfer(server.url("/video.mp4"), paths::join(dir, "no/such/x.mp4"), 10).ok());
}

TEST(FileDownload, CompletesOnTheMainLoopOrNotAtAllWhenCancelled) {
  FileDownloadServer server;
  RunLoop::main().reset();
  const std::string destination = paths::join(paths::tmp(), "video.mp4");
  std::optional<FileDownload::Result> result;
  auto download = FileDownload::start(server.url("/video.mp4"), destination,
                                      [&](const FileDownload::Result& r) { result = r; });
  // The completion is delivered through the main loop, so the test has to run that loop. The limit
  // of 20 seconds turns a lost completion into a failure instead of a hang.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 20.0));
  EXPECT_TRUE(result->ok());
  EXPECT_EQ(result->path, destination);
  EXPECT_TRUE(std::filesystem::exists(destination));
  // The cancelled download below uses the same destination, and its last checks need the path to
  // be free.
  std::filesystem::remove(destination);

  bool called = false;
  auto cancelled = FileDownload::start(server.url("/video.mp4"), destination, [&](const auto&) { called = true; });
  // The main loop has not run since the start, so the completion cannot have been called yet,
  // however far the worker has got. Either the transfer is aborted or the finished file is removed
  // on the main loop; the checks hold both ways.
  cancelled->cancel();
  // The order matters: the worker must finish first so that its main-loop block is queued, and
  // draining then runs that block. Draining first could miss it and leave a finished file in
  // place.
  dispatch::waitGlobalIdle();
  RunLoop::main().drain();
  EXPECT_FALSE(called);
  EXPECT_FALSE(std::filesystem::exists(destination));
  EXPECT_FALSE(std::filesystem::exists(destination + ".part"));
}

}  // namespace
}  // namespace kit::net
