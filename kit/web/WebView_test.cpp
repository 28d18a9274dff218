// The web view against a loopback server: what is sent (method, body), what the
// delegate hears and in which order, what a page keeps, failures, history without
// new requests, links, and that scripts are neither run nor shown; the page drawn
// in its scroll view, its pictures loaded from the page's address, and a tap on a
// link's drawn box following it.
#include "kit/net/ListenSocket.h"
#include "kit/web/WebView.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/image/Canvas.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/ImageLoader.h"
#include "kit/render/Renderer.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "kit/web/WebDocument.h"
#include "kit/web/WebPageBounds.h"

namespace kit {
namespace {

// Serves HTML by path to GET and POST and records what each request carried.
class PageServer {
 public:
  // A copy of the parts of a request the tests check, so it stays readable after httplib has
  // dropped the request itself.
  struct Received {
    std::string method;
    std::string path;
    std::string body;
  };

  PageServer() {
    // One handler serves both verbs. It runs on httplib's threads, so everything it touches
    // besides the request and response is taken under m_lock.
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(m_lock);
      // Recorded before the page is looked up, so a request answered with 404 counts in received()
      // as well.
      m_received.push_back({request.method, request.path, request.body});
      auto found = m_pages.find(request.path);
      if (found == m_pages.end()) {
        // The 404 answer carries a titled page of its own; the error-status test looks for that
        // title in the view.
        response.status = 404;
        response.set_content("<html><head><title>没有找到</title></head><body>404</body></html>", "text/html");
        return;
      }
      response.set_content(found->second.first, found->second.second);
    };
    m_server.Get(".*", handle);
    m_server.Post(".*", handle);
    // With one request per connection, no worker is left waiting on an idle kept-alive connection
    // when the destructor stops the server.
    m_server.set_keep_alive_max_count(1);
    // Has to come before the bind, because httplib applies this callback when it creates the
    // listening socket.
    m_server.set_socket_options(kit::net::exclusiveListenSocket);
    // The system picks a free port, and binding here rather than on the thread means m_port is set
    // before the thread starts and before url() can be asked.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop() is called, hence a thread of its own.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    kit::net::waitUntilListening(m_server);
    // Stopping a server that has not started listening yet would not stop it.
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() makes the listening call return and the join waits for it. Without the join,
  // m_received, m_pages and m_lock would be destroyed while a handler could still use them.
  ~PageServer() {
    m_server.stop();
    if (m_thread.joinable()) m_thread.join();
  }

  // May be called while the server runs; a second call for the same path replaces the earlier
  // page.
  void serve(const std::string& path, std::string body, std::string type = "text/html; charset=utf-8") {
    std::lock_guard lock(m_lock);
    m_pages[path] = {std::move(body), std::move(type)};
  }
  // Returns a copy, so a test can walk the list without holding the lock while further requests
  // arrive.
  std::vector<Received> received() const {
    std::lock_guard lock(m_lock);
    return m_received;
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
  int port() const { return m_port; }

 private:
  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
  // Mutable so that the const received() can lock it.
  mutable std::mutex m_lock;
  std::map<std::string, std::pair<std::string, std::string>> m_pages;  // body, content type
  std::vector<Received> m_received;
};

// Records the delegate's calls; may refuse loads.
class WebViewRecorder : public WebViewDelegate {
 public:
  bool shouldStartLoadWithRequest(WebView&, const net::HttpRequest& request, WebViewNavigationType type) override {
    events.push_back("should:" + request.method + " " + request.url);
    types.push_back(type);
    return allow;
  }
  void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
  void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
  void didFailLoadWithError(WebView&, const net::Error& error) override {
    events.push_back("fail");
    lastError = error;
  }
  bool allow = true;
  std::vector<std::string> events;
  std::vector<WebViewNavigationType> types;
  net::Error lastError;
};

// The server is declared first and so destroyed last, after the fixture has let go of the view
// that loads from it.
class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The main run loop is shared by the whole process, so it is reset before this test's view can
    // queue anything on it.
    RunLoop::main().reset();
    // 504 points from y = 64 end at 568, the height of the window in the tap test. The drawing
    // test expects the scroll view to fill these 320 × 504 points.
    web = std::make_shared<WebView>(Rect(0, 64, 320, 504));
    recorder = std::make_shared<WebViewRecorder>();
    web->setDelegate(recorder);
    server.serve("/a.html",
                 "<html><head><title>第一页</title></head><body><p>你好</p>"
                 "<a href=\"b.html\">下一页</a></body></html>");
    server.serve("/b.html", "<title>第二页</title><p>再见</p>");
  }

  static net::HttpRequest get(const std::string& url) {
    net::HttpRequest request;
    request.url = url;
    return request;
  }
  // Runs the main run loop until the view stops loading and returns false if that takes over five
  // seconds. True means idle, not successful: a failed load ends the wait too, so tests check the
  // recorded events or the page afterwards.
  bool waitIdle() {
    return RunLoop::main().runUntil([&] { return !web->isLoading(); }, 5.0);
  }

  PageServer server;
  std::shared_ptr<WebView> web;
  std::shared_ptr<WebViewRecorder> recorder;
};

TEST(WebViewParse, TitleTextAndLinks) {
  struct Case {
    std::string html;
    std::string title;
    std::string text;
  };
  // The expected texts fix the rules: blocks and <br> become line breaks, runs of spaces shrink to
  // one, and scripts, styles and comments vanish. Decimal &#20320; and hexadecimal &#x597D; both
  // decode, while the unknown &bogus; and a lone & stay as written. A tag cut off by the end of
  // the input is dropped with its contents.
  const std::vector<Case> cases = {
      {"<html><head><title> 活动 </title></head><body><h1>标题</h1><p>第一段</p><p>第二  段</p></body></html>", "活动",
       "标题\n第一段\n第二 段"},
      {"<p>a &amp; b &lt;c&gt; &#20320;&#x597D; &bogus; &</p>", "", "a & b <c> 你好 &bogus; &"},
      {"<p>看得见</p><script>document.title='x'; var s = '<p>不可见</p>';</script><style>p{}</style><p>也看得见</p>",
       "", "看得见\n也看得见"},
      {"<!-- <p>注释</p> --><p>正文<br>换行</p>", "", "正文\n换行"},
      {"<p>没有结束的标签 <a href=\"x", "", "没有结束的标签"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    WebPage page = WebView::parsePage(c.html, "http://127.0.0.1/dir/page.html");
    EXPECT_EQ(page.title, c.title);
    EXPECT_EQ(page.text, c.text);
  }

  // Covers single-quoted, double-quoted and bare attribute values and upper-case names. Against
  // /dir/page.html, next.html becomes /dir/next.html, /top starts at the host's root, and a full
  // address is kept.
  WebPage page = WebView::parsePage(
      "<a href='next.html'>下一页</a> <A HREF=\"/top\">顶部</a> <a href=http://other.example/x?y=1>外部</a>",
      "http://127.0.0.1/dir/page.html");
  ASSERT_EQ(page.links.size(), 3u);
  EXPECT_EQ(page.links[0].text, "下一页");
  EXPECT_EQ(page.links[0].url, "http://127.0.0.1/dir/next.html");
  EXPECT_EQ(page.links[1].url, "http://127.0.0.1/top");
  EXPECT_EQ(page.links[2].url, "http://other.example/x?y=1");
}

// The reader goes once over what a page may hold, however many scripts and style
// sheets it skips, and an answer longer than a page may be is read and kept only
// up to the page's bound.
TEST(WebViewParse, ReadsOnlyWhatAPageMayHoldInOnePass) {
  const std::size_t bound = defaultWebPageLimits().maxPageBytes;
  // Appends whole copies while they fit, so the result may fall short of `bytes` but does not
  // exceed it: the 15-byte "<style></style>" fits 69905 times into 1 << 20, giving 1048575 bytes.
  const auto repeat = [](const std::string& piece, std::size_t bytes) {
    std::string out;
    while (out.size() + piece.size() <= bytes) out += piece;
    return out;
  };
  struct Case {
    const char* shape;
    std::string html;
    std::string text;
  };
  // The two paragraphs take 10 bytes each in UTF-8, so filling bound - 64 keeps the first two
  // cases within the bound and their last paragraph has to show. In the last case bound - 1 spaces
  // put the cut after the first byte of a three-byte character.
  const std::vector<Case> cases = {
      {"empty style sheets within the bound", "<p>前</p>" + repeat("<style></style>", bound - 64) + "<p>后</p>",
       "前\n后"},
      {"scripts in any case within the bound", "<p>前</p>" + repeat("<SCRIPT>x</Script >", bound - 64) + "<p>后</p>",
       "前\n后"},
      {"a megabyte of empty style sheets", "<p>前</p>" + repeat("<style></style>", 1 << 20) + "<p>后</p>", "前"},
      {"sixteen megabytes of one word", "<p>前</p>" + std::string(16 << 20, 'x'), "前"},
      {"a cut inside a character", std::string(bound - 1, ' ') + "字字", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const WebPage page = WebView::parsePage(c.html, "http://127.0.0.1/dir/page.html");
    EXPECT_LE(page.html.size(), bound);
    // The kept source has to be an unchanged prefix of the input, whatever its length.
    EXPECT_EQ(page.html, c.html.substr(0, page.html.size())) << "kept as it came";
    if (c.html.size() <= bound) {
      EXPECT_EQ(page.html.size(), c.html.size());
      EXPECT_EQ(page.text, c.text);
    } else {
      // Just the beginning is compared, since part of the long content after the first paragraph
      // may show as well.
      EXPECT_EQ(page.text.substr(0, c.text.size()), c.text) << "what comes before the cut shows";
    }
  }
}

TEST_F(WebViewTest, GetLoadsThePageAndTellsTheDelegateInOrder) {
  web->loadRequest(get(server.url("/a.html")));
  EXPECT_TRUE(web->isLoading());
  ASSERT_TRUE(waitIdle());
  // Comparing the whole list fails on an extra or repeated call as well as on a wrong order.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"should:GET " + server.url("/a.html"), "start", "finish"}));
  EXPECT_EQ(recorder->types, std::vector<WebViewNavigationType>{WebViewNavigationType::Other});
  EXPECT_EQ(web->statusCode(), 200);
  EXPECT_EQ(web->pageTitle(), "第一页");
  EXPECT_EQ(web->pageText(), "你好\n下一页");
  EXPECT_EQ(web->displayedTexts(), (std::vector<std::string>{"你好", "下一页"}));
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received()[0].method, "GET");
}

TEST_F(WebViewTest, PostSendsTheBodyAsGiven) {
  net::HttpRequest request = get(server.url("/a.html"));
  request.method = "POST";
  // The value is already percent-encoded (it stands for "a&b="). Encoding it again would send
  // %2526 and decoding it would send a bare &, so equality at the server rules out both.
  request.body = "appToken=a%26b%3D";
  web->loadRequest(request);
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received()[0].method, "POST");
  EXPECT_EQ(server.received()[0].body, "appToken=a%26b%3D");
  EXPECT_EQ(web->request().method, "POST");
  EXPECT_EQ(web->page()->request.body, "appToken=a%26b%3D");
}

TEST_F(WebViewTest, RefusedLoadSendsNothing) {
  recorder->allow = false;
  web->loadRequest(get(server.url("/a.html")));
  EXPECT_FALSE(web->isLoading());
  // Gives queued work a chance to run, so the checks below would also catch a request that was
  // merely postponed.
  RunLoop::main().drain();
  EXPECT_TRUE(server.received().empty());
  EXPECT_EQ(recorder->events.size(), 1u);  // asked, nothing more
  EXPECT_FALSE(web->page().has_value());
}

TEST_F(WebViewTest, ErrorStatusesStillShowTheirPageTransportFailuresFail) {
  // Nothing is served under this path, so the handler answers with its own 404 page. An HTTP error
  // status counts as a finished load.
  web->loadRequest(get(server.url("/missing.html")));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(recorder->events.back(), "finish");
  EXPECT_EQ(web->statusCode(), 404);
  EXPECT_EQ(web->pageTitle(), "没有找到");

  // Nothing listens on port 1: the shown page stays.
  web->loadRequest(get("http://127.0.0.1:1/x.html"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(recorder->events.back(), "fail");
  EXPECT_EQ(recorder->lastError.code, net::kErrorCannotConnectToHost);
  EXPECT_EQ(web->pageTitle(), "没有找到");
  // request() still describes the page on show, not the load that failed.
  EXPECT_EQ(web->request().url, server.url("/missing.html"));
}

TEST_F(WebViewTest, HistoryGoesBackAndForwardWithoutNewRequests) {
  web->loadRequest(get(server.url("/a.html")));
  ASSERT_TRUE(waitIdle());
  ASSERT_TRUE(web->followLink("下一页"));
  EXPECT_EQ(recorder->types.back(), WebViewNavigationType::LinkClicked);
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(web->pageTitle(), "第二页");
  EXPECT_TRUE(web->canGoBack());
  EXPECT_FALSE(web->canGoForward());

  // No wait follows: going back swaps the page within the call, which is why the title can be
  // checked at once.
  web->goBack();
  EXPECT_EQ(web->pageTitle(), "第一页");
  EXPECT_EQ(recorder->types.back(), WebViewNavigationType::BackForward);
  EXPECT_TRUE(web->canGoForward());
  web->goForward();
  EXPECT_EQ(web->pageTitle(), "第二页");
  // One request for each of the two pages; going back and forward added none.
  EXPECT_EQ(server.received().size(), 2u);

  // A new page after going back drops the pages ahead.
  web->goBack();
  // The history was first page, second page, with the first on show. This load replaces the
  // second, so one step back from the third page leads to the first. The address given is just the
  // page's base; nothing is served there.
  web->loadHTMLString("<title>第三页</title>", server.url("/c.html"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(web->pageTitle(), "第三页");
  EXPECT_FALSE(web->canGoForward());
  web->goBack();
  EXPECT_EQ(web->pageTitle(), "第一页");
}

TEST_F(WebViewTest, RefusedLinkAndUnknownLinkLoadNothing) {
  web->loadRequest(get(server.url("/a.html")));
  ASSERT_TRUE(waitIdle());
  EXPECT_FALSE(web->followLink("没有这个"));
  recorder->allow = false;
  // followLink returns false for a refused load just as it does for a text that no link has.
  EXPECT_FALSE(web->followLink("下一页"));
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(WebViewTest, HtmlTextFinishesOnTheNextTurnWithoutTheNetwork) {
  web->loadHTMLString("<title>本地</title><p>内容</p><script>alert(1)</script>");
  // Even text that needs no fetching finishes through the run loop, so the caller sees "start"
  // inside the call and "finish" after it.
  EXPECT_TRUE(web->isLoading());
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"should:GET about:blank", "start"}));
  RunLoop::main().drain();
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(recorder->events.back(), "finish");
  EXPECT_EQ(web->pageText(), "内容");
  // There was no HTTP answer, hence no status.
  EXPECT_EQ(web->statusCode(), 0);
  EXPECT_TRUE(server.received().empty());
}

TEST_F(WebViewTest, ANewerLoadAbandonsTheOlderOne) {
  web->loadRequest(get(server.url("/a.html")));
  // The run loop has not turned since the first call, so the first load is still under way when
  // this one replaces it.
  web->loadRequest(get(server.url("/b.html")));
  ASSERT_TRUE(waitIdle());
  // Let a late answer of the first load arrive too.
  RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(web->pageTitle(), "第二页");
  // Both loads may leave "should" and "start" events, so the finishes alone are counted: the
  // abandoned load must not add one.
  int finishes = 0;
  for (const auto& e : recorder->events) finishes += e == "finish";
  EXPECT_EQ(finishes, 1);
}


// --- The drawn page ----------------------------------------------------------------------------

render::Options atOnePixel() {
  // At one pixel a point, pixel (10, 310) of the picture is point (10, 310) of the view. The
  // status bar and keyboard are left out so they cannot cover the sampled points.
  render::Options options;
  options.scale = 1;
  options.drawStatusBar = false;
  options.drawKeyboard = false;
  return options;
}

// Each channel may be off by up to 8, so a red of 247 passes for 255 and 246 does not. Alpha must
// be exactly 255, which makes an undrawn, transparent pixel fail even for black.
bool near(Rgba pixel, int r, int g, int b) {
  return std::abs(pixel.r - r) <= 8 && std::abs(pixel.g - g) <= 8 && std::abs(pixel.b - b) <= 8 && pixel.a == 255;
}

TEST_F(WebViewTest, ThePageIsDrawnInAScrollViewAsTallAsItsLayout) {
  web->loadHTMLString(
      "<body style='margin:0'><div style='height:300px;background:#ff0000'></div>"
      "<div style='height:600px;background:#00ff00'></div><p style='margin:0;height:40px'>末尾</p></body>",
      server.url("/long.html"));
  ASSERT_TRUE(waitIdle());
  ASSERT_NE(web->document(), nullptr);
  auto scroll = web->scrollView();
  EXPECT_EQ(scroll->frame(), Rect(0, 0, 320, 504));
  // 300 + 600 + 40 points of blocks with no margins make 940, well over the 504 visible.
  EXPECT_EQ(scroll->contentSize(), Size(320, 940));
  EXPECT_EQ(scroll->contentOffset(), Point(0, 0));

  render::Renderer renderer;
  render::Picture top = renderer.drawView(*web, atOnePixel());
  EXPECT_TRUE(near(top.pixel(10, 10), 255, 0, 0));
  EXPECT_TRUE(near(top.pixel(10, 310), 0, 255, 0));

  // Scrolled by 250 points, the boxes are drawn 250 points higher.
  scroll->setContentOffset({0, 250});
  render::Picture scrolled = renderer.drawView(*web, atOnePixel());
  // Row 10 now shows page row 260, still red; rows 60 and 500 show 310 and 750, both inside the
  // green box from 300 to 900.
  EXPECT_TRUE(near(scrolled.pixel(10, 10), 255, 0, 0));
  EXPECT_TRUE(near(scrolled.pixel(10, 60), 0, 255, 0));
  EXPECT_TRUE(near(scrolled.pixel(10, 500), 0, 255, 0));

  // A new page starts at its top.
  web->loadHTMLString("<p>短</p>", server.url("/short.html"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
  // The content size follows the page down as well and is not held at the view's height.
  EXPECT_LT(scroll->contentSize().height, 504);
}

TEST_F(WebViewTest, PicturesComeFromThePagesAddressAndTakeTheirRoom) {
  image::Canvas canvas(40, 30);
  canvas.fill(Color::rgb255(0x20, 0x40, 0xC0));
  auto bitmap = canvas.makeBitmap(true);
  ASSERT_TRUE(bitmap);
  auto png = image::encodePNG(*bitmap);
  ASSERT_TRUE(png);
  // The page lives in /pics/, so its relative "p.png" has to resolve to this path.
  server.serve("/pics/p.png", *png, "image/png");
  server.serve("/pics/page.html",
               "<body style='margin:0'><img src='p.png'><img src='file:///etc/hostname'>"
               "<p style='margin:0'>图后</p></body>");
  web->loadRequest(get(server.url("/pics/page.html")));
  // Covers the page alone; its pictures arrive later and are waited for separately below.
  ASSERT_TRUE(waitIdle());
  // Laid out again once the picture is in.
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] {
        // The box may be missing or have no width until the picture has been laid out, so an empty
        // pending list is not enough. The file: picture must not stay pending either, or the wait
        // runs out.
        auto box = web->document()->elementBox("img");
        return web->document()->pendingImages().empty() && box && box->width() > 0;
      },
      10.0));
  auto picture = web->document()->elementBox("img");
  ASSERT_TRUE(picture);
  // The tag gives no size, so the box takes the picture's own 40 × 30.
  EXPECT_EQ(picture->size, Size(40, 30));
  auto paragraph = web->document()->elementBox("p");
  ASSERT_TRUE(paragraph);
  EXPECT_GE(paragraph->y(), 30) << "the text moved below the picture when it arrived";
  bool askedForPicture = false;
  for (const auto& r : server.received()) askedForPicture |= r.path == "/pics/p.png";
  EXPECT_TRUE(askedForPicture);

  render::Renderer renderer;
  render::Picture shown = renderer.drawView(*web, atOnePixel());
  EXPECT_TRUE(near(shown.pixel(20, 15), 0x20, 0x40, 0xC0));
  // The loader is shared by the process; clearing it keeps this picture from being found by a
  // later test.
  image::ImageLoader::sharedImageLoader().clearCache();
}

TEST_F(WebViewTest, AForeignPagesPicturesReachNoLoopbackSpellingButThePlatformsOwn) {
  image::Canvas canvas(20, 10);
  canvas.fill(Color::rgb255(0x20, 0x40, 0xC0));
  auto png = image::encodePNG(*canvas.makeBitmap(true));
  ASSERT_TRUE(png);
  // Each path gets a valid picture, so a spelling that did get through would be answered and leave
  // its own path in received().
  for (const char* path : {"/own.png", "/a.png", "/b.png", "/c.png", "/d.png"}) server.serve(path, *png, "image/png");
  const std::string port = std::to_string(server.port());
  // The server stands for the platform only at the address written as configured.
  const std::string platform = "http://127.0.0.1:" + port + "/own.png";
  // Compares the whole address as text, so another spelling of the same host does not count as the
  // platform.
  WebView::setPlatformAddressCheck([platform](const std::string& url) { return url == platform; });
  web->loadHTMLString("<body style='margin:0'><img id='own' src='" + platform + "'>" +
                          "<img src='http://localhost:" + port + "/a.png'>" + "<img src='http://0x7f000001:" + port +
                          "/b.png'>" + "<img src='http://2130706433:" + port + "/c.png'>" +
                          "<img src='http://[::ffff:127.0.0.1]:" + port + "/d.png'></body>",
                      "http://pages.example/foreign.html");
  ASSERT_TRUE(waitIdle());
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] {
        auto own = web->document()->elementBox("#own");
        return web->document()->pendingImages().empty() && own && own->width() > 0;
      },
      10.0));
  EXPECT_EQ(web->document()->elementBox("#own")->size, Size(20, 10)) << "the platform's own picture is shown";
  std::vector<std::string> asked;
  for (const auto& r : server.received()) asked.push_back(r.path);
  EXPECT_EQ(asked, std::vector<std::string>{"/own.png"});
  // The check was set for the class, not for this view, so it has to be cleared for the tests that
  // follow.
  WebView::setPlatformAddressCheck(nullptr);
}

TEST_F(WebViewTest, AHugeFontSizeLeavesTheNextPageDrawn) {
  // One renderer draws all the pages, so anything the huge text leaves behind in it would show in
  // the next page.
  render::Renderer renderer;
  for (const char* size : {"100000px", "299999em"}) {
    SCOPED_TRACE(size);
    web->loadHTMLString(std::string("<p style='font-size:") + size + "'>大字</p>", server.url("/huge.html"));
    ASSERT_TRUE(waitIdle());
    (void)renderer.drawView(*web, atOnePixel());
    web->loadHTMLString("<body style='margin:0'><p style='margin:0;font-size:40px;color:#000'>■■■■</p></body>",
                        server.url("/next.html"));
    ASSERT_TRUE(waitIdle());
    render::Picture next = renderer.drawView(*web, atOnePixel());
    // Counts black pixels in the top left 200 × 50. Solid squares give plenty of them, and asking
    // for 500 out of 10000 leaves room for differences between fonts.
    int dark = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 200; ++x) dark += near(next.pixel(x, y), 0, 0, 0);
    EXPECT_GT(dark, 500) << "the next page's text is drawn";
  }
}

TEST_F(WebViewTest, ATapOnALinksDrawnBoxFollowsItAndATapBesideItDoesNothing) {
  // The application is shared by the process and taps need a window on show, so the test starts
  // from a clean one and resets it again at the end.
  Application::shared().reset();
  auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  window->addSubview(web);
  server.serve("/links.html",
               "<body style='margin:0'><p style='margin:0'>不是链接的一行字</p>"
               "<p style='margin:0'>去 <a href='b.html'>下一页</a></p></body>");
  web->loadRequest(get(server.url("/links.html")));
  ASSERT_TRUE(waitIdle());
  auto links = web->document()->links();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].text, "下一页");
  EXPECT_EQ(links[0].url, server.url("/b.html"));
  ASSERT_EQ(links[0].boxes.size(), 1u);
  const Rect box = links[0].boxes[0];
  EXPECT_GT(box.x(), 0) << "after the word before it";
  EXPECT_GE(box.y(), 16) << "on the second line";

  UIDriver driver;
  // The first paragraph, which holds no link; a tap in its middle must neither start a load nor
  // reach the server.
  auto plain = web->document()->elementBox("p");
  ASSERT_TRUE(plain);
  ASSERT_TRUE(driver.tapAt(web->scrollView(), Point{plain->midX(), plain->midY()}));
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(server.received().size(), 1u);

  ASSERT_TRUE(driver.tapAt(web->scrollView(), Point{box.midX(), box.midY()}));
  // Checked before waiting: the tap itself has already asked the delegate.
  EXPECT_EQ(recorder->types.back(), WebViewNavigationType::LinkClicked);
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(web->pageTitle(), "第二页");
  // The fixture still holds the view after this test's window is gone, so it is taken out of the
  // window first.
  web->removeFromSuperview();
  Application::shared().reset();
}

}  // namespace
}  // namespace kit
