// The page's layout: Chinese text wraps at the width, links are found at their boxes
// and go only where a page may go, pictures are asked for only at web addresses,
// and what a page must not show takes no room.
#include "kit/web/WebDocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kit/ui/GraphicsContext.h"

namespace kit {
namespace {

constexpr const char* kBase = "http://127.0.0.1:8080/dir/page.html";

TEST(WebDocument, ChineseTextWrapsAtTheWidth) {
  WebDocument page(
      "<body style='margin:0'><p style='margin:0'>本周六上午九点，学校邀请各位家长走进课堂，和孩子一起上一节课，"
      "再参观图书馆和科学实验室。</p></body>",
      kBase);
  page.layout({320, 480});
  const double wide = page.size().height;
  page.layout({120, 480});
  const double narrow = page.size().height;
  EXPECT_GT(wide, 10);
  // About 20 characters a line at 320 points, 7 at 120.
  EXPECT_GE(narrow, 2 * wide) << "a paragraph without spaces still breaks between characters";
  EXPECT_EQ(page.size().width, 120);
}

TEST(WebDocument, LinksAreFoundAtTheirBoxesAndGoOnlyToWebAddresses) {
  WebDocument page(
      "<body style='margin:0'>"
      "<p style='margin:0'><a href='next.html'>下一页</a></p>"
      "<p style='margin:0'><a href='javascript:alert(1)'>脚本</a></p>"
      "<p style='margin:0'><a href='#top'>本页</a></p>"
      "<p style='margin:0'><a href='https://other.example/x?y=1'>外部</a></p>"
      "<p style='margin:0'>没有链接</p></body>",
      kBase);
  page.layout({320, 480});
  const auto links = page.links();
  ASSERT_EQ(links.size(), 4u);
  struct Case {
    std::string text;
    std::optional<std::string> followed;
  };
  const std::vector<Case> cases = {
      {"下一页", "http://127.0.0.1:8080/dir/next.html"},
      {"脚本", std::nullopt},
      {"本页", std::nullopt},
      {"外部", "https://other.example/x?y=1"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(links[i].text, cases[i].text);
    ASSERT_EQ(links[i].boxes.size(), 1u);
    const Rect box = links[i].boxes[0];
    EXPECT_EQ(page.linkAt({box.midX(), box.midY()}), cases[i].followed);
  }
  // Beside a link, and on text that links nowhere.
  const Rect first = links[0].boxes[0];
  EXPECT_EQ(page.linkAt({first.maxX() + 30, first.midY()}), std::nullopt);
  auto plain = page.elementBox("p:last-child");
  ASSERT_TRUE(plain);
  EXPECT_EQ(page.linkAt({plain->x() + 5, plain->midY()}), std::nullopt);
}

TEST(WebDocument, PicturesAreAskedForOnlyAtWebAddresses) {
  WebDocument page(
      "<img src='a.png'><img src='/b.png'><img src='a.png'><img src='file:///etc/hostname'>"
      "<img src='data:image/png;base64,AAAA'><img src=''><div style=\"background-image:url('c.png')\">x</div>",
      kBase);
  page.layout({320, 480});
  EXPECT_EQ(page.pendingImages(),
            (std::vector<std::string>{"http://127.0.0.1:8080/dir/a.png", "http://127.0.0.1:8080/b.png",
                                      "http://127.0.0.1:8080/dir/c.png"}));
  page.setImage("http://127.0.0.1:8080/dir/a.png", nullptr);
  EXPECT_EQ(page.pendingImages(),
            (std::vector<std::string>{"http://127.0.0.1:8080/b.png", "http://127.0.0.1:8080/dir/c.png"}));
}

TEST(WebDocument, WhatAPageMustNotShowTakesNoRoom) {
  WebDocument page(
      "<html><head><title>标题</title><style>p { margin: 0; }</style></head>"
      "<body style='margin:0'><script>document.write('<p>脚本</p>')</script><p>看得见</p></body></html>",
      kBase);
  page.layout({320, 480});
  EXPECT_EQ(page.elementBox("script"), std::nullopt);
  EXPECT_EQ(page.elementBox("title"), std::nullopt);
  auto shown = page.elementBox("p");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->y(), 0) << "nothing above the one paragraph";
  EXPECT_EQ(page.size().height, shown->height());
}

TEST(WebDocument, BrokenAndEmptyPagesLayOutAndDrawNothingWithoutPixels) {
  for (const char* html : {"", "<", "<p><b><i>没有结束", "<table><tr><td>一<td>二</table>", "\xff\xfe<p>x</p>"}) {
    SCOPED_TRACE(html);
    WebDocument page(html, kBase);
    page.layout({320, 480});
    EXPECT_GE(page.size().height, 0);
    DrawingRecorder recorder;  // no Cairo context: nothing is drawn
    page.draw(recorder, Rect(0, 0, 320, 480));
    EXPECT_TRUE(recorder.operations().empty());
  }
}

}  // namespace
}  // namespace kit
