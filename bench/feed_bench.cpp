// The class feed's drawing work: a page of ten mixed posts drawn and measured by
// the post cell (records built from the answers, every frame, the reply tables,
// the cell's own height) beside a bare baseline that only measures the same texts
// with the kit's text measure; and the album's waterfall laying out 1,000 photos
// beside a bare loop that drops them into three columns. Both are fair pairs
// (Pair.h). Pictures come from the memory cache, as on a page already loaded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Pair.h"
#include "feed/ClassRoomDynamicTableViewCell.h"
#include "feed/DrelClassroomAlbumView.h"
#include "feed/DrelCollectionViewFlowLayout.h"
#include "kit/foundation/Paths.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/Images.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/TextMeasure.h"

namespace {

using kit::Json;

// The static makes the setup run once per process, however often the library calls the benchmark
// function. Call it before building a page, so that the home already points at the temporary
// directory.
void feedBenchHome() {
  static const bool ready = [] {
    std::string root = (std::filesystem::temp_directory_path() / "hearthline-feed-bench-XXXXXX").string();
    // mkdtemp fills in the X's inside root itself; if it fails, the run ends here and does not go
    // on with another home.
    if (!mkdtemp(root.data())) std::abort();
    kit::paths::setHome(root);
    return true;
  }();
  (void)ready;
}

// Returns an address whose picture is already in the memory cache, so calling it has a lasting
// effect on the shared cache. One 8 by 8 bitmap serves all addresses, which keeps the cost of the
// setup small.
std::string feedBenchURL(const std::string& name) {
  std::string url = "http://127.0.0.1:9/feed/" + name + ".jpg";
  static auto picture = kit::image::makeImage(kit::Bitmap::filled(8, 8, {9, 9, 9, 255}));
  // Stored under the download cache's namespace and with the full address as the key; both have to
  // agree with the lookup for the picture to be found.
  kit::image::ImageCache::shared().storeInMemory(kit::image::ImageDownloadCache::kNameSpace, url, picture);
  return url;
}

// Joins the addresses with commas, the form in which picUrl holds several photos. Post 2 with 3
// photos gets p2_0_small, p2_1_small and p2_2_small.
std::string feedBenchPhotos(int count, int post) {
  std::string list;
  for (int i = 0; i < count; ++i)
    list += (i ? "," : "") + feedBenchURL("p" + std::to_string(post) + "_" + std::to_string(i) + "_small");
  return list;
}

Json feedBenchReply(int id, const std::string& from, const std::string& to, const std::string& words) {
  Json reply{{"id", id}, {"fromId", 100 + id}, {"fromName", from}, {"toId", 0}, {"content", words}};
  // The key is left out entirely when there is no addressee, so a plain reply and an answer to
  // someone differ by the presence of toName.
  if (!to.empty()) reply["toName"] = to;
  return reply;
}

// Text, 1, 3 and 9 photos, a video, a shared link, and replies on several.
std::vector<Json> feedBenchPage() {
  const std::string words = "今天的美术课上,同学们用树叶拼出了秋天的画,大家都很认真,作品贴在教室后面的墙上。";
  std::vector<Json> page;
  // The remainders of i mix the features in a fixed way, so each run draws the same page. Posts 3
  // and 7 have empty content, and posts 0, 3, 6 and 9 have no replies.
  for (int i = 0; i < 10; ++i) {
    Json post{{"id", 1000 + i},
              {"createrId", 7},
              {"createrName", i % 2 ? "王老师" : "李明的妈妈"},
              {"createrUrl", feedBenchURL("avatar" + std::to_string(i))},
              {"createDate", "2026-03-14 08:30:00"},
              {"praiseNum", i},
              {"replyNum", i % 3},
              {"content", i % 4 == 3 ? std::string() : words}};
    // With ten posts, 0 and 6 have no photos, 1 and 7 have one, 2 and 8 three, 3 and 9 nine; post
    // 4 is the video and post 5 the shared link.
    switch (i % 6) {
      case 0: post["url_type"] = -1; break;
      case 1: post["url_type"] = 0; post["picUrl"] = feedBenchPhotos(1, i); break;
      case 2: post["url_type"] = 0; post["picUrl"] = feedBenchPhotos(3, i); break;
      case 3: post["url_type"] = 0; post["picUrl"] = feedBenchPhotos(9, i); break;
      case 4:
        post["url_type"] = 1;
        post["picUrl"] = feedBenchPhotos(1, i);
        post["videoUrl"] = "http://127.0.0.1:9/feed/v.mp4";
        break;
      default:
        post["opt_type"] = 1;
        post["share_type"] = 1;
        post["share_title"] = "家长如何陪孩子度过一个有意义的周末";
        post["share_pic"] = feedBenchURL("share" + std::to_string(i));
        break;
    }
    if (i % 3 != 0) {
      Json replies = Json::array();
      // Post 1 gets two replies and post 2 three. Those with an odd r also name an addressee, so
      // both forms of a reply line occur.
      for (int r = 0; r < i % 3 + 1; ++r)
        replies.push_back(feedBenchReply(r, "张老师", r % 2 ? "李明的妈妈" : "", "谢谢老师的用心,孩子回家一直在说这件事"));
      post["replyList"] = replies;
    }
    page.push_back(post);
  }
  return page;
}

// The cell's work for a page: each record built from its answer, drawn and measured.
double feedBenchDrawPage(hl::ClassRoomDynamicTableViewCell& cell, const std::vector<Json>& page) {
  double total = 0;
  for (const auto& entry : page) {
    cell.drawRectWithTalk(hl::ClassTalk::initWithData(entry));
    // The height is read after the draw because it belongs to the post just drawn; the same cell
    // is used for the whole page. The sum gives the caller one result that depends on every post.
    total += cell.ClassCellHeight;
  }
  return total;
}

// The bare baseline: the same texts measured as the cell measures them.
double feedBenchMeasurePage(const std::vector<Json>& page) {
  // Width of the page in points. The post's words get 300 of it, and the title of a shared link
  // 234, after a further 66 are taken off.
  const double W = 320;
  double total = 0;
  for (const auto& entry : page) {
    std::string name = entry.value("createrName", "");
    // Adds a width where the later lines add heights. The total is no real page height; it only
    // keeps the measuring from being optimized away.
    total += kit::measureTextExact(name, kit::Font::system(14), kit::kUnboundedWidth).width;
    std::string words = entry.value("content", "");
    if (!words.empty())
      total += kit::measureTextExact(words, kit::Font::system(14), W - 20, kit::LineBreak::CharWrap).height;
    if (entry.contains("share_title"))
      total += kit::measureTextExact(entry["share_title"].get<std::string>(), kit::Font::system(14), W - 20 - 66,
                                     kit::LineBreak::CharWrap)
                   .height;
    // Posts without replies have no replyList key, so the lookup is by find, which neither throws
    // nor inserts.
    if (auto it = entry.find("replyList"); it != entry.end())
      for (const auto& reply : *it) {
        std::string line = reply.value("fromName", "") + "回复" + reply.value("toName", "") + ":" +
                           reply.value("content", "");
        // Each reply adds a fixed 15 to its measured height, so even a short line counts for more
        // than its text.
        total += kit::measureText(line, kit::Font::system(15), W - 20, kit::LineBreak::CharWrap).height + 15;
      }
  }
  return total;
}

void BM_Pair_FeedPage(benchmark::State& state) {
  feedBenchHome();
  auto page = feedBenchPage();
  // One cell is made before timing and reused for each post and pass, so its construction is not
  // part of the figure. Building the records is, since that happens inside feedBenchDrawPage.
  auto cell = std::make_shared<hl::ClassRoomDynamicTableViewCell>("cell");
  bench::runPair(
      state, "feed page drawn", "the same texts measured with the kit's text measure",
      [&] { benchmark::DoNotOptimize(feedBenchDrawPage(*cell, page)); },
      [&] { benchmark::DoNotOptimize(feedBenchMeasurePage(page)); });
}
BENCHMARK(BM_Pair_FeedPage)->Unit(benchmark::kMicrosecond)->UseManualTime();

// --- The album's waterfall ---------------------------------------------------------------------

constexpr int kWaterfallPhotos = 1000;

// Plays both roles the album needs: the collection view asks it for the number of photos, and the
// layout asks it for each photo's height at a given column width. It hands out no cells, as only
// the layout is being measured.
struct WaterfallSource : hl::WaterFlowDelegate, kit::CollectionViewDataSource {
  int numberOfItemsInSection(kit::CollectionView&, int) override { return kWaterfallPhotos; }
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView&, const kit::IndexPath&) override {
    return nullptr;
  }
  double waterFlow(hl::DrelCollectionViewFlowLayout&, double width, const kit::IndexPath& ip) override {
    // Indexes without a check, so photos must hold kWaterfallPhotos entries before the first
    // layout; the benchmark fills them before creating the view.
    return hl::DrelClassroomAlbumView::photoHeight(photos[static_cast<std::size_t>(ip.row)], width);
  }
  std::vector<hl::DrelClassroomAlbumDTO> photos;
};

// The bare loop: the same heights, three float bottoms, the shortest taken.
double feedBenchBareWaterfall(const std::vector<hl::DrelClassroomAlbumDTO>& photos, double width,
                              std::vector<kit::Rect>& frames) {
  // Each column starts at 10 and a gap of 10 is added before each photo, so the first row sits at
  // y = 20.
  std::array<double, 3> bottoms{10, 10, 10};
  frames.clear();
  for (const auto& photo : photos) {
    std::size_t shortest = 0;
    for (std::size_t c = 1; c < 3; ++c)
      if (bottoms[c] < bottoms[shortest]) shortest = c;
    double height = hl::DrelClassroomAlbumView::photoHeight(photo, width);
    double y = bottoms[shortest] + 10;
    // Columns are a width plus 10 apart after a left margin of 10. With a width of 90 they would
    // start at 10, 110 and 210.
    frames.emplace_back(10 + static_cast<double>(shortest) * (width + 10), y, width, height);
    bottoms[shortest] = y + height;
  }
  return std::max({bottoms[0], bottoms[1], bottoms[2]});
}

void BM_Pair_Waterfall1000Photos(benchmark::State& state) {
  auto source = std::make_shared<WaterfallSource>();
  for (int i = 0; i < kWaterfallPhotos; ++i) {
    hl::DrelClassroomAlbumDTO photo;
    // Widths run from 300 to 540 and heights from 200 to 700. As 7 and 11 share no factor, the
    // sizes repeat only after 77 photos; photo 8, for example, is 340 by 600.
    photo.encodeFromDictionary(Json{{"smallpath_w", std::to_string(300 + i % 7 * 40)},
                                    {"smallpath_h", std::to_string(200 + i % 11 * 50)}});
    source->photos.push_back(photo);
  }
  auto layout = std::make_shared<hl::DrelCollectionViewFlowLayout>();
  layout->degelate = source;
  auto view = std::make_shared<kit::CollectionView>(kit::Rect(0, 0, 320, 568), layout);
  view->setDataSource(source);
  // Taken from the layout itself, so the bare loop asks photoHeight for the same column width.
  double width = layout->columnWidth();
  std::vector<kit::Rect> frames;
  // Room for all frames is made once, and clear() keeps it, so the bare loop does not allocate
  // while it is timed.
  frames.reserve(kWaterfallPhotos);
  bench::runPair(
      state, "album waterfall 1k photos", "bare loop: the same heights into three columns",
      [&] {
        // Called directly so that every pass lays out all the photos again. The two calls after it
        // then ask for the first screen's attributes and the full content size, the results a view
        // needs from a layout.
        layout->prepareLayout();
        benchmark::DoNotOptimize(layout->layoutAttributesForElementsInRect(kit::Rect(0, 0, 320, 568)));
        benchmark::DoNotOptimize(layout->collectionViewContentSize());
      },
      [&] { benchmark::DoNotOptimize(feedBenchBareWaterfall(source->photos, width, frames)); });
}
BENCHMARK(BM_Pair_Waterfall1000Photos)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
