// Scrolling the class feed's posts table through 100 posts (words, 1, 3 and 9
// photos, videos, shared links, replies), every post cell drawn from its record as
// it comes into view and every row's height from the page's own rule, beside the
// same table of plain cells with the same heights: a fair pair (Pair.h). Pictures
// come from the memory cache, as on a page already loaded.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Pair.h"
#include "feed/DrelClassPlusHomePageViewController.h"
#include "kit/foundation/Paths.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/Images.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

namespace {

using kit::Json;

std::string feedScrollURL(const std::string& name) {
  std::string url = "http://127.0.0.1:9/feed/" + name + ".jpg";
  static auto picture = kit::image::makeImage(kit::Bitmap::filled(8, 8, {9, 9, 9, 255}));
  kit::image::ImageCache::shared().storeInMemory(kit::image::ImageDownloadCache::kNameSpace, url, picture);
  return url;
}

std::vector<Json> feedScrollPosts(int count) {
  const std::string words = "今天的美术课上,同学们用树叶拼出了秋天的画,大家都很认真,作品贴在教室后面的墙上。";
  std::vector<Json> posts;
  for (int i = 0; i < count; ++i) {
    Json post{{"id", 1000 + i},
              {"createrId", 7},
              {"createrName", i % 2 ? "王老师" : "李明的妈妈"},
              {"createrUrl", feedScrollURL("avatar" + std::to_string(i % 5))},
              {"createDate", "2026-03-14 08:30:00"},
              {"praiseNum", i},
              {"content", i % 4 == 3 ? std::string() : words}};
    auto photos = [&](int n) {
      std::string list;
      for (int k = 0; k < n; ++k) list += (k ? "," : "") + feedScrollURL("p" + std::to_string(k) + "_small");
      return list;
    };
    switch (i % 6) {
      case 0: post["url_type"] = -1; break;
      case 1: post["url_type"] = 0; post["picUrl"] = photos(1); break;
      case 2: post["url_type"] = 0; post["picUrl"] = photos(3); break;
      case 3: post["url_type"] = 0; post["picUrl"] = photos(9); break;
      case 4: post["url_type"] = 1; post["picUrl"] = feedScrollURL("still"); post["videoUrl"] = "http://127.0.0.1:9/v.mp4"; break;
      default:
        post["url_type"] = 0;
        post["opt_type"] = 1;
        post["share_type"] = 1;
        post["share_title"] = "今日话题";
        post["share_pic"] = feedScrollURL("share");
        post["share_id"] = "801";
        post["share_url"] = "http://127.0.0.1:9/topic";
    }
    if (i % 3 == 1) {
      post["replyList"] = Json::array({{{"id", 1}, {"fromId", 8}, {"fromName", "王老师"}, {"content", "画得真好"}},
                                       {{"id", 2}, {"fromId", 9}, {"fromName", "李明的妈妈"}, {"toName", "王老师"},
                                        {"content", "谢谢老师的鼓励"}}});
    }
    posts.push_back(std::move(post));
  }
  return posts;
}

// The plain side: cells with nothing in them, at the heights the page computed.
class FeedScrollPlainSource : public kit::TableViewDataSource, public kit::TableViewDelegate {
 public:
  explicit FeedScrollPlainSource(std::vector<double> heights) : m_heights(std::move(heights)) {}
  int numberOfSectionsInTableView(kit::TableView&) override { return static_cast<int>(m_heights.size()); }
  int numberOfRowsInSection(kit::TableView&, int) override { return 1; }
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath&) override {
    auto cell = table.dequeueReusableCell("plain");
    return cell ? cell : std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "plain");
  }
  double heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) override {
    return m_heights[static_cast<std::size_t>(indexPath.section)];
  }
  double heightForHeaderInSection(kit::TableView&, int) override { return 10; }
  double heightForFooterInSection(kit::TableView&, int) override { return 0.05; }

 private:
  std::vector<double> m_heights;
};

// Scrolls from the top to the bottom in steps of 120 points, laying out each step.
void feedScrollThrough(kit::TableView& table) {
  table.reloadData();
  table.setContentOffset(kit::Point(0, 0));
  table.layoutIfNeeded();
  const double end = table.contentSize().height - table.frame().height();
  for (double y = 0; y < end; y += 120) {
    table.setContentOffset(kit::Point(0, y));
    table.layoutIfNeeded();
  }
}

void BM_Pair_FeedScroll(benchmark::State& state) {
  static const bool home = [] {
    std::string root = (std::filesystem::temp_directory_path() / "hearthline-feed-scroll-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    kit::paths::setHome(root);
    return true;
  }();
  (void)home;
  auto page = std::make_shared<hl::DrelClassPlusHomePageViewController>();
  page->view();  // loads the page: its table, data source and delegate
  page->classTalkListArr = feedScrollPosts(100);
  auto posts = page->tableView();
  posts->setHidden(false);

  std::vector<double> heights;
  for (const Json& entry : page->classTalkListArr)
    heights.push_back(hl::DrelClassPlusHomePageViewController::cellForHeightWith(hl::ClassTalk::initWithData(entry)));
  auto plainSource = std::make_shared<FeedScrollPlainSource>(heights);
  auto plain = std::make_shared<kit::TableView>(posts->frame(), kit::TableViewStyle::Plain);
  plain->setDataSource(plainSource);
  plain->setDelegate(plainSource);

  bench::runPair(
      state, "feed posts table scrolled through 100 posts", "the same table of plain cells with the same heights",
      [&] { feedScrollThrough(*posts); }, [&] { feedScrollThrough(*plain); });
}
BENCHMARK(BM_Pair_FeedScroll)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
