// The worst web pages the page bounds let through: what the main thread spends on
// one (read, bounded, styled and laid out, as a web view does on the turn that
// shows it; then its 64 pictures arriving and one layout for them) and the memory
// it holds while shown and after it is left. Bound: no turn over 100 ms.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Pair.h"
#include "QuietLog.h"
#include "kit/ui/Image.h"
#include "kit/web/WebDocument.h"
#include "kit/web/WebPageBounds.h"

namespace {

std::string webBoundsBenchRepeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// CPU time of the calling thread, seconds: on a shared machine the wall time of a
// turn also holds the time other processes had the core.
double webBoundsBenchThreadCPU() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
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
  return shapes;
}

void BM_WebWorstBoundedPage(benchmark::State& state) {
  bench::quietLog();
  const auto shapes = webBoundsBenchShapes();
  const auto& shape = shapes[static_cast<std::size_t>(state.range(0))];
  std::vector<double> shown, pictures, shownCPU;
  double heldBytes = 0, leftBytes = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const double before = webBoundsBenchResident();
    {
      std::unique_ptr<kit::WebDocument> page;
      const double cpuBefore = webBoundsBenchThreadCPU();
      const double turn = bench::timed([&] {
        page = std::make_unique<kit::WebDocument>(shape.html, "http://pages.example/worst.html");
        page->layout({320, 504});
      });
      shownCPU.push_back(webBoundsBenchThreadCPU() - cpuBefore);
      // Every picture the page may have arrives, shares the page's pixels, and the
      // page is laid out once for them.
      const double arrived = bench::timed([&] {
        for (const std::string& url : page->pendingImages()) page->setImage(url, kit::Image::blank({350, 350}));
        page->layout({320, 504});
      });
      state.SetIterationTime(turn);
      shown.push_back(turn);
      pictures.push_back(arrived);
      heldBytes = std::max(heldBytes, webBoundsBenchResident() - before);
    }
    leftBytes = std::max(leftBytes, webBoundsBenchResident() - before);
  }
  bench::restoreLog();
  char text[512];
  std::snprintf(text, sizeof text,
                "%.1f ms slowest turn showing it (median %.1f ms; %.1f ms of the thread's CPU at most), %.1f ms for "
                "its pictures' layout; %.1f MB held while shown, %.1f MB after it is left (bound: 100 ms a turn)",
                *std::max_element(shown.begin(), shown.end()) * 1000, bench::median(shown) * 1000,
                *std::max_element(shownCPU.begin(), shownCPU.end()) * 1000,
                *std::max_element(pictures.begin(), pictures.end()) * 1000, heldBytes / 1e6, leftBytes / 1e6);
  bench::recordFigure(std::string("worst bounded web page: ") + shape.name, text);
}
BENCHMARK(BM_WebWorstBoundedPage)
    ->DenseRange(0, 12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
