#pragma once
// The stand-in's topic page on screen, as the topic screen shows it: the web view
// (320 × 444 points between the bar and the comment bar) in a window, showing topic
// 801 as a parent sees it. What the web benchmarks measure, and what the worst
// bounded pages are compared with.
#include <memory>
#include <string>

#include "QuietLog.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Window.h"
#include "kit/web/WebView.h"
#include "platform/ZUVEncrypt.h"
#include "platform/valueCheck.h"
#include "standin/Platform.h"
#include "standin/TopicCommands.h"
#include "ui/WebViewViewController.h"

namespace bench {

class WebBenchTopicPage {
 public:
  WebBenchTopicPage() {
    bench::quietLog();
    standin::testPlatform();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    web = std::make_shared<kit::WebView>(kit::Rect(0, 64, 320, 444));
    window->addSubview(web);
    const std::string extend = hl::ZUVEncrypt::extendDESWithAds("1002", "2");
    kit::Json form = hl::valueCheck::addAdsSigdic(kit::Json{{"extend", extend}, {"origin", "activitys"}});
    const std::string sig = form.value("sig", "");
    kit::net::HttpRequest request;
    request.url = standin::topics::detailUrl("801");
    request.method = "POST";
    request.body = "extend=" + hl::WebViewViewController::escapeFormValue(extend).value_or("") +
                   "&origin=activitys&sig=" + hl::WebViewViewController::escapeFormValue(sig).value_or("");
    web->loadRequest(request);
    loaded = kit::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10.0) && web->page() &&
             web->page()->statusCode == 200;
    window->layoutIfNeeded();
  }
  ~WebBenchTopicPage() { bench::restoreLog(); }
  WebBenchTopicPage(const WebBenchTopicPage&) = delete;
  WebBenchTopicPage& operator=(const WebBenchTopicPage&) = delete;

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::WebView> web;
  bool loaded = false;
};

}  // namespace bench
