// The feed page's row heights at the 320-point screen, and the local names of post
// videos (one safe file inside the video folder for any address, the same one again).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "feed/DrelClassPlusHomePageViewController.h"
#include "feed/FeedSupport.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/Screen.h"
#include "ui/FontSizeUtil.h"

namespace hl {
namespace {

double feedHeightOf(const kit::Json& entry) {
  return DrelClassPlusHomePageViewController::cellForHeightWith(ClassTalk::initWithData(entry));
}

std::string feedHeightPhotos(int n) {
  std::string urls;
  for (int i = 0; i < n; ++i) urls += (i ? "," : "") + std::string("http://h/p") + std::to_string(i) + "_small.jpg";
  return urls;
}

TEST(FeedRowHeightTest, TheTableAt320Points) {
  ASSERT_EQ(kit::Screen::mainBounds().width(), 320);
  const double side = (320.0 - 22 - 30) / 3;
  const std::string words = "今天的春游很开心，孩子们在草地上放风筝。";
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
  const Case cases[] = {
      {"words only", {{"content", words}, {"url_type", -1}}, 95 + wordsHeight},
      {"no words, no media", {{"url_type", -1}}, 95},
      {"photos: none (no picUrl)", {{"url_type", 0}}, 95},
      {"photos: an empty picUrl draws nothing", {{"url_type", 0}, {"picUrl", ""}}, 95},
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
  for (const Case& c : cases) EXPECT_NEAR(feedHeightOf(c.entry), c.height, 0.001) << c.name;
  // 5 photos share the two-row height; 8 the three-row one.
  EXPECT_EQ(feedHeightOf({{"url_type", 0}, {"picUrl", feedHeightPhotos(5)}}), 95 + 2 * side + 26);
  EXPECT_EQ(feedHeightOf({{"url_type", 0}, {"picUrl", feedHeightPhotos(8)}}), 95 + 3 * side + 37);
}

TEST(FeedVideoFileTest, EveryAddressNamesOneFileInsideTheVideoFolder) {
  const std::string folder = feed::videoFolder();
  EXPECT_EQ(folder, kit::paths::join(kit::paths::documents(), "videoFile"));
  EXPECT_EQ(feed::videoFileName("http://h:1/feed/files/12.mp4"), "12.mp4");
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
    EXPECT_LE(name.size(), 110u) << url;
    EXPECT_EQ(feed::videoFileName(url), name) << "the same address finds its file again";
    EXPECT_EQ(std::filesystem::path(feed::videoFilePath(url)).parent_path(), std::filesystem::path(folder)) << url;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), std::size(hostile)) << "different addresses, different files";
}

}  // namespace
}  // namespace hl
