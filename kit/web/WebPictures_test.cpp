// A web page's pictures against loopback servers: each takes its share of the page's
// pixels from its header, so a picture that does not fit is never decoded; a page's
// pictures have transfers of their own, so a host that trickles bytes holds none of
// the app's places (nor another page's); and a picture's transfer ends by its time
// limit however its bytes keep coming.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/image/Bitmap.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/ImageFetcher.h"
#include "kit/image/TestPictureServer.h"
#include "kit/net/ListenSocket.h"
#include "kit/web/WebDocument.h"
#include "kit/web/WebView.h"

namespace kit {
namespace {

// A loopback host that answers every request with a picture's headers and then one
// byte of its body every tenth of a second, never finishing: fast enough for any
// stall limit, too slow ever to end. Counts the connections it took.
class TricklingServer {
 public:
  TricklingServer() {
    m_listener = net::listenOnLoopback(128, m_port);
    if (m_listener < 0) return;
    if (::pipe2(m_wake, O_CLOEXEC) != 0) return;
    m_thread = std::thread([this] { run(); });
  }
  ~TricklingServer() {
    if (m_thread.joinable()) {
      const char stop = 's';
      (void)!::write(m_wake[1], &stop, 1);
      m_thread.join();
    }
    for (int fd : m_connections) ::close(fd);
    for (int fd : {m_listener, m_wake[0], m_wake[1]})
      if (fd >= 0) ::close(fd);
  }
  TricklingServer(const TricklingServer&) = delete;
  TricklingServer& operator=(const TricklingServer&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
  int connections() const { return m_accepted.load(); }

 private:
  void run() {
    static constexpr char kHead[] = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000000\r\n\r\n";
    for (;;) {
      pollfd watched[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
      ::poll(watched, 2, 100);
      if (watched[1].revents) return;
      if (watched[0].revents & POLLIN) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
          ::send(fd, kHead, sizeof kHead - 1, MSG_NOSIGNAL);
          m_connections.push_back(fd);
          ++m_accepted;
        }
      }
      for (int fd : m_connections) ::send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
  }

  int m_listener = -1;
  int m_wake[2] = {-1, -1};
  std::uint16_t m_port = 0;
  std::thread m_thread;
  std::vector<int> m_connections;  // the server thread's until it ends
  std::atomic<int> m_accepted{0};
};

std::string webPicturesPNG(int width, int height) {
  auto png = image::encodePNG(*Bitmap::filled(width, height, Rgba{40, 120, 200, 255}));
  return png ? *png : std::string();
}

class WebPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    image::ImageFetcher::shared().reset();
    m_transferSeconds = Config::shared().value("images.transferSeconds");
  }
  void TearDown() override {
    for (auto& web : webs) web.reset();  // their transfers are cancelled with them
    image::ImageFetcher::shared().reset();
    Config::shared().set("images.transferSeconds", m_transferSeconds);
    RunLoop::main().reset();
  }

  std::shared_ptr<WebView> showPage(const std::string& html, const std::string& url) {
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 504));
    web->loadHTMLString(html, url);
    webs.push_back(web);
    return web;
  }

  image::testing::TestPictureServer pictures;
  std::vector<std::shared_ptr<WebView>> webs;
  Json m_transferSeconds;
};

// Pictures that together pass the page's 8 million pixels: those that fit in what
// is left when they arrive are decoded and shown; the others are refused from their
// header, left out and logged, and never decoded, whatever their format.
TEST_F(WebPicturesTest, APageDecodesOnlyThePicturesThatFitInItsPixels) {
  struct Case {
    const char* format;
    std::string bytes;
    const char* type;
    int width;
    std::int64_t pixels;  // each
    int fit;              // how many of eight fit in the page's 8 million pixels
  };
  const auto jpeg = image::encodeJPEG(*Bitmap::filled(2000, 1000, Rgba{200, 40, 40, 255}), 0.5);
  ASSERT_TRUE(jpeg);
  const Case cases[] = {
      {"PNG", webPicturesPNG(1500, 1500), "image/png", 1500, 2'250'000, 3},
      {"JPEG", *jpeg, "image/jpeg", 2000, 2'000'000, 4},  // exactly the page's share
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_FALSE(c.bytes.empty());
    std::string html = "<body style='margin:0'>";
    for (int i = 0; i < 8; ++i) {
      const std::string path = std::string("/") + c.format + std::to_string(i);
      pictures.serve(path, c.bytes, c.type);
      html += "<img id='p" + std::to_string(i) + "' src='" + pictures.url(path) + "'>";
    }
    const std::uint64_t decodedBefore = image::ImageFetcher::shared().decodesStarted();
    auto web = showPage(html, pictures.url("/page.html"));
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return web->document() && web->document()->pendingImages().empty(); }, 60.0));
    RunLoop::main().drain();

    EXPECT_EQ(image::ImageFetcher::shared().decodesStarted() - decodedBefore, static_cast<std::uint64_t>(c.fit))
        << "only the pictures that fit are decoded";
    int shown = 0;
    for (int i = 0; i < 8; ++i) {
      auto box = web->document()->elementBox("#p" + std::to_string(i));
      shown += box && box->width() == c.width;
    }
    EXPECT_EQ(shown, c.fit);
    int leftOut = 0;
    for (const std::string& cut : web->document()->cuts()) leftOut += cut.find("was left out") != std::string::npos;
    EXPECT_EQ(leftOut, 8 - c.fit) << "each refused picture is logged";
    EXPECT_EQ(web->document()->pictureBudget()->left(), web->document()->limits().maxPicturePixels - c.fit * c.pixels);
  }
}

// A picture whose file is cut short is no picture: it takes only its room, and the
// log says so once, naming it, however often the page is laid out again; a whole
// picture beside it shows.
TEST_F(WebPicturesTest, ATruncatedPictureIsLoggedOnce) {
  // Cut short after its header: its size reads, its pixels are not there.
  const std::string png = webPicturesPNG(60, 40);
  pictures.serve("/cut.png", png.substr(0, 60), "image/png");
  pictures.serve("/whole.png", png, "image/png");
  std::vector<std::string> logged;
  log::setSink([&](const std::string& line) {
    if (line.find("cut.png") != std::string::npos) logged.push_back(line);
  });
  auto web = showPage("<img id='c' src='cut.png'><img id='w' src='whole.png'>", pictures.url("/page.html"));
  const bool done = RunLoop::main().runUntil(
      [&] {
        const auto whole = web->document() ? web->document()->elementBox("#w") : std::nullopt;
        return !logged.empty() && whole && whole->width() > 0 && web->document()->pendingImages().empty();
      },
      60.0);
  RunLoop::main().drain();
  web->document()->layout({320, 504});
  web->document()->layout({300, 504});
  log::setSink(nullptr);
  ASSERT_TRUE(done);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("is not shown"), std::string::npos) << logged[0];
  const auto cut = web->document()->elementBox("#c"), whole = web->document()->elementBox("#w");
  EXPECT_TRUE(!cut || cut->width() == 0);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->width(), 60);
}

// A page whose pictures trickle from a slow host takes only its own transfers: the
// app's pictures (an avatar) and the next page's are still fetched meanwhile.
TEST_F(WebPicturesTest, APageStuckOnASlowHostLeavesOtherPicturesTheirTransfers) {
  Config::shared().set("images.transferSeconds", 600);  // nothing here ends by the limit
  TricklingServer slow;
  pictures.serve("/avatar.png", webPicturesPNG(40, 40), "image/png");
  pictures.serve("/next.png", webPicturesPNG(30, 20), "image/png");
  std::string html;
  for (int i = 0; i < 16; ++i) html += "<img src='" + slow.url("/p" + std::to_string(i) + ".png") + "'>";
  auto stuck = showPage(html, slow.url("/page.html"));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return slow.connections() >= WebView::kPictureTransfers; }, 20.0));

  // Held by the answer too: a test that fails leaves the fetch to the fixture's end.
  auto avatar = std::make_shared<std::optional<image::ImageFetcher::Result>>();
  image::ImageFetcher::shared().fetch(pictures.url("/avatar.png"),
                                      [avatar](const image::ImageFetcher::Result& result) { *avatar = result; });
  auto next = showPage("<img id='n' src='next.png'>", pictures.url("/next.html"));
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] {
        auto box = next->document() ? next->document()->elementBox("#n") : std::nullopt;
        return *avatar && box && box->width() > 0;
      },
      20.0))
      << "the avatar " << (*avatar ? "came" : "never came");
  EXPECT_TRUE((*avatar)->image) << ((*avatar)->error ? (*avatar)->error->description : "");
  EXPECT_EQ(slow.connections(), WebView::kPictureTransfers) << "the page's other pictures wait for its own places";
  EXPECT_EQ(stuck->document()->pendingImages().size(), 16u);
}

// A host that keeps sending a byte now and then never trips the stall limit; the
// transfer still ends by its overall time limit, as a time-out.
TEST_F(WebPicturesTest, ATricklingTransferEndsByItsTimeLimit) {
  Config::shared().set("images.transferSeconds", 0.5);
  TricklingServer slow;
  auto result = std::make_shared<std::optional<image::ImageFetcher::Result>>();
  image::ImageFetcher::shared().fetch(slow.url("/slow.png"),
                                      [result](const image::ImageFetcher::Result& r) { *result = r; });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return result->has_value(); }, 30.0));
  EXPECT_EQ(slow.connections(), 1);
  EXPECT_FALSE((*result)->image);
  ASSERT_TRUE((*result)->error);
  EXPECT_EQ((*result)->error->code, net::kErrorTimedOut) << (*result)->error->description;
}

}  // namespace
}  // namespace kit
