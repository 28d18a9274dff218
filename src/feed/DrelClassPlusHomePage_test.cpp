// The feed page's row heights at the 320-point screen, and the local copies of post
// videos: one safe file inside the video folder for any address (the same one again,
// never another address's), and the folder pruned to its bound, least used first.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "feed/DrelClassPlusHomePageViewController.h"
#include "feed/FeedSupport.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Screen.h"
#include "scores/NoScoreDataView.h"
#include "ui/FontSizeUtil.h"

namespace hl {
namespace {

// Measures one post from its raw JSON: the entry is decoded into a ClassTalk first, so each height
// below depends on both the decoding and the measuring.
double feedHeightOf(const kit::Json& entry) {
  return DrelClassPlusHomePageViewController::cellForHeightWith(ClassTalk::initWithData(entry));
}

// Joins n photo addresses with commas and no trailing one, the form in which picUrl carries
// several photos: n = 2 gives p0 and p1 with a single comma between them.
std::string feedHeightPhotos(int n) {
  std::string urls;
  for (int i = 0; i < n; ++i) urls += (i ? "," : "") + std::string("http://h/p") + std::to_string(i) + "_small.jpg";
  return urls;
}

TEST(FeedRowHeightTest, TheTableAt320Points) {
  ASSERT_EQ(kit::Screen::mainBounds().width(), 320);
  // The side of a photo when three stand in a row: 268 / 3, about 89.33 points.
  const double side = (320.0 - 22 - 30) / 3;
  const std::string words = "今天的春游很开心，孩子们在草地上放风筝。";
  // The expected text heights come from the same measuring helper instead of fixed numbers, so
  // they follow the font metrics of the machine. The post's words are measured at size 14 and
  // reply lines at size 15, both 300 wide with 15 points added.
  const double wordsHeight = FontSizeUtil::sizeOfString(words, kit::Font::system(14), 300).height + 15;
  auto line = [](const std::string& text) { return FontSizeUtil::sizeOfString(text, kit::Font::system(15), 300).height + 15; };
  const kit::Json oneReply = kit::Json::array({{{"fromName", "王老师"}, {"content", "好"}}});
  const kit::Json twoReplies = kit::Json::array(
      {{{"fromName", "王老师"}, {"content", "好"}}, {{"fromName", "李明家长"}, {"toName", "王老师"}, {"content", "谢谢"}}});
  struct Case {
    const char* name;
    kit::Json entry;
    double height;
  };
  // Every row starts from 95 points and adds its parts. A grid of r photo rows adds r sides, 15
  // points, and 11 more for each row after the first, so 4 photos add 2 * 89.33 + 26 = 204.67. A
  // lone photo takes a fixed 185 instead. The shared link carries three photos yet adds only 77,
  // because opt_type 1 outranks the photo grid. Two replies add 20 points beyond their own lines,
  // while a single reply adds nothing extra.
  const Case cases[] = {
      {"words only", {{"content", words}, {"url_type", -1}}, 95 + wordsHeight},
      {"no words, no media", {{"url_type", -1}}, 95},
      {"photos: none (no picUrl)", {{"url_type", 0}}, 95},
      {"photos: an empty picUrl is one part", {{"url_type", 0}, {"picUrl", ""}}, 95 + 185},
      {"1 photo", {{"url_type", 0}, {"picUrl", feedHeightPhotos(1)}}, 95 + 185},
      {"2 photos", {{"url_type", 0}, {"picUrl", feedHeightPhotos(2)}}, 95 + side + 15},
      {"3 photos", {{"url_type", 0}, {"picUrl", feedHeightPhotos(3)}}, 95 + side + 15},
      {"4 photos", {{"url_type", 0}, {"picUrl", feedHeightPhotos(4)}}, 95 + 2 * side + 26},
      {"6 photos", {{"url_type", 0}, {"picUrl", feedHeightPhotos(6)}}, 95 + 2 * side + 26},
      {"7 photos", {{"url_type", 0}, {"picUrl", feedHeightPhotos(7)}}, 95 + 3 * side + 37},
      {"9 photos", {{"url_type", 0}, {"picUrl", feedHeightPhotos(9)}}, 95 + 3 * side + 37},
      {"video", {{"url_type", 1}, {"picUrl", "http://h/still.png"}}, 95 + 135},
      {"shared link", {{"opt_type", 1}, {"url_type", 0}, {"picUrl", feedHeightPhotos(3)}}, 95 + 77},
      {"one photo and one reply", {{"url_type", 0}, {"picUrl", feedHeightPhotos(1)}, {"replyList", oneReply}},
       95 + 185 + line("王老师回复:好")},
      {"several replies", {{"url_type", -1}, {"replyList", twoReplies}},
       95 + line("王老师回复:好") + line("李明家长回复王老师:谢谢") + 20},
  };
  // The tolerance absorbs rounding, since the page may add the same parts in another order.
  for (const Case& c : cases) EXPECT_NEAR(feedHeightOf(c.entry), c.height, 0.001) << c.name;
  // 5 photos share the two-row height; 8 the three-row one.
  EXPECT_EQ(feedHeightOf({{"url_type", 0}, {"picUrl", feedHeightPhotos(5)}}), 95 + 2 * side + 26);
  EXPECT_EQ(feedHeightOf({{"url_type", 0}, {"picUrl", feedHeightPhotos(8)}}), 95 + 3 * side + 37);
}

// The page's lists end at the main tab bar whatever the screen's height, 20 points
// shorter before system 7; the no-class picture fills the page below the bar (20
// points higher before system 7, where the bar has no status strip).
TEST(FeedPageLayoutTest, TheListsFollowTheScreenHeightAndTheSystem) {
  // The configuration is shared by the whole process, so the destructor puts the screen and system
  // back even when the ASSERT below leaves the test early.
  struct FeedPageLayoutReset {
    ~FeedPageLayoutReset() {
      kit::Config::shared().set("device.screenHeight", 568);
      kit::Config::shared().set("device.systemVersion", "8.0");
    }
  } reset;
  // The lists start at 149 and stop above a 49-point tab bar: on a 480-point screen that is 282
  // points, or 262 on system 6.1. The no-class picture ends at 431 on that screen under both
  // systems, as 64 + 367 and as 44 + 387.
  const struct {
    int height;
    const char* system;
    kit::Rect list, noClass;
  } cases[] = {
      {480, "8.0", {0, 149, 320, 480 - 149 - 49}, {0, 64, 320, 480 - 113}},
      {568, "8.0", {0, 149, 320, 568 - 149 - 49}, {0, 64, 320, 568 - 113}},
      {667, "8.0", {0, 149, 320, 667 - 149 - 49}, {0, 64, 320, 667 - 113}},
      {480, "6.1", {0, 149, 320, 480 - 149 - 49 - 20}, {0, 44, 320, 480 - 93}},
      {568, "6.1", {0, 149, 320, 568 - 149 - 49 - 20}, {0, 44, 320, 568 - 93}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " " + c.system);
    // Both settings must be in place before the page is made and its view is asked for, because
    // the frames are worked out from them.
    kit::Config::shared().set("device.screenHeight", c.height);
    kit::Config::shared().set("device.systemVersion", c.system);
    auto page = std::make_shared<DrelClassPlusHomePageViewController>();
    // Called for its effect: the page's subviews have to be built before their frames are read.
    page->view();
    EXPECT_EQ(page->tableView()->frame(), c.list);
    EXPECT_EQ(page->classroomAlbumCllectionView->frame(), c.list);
    EXPECT_EQ(page->noScoreDateView->frame(), c.list);
    EXPECT_EQ(page->nullDataImageView->frame(), c.noClass);
    // No skin picture shows around the no-class picture or below the lists.
    ASSERT_NE(page->m_bgView, nullptr);
    EXPECT_TRUE(page->m_bgView->isHidden());
  }
}

TEST(FeedVideoFileTest, EveryAddressNamesOneFileInsideTheVideoFolder) {
  const std::string folder = feed::videoFolder();
  EXPECT_EQ(folder, kit::paths::join(kit::paths::documents(), "videoFile"));
  // Each address tries a different way to upset a file name: an empty last part, parent folders in
  // the path or the query, a fragment, encoded dots, a leading dot, non-ASCII letters, no address
  // at all, and a name of 300 letters.
  const std::string hostile[] = {"http://h/videos/",
                                 "http://h/videos/..",
                                 "http://h/a/../../..",
                                 "http://h/v.mp4?name=../../x",
                                 "http://h/v.mp4#frag",
                                 "http://h/%2e%2e",
                                 "http://h/.hidden",
                                 "http://h/名字.mp4",
                                 "..",
                                 "",
                                 "http://h/" + std::string(300, 'a') + ".mp4"};
  std::set<std::string> names;
  for (const std::string& url : hostile) {
    const std::string name = feed::videoFileName(url);
    EXPECT_FALSE(name.empty()) << url;
    EXPECT_EQ(name.find('/'), std::string::npos) << url;
    EXPECT_NE(name, "..") << url;
    EXPECT_NE(name.front(), '.') << url;
    // The limit keeps names well under the usual 255-byte limit of file systems, whatever the
    // length of the address.
    EXPECT_LE(name.size(), 110u) << url;
    EXPECT_EQ(feed::videoFileName(url), name) << "the same address finds its file again";
    // Comparing the parent folder proves that the file sits directly in the video folder, neither
    // above it nor in a subfolder.
    EXPECT_EQ(std::filesystem::path(feed::videoFilePath(url)).parent_path(), std::filesystem::path(folder)) << url;
    names.insert(name);
  }
  // A set drops duplicates, so the sizes match only if no two addresses share a name.
  EXPECT_EQ(names.size(), std::size(hostile)) << "different addresses, different files";
}

// Two posts whose addresses end alike (each server or class numbering its own files
// from 1) get two files; the extension of a plain last part is kept.
TEST(FeedVideoFileTest, AddressesThatEndAlikeNameDifferentFiles) {
  struct NameCase {
    std::string url;
    std::string extension;
  };
  // The first three addresses all end in 12.mp4 and differ only in folder or port. An extension is
  // taken from the last path part without its query and keeps its case, as .MOV does. A missing
  // extension, one with a space, one as long as .longer, or a last part of two dots falls back to
  // .mp4.
  const NameCase cases[] = {
      {"http://h:1/feed/files/12.mp4", ".mp4"},
      {"http://h:1/feed/other/12.mp4", ".mp4"},
      {"http://h:2/feed/files/12.mp4", ".mp4"},
      {"http://h:1/feed/files/12.mp4?v=2", ".mp4"},
      {"http://h:1/feed/files/12.MOV", ".MOV"},
      {"http://h:1/feed/files/12", ".mp4"},
      {"http://h:1/feed/files/12.mp4.exe/..", ".mp4"},
      {"http://h:1/feed/files/12.m p4", ".mp4"},
      {"http://h:1/feed/files/12.longer", ".mp4"},
  };
  std::set<std::string> names;
  for (const NameCase& c : cases) {
    const std::string name = feed::videoFileName(c.url);
    // The digest covers the whole address, query included, so 12.mp4 and 12.mp4?v=2 get separate
    // files although both keep .mp4.
    EXPECT_EQ(name, "video-" + kit::text::md5Hex(c.url) + c.extension) << c.url;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), std::size(cases));
}

// Gives each test an empty video folder on disk, and afterwards removes the folder and restores
// the configured bound. The tests work on the real folder path, so they must not run at the same
// time as other code that uses it.
class FeedVideoFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removing a folder that does not exist is no error, so this also works on the first run.
    std::filesystem::remove_all(feed::videoFolder());
    std::filesystem::create_directories(feed::videoFolder());
  }
  void TearDown() override {
    std::filesystem::remove_all(feed::videoFolder());
    kit::Config::shared().set("feed.videoFolderMaxBytes", m_bound);
  }

  // A file of `bytes` in the folder, last used `age` seconds ago.
  static std::string videoFolderFile(const std::string& name, std::size_t bytes, int age) {
    const std::string path = kit::paths::join(feed::videoFolder(), name);
    // The temporary stream closes at the end of this statement. The time must be set after that,
    // because a later flush would replace it with the present moment.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'v');
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
    return path;
  }

  // Returns a set so that the comparison does not depend on the order in which the directory is
  // listed.
  static std::set<std::string> videoFolderNames() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(feed::videoFolder())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Read while the fixture is being constructed, before the test body can change the setting, so
  // TearDown restores the value that was in force earlier.
  const kit::Json m_bound = kit::Config::shared().value("feed.videoFolderMaxBytes");
};

TEST_F(FeedVideoFolderTest, PrunesTheLeastRecentlyUsedFirstDownToTheBound) {
  struct PruneCase {
    const char* name;
    std::uintmax_t bound;
    std::set<std::string> left;
  };
  // The five files hold 450 bytes, and the protected ones count towards the total. With a bound of
  // 400, removing a.mp4 leaves 350, which fits; with 300, b.mp4 must go as well, leaving 250. With
  // 0, the 150 bytes of the two protected files remain over the bound.
  const PruneCase cases[] = {
      {"within the bound", 1000, {"a.mp4", "b.mp4", "c.mp4", "new.mp4", "d.mp4.part"}},
      {"over by one file", 400, {"b.mp4", "c.mp4", "new.mp4", "d.mp4.part"}},
      {"over by two files", 300, {"c.mp4", "new.mp4", "d.mp4.part"}},
      // The new file and a download still running stay, whatever the bound.
      {"nothing fits", 0, {"new.mp4", "d.mp4.part"}},
  };
  for (const PruneCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework calls SetUp once per test, not per case, so it is repeated here to clear what
    // the previous case left.
    SetUp();
    // Written before a.mp4 although it is the newer of the two, so the order of creation cannot
    // pass for the order of use.
    videoFolderFile("b.mp4", 100, 200);
    videoFolderFile("a.mp4", 100, 300);  // the least recently used
    videoFolderFile("c.mp4", 100, 100);
    // Older than a, b and c, so it would be removed first if age alone decided.
    videoFolderFile("d.mp4.part", 50, 400);
    // Given the oldest time of all, so only the path handed to the pruning can save it.
    const std::string kept = videoFolderFile("new.mp4", 100, 500);  // just downloaded, whatever its time says
    feed::pruneVideoFolder(c.bound, kept);
    EXPECT_EQ(videoFolderNames(), c.left);
  }
}

TEST_F(FeedVideoFolderTest, TheBoundIsASetting) {
  // With no value set by this test yet, the bound is 100 MiB, that is 104857600 bytes.
  EXPECT_EQ(feed::videoFolderMaxBytes(), 100u * 1024 * 1024);
  kit::Config::shared().set("feed.videoFolderMaxBytes", 4096);
  EXPECT_EQ(feed::videoFolderMaxBytes(), 4096u);
  // A negative setting must come out as 0; converted straight to an unsigned size it would become
  // an enormous bound and nothing would ever be pruned.
  kit::Config::shared().set("feed.videoFolderMaxBytes", -1);
  EXPECT_EQ(feed::videoFolderMaxBytes(), 0u);
}

}  // namespace
}  // namespace hl
