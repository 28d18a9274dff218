// What a web page of pictures costs the app's memory: 64 <img> at 64 addresses of
// one 2820 × 2820 PNG (28 KB on the wire, 7.95 million pixels, 32 MB decoded), each
// alone nearly the page's whole share of pixels, served over loopback to a web view
// that fetches them as a shown page does. Reported: the resident memory the page
// added while shown, the peak while its pictures came, and what stayed after the
// page was left; and how many pictures were decoded.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "Pair.h"
#include "QuietLog.h"
#include "kit/foundation/RunLoop.h"
#include "kit/image/Bitmap.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/ImageFetcher.h"
#include "kit/image/TestPictureServer.h"
#include "kit/web/WebDocument.h"
#include "kit/web/WebView.h"
#include "platform/HttpConnctionManager.h"

namespace {

// Resident memory of the process now and at its peak since the peak was reset, bytes.
double webPicturesBenchResident() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double webPicturesBenchPeak() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;  // kB
  }
  return 0;
}

void webPicturesBenchResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_WebPageOfLargePictures(benchmark::State& state) {
  bench::quietLog();
  kit::image::testing::TestPictureServer server;
  const auto png = kit::image::encodePNG(*kit::Bitmap::filled(2820, 2820, kit::Rgba{40, 120, 200, 255}));
  if (!png) {
    state.SkipWithError("no PNG");
    return;
  }
  std::string html;
  for (int i = 0; i < 64; ++i) {
    server.serve("/p" + std::to_string(i) + ".png", *png, "image/png");
    html += "<img src='p" + std::to_string(i) + ".png'>";
  }
  // The pictures' host stands for the platform's own, as a page of the platform's
  // may show pictures from anywhere it names.
  const std::string host = server.url("/");
  kit::WebView::setPlatformAddressCheck(
      [host](const std::string& url) { return url.rfind(host, 0) == 0 || hl::HttpConnctionManager::isPlatformURL(url); });
  double held = 0, peak = 0, left = 0, seconds = 0;
  std::uint64_t decoded = 0;
  std::size_t cuts = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const double before = webPicturesBenchResident();
    webPicturesBenchResetPeak();
    const std::uint64_t decodesBefore = kit::image::ImageFetcher::shared().decodesStarted();
    {
      auto web = std::make_shared<kit::WebView>(kit::Rect(0, 0, 320, 504));
      seconds = bench::timed([&] {
        web->loadHTMLString(html, server.url("/page.html"));
        kit::RunLoop::main().runUntil(
            [&] { return web->document() && web->document()->pendingImages().empty(); }, 120.0);
      });
      kit::RunLoop::main().drain();
      held = webPicturesBenchResident() - before;
      cuts = web->document() ? web->document()->cuts().size() : 0;
    }
    kit::RunLoop::main().drain();
    peak = webPicturesBenchPeak() - before;
    left = webPicturesBenchResident() - before;
    decoded = kit::image::ImageFetcher::shared().decodesStarted() - decodesBefore;
    state.SetIterationTime(seconds);
  }
  kit::WebView::setPlatformAddressCheck(&hl::HttpConnctionManager::isPlatformURL);
  bench::restoreLog();
  char text[256];
  std::snprintf(text, sizeof text,
                "%.0f MB held while shown, %.0f MB at the peak, %.0f MB after it is left; %llu of 64 decoded, %zu "
                "cuts logged; %.2f s",
                held / 1e6, peak / 1e6, left / 1e6, static_cast<unsigned long long>(decoded), cuts, seconds);
  bench::recordFigure("web page of 64 large pictures", text);
}
BENCHMARK(BM_WebPageOfLargePictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A page of one large picture (the same 2820 × 2820 PNG) visited 14 times, each in
// a web view of its own that is let go: the memory the visits leave the app, which
// the pictures' freed pixels should not be part of.
void BM_WebPageOfOnePictureVisitedAgain(benchmark::State& state) {
  bench::quietLog();
  kit::image::testing::TestPictureServer server;
  const auto png = kit::image::encodePNG(*kit::Bitmap::filled(2820, 2820, kit::Rgba{200, 120, 40, 255}));
  if (!png) {
    state.SkipWithError("no PNG");
    return;
  }
  server.serve("/one.png", *png, "image/png");
  const std::string host = server.url("/");
  kit::WebView::setPlatformAddressCheck([host](const std::string& url) { return url.rfind(host, 0) == 0; });
  double left = 0, most = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const double before = webPicturesBenchResident();
    const double seconds = bench::timed([&] {
      for (int visit = 0; visit < 14; ++visit) {
        auto web = std::make_shared<kit::WebView>(kit::Rect(0, 0, 320, 504));
        web->loadHTMLString("<img src='one.png'>", server.url("/page.html"));
        kit::RunLoop::main().runUntil(
            [&] { return web->document() && web->document()->pendingImages().empty(); }, 60.0);
        kit::RunLoop::main().drain();
        web.reset();
        kit::RunLoop::main().drain();
        most = std::max(most, webPicturesBenchResident() - before);
      }
    });
    left = webPicturesBenchResident() - before;
    state.SetIterationTime(seconds);
  }
  kit::WebView::setPlatformAddressCheck(&hl::HttpConnctionManager::isPlatformURL);
  bench::restoreLog();
  char text[160];
  std::snprintf(text, sizeof text, "%.0f MB after 14 visits (%.0f MB at most between them)", left / 1e6, most / 1e6);
  bench::recordFigure("web page of one large picture visited 14 times", text);
}
BENCHMARK(BM_WebPageOfOnePictureVisitedAgain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
