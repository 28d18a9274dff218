// A web page on screen: the stand-in's topic page (its signed page, as the topic
// screen loads it) laid out and drawn from its HTML, and one frame of scrolling it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Pair.h"
#include "WebBenchTopic.h"
#include "kit/foundation/RunLoop.h"
#include "kit/render/Renderer.h"
#include "kit/web/WebDocument.h"
#include "kit/web/WebView.h"

namespace {

std::string webBenchMilliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000);
  return text;
}

using bench::WebBenchTopicPage;

// From the page's HTML to its pixels: read, styled, laid out at the view's width and
// drawn (the whole window at 2×).
void BM_WebTopicPageLaidOutAndDrawn(benchmark::State& state) {
  WebBenchTopicPage topic;
  if (!topic.loaded) {
    state.SkipWithError("the topic page did not load");
    return;
  }
  const std::string html = topic.web->page()->html, url = topic.web->page()->url;
  kit::render::Renderer renderer;
  std::vector<double> layout, total;
  double height = 0;
  for (auto _ : state) {
    double laidOut = 0;
    const double seconds = bench::timed([&] {
      laidOut = bench::timed([&] {
        kit::WebDocument page(html, url);
        page.layout({320, 444});
        height = page.size().height;
      });
      topic.web->loadHTMLString(html, url);
      kit::RunLoop::main().drain();
      benchmark::DoNotOptimize(renderer.drawView(*topic.window));
    });
    state.SetIterationTime(seconds);
    layout.push_back(laidOut);
    total.push_back(seconds);
  }
  bench::recordFigure("web page laid out and drawn",
                      webBenchMilliseconds(bench::median(total)) + " median wall (the stand-in's topic page, " +
                          std::to_string(static_cast<int>(height)) + " points tall, read and laid out in " +
                          webBenchMilliseconds(bench::median(layout)) + ", then loaded into the view and the window drawn at 2x)");
}
BENCHMARK(BM_WebTopicPageLaidOutAndDrawn)->UseManualTime()->Unit(benchmark::kMillisecond);

// One frame of scrolling the page: the offset moved 24 points (back to the top at
// the bottom) and the window drawn at 2×.
void BM_WebTopicPageScrollFrame(benchmark::State& state) {
  WebBenchTopicPage topic;
  if (!topic.loaded) {
    state.SkipWithError("the topic page did not load");
    return;
  }
  auto scroll = topic.web->scrollView();
  const double bottom = std::max(0.0, scroll->contentSize().height - scroll->bounds().height());
  kit::render::Renderer renderer;
  benchmark::DoNotOptimize(renderer.drawView(*topic.window));  // the page's words shaped once
  double y = 0;
  std::vector<double> times, processor;
  for (auto _ : state) {
    y = y + 24 > bottom ? 0 : y + 24;
    const double cpu = bench::threadSeconds();
    const double seconds = bench::timed([&] {
      scroll->setContentOffset(kit::Point{0, y});
      topic.window->layoutIfNeeded();
      benchmark::DoNotOptimize(renderer.drawView(*topic.window));
    });
    processor.push_back(bench::threadSeconds() - cpu);
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  bench::recordFigure("web page scroll frame", webBenchMilliseconds(bench::median(times)) + " median wall, " +
                                                   webBenchMilliseconds(bench::median(processor)) +
                                                   " processor per frame (the topic page, " +
                                                   std::to_string(static_cast<int>(bottom)) +
                                                   " points of scrolling, window drawn at 2x)");
}
BENCHMARK(BM_WebTopicPageScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
