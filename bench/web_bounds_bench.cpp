// The worst web pages the page bounds let through: what the main thread spends on
// one in each turn a person makes it take (read, bounded, styled, laid out and its
// first screen drawn, as a web view does on the turn that shows it; then its 64
// pictures arriving and one layout and drawing for them; then a tap on it) and the
// memory it holds while shown and after it is left. Each page's slowest turn, in
// the thread's CPU time, is set beside the stand-in's topic page shown in the same
// run (the median of its showings, as the topic page's is the median of its: on a
// shared machine a single showing may be slowed by whatever else runs). Bound: 5×
// the topic page.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Pair.h"
#include "QuietLog.h"
#include "WebBenchTopic.h"
#include "kit/image/Bitmap.h"
#include "kit/image/Images.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Image.h"
#include "kit/web/WebDocument.h"
#include "kit/web/WebPageBounds.h"
#include "kit/web/WebPageView.h"

namespace {

std::string webBoundsBenchRepeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Resident memory of the process, bytes.
double webBoundsBenchResident() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

struct WebBoundsBenchShape {
  const char* name;
  std::string html;
  // The side of the page's pictures as they arrive: real pixels of one colour; 0 for
  // a blank 350 × 350 picture.
  int pictureSide = 0;
};

// Each shape fills one of the bounds as far as the others let it.
std::vector<WebBoundsBenchShape> webBoundsBenchShapes() {
  const kit::WebPageLimits& limits = kit::defaultWebPageLimits();
  std::vector<WebBoundsBenchShape> shapes;
  std::string words = "<p>";
  for (std::size_t i = 0; i < limits.maxNodes; ++i) words += "w" + std::to_string(i) + " ";
  shapes.push_back({"distinct words", words + "</p>"});
  shapes.push_back({"paragraphs", webBoundsBenchRepeat("<p>一 x</p>", limits.maxNodes / 3)});
  const std::string tower = webBoundsBenchRepeat("<div>", static_cast<std::size_t>(limits.maxDepth)) + "x" +
                            webBoundsBenchRepeat("</div>", static_cast<std::size_t>(limits.maxDepth));
  shapes.push_back({"towers at the depth bound", webBoundsBenchRepeat(tower, limits.maxNodes / 130)});
  const std::string tables =
      webBoundsBenchRepeat("<table><tr><td>a b", static_cast<std::size_t>(limits.maxTableDepth)) + "c";
  shapes.push_back({"tables at the table depth bound", webBoundsBenchRepeat(tables, limits.maxNodes / 300)});
  std::string rules = "<style>";
  for (int i = 0; rules.size() < limits.maxStyleBytes; ++i)
    rules += ".c" + std::to_string(i) + " div.x > p span{color:#123}";
  shapes.push_back({"style sheet at its bound", rules + "</style>" +
                                                    webBoundsBenchRepeat("<div class='x'><p class='c1'>y</p></div>",
                                                                         limits.maxNodes / 4)});
  std::string sizes;
  for (std::size_t i = 0; i < limits.maxNodes / 2; ++i)
    sizes += "<span style='font-size:" + std::to_string(1 + i % 256) + "px'>字</span>";
  shapes.push_back({"every font size", sizes});
  std::string pictures;
  for (std::size_t i = 0; i < 2 * limits.maxPictures; ++i)
    pictures += "<img src='p" + std::to_string(i) + ".png'><div style='background:url(b" + std::to_string(i) +
                ".png)'>x</div>";
  shapes.push_back({"pictures", pictures});
  // Tables made by the style sheet: each level measures the one inside it again.
  const auto cssTables = [](const char* style, const char* open, const char* close, std::size_t levels) {
    return std::string("<style>") + style + "</style>" + webBoundsBenchRepeat(open, levels) + "x" +
           webBoundsBenchRepeat(close, levels);
  };
  shapes.push_back({"style sheet tables, 20 levels",
                    cssTables("div{display:table}span{display:table-cell}", "<div><span>", "</span></div>", 20)});
  shapes.push_back({"style sheet inline tables, 40 levels",
                    cssTables("i{display:inline-table}b{display:table-cell}", "<i><b>", "</b></i>", 40)});
  shapes.push_back({"style sheet table-row chain, 60 levels",
                    cssTables("div{display:table-row}", "<div>a ", "</div>", 60)});
  // One rule whose descendant steps are tried at every ancestor of every element.
  const std::string towers = webBoundsBenchRepeat(
      webBoundsBenchRepeat("<div>", 120) + "x" + webBoundsBenchRepeat("</div>", 120), 10);
  shapes.push_back({"slow selector, 5 parts", "<style>q div div div div{color:red}</style>" + towers});
  shapes.push_back({"slow selector, 9 parts", "<style>q div div div div div div div div{color:red}</style>" + towers});
  std::string siblings = "<style>p ~ p ~ p ~ p ~ q{color:red} p:nth-child(2n+1){color:blue}</style>";
  siblings += webBoundsBenchRepeat("<p>x</p>", limits.maxNodes / 3);
  shapes.push_back({"slow selector, sibling steps", siblings});
  // Media rules, judged when the page is read and matched only then.
  shapes.push_back({"media rule over towers",
                    "<style>@media (min-width:1px){div:nth-child(9) div div div div{color:red}}</style>" + towers});
  shapes.push_back({"nested negations", "<style>" + webBoundsBenchRepeat("p:not(", 1300) + "{color:red}</style>" +
                                            webBoundsBenchRepeat("<p>x</p>", limits.maxNodes / 3)});
  shapes.push_back({"compound of many tests",
                    "<style>p" +
                        webBoundsBenchRepeat("[a]", (limits.maxSelectorParts - kit::kWebCompoundSelectorParts) /
                                                        kit::kWebFurtherTestSelectorParts) +
                        "{color:red}</style>" + webBoundsBenchRepeat("<p a>x</p>", limits.maxNodes / 3)});
  shapes.push_back({"inline blocks in inline tables, 40 levels",
                    cssTables("i{display:inline-block}b{display:inline-table}", "<i>a<b>b ", "</b></i>", 20)});
  shapes.push_back({"background tiles over a tall box",
                    "<body style='margin:0'><div style='height:300000px;background:url(t.png)'></div>"});
  // Backgrounds of small pictures over boxes a screen or more in size, as many as
  // the page may have: every box shows its background on the same screen.
  std::string nested = "<body style='margin:0'>";
  for (int i = 0; i < limits.maxDepth - 8; ++i)
    nested += "<div style='height:1000000px;background:url(n" + std::to_string(i % 4) + ".png)'>";
  shapes.push_back({"nested boxes 1 000 000 px tall of a 1×1 picture", nested + "x", 1});
  const auto stacked = [](const std::string& style, int count) {
    std::string page = "<body style='margin:0'>";
    for (int i = 0; i < count; ++i)
      page += std::string("<div style='height:504px;margin-top:") + (i ? "-504px;" : "0;") + style + "'></div>";
    return page;
  };
  shapes.push_back({"stacked boxes of a 1×1 picture", stacked("background:url(s.png)", 1500), 1});
  shapes.push_back({"stacked boxes of a 40×40 picture at 1 px",
                    stacked("background:url(s.png);background-size:1px 1px", 400), 40});
  shapes.push_back({"one box 1 000 000 px tall of a 40×40 picture at 1 px",
                    "<body style='margin:0'><div style='height:1000000px;background:url(t.png);background-size:1px'>"
                    "</div>",
                    40});
  std::string restyle = "<style>body:active{color:red}";
  for (int i = 1; restyle.size() < limits.maxStyleBytes - 64; ++i)
    restyle += "p:nth-child(n+" + std::to_string(i) + "){color:#123}";
  shapes.push_back({"restyle on a tap", restyle + "</style><body><a href='x.html'>x</a><div>" +
                                            webBoundsBenchRepeat("<p>w</p>", limits.maxNodes / 3) + "</div>"});
  std::string families = "<p style='font-family:";
  for (int i = 0; i < 3000; ++i) families += "f" + std::to_string(i) + ",";
  shapes.push_back({"font family of 3000 names", families + "serif'>字</p>"});
  return shapes;
}

// The thread's CPU time for the topic page shown in the app, the median of a few:
// the page read, laid out and its window drawn at 2x in one turn.
double webBoundsBenchTopicPageCPU() {
  static const double seconds = [] {
    bench::WebBenchTopicPage topic;
    if (!topic.loaded) return 0.0;
    const std::string html = topic.web->page()->html, url = topic.web->page()->url;
    kit::render::Renderer renderer;
    std::vector<double> turns;
    for (int i = 0; i < 7; ++i) {
      const double before = bench::threadSeconds();
      topic.web->loadHTMLString(html, url);
      kit::RunLoop::main().drain();
      benchmark::DoNotOptimize(renderer.drawView(*topic.window));
      turns.push_back(bench::threadSeconds() - before);
    }
    return bench::median(turns);
  }();
  return seconds;
}

void BM_WebWorstBoundedPage(benchmark::State& state) {
  const double topic = webBoundsBenchTopicPageCPU();
  bench::quietLog();
  const auto shapes = webBoundsBenchShapes();
  const auto& shape = shapes[static_cast<std::size_t>(state.range(0))];
  std::vector<double> shown, pictures, tapped, slowestCPU;
  double heldBytes = 0, leftBytes = 0;
  kit::render::Renderer renderer;
  for (auto _ : state) {
    malloc_trim(0);
    {
      // The screen as it was before the page came, a short page in the same view:
      // drawn before (as the topic page's window is), so that a turn pays for the page
      // and not for the first touch of the screen's pixels and of the layer a web view
      // draws its page into, after the trim just made to weigh the page's memory.
      auto earlier = std::make_shared<kit::WebPageView>();
      earlier->setFrame(kit::Rect(0, 0, 320, 504));
      earlier->setDocument(std::make_unique<kit::WebDocument>("<p>x</p>", "http://pages.example/before.html"));
      earlier->document()->layout({320, 504});
      benchmark::DoNotOptimize(renderer.drawView(*earlier));
    }
    const double before = webBoundsBenchResident();
    {
      // The page as a web view shows it: its first screen, drawn at 2x.
      auto view = std::make_shared<kit::WebPageView>();
      view->setFrame(kit::Rect(0, 0, 320, 504));
      kit::WebDocument* page = nullptr;
      double slowest = 0;
      const auto turn = [&](auto&& work) {
        const double cpu = bench::threadSeconds();
        const double wall = bench::timed([&] {
          work();
          page->layout({320, 504});
          benchmark::DoNotOptimize(renderer.drawView(*view));
        });
        slowest = std::max(slowest, bench::threadSeconds() - cpu);
        return wall;
      };
      const double read = turn([&] {
        view->setDocument(std::make_unique<kit::WebDocument>(shape.html, "http://pages.example/worst.html"));
        page = view->document();
      });
      // Every picture the page may have arrives, shares the page's pixels, and the
      // page is laid out and drawn once for them.
      const double arrived = turn([&] {
        for (const std::string& url : page->pendingImages())
          page->setImage(url, shape.pictureSide > 0 ? kit::image::makeImage(kit::Bitmap::filled(
                                                          shape.pictureSide, shape.pictureSide, {60, 140, 200, 255}))
                                                    : kit::Image::blank({350, 350}));
      });
      // A tap on its first link, or its top left: what it presses is restyled.
      const auto links = page->links();
      const kit::Point at = !links.empty() && !links.front().boxes.empty()
                                ? kit::Point{links.front().boxes.front().midX(), links.front().boxes.front().midY()}
                                : kit::Point{10, 10};
      const double tap = turn([&] { (void)page->linkAt(at); });
      state.SetIterationTime(read);
      shown.push_back(read);
      pictures.push_back(arrived);
      tapped.push_back(tap);
      slowestCPU.push_back(slowest);
      heldBytes = std::max(heldBytes, webBoundsBenchResident() - before);
    }
    leftBytes = std::max(leftBytes, webBoundsBenchResident() - before);
  }
  bench::restoreLog();
  const double slowest = bench::median(slowestCPU);
  char text[700];
  std::snprintf(text, sizeof text,
                "%.1f ms slowest turn showing it (median %.1f ms), %.1f ms for its pictures, %.1f ms for a tap; "
                "%.1f ms of the thread's CPU in its slowest turn (median of %zu showings; the slowest %.1f ms), "
                "%.1f× the topic page (%.1f ms); %.1f MB held while shown, %.1f MB after it is left (bound: 5.0× the "
                "topic page)",
                *std::max_element(shown.begin(), shown.end()) * 1000, bench::median(shown) * 1000,
                *std::max_element(pictures.begin(), pictures.end()) * 1000,
                *std::max_element(tapped.begin(), tapped.end()) * 1000, slowest * 1000, slowestCPU.size(),
                *std::max_element(slowestCPU.begin(), slowestCPU.end()) * 1000, topic > 0 ? slowest / topic : 0.0,
                topic * 1000, heldBytes / 1e6, leftBytes / 1e6);
  bench::recordFigure(std::string("worst bounded web page: ") + shape.name, text);
}
BENCHMARK(BM_WebWorstBoundedPage)
    ->DenseRange(0, 23)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

}  // namespace
