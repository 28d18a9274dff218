// The page's layout: Chinese text wraps at the width, links are found at their boxes
// and go only where a page may go, pictures are asked for only at web addresses,
// and what a page must not show takes no room.
#include "kit/web/WebDocument.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/image/Bitmap.h"
#include "kit/image/Images.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/web/WebDocumentContainer.h"
#include "kit/web/WebEngineBudget.h"
#include "kit/web/WebPageBounds.h"

namespace kit {
namespace {

constexpr const char* kBase = "http://127.0.0.1:8080/dir/page.html";

// A word is measured by shaping its runs, not with a text layout of its own: its
// width and baseline are the layout's, whatever the script, font, size, weight or
// style (ligatures, kerning pairs, combining marks, emoji, right-to-left words, a
// family the machine lacks).
TEST(WebDocument, WordsMeasureAsATextLayoutSetsThem) {
  WebPageLimits limits;
  limits.maxFonts = 1000;
  WebDocumentContainer container(kBase, limits);
  const std::vector<std::string> words = {
      "w1",     "Hello",   "AVATAR",   "office",   "Wa",     "To",         "Tokyo,",       "fi",
      "\uFB01", "LT",      "Ta.",      "中文",     "日本語テキスト", "mixed中文abc", "😀",         "👍🏽",
      "e\u0301", "na\u0308ive", "Straße", "ελληνικά", "русский", "عربي",       "שלום",         "a-b",
      "(x)",    "1,234.56", " ",       "x y",      "",       "，",          "“引号”"};
  int fonts = 0;
  for (const char* face : {"sans-serif", "serif", "monospace", "Noto Sans CJK SC", "NoSuchFamily, serif"})
    for (int size : {9, 13, 16, 24, 37})
      for (int weight : {400, 700})
        for (litehtml::font_style style : {litehtml::fontStyleNormal, litehtml::fontStyleItalic}) {
          litehtml::font_metrics metrics;
          const litehtml::uint_ptr font = container.create_font(face, size, weight, style, 0, &metrics);
          ++fonts;
          for (const std::string& word : words) {
            SCOPED_TRACE(std::string(face) + " " + std::to_string(size) + " " + std::to_string(weight) + " " +
                         std::to_string(style) + " \"" + word + "\"");
            const auto shaped = container.pageMeasure(word.c_str(), font);
            const auto laid = container.layoutMeasure(word.c_str(), font);
            EXPECT_EQ(shaped.first, laid.first);
            EXPECT_EQ(shaped.second, laid.second);
            EXPECT_EQ(container.text_width(word.c_str(), font), laid.first);
          }
        }
  EXPECT_EQ(fonts, 100);
}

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

// --- Hostile pages -----------------------------------------------------------------

// A page that makes every element a table part, the root included, still lays out
// and shows its words: the root has no parent for the engine's table fix-up to wrap.
TEST(WebDocument, APageMakingItsRootATablePartStillShowsItsWords) {
  for (const char* html : {"<style>*{display:table-cell}</style><s><s>词</s></s>",
                           "<style>html{display:table-row}</style><p>词</p>",
                           "<style>*{display:table}</style><div>词</div>"}) {
    SCOPED_TRACE(html);
    WebDocument page(html, kBase);
    page.layout({320, 480});
    EXPECT_GT(page.size().height, 0);
  }
}

std::string webDocumentRepeat(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::size_t webDocumentCount(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

TEST(WebDocumentLimits, DeepNestingIsCutAndTheRestLaysOut) {
  struct Case {
    const char* shape;
    std::string html;
  };
  const std::vector<Case> cases = {
      {"divs", webDocumentRepeat("<div>", 20000) + "深处" + webDocumentRepeat("</div>", 20000)},
      {"unclosed divs", webDocumentRepeat("<div>", 20000) + "深处"},
      {"unclosed spans", webDocumentRepeat("<span>", 20000) + "深处"},
      {"unclosed bold", webDocumentRepeat("<b>", 20000) + "深处"},
      {"tables", webDocumentRepeat("<table><tr><td>", 5000) + "深处"},
      {"lists", webDocumentRepeat("<ul><li>", 20000) + "深处"},
      // Formatting closed by another element's end is opened again by the parser.
      {"formatting opened again", webDocumentRepeat("<div><b class=a><i class=b><u class=c></div>x", 20000)},
      {"scopes the end tags do not reach", webDocumentRepeat("<div><table><td></div>", 5000) + "深处"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    WebDocument page(c.html, kBase);
    page.layout({320, 480});
    EXPECT_GT(page.size().height, 0);
    EXPECT_FALSE(page.cuts().empty()) << "the log says what was cut";
    const BoundedPage bounded = boundWebPage(c.html);
    EXPECT_LE(webDocumentCount(bounded.html, "<div") + webDocumentCount(bounded.html, "<span") +
                  webDocumentCount(bounded.html, "<b") + webDocumentCount(bounded.html, "<li") +
                  webDocumentCount(bounded.html, "<u"),
              12'000u);
  }
}

TEST(WebDocumentLimits, AnOrdinaryPageIsLaidOutWhole) {
  const std::string html = "<!DOCTYPE html><html><head><style>p.note { color: #333; }</style></head><body>" +
                           webDocumentRepeat("<div class='level'>", 100) + "<p class='note'>第一百层 &amp; more</p>" +
                           webDocumentRepeat("</div>", 100) +
                           "<table border=1><tr><td>一<td>二<tr><td>三<td>四</table><ul><li>甲<li>乙</ul>"
                           "<img src='a.png' width=10 height=10><script>x()</script></body></html>";
  const BoundedPage bounded = boundWebPage(html);
  EXPECT_TRUE(bounded.cuts.empty());
  EXPECT_EQ(webDocumentCount(bounded.html, "<div class=\"level\">"), 100u);
  EXPECT_NE(bounded.html.find("<p class=\"note\">第一百层 &amp; more</p>"), std::string::npos) << bounded.html;
  EXPECT_NE(bounded.html.find("p.note { color: #333; }"), std::string::npos);
  EXPECT_EQ(bounded.html.find("x()"), std::string::npos) << "nothing runs a script";
  WebDocument page(html, kBase);
  page.layout({320, 480});
  EXPECT_TRUE(page.cuts().empty());
  EXPECT_TRUE(page.elementBox("p.note"));
  EXPECT_EQ(page.pendingImages(), std::vector<std::string>{"http://127.0.0.1:8080/dir/a.png"});
  // A cell spans at most 1000 columns, as browsers read its span.
  struct Span {
    const char* written;
    const char* kept;
  };
  for (const Span& span : std::vector<Span>{{"7", "7"},
                                             {" 1000", " 1000"},
                                             {"1001", "1000"},
                                             {"+1000000x", "1000"},
                                             {"99999999999", "1000"},
                                             {"-99999999999", "1"},
                                             {"x", "x"}}) {
    SCOPED_TRACE(span.written);
    const std::string spanned = boundWebPage(std::string("<table><tr><td colspan='") + span.written + "'>x</table>").html;
    EXPECT_NE(spanned.find(std::string("colspan=\"") + span.kept + "\""), std::string::npos) << spanned;
  }
}

// Long articles as people read them show whole within the bounds: a Chinese one of
// nearly 3 000 characters with its headings, a note, pictures and their styles; an
// English one of 1 200 words; a topic page of the platform's shape.
TEST(WebDocumentLimits, LongArticlesShowWhole) {
  std::string chinese =
      "<!DOCTYPE html><html><head><style>p{font-size:15px;line-height:24px}.note{color:#999}</style></head><body>"
      "<h1 class=title>长文章</h1><p class=note>2026年12月 · 浏览 1024</p>";
  for (int i = 0; i < 30; ++i) {
    if (i % 6 == 0) chinese += "<h2>第" + std::to_string(i / 6 + 1) + "节</h2>";
    chinese += "<p>" + webDocumentRepeat("孩子的成长离不开日常的点滴坚持，每天读书一刻钟。", 4) + "</p>";
    if (i % 10 == 0) chinese += "<p><img src='p" + std::to_string(i) + ".jpg' style='width:100%'></p>";
  }
  chinese += "<p id=last>全文完</p></body></html>";
  std::string english = "<h1>A long read</h1><p class=byline>By a teacher</p>";
  for (int i = 0; i < 24; ++i)
    english += "<p>" + webDocumentRepeat("Reading together every evening helps children talk about their day. ", 5) + "</p>";
  english += "<p id=last>The end.</p>";
  const std::string topic =
      "<!DOCTYPE html><html><head><meta charset=utf-8><title>话题</title></head><body>"
      "<style>body{margin:0;padding:12px 15px;color:#333333;background:#ffffff}h1{font-size:20px;margin:4px 0 6px}"
      "h2{font-size:16px;color:#4a90d9;margin:18px 0 8px}p{font-size:15px;line-height:24px;margin:0 0 12px}"
      ".meta{color:#999999;font-size:13px;margin:0 0 4px}.summary{background:#f2f6fa;border-left:3px solid "
      "#4a90d9;padding:8px 10px}a{color:#4a90d9}</style><h1>亲子阅读</h1><p class=meta>2026-12-01 · 浏览 12</p>"
      "<p class=summary>每天的小话题。</p>" +
      webDocumentRepeat("<h2>说说您的做法</h2><p>孩子的成长离不开日常的点滴坚持。不妨从一件小事开始：每天固定一个时间，"
                        "和孩子一起读一本书、聊一聊学校里的事，或者一起完成一项家务。</p>",
                        8) +
      "<p id=last><a href='comments.html'>评论</a></p></body></html>";
  struct Case {
    const char* shape;
    std::string html;
  };
  for (const Case& c : std::vector<Case>{{"a Chinese article", chinese}, {"an English article", english},
                                          {"a topic page", topic}}) {
    SCOPED_TRACE(c.shape);
    const BoundedPage bounded = boundWebPage(c.html);
    EXPECT_TRUE(bounded.cuts.empty()) << bounded.cuts.front();
    WebDocument page(c.html, kBase);
    page.layout({320, 480});
    for (const std::string& url : page.pendingImages()) page.setImage(url, Image::blank({640, 480}));
    page.layout({320, 480});
    EXPECT_TRUE(page.cuts().empty()) << page.cuts().front();
    const auto last = page.elementBox("#last");
    ASSERT_TRUE(last) << "the article's end shows";
    EXPECT_GT(last->y(), 1000);
  }
}

// The pass before the parser reads no more start tags than their elements could be
// kept, each counted with its inline style, class or id as the bound counts it (a
// value that names one is no attribute), and so never stops before the bound does.
TEST(WebDocumentLimits, TheTagPassStopsWhereTheElementsItReadCouldNotBeKept) {
  WebPageLimits limits;
  limits.maxNodes = 2000;
  struct Case {
    const char* shape;
    const char* tag;
    std::size_t nodes;
  };
  const std::size_t styled = kWebElementNodes + kWebInlineStyleNodes;
  const std::vector<Case> cases = {
      {"plain", "<div>", kWebElementNodes},
      {"styled", "<div style='height:1px;background:red'>", styled},
      {"styled in capitals, unquoted", "<DIV STYLE=height:1px>", styled},
      {"styled after a slash", "<div/style=height:1px>", styled},
      {"named", "<div id=a class=b>", kWebElementNodes + kWebClassOrIdNodes},
      {"styled and named", "<div class=b style=\"x:y\">", styled + kWebClassOrIdNodes},
      {"values that name a style and a class", "<div title='a style=b' data-x=\"class=c\">", kWebElementNodes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const BoundedPage bounded = boundWebPage("<body>" + webDocumentRepeat(std::string(c.tag) + "</div>", 3000), limits);
    // Each at the top of the body (two elements around it), in eighths of a node; the
    // page's own html, head and body take some three of them.
    const double kept = static_cast<double>(webDocumentCount(bounded.html, "<div"));
    EXPECT_NEAR(kept, limits.maxNodes * kWebNodeWeightUnit / double(c.nodes * kWebNodeWeightUnit + 2) - 3, 2);
    const auto note = std::find_if(bounded.cuts.begin(), bounded.cuts.end(), [](const std::string& cut) {
      return cut.starts_with("the page was cut at byte");
    });
    ASSERT_NE(note, bounded.cuts.end()) << "the parser is spared the rest";
    const std::size_t read = std::stoul(note->substr(note->find(", after ") + 8));
    EXPECT_GE(static_cast<double>(read), kept);
    EXPECT_LE(read, (limits.maxNodes + 64 * kWebElementNodes) / c.nodes + 1);
  }
}

// An element costs the engine as much as several words, more with a style of its own
// or a class; a word of letters more than a Chinese character (it is measured on its
// own and the space after it is a box too). The page bound counts each by that work.
TEST(WebDocumentLimits, ElementsAndWordsCountByTheirWork) {
  WebPageLimits limits;
  limits.maxNodes = 2000;
  const auto kept = [&](const std::string& html, const std::string& piece) {
    const BoundedPage bounded = boundWebPage(html, limits);
    EXPECT_FALSE(bounded.cuts.empty()) << "the page is cut";
    return static_cast<double>(webDocumentCount(bounded.html, piece));
  };
  const double bare = kept(webDocumentRepeat("<span>字</span>", 2000), "<span");
  const double named = kept(webDocumentRepeat("<span class=c>字</span>", 2000), "<span");
  const double styled = kept(webDocumentRepeat("<span style='color:red'>字</span>", 2000), "<span");
  // A span at the top of the body and its character, in eighths of a node: the
  // element's nodes and one for each of the two elements around it, the character
  // and one for each of the three.
  const double word = kWebNodeWeightUnit + 3;
  const double element = kWebElementNodes * kWebNodeWeightUnit + 2;
  // (less the page's own html, head and body)
  const double expected = limits.maxNodes * kWebNodeWeightUnit / (element + word);
  EXPECT_NEAR(bare, expected, expected * 0.03);
  EXPECT_NEAR(bare / named, (element + kWebClassOrIdNodes * kWebNodeWeightUnit + word) / (element + word), 0.05);
  EXPECT_NEAR(bare / styled, (element + kWebInlineStyleNodes * kWebNodeWeightUnit + word) / (element + word), 0.05);
  const double characters = kept("<p>" + webDocumentRepeat("字", 10000) + "</p>", "字");
  const double words = kept("<p>" + webDocumentRepeat("ab ", 10000) + "</p>", "ab");
  EXPECT_NEAR(characters / words, kWebLetterWordNodes, 0.05);
  // A word the page has not had before is measured too: words all different cost
  // more than one word again and again (a long article repeats most of its words).
  std::string distinct = "<p>";
  for (int i = 0; i < 10000; ++i) distinct += "x" + std::to_string(i) + " ";
  const double newWords = kept(distinct + "</p>", "x");
  EXPECT_NEAR(characters / newWords, kWebNewLetterWordNodes, 0.05);
  // Words met again among new ones cost as words met again.
  std::string mixed = "<p>";
  for (int i = 0; i < 10000; ++i) mixed += "y" + std::to_string(i) + " ab ";
  const double mixedWords = kept(mixed + "</p>", "y");
  EXPECT_NEAR(characters / mixedWords, kWebNewLetterWordNodes + kWebLetterWordNodes, 0.1);
  // The engine counts the elements as the bound does: what the bound kept all shows.
  const std::string spans = webDocumentRepeat("<span style='color:red'>字</span>", 2000);
  WebDocument page(spans, kBase, limits);
  page.layout({320, 480});
  for (const std::string& cut : page.cuts()) EXPECT_EQ(cut.find("elements were not shown"), std::string::npos) << cut;
}

TEST(WebDocumentLimits, SizeWordsAndStyleSheetsAreBounded) {
  WebPageLimits limits;
  struct Case {
    const char* shape;
    std::string html;
    const char* cut;
  };
  std::string rules;
  for (int i = 0; i < 10000; ++i) rules += ".c" + std::to_string(i) + "{color:red}";
  const std::vector<Case> cases = {
      {"a page past its size", "<p>" + webDocumentRepeat("很长的一页", 40000) + "</p>", "bytes"},
      {"words past the count", "<p>" + webDocumentRepeat("ab cd ", 20000) + "</p>", "words"},
      {"tags past the count", webDocumentRepeat("<p>x</p>", 20000), "tags"},
      {"10 000 style rules", "<style>" + rules + "</style><p class='c5'>x</p>", "style sheets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const BoundedPage bounded = boundWebPage(c.html, limits);
    ASSERT_FALSE(bounded.cuts.empty());
    bool named = false;
    for (const std::string& cut : bounded.cuts) named |= cut.find(c.cut) != std::string::npos;
    EXPECT_TRUE(named) << bounded.cuts.front();
    EXPECT_LE(bounded.html.size(), limits.maxPageBytes + limits.maxStyleBytes);
    EXPECT_NE(bounded.html.find("<p"), std::string::npos) << "what fits is shown";
  }
}

// A style sheet is bounded by the parts of its selectors as well as by its bytes: 8 KB
// of rules as pages write them keeps every rule, while short rules of many parts, or
// one list of thousands of selectors, keep the whole rules that fit and no later ones.
TEST(WebDocumentLimits, StyleSheetsAreBoundedByTheirSelectorParts) {
  struct Count {
    const char* selectors;
    std::size_t parts;
  };
  const std::vector<Count> counts = {
      {"p", 4},
      {"p, q", 8},
      {".a.b", 6},
      {"div.x > p span", 14},
      {".c1 div.x > p span", 18},
      {"ul li + li ~ li", 16},
      {"a[href='x y.z#w']", 6},
      {"p[a][a][a]", 10},
      {"p:not(.a):hover", 10},
      {"p::before", 6},
      {"*", 4},
      {"li:nth-child(2n+1)", 6},
      {"/* a > b */ p", 4},
      {"", 0},
      // The engine splits a list at every comma, in parentheses too, and keeps
      // quotes as they stand.
      {"a(b c,d e", 12},
      {"p:is(a, b > c)", 14},
      {"a'>b>c'", 12},
      {"a[b,c>d", 14},
      // A parenthesis starts a compound as a name does.
      {"() ()", 8},
      {") ) )", 12},
      {"(a) (b)", 8},
      {"a:not([) b c", 16},
  };
  for (const Count& c : counts) EXPECT_EQ(webSelectorParts(c.selectors), c.parts) << c.selectors;

  const WebPageLimits limits;
  const std::string last = "#last{height:37px}";
  const auto show = [](const std::string& html) {
    auto page = std::make_unique<WebDocument>(html, kBase);
    page->layout({320, 480});
    return page;
  };
  // As pages write them: two parts a selector and a few declarations a rule.
  std::string written;
  for (int i = 0;; ++i) {
    const std::string rule = ".s" + std::to_string(i) + " p{margin:4px 0 6px;color:#333;line-height:1.5}";
    if (written.size() + rule.size() + last.size() > limits.maxStyleBytes) break;
    written += rule;
  }
  {
    const auto page = show("<style>" + written + last + "</style><p id=last>x</p>");
    EXPECT_TRUE(page->cuts().empty()) << page->cuts().front();
    ASSERT_TRUE(page->elementBox("#last"));
    EXPECT_EQ(page->elementBox("#last")->height(), 37);
  }

  std::string manyParts;  // 18 parts a rule
  for (int i = 0; i < 200; ++i) manyParts += ".c" + std::to_string(i) + " div.x > p span{color:#123}";
  const std::string list = webDocumentRepeat("p,", 4000) + "q{color:red}";
  struct Case {
    const char* shape;
    std::string html;
    const char* lastKept;  // the last rule kept, or nothing
    const char* firstLeft;
  };
  const std::vector<Case> cases = {
      {"short rules of many parts", "<style>" + manyParts + last + "</style>", ".c87 ", ".c88 "},
      {"inside a media rule",
       "<style>@media (min-width:1px){" + manyParts + "}</style><style>" + last + "</style>", ".c87 ", ".c88 "},
      {"one list of 4 000 selectors", "<style>" + list + last + "</style>", nullptr, "p,p"},
      // The engine would read each stray "}" as a rule of the whole list after it.
      {"a list broken by 2 000 stray braces", "<style>" + webDocumentRepeat("p,}", 2000) + "q{color:red}" + last + "</style>",
       nullptr, "p,"},
      {"the same in a parenthesis left open",
       "<style>p(" + webDocumentRepeat("}p>p,", 2000) + "q{color:red}" + last + "</style>", nullptr, "p("},
      {"the same in a quote left open",
       "<style>p\"" + webDocumentRepeat("}p>p,", 2000) + "q{color:red}" + last + "</style>", nullptr, "p\""},
      // The engine reads the rules of any at-rule whose name begins "media".
      {"the same in an at-rule read as a media rule",
       "<style>@media2{" + webDocumentRepeat("{", 500) + webDocumentRepeat("}p,", 500) + "q{color:red}}" + last +
           "</style>",
       nullptr, "p,"},
      {"a selector of parentheses", "<style>" + webDocumentRepeat("() ", 2000) + "q{color:red}" + last + "</style>",
       nullptr, "() ()"},
      {"a bracket inside parentheses",
       "<style>a:not([) " + webDocumentRepeat("p ", 2000) + "q{color:red}" + last + "</style>", nullptr, "p p"},
      // The engine reads all the text within an SVG sheet as one.
      {"an SVG sheet split by an element",
       "<svg><style>" + webDocumentRepeat("p,", 2000) + "<g></g>q{color:red}" + last + "</style></svg>", nullptr, "p,p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const BoundedPage bounded = boundWebPage(c.html + "<p id=last>x</p>", limits);
    if (c.lastKept) {
      EXPECT_NE(bounded.html.find(c.lastKept), std::string::npos);
    }
    EXPECT_EQ(bounded.html.find(c.firstLeft), std::string::npos);
    EXPECT_EQ(std::count(bounded.html.begin(), bounded.html.end(), '{'),
              std::count(bounded.html.begin(), bounded.html.end(), '}'));
    bool named = false;
    for (const std::string& cut : bounded.cuts) named |= cut.find("selector parts") != std::string::npos;
    EXPECT_TRUE(named);
    // The later rule is left out, and the page shows.
    const auto page = show(c.html + "<p id=last>x</p>");
    ASSERT_TRUE(page->elementBox("#last"));
    EXPECT_NE(page->elementBox("#last")->height(), 37);
    EXPECT_GT(page->elementBox("#last")->height(), 0);
  }
}

// A "}" that closes nothing is left out of the sheet; the rules around it keep
// what they say, and a sheet without one is kept as written.
TEST(WebDocumentLimits, StrayBracesAreLeftOutOfStyleSheets) {
  struct Case {
    std::string sheet;
    const char* kept;
  };
  const std::vector<Case> cases = {
      {"p{height:37px}", "<style>p{height:37px}</style>"},
      {"@media (min-width:1px){p{height:37px}}", "<style>@media (min-width:1px){p{height:37px}}</style>"},
      {"}p{height:37px}", "<style>p{height:37px}</style>"},
      {"q{color:red}}}p{height:37px}}", "<style>q{color:red}p{height:37px}</style>"},
      {"@media (min-width:1px){p{height:37px}}}", "<style>@media (min-width:1px){p{height:37px}}</style>"},
      {"p,}q,}p{height:37px}", "<style>p,q,p{height:37px}</style>"},
      // The engine takes every brace where it stands, in parentheses, quotes and
      // declarations too, and drops comments before it reads anything.
      {"p(}q,}p{height:37px}", "<style>p(q,p{height:37px}</style>"},
      {"a[title=\"}\"],p{height:37px}", "<style>a[title=\"\"],p{height:37px}</style>"},
      {"@media (min-width:1px){q{color:red;x:{}p{height:37px}}",
       "<style>@media (min-width:1px){q{color:red;x:}p{height:37px}}</style>"},
      {"/* } */p{height:37px}/* { */", "<style>p{height:37px}</style>"},
      {"p{height:37px", "<style>p{height:37px}</style>"},
      {"@media{q{}@media{p{height:37px}", "<style>@media{q{}@media{p{height:37px}}}</style>"},
      {"#last::before{content:'{'}p{height:37px}", "<style>#last::before{content:'{'}p{height:37px}</style>"},
      // Nor does what is left out make the sheet's end, or split a compound doing so.
      {"q<}/style{color:red}p{height:37px}", "<style>q<\\/style{color:red}p{height:37px}</style>"},
      {"q/}*q//**/*q{color:red}p{height:37px}", "<style>q/\\*q/\\*q{color:red}p{height:37px}</style>"},
      // A media query left open at its end is closed: the engine fails on it.
      {"@media screen and ({p{height:37px}}", "<style>@media screen and (){p{height:37px}}</style>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    const std::string html = "<style>" + c.sheet + "</style><p id=last>x</p>";
    const BoundedPage bounded = boundWebPage(html, WebPageLimits());
    EXPECT_TRUE(bounded.cuts.empty()) << bounded.cuts.front();
    EXPECT_NE(bounded.html.find(c.kept), std::string::npos) << bounded.html;
    WebDocument page(html, kBase);
    page.layout({320, 480});
    ASSERT_TRUE(page.elementBox("#last"));
    EXPECT_EQ(page.elementBox("#last")->height(), 37);
  }
  // So is one in a sheet's media attribute.
  for (const char* media : {"screen and (", "(min-width:1px), ( "}) {
    SCOPED_TRACE(media);
    WebDocument page(std::string("<style media='") + media + "'>p{height:37px}</style><p id=last>x</p>", kBase);
    page.layout({320, 480});
    ASSERT_TRUE(page.elementBox("#last"));
    EXPECT_EQ(page.elementBox("#last")->height(), 37);
  }
  // An SVG sheet is read as it is, and what looks like a tag in it stays text.
  for (const char* sheet : {"p{height:37px}", "&lt;p id=last&gt;{}p{height:37px}", "<![CDATA[<p id=last>{}p{height:37px}]]>"}) {
    SCOPED_TRACE(sheet);
    WebDocument page(std::string("<svg><style>") + sheet + "</style></svg><p id=last>x</p>", kBase);
    page.layout({320, 480});
    ASSERT_TRUE(page.elementBox("#last"));
    EXPECT_EQ(page.elementBox("#last")->height(), 37);
  }
}

TEST(WebDocumentLimits, PicturesAreBoundedInNumberAndPixels) {
  std::string html = "<body style='margin:0'>";
  for (int i = 0; i < 100; ++i) html += "<img id='p" + std::to_string(i) + "' src='p" + std::to_string(i) + ".png'>";
  WebDocument page(html, kBase);
  page.layout({320, 480});
  const auto pending = page.pendingImages();
  ASSERT_EQ(pending.size(), page.limits().maxPictures);
  EXPECT_FALSE(page.cuts().empty());

  // 2000 × 2000 twice is the page's 8 million pixels; a third is left out.
  page.setImage(pending[0], Image::blank({2000, 2000}));
  page.setImage(pending[1], Image::blank({2000, 2000}));
  page.setImage(pending[2], Image::blank({10, 10}));
  page.layout({320, 480});
  auto first = page.elementBox("#p0");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), 2000);
  auto third = page.elementBox("#p2");
  EXPECT_TRUE(!third || third->width() == 0) << "past the pixels a page may have";
  EXPECT_EQ(page.pendingImages().size(), page.limits().maxPictures - 3);
}

TEST(WebDocumentLimits, HugeFontSizesAreClampedWithoutOverflow) {
  for (const char* size : {"100000px", "299999em", "2147483647px", "-5px"}) {
    SCOPED_TRACE(size);
    WebDocument page(std::string("<body style='margin:0'><p style='margin:0;font-size:") + size + "'>大字</p></body>",
                     kBase);
    page.layout({320, 480});
    auto text = page.elementBox("p");
    ASSERT_TRUE(text);
    EXPECT_GE(text->height(), 0);
  }
  WebDocument page("<p style='font-size:100000px'>大字</p>", kBase);
  page.layout({320, 480});
  ASSERT_FALSE(page.cuts().empty());
  EXPECT_NE(page.cuts().front().find("font size"), std::string::npos);
}

bool webDocumentCutNamed(const WebDocument& page, const std::string& words) {
  for (const std::string& cut : page.cuts())
    if (cut.find(words) != std::string::npos) return true;
  return false;
}

// A custom property's value is put in place of var() where it is used, and a value
// that still holds a var() is no value: one that refers to itself, directly or
// through another, would be put in place without end.
TEST(WebDocumentLimits, StyleValuesThatReferToThemselvesAreLeftOut) {
  struct Case {
    const char* style;
    int height;       // of #last; 0: whatever the text gives
    const char* cut;  // what the log names, or nothing
  };
  // Each value twice the one before: the last would be millions of bytes.
  std::string doubling = "p{--v0:" + std::string(64, 'x');
  for (int i = 1; i <= 16; ++i)
    doubling += ";--v" + std::to_string(i) + ":var(--v" + std::to_string(i - 1) + ") var(--v" + std::to_string(i - 1) + ")";
  doubling += ";color:var(--v16);height:37px}";
  const std::vector<Case> cases = {
      {doubling.c_str(), 37, "styling stopped"},
      {"p{--c:37px;height:var(--c)}", 37, nullptr},
      {"div{--c:37px}p{height:var(--c)}", 37, nullptr},
      {"div{--a:var(--b)}p{height:37px}", 37, nullptr},
      {"div{--a:var(--a)}", 0, "refers to itself"},
      {"div{--a:var(--b);--b:var(--a)}", 0, nullptr},
      {"div{--a:var(--a)}p{height:var(--a)}", 0, "refers to itself"},
      {"div{color:var(color)}", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    WebDocument page(std::string("<style>") + c.style + "</style><div><div><div><p id=last>x</p></div></div></div>",
                     kBase);
    page.layout({320, 480});
    ASSERT_TRUE(page.elementBox("#last"));
    if (c.height) {
      EXPECT_EQ(page.elementBox("#last")->height(), c.height);
    } else {
      EXPECT_GT(page.elementBox("#last")->height(), 0);
    }
    if (c.cut) {
      EXPECT_TRUE(webDocumentCutNamed(page, c.cut)) << (page.cuts().empty() ? "" : page.cuts()[0]);
    }
  }
}

// Each font the page makes costs the font library milliseconds: past the page's
// number, text is set in the nearest in size of those made.
TEST(WebDocumentLimits, FontsPastTheirNumberShareTheNearestMade) {
  std::string html = "<body style='margin:0'>";
  for (int size = 10; size < 50; ++size)
    html += "<p style='margin:0;font-size:" + std::to_string(size) + "px' id=s" + std::to_string(size) + ">字</p>";
  WebDocument page(html, kBase);
  page.layout({320, 480});
  EXPECT_TRUE(webDocumentCutNamed(page, "fonts past the first " + std::to_string(page.limits().maxFonts)));
  const auto first = page.elementBox("#s10"), last = page.elementBox("#s49");
  ASSERT_TRUE(first && last) << "the text past the fonts still shows";
  EXPECT_GT(last->height(), first->height()) << "in the nearest size made";
}

// Tables the style sheet makes (not <table> tags, which the page bounds see) are
// nested at most as deep as tables may be: deeper boxes are laid out as blocks, and
// the content inside still shows.
TEST(WebDocumentLimits, TablesMadeByTheStyleSheetAreNestedWithinTheTableDepth) {
  struct Case {
    const char* shape;
    std::string html;
  };
  const auto nest = [](const char* style, const char* open, const char* close, std::size_t levels) {
    return std::string("<style>") + style + "</style><body style='margin:0'>" + webDocumentRepeat(open, levels) +
           "<em id=deep>深处</em>" + webDocumentRepeat(close, levels);
  };
  const std::vector<Case> cases = {
      {"tables and cells", nest("div{display:table}span{display:table-cell}", "<div><span>", "</span></div>", 10)},
      {"inline tables", nest("i{display:inline-table}b{display:table-cell}", "<i><b>", "</b></i>", 10)},
      {"a chain of rows", nest("div{display:table-row}", "<div>a ", "</div>", 12)},
      {"a chain of cells", nest("s{display:table-cell}", "<s>", "</s>", 12)},
      {"row groups", nest("u{display:table-row-group}", "<u>", "</u>", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    WebDocument page(c.html, kBase);
    page.layout({320, 480});
    EXPECT_TRUE(webDocumentCutNamed(page, "were laid out as blocks")) << (page.cuts().empty() ? "" : page.cuts()[0]);
    const auto deep = page.elementBox("#deep");
    EXPECT_TRUE(deep && deep->width() > 0) << "the content inside the cut tables shows";
  }
  // Tables within the depth keep their boxes.
  WebDocument within(nest("div{display:table}span{display:table-cell}", "<div><span>", "</span></div>", 6), kBase);
  within.layout({320, 480});
  EXPECT_TRUE(within.cuts().empty()) << within.cuts().front();
  EXPECT_TRUE(within.elementBox("#deep"));
}

// Inside the tables a style sheet makes, each element and word weighs twice for each
// table around it, as <table> tags do: past the page's count the rest is not shown.
TEST(WebDocumentLimits, WorkInsideStyleSheetTablesIsCountedAndTheRestLeftOut) {
  const WebPageLimits limits;
  const std::string html = "<style>div{display:table}span{display:table-cell}</style>" +
                           webDocumentRepeat("<div><span>", 6) + "<p id=first>开头</p>" +
                           webDocumentRepeat("<p>字 字 字</p>", limits.maxNodes / 40) + "<p id=last>结尾</p>" +
                           webDocumentRepeat("</span></div>", 6);
  EXPECT_TRUE(boundWebPage(html, limits).cuts.empty()) << "the page as written is within its bounds";
  WebDocument page(html, kBase, limits);
  page.layout({320, 480});
  EXPECT_TRUE(webDocumentCutNamed(page, "weighed by the tables its style")) << (page.cuts().empty() ? "" : page.cuts()[0]);
  EXPECT_TRUE(page.elementBox("#first")) << "what fitted shows";
  EXPECT_FALSE(page.elementBox("#last"));
}

// A rule whose descendant steps are tried at every ancestor costs its number of
// ways to pick its parts among them: it is left out once one element takes more
// than a rule may, and the page's other rules still apply.
TEST(WebDocumentLimits, ASlowSelectorIsLeftOutAfterItsStepsAndTheRestIsStyled) {
  const std::string towers =
      webDocumentRepeat(webDocumentRepeat("<div>", 120) + "x" + webDocumentRepeat("</div>", 120), 5);
  const std::string html = "<style>q div div div div{color:red} p.after{margin-left:50px}</style>"
                           "<body style='margin:0'>" +
                           towers + "<p class=after style='margin-top:0'>后面</p></body>";
  // Five towers of 120 are more elements than a page may have: the count is raised
  // so that the selector's steps are what is bounded here.
  WebPageLimits limits;
  limits.maxNodes = 20'000;
  EXPECT_TRUE(boundWebPage(html, limits).cuts.empty()) << "the page as written is within its bounds";
  WebDocument page(html, kBase, limits);
  page.layout({320, 480});
  EXPECT_TRUE(webDocumentCutNamed(page, "\"q div div div div\" was left out")) << (page.cuts().empty() ? "" : page.cuts()[0]);
  // Picking 4 of 120 ancestors for each of 600 elements would be about a hundred
  // million steps.
  EXPECT_LT(page.selectorSteps(), page.limits().maxSelectorSteps);
  const auto after = page.elementBox("p.after");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->x(), 50) << "the page's other rules still apply";
}

// A test of an attribute looks its name up among the element's attributes, several
// times the work of a test of a tag or a class: a compound's steps count it so.
TEST(WebDocumentLimits, AttributeTestsCostMoreStepsThanClassTests) {
  const auto steps = [](const std::string& rule) {
    WebDocument page("<style>" + rule + "</style>" + webDocumentRepeat("<p a class=c>x</p>", 100), kBase);
    page.layout({320, 480});
    return static_cast<double>(page.selectorSteps());
  };
  const double none = steps("");
  const double attributes = steps("p" + webDocumentRepeat("[a]", 20) + "{color:red}") - none;
  const double classes = steps("p" + webDocumentRepeat(".c", 20) + "{color:red}") - none;
  // At each paragraph: the element and 20 tests, each attribute test 3 more.
  EXPECT_NEAR(classes, 100 * 21, 100);
  EXPECT_NEAR(attributes, 100 * (21 + 20 * 3), 100);
}

// However many rules and elements, styling stops at its steps; rules still to match
// are left unmatched and the log says so.
TEST(WebDocumentLimits, StylingStopsAtItsSteps) {
  WebPageLimits limits;
  limits.maxSelectorSteps = 20'000;
  std::string rules;
  for (int i = 0; i < 40; ++i) rules += ".c" + std::to_string(i) + " p{color:red}";
  const std::string html = "<style>" + rules + "</style>" + webDocumentRepeat("<div><p>x</p></div>", 400);
  WebDocument page(html, kBase, limits);
  page.layout({320, 480});
  EXPECT_TRUE(webDocumentCutNamed(page, "styling stopped after 20000 selector steps"));
  EXPECT_LE(page.selectorSteps(), limits.maxSelectorSteps + limits.maxSelectorStepsPerMatch);
  EXPECT_TRUE(page.elementBox("p"));
}

// The engine reads a rule's declarations again at every element the rule applies
// to, and each selector of a list is a rule with the whole block: a matched rule
// costs a few steps for each declaration after its first and one for every few bytes of
// them, more for a value of many words; an inline style costs the same where it is
// read. A long block over a list of selectors, or a list that a stray "}" (left
// out by the page bounds) joins to the rules after it, stops at the pass's steps.
TEST(WebDocumentLimits, DeclarationsCountWhereTheirRuleApplies) {
  const auto steps = [](const std::string& rule) {
    WebDocument page("<style>" + rule + "</style>" + webDocumentRepeat("<p>x</p>", 100), kBase);
    page.layout({320, 480});
    EXPECT_TRUE(page.cuts().empty()) << page.cuts().front();
    return static_cast<double>(page.selectorSteps());
  };
  const double none = steps("");
  // At each paragraph: the match's step, and a step for each 8 bytes ("color:red").
  EXPECT_NEAR(steps("p{color:red}") - none, 100 * 2, 20);
  // Twenty-one declarations of 209 bytes: twenty ";" and 26 steps of bytes.
  EXPECT_NEAR(steps("p{" + webDocumentRepeat("color:red;", 20) + "color:red}") - none,
              100 * (1 + 20 * kWebDeclarationSteps + 209 / kWebDeclarationBytesPerStep), 20);

  WebPageLimits limits;
  limits.maxSelectorSteps = 20'000;
  std::string rules;
  for (int i = 0; i < 150; ++i) rules += ".c" + std::to_string(i) + "{color:red}";
  struct Case {
    const char* shape;
    std::string sheet;
    std::string body = webDocumentRepeat("<p>x</p>", 100);
  };
  const std::vector<Case> cases = {
      {"a long block over a list of selectors",
       webDocumentRepeat("p,", 100) + "p{" + webDocumentRepeat("color:red;", 200) + "}"},
      {"a stray brace before a list", webDocumentRepeat("p,", 50) + "}" + webDocumentRepeat("p,", 50) + rules},
      // Each word of a border is read into four properties.
      {"a border of many words", "p{border:" + webDocumentRepeat("1px ", 300) + "}"},
      {"a block of borders", "p{" + webDocumentRepeat("border:1px 1px 1px 1px;", 30) + "}"},
      // A background's position is built word by word, copied whole at each.
      {"a background position of many words", "p{background:" + webDocumentRepeat("1 ", 500) + "}"},
      {"an inline style of many words", "",
       "<p style='border:" + webDocumentRepeat("1px ", 1000) + "'>x</p>" + webDocumentRepeat("<p>x</p>", 99)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const std::string html = "<style>" + c.sheet + "</style>" + c.body;
    EXPECT_TRUE(boundWebPage(html, limits).cuts.empty()) << "the page as written is within its bounds";
    WebDocument page(html, kBase, limits);
    page.layout({320, 480});
    EXPECT_TRUE(webDocumentCutNamed(page, "styling stopped after 20000 selector steps"))
        << (page.cuts().empty() ? "" : page.cuts()[0]);
    EXPECT_LE(page.selectorSteps(), limits.maxSelectorSteps + limits.maxSelectorStepsPerMatch);
    EXPECT_TRUE(page.elementBox("p"));
  }
}


// A Cairo surface of the view's size (at `scale` pixels a point) under a context
// that counts the pictures drawn on their own.
class WebDocumentCanvas : public DrawingRecorder {
 public:
  explicit WebDocumentCanvas(Size size, double scale = 1)
      : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width * scale),
                                             static_cast<int>(size.height * scale))),
        m_cr(cairo_create(m_surface)),
        m_scale(scale) {
    cairo_scale(m_cr, scale, scale);
  }
  ~WebDocumentCanvas() override {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
  }
  void* cairoContext() override { return m_cr; }
  void drawImage(const ImagePtr& image, const Rect& rect) override {
    (void)image;
    (void)rect;
    ++pictures;
  }
  // The page's point at the canvas's top left: the canvas shows the page from `y`.
  void scrollTo(double y) {
    cairo_identity_matrix(m_cr);
    cairo_scale(m_cr, m_scale, m_scale);
    cairo_translate(m_cr, 0, -y);
  }
  // The device pixel at (x, y), premultiplied ARGB.
  std::uint32_t pixel(int x, int y) const {
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) *
                                                             cairo_image_surface_get_stride(m_surface))[x];
  }
  int pixelWidth() const { return cairo_image_surface_get_width(m_surface); }
  int pixelHeight() const { return cairo_image_surface_get_height(m_surface); }
  cairo_t* cairo() const { return m_cr; }
  std::size_t pictures = 0;

 private:
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
  double m_scale;
};

// What every costly shape of page costs, in the engine's own counted work: styling,
// a tap's restyle and a second layout each stay within the page's selector steps,
// what was left out is named, and the page's words still show.
TEST(WebDocumentLimits, CostlyShapesStayWithinTheirCountedWork) {
  const WebPageLimits limits;
  const auto tower = [](int depth) {
    return webDocumentRepeat(webDocumentRepeat("<div>", depth) + "x" + webDocumentRepeat("</div>", depth), 10);
  };
  const auto deep = [](const char* style, const char* open, const char* close, int levels) {
    return std::string("<style>") + style + "</style>" + webDocumentRepeat(open, levels) + "<em>深处</em>" +
           webDocumentRepeat(close, levels);
  };
  std::string families = "<p style=\"font-family:";
  for (int i = 0; i < 3000; ++i) families += "f" + std::to_string(i) + ",";
  families += "serif\">字</p>";
  struct Case {
    const char* shape;
    std::string html;
    const char* cut;  // what the log names
  };
  const std::vector<Case> cases = {
      {"a media rule over towers",
       "<style>@media (min-width:1px){div:nth-child(9) div div div{color:red}}</style>" + tower(120), "was left out"},
      {"a media rule of four parts over towers",
       "<style>@media (min-width:1px){div:nth-child(9) div div div div{color:red}}</style>" + tower(120),
       "was left out"},
      {"nested negations", "<style>" + webDocumentRepeat("p:not(", 1300) + "{color:red}</style>" +
                               webDocumentRepeat("<p>x</p>", 3000),
       "selector parts"},
      {"a compound of many tests",
       "<style>p" +
           webDocumentRepeat("[a]", static_cast<int>((limits.maxSelectorParts - kWebCompoundSelectorParts) /
                                                     kWebFurtherTestSelectorParts)) +
           "{color:red}</style>" + webDocumentRepeat("<p a>x</p>", 3000),
       "styling stopped"},
      {"a compound past the selector parts", "<style>p" + webDocumentRepeat("[a]", 2600) + "{color:red}</style>" +
                                                 webDocumentRepeat("<p a>x</p>", 3000),
       "selector parts"},
      {"inline blocks and inline tables",
       deep("i{display:inline-block}b{display:inline-table}", "<i>a<b>b ", "</b></i>", 20), "as blocks"},
      {"floats", deep("i{float:left}", "<i>a ", "</i>", 40), "as blocks"},
      {"absolute boxes", deep("i{position:absolute}", "<i>a ", "</i>", 40), "as blocks"},
      {"a long font family list", families, "font families past the first 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    WebDocument page(c.html, kBase, limits);
    page.layout({320, 480});
    EXPECT_TRUE(webDocumentCutNamed(page, c.cut)) << (page.cuts().empty() ? "" : page.cuts()[0]);
    const std::size_t styled = page.selectorSteps();
    EXPECT_LE(styled, limits.maxSelectorSteps + limits.maxSelectorStepsPerMatch);
    // A tap restyles what it presses; another layout matches nothing again.
    (void)page.linkAt({10, 10});
    page.layout({320, 480});
    page.layout({300, 480});
    EXPECT_LE(page.selectorSteps() - styled, limits.maxSelectorSteps + limits.maxSelectorStepsPerMatch);
    EXPECT_GT(page.size().height, 0);
  }
}

// A picture of `width` × `height` pixels, each of its own colour (some of them half
// transparent), so that a tile drawn out of place shows.
ImagePtr webDocumentPicture(int width, int height) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      pixels.push_back(static_cast<std::uint8_t>(40 + 50 * x));
      pixels.push_back(static_cast<std::uint8_t>(200 - 60 * y));
      pixels.push_back(static_cast<std::uint8_t>(90 + 20 * (x + y)));
      pixels.push_back((x + y) % 3 ? 255 : 128);
    }
  return image::makeImage(Bitmap::make(width, height, std::move(pixels)));
}

// The premultiplied device pixel of one colour, opaque.
std::uint32_t webDocumentOpaque(Rgba colour) {
  return 0xFF000000u | static_cast<std::uint32_t>(colour.r) << 16 | static_cast<std::uint32_t>(colour.g) << 8 |
         colour.b;
}

// A background's repeats are one pattern of the picture, drawn with the same pixels
// as each tile drawn on its own was: at one and two pixels a point, placed off the
// box's corner, repeated along one axis, and at a size of their own.
TEST(WebDocumentLimits, RepeatedBackgroundsHaveTheSamePixelsAsTileByTile) {
  struct Box {
    int y, width, height;  // on the page, stacked from its top
    const char* picture;   // the page's address of it
    int originX, originY;  // of the first tile
    int tileWidth, tileHeight;
    bool repeatX, repeatY;
  };
  const std::string html =
      "<body style='margin:0'>"
      "<div style='width:200px;height:150px;background:url(a.png) 3px 5px'></div>"
      "<div style='width:170px;height:40px;background:url(b.png) repeat-x 7px 4px'></div>"
      "<div style='width:90px;height:60px;background:url(a.png) repeat-y 11px 0;background-size:4px 6px'></div>"
      "<div style='width:120px;height:30px;background:url(b.png);background-size:1px 1px'></div></body>";
  const Box boxes[] = {
      {0, 200, 150, "a", 3, 5, 3, 2, true, true},
      {150, 170, 40, "b", 7, 4 + 150, 5, 3, true, false},
      {190, 90, 60, "a", 11, 190, 4, 6, false, true},
      {250, 120, 30, "b", 0, 250, 1, 1, true, true},
  };
  const std::map<std::string, ImagePtr> pictures = {{"a", webDocumentPicture(3, 2)}, {"b", webDocumentPicture(5, 3)}};
  WebDocument page(html, kBase);
  page.layout({320, 480});
  for (const std::string& url : page.pendingImages())
    page.setImage(url, pictures.at(url.substr(url.rfind('/') + 1, 1)));
  page.layout({320, 480});
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    WebDocumentCanvas drawn({320, 300}, scale);
    page.draw(drawn, Rect(0, 0, 320, 300));
    EXPECT_EQ(drawn.pictures, 0u) << "no tile drawn on its own";
    // Each tile on its own, stretched into its box as the renderer draws a picture.
    WebDocumentCanvas tiles({320, 300}, scale);
    cairo_t* cr = tiles.cairo();
    for (const Box& box : boxes) {
      cairo_surface_t* source = nullptr;
      {
        const auto bitmap = image::pixelsOf(*pictures.at(box.picture));
        source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap->width(), bitmap->height());
        auto* data = cairo_image_surface_get_data(source);
        for (int y = 0; y < bitmap->height(); ++y)
          for (int x = 0; x < bitmap->width(); ++x) {
            const Rgba p = bitmap->pixel(x, y);
            const std::uint32_t a = p.a;
            reinterpret_cast<std::uint32_t*>(data + y * cairo_image_surface_get_stride(source))[x] =
                a << 24 | (p.r * a + 127) / 255 << 16 | (p.g * a + 127) / 255 << 8 | (p.b * a + 127) / 255;
          }
        cairo_surface_mark_dirty(source);
      }
      const int iw = cairo_image_surface_get_width(source), ih = cairo_image_surface_get_height(source);
      const int firstY = box.repeatY ? box.originY - ((box.originY - box.y) / box.tileHeight + 1) * box.tileHeight
                                     : box.originY;
      const int firstX = box.repeatX ? box.originX - (box.originX / box.tileWidth + 1) * box.tileWidth : box.originX;
      for (int y = firstY; y < box.y + box.height; y += box.repeatY ? box.tileHeight : box.height + 1)
        for (int x = firstX; x < box.width;
             x += box.repeatX ? box.tileWidth : box.width + 1) {
          cairo_save(cr);
          cairo_rectangle(cr, 0, box.y, box.width, box.height);
          cairo_clip(cr);
          cairo_rectangle(cr, x, y, box.tileWidth, box.tileHeight);
          cairo_clip(cr);
          cairo_translate(cr, x, y);
          cairo_scale(cr, box.tileWidth / double(iw), box.tileHeight / double(ih));
          cairo_set_source_surface(cr, source, 0, 0);
          cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
          cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
          cairo_paint(cr);
          cairo_restore(cr);
        }
      cairo_surface_destroy(source);
    }
    // Pictures at their own size (the first two boxes) to the bit; stretched ones
    // (resampled in another order) within one step of each channel.
    int differ = 0, far = 0, painted = 0;
    for (int y = 0; y < drawn.pixelHeight(); ++y)
      for (int x = 0; x < drawn.pixelWidth(); ++x) {
        const std::uint32_t ours = drawn.pixel(x, y), theirs = tiles.pixel(x, y);
        painted += theirs != 0;
        if (y < 190 * scale) {
          differ += ours != theirs;
          continue;
        }
        for (int shift = 0; shift < 32; shift += 8)
          far += std::abs(static_cast<int>((ours >> shift) & 0xFF) - static_cast<int>((theirs >> shift) & 0xFF)) > 1;
      }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(far, 0);
    EXPECT_GT(painted, static_cast<int>((200 * 150 + 120 * 30) * scale * scale)) << "the tiles show";
  }
}

// A background picture is drawn only where the box shows, as one pattern: a tall
// box of small tiles covers the screen wherever the page is scrolled to, and a
// picture that does not repeat is drawn once.
TEST(WebDocumentLimits, BackgroundTilesAreDrawnOnlyWhereTheyShow) {
  WebDocument page(
      "<body style='margin:0'><div style='height:100000px;background:url(t.png)'></div>"
      "<div style='height:50px;width:40px;background:url(n.png) no-repeat'></div></body>",
      kBase);
  page.layout({320, 480});
  const Rgba red{220, 30, 30, 255};
  for (const std::string& url : page.pendingImages())
    page.setImage(url, image::makeImage(Bitmap::filled(1, 1, red)));
  page.layout({320, 480});
  for (double y : {0.0, 50000.0, 99800.0}) {
    SCOPED_TRACE(y);
    WebDocumentCanvas canvas({320, 480});
    canvas.scrollTo(y);
    page.draw(canvas, Rect(0, y, 320, 480));
    EXPECT_EQ(canvas.pictures, y > 99000 ? 1u : 0u) << "the picture that does not repeat, once";
    int covered = 0;
    for (int py = 0; py < 200; ++py)
      for (int px = 0; px < 320; ++px) covered += canvas.pixel(px, py) == webDocumentOpaque(red);
    EXPECT_EQ(covered, 320 * 200) << "the screen is covered";
  }
  EXPECT_TRUE(page.cuts().empty()) << page.cuts().front();
}

// Boxes stacked over the same screen, however many, paint at most the page's share
// of a frame: past it, further boxes are drawn without their backgrounds, and the
// cut is logged once a page however many frames meet it. What was drawn shows; an
// ordinary page of a few layers is drawn whole.
TEST(WebDocumentLimits, AFramePaintsBackgroundsWithinItsBound) {
  const std::string tall = "<div style='height:1000000px;background:url(p.png)'>";
  std::string nested = "<body style='margin:0'>";
  for (int i = 0; i < 120; ++i) nested += tall;
  nested += "x";
  for (int i = 0; i < 120; ++i) nested += "</div>";
  const auto stacked = [](const std::string& style, int count) {
    std::string page = "<body style='margin:0'>";
    for (int i = 0; i < count; ++i)
      page += "<div style='height:480px;margin-top:" + std::string(i ? "-480px" : "0") + ";" + style + "'></div>";
    return page;
  };
  struct Case {
    const char* shape;
    std::string html;
    int side;  // of the page's one picture, pixels
    bool cut;
  };
  const Case cases[] = {
      {"120 nested boxes 1 000 000 px tall of a 1×1 picture", nested, 1, true},
      {"1 500 stacked boxes of a 1×1 picture", stacked("background:url(p.png)", 1500), 1, true},
      {"400 stacked boxes of a 40×40 picture at 1 px", stacked("background:url(p.png);background-size:1px 1px", 400),
       40, true},
      {"one box 1 000 000 px tall at 1 px",
       "<body style='margin:0'><div style='height:1000000px;background:url(p.png);background-size:1px'></div>", 40,
       false},
      {"an ordinary page of a few layers",
       stacked("background:#eee", 1) + "<div style='margin-top:-480px;background:url(p.png);padding:20px'>"
                                       "<div style='background:url(p.png) 2px 3px;height:440px'></div></div>",
       1, false},
  };
  const Rgba colour{30, 140, 90, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    std::vector<std::string> logged;
    log::setSink([&](const std::string& line) {
      if (line.find("backgrounds past") != std::string::npos) logged.push_back(line);
    });
    WebDocument page(c.html, kBase);
    page.layout({320, 480});
    for (const std::string& url : page.pendingImages())
      page.setImage(url, image::makeImage(Bitmap::filled(c.side, c.side, colour)));
    page.layout({320, 480});
    for (double y : {0.0, 24.0, 48.0}) {
      WebDocumentCanvas canvas({320, 480}, 2);
      canvas.scrollTo(y);
      page.draw(canvas, Rect(0, y, 320, 480));
      EXPECT_EQ(canvas.pixel(20, 100), webDocumentOpaque(colour)) << "what was drawn shows, at " << y;
      EXPECT_EQ(canvas.pixel(639, static_cast<int>(2 * (479 - y))), webDocumentOpaque(colour))
          << "to the page's corner, at " << y;
    }
    log::setSink(nullptr);
    EXPECT_EQ(logged.size(), c.cut ? 1u : 0u);
    EXPECT_EQ(std::count_if(page.cuts().begin(), page.cuts().end(),
                            [](const std::string& cut) { return cut.find("backgrounds past") != std::string::npos; }),
              c.cut ? 1 : 0);
  }
}

// A picture squeezed into a point one way and stretched far past a tiling the other
// is drawn as its tiles: at two pixels a point each tile is the picture's two halves
// side by side, across or down, over the whole box and wherever the page is
// scrolled to.
TEST(WebDocumentLimits, APictureShrunkOneWayAndStretchedTheOtherIsDrawnAsItsTiles) {
  const Rgba red{220, 30, 30, 255}, blue{30, 60, 220, 255};
  struct Case {
    const char* size;
    bool halvesAcross;  // the picture's halves side by side (else one above the other)
  };
  for (const Case& c : {Case{"1px 300000px", true}, Case{"300000px 1px", false}}) {
    SCOPED_TRACE(c.size);
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const Rgba& p = (c.halvesAcross ? x : y) < 20 ? red : blue;
        pixels.insert(pixels.end(), {p.r, p.g, p.b, p.a});
      }
    WebDocument page(std::string("<body style='margin:0'><div style='height:1000000px;background:url(p.png);"
                                 "background-size:") +
                         c.size + "'></div></body>",
                     kBase);
    page.layout({320, 480});
    const ImagePtr picture = image::makeImage(Bitmap::make(40, 40, std::move(pixels)));
    for (const std::string& url : page.pendingImages()) page.setImage(url, picture);
    page.layout({320, 480});
    for (double y : {0.0, 1000.0, 299990.0}) {
      SCOPED_TRACE(y);
      WebDocumentCanvas canvas({320, 480}, 2);
      canvas.scrollTo(y);
      page.draw(canvas, Rect(0, y, 320, 480));
      int wrong = 0;
      for (int py = 0; py < canvas.pixelHeight(); py += 7)
        for (int px = 0; px < canvas.pixelWidth(); ++px) {
          // Each half of a tile is one device pixel: the first red, the second blue.
          const bool first = (c.halvesAcross ? px : py) % 2 == 0;
          wrong += canvas.pixel(px, py) != webDocumentOpaque(first ? red : blue);
        }
      EXPECT_EQ(wrong, 0);
    }
    EXPECT_TRUE(page.cuts().empty()) << page.cuts().front();
  }
}

// A tap restyles the elements it presses; a restyle that runs out of selector steps
// keeps their last whole style, the default style sheet's included.
TEST(WebDocumentLimits, ARestyleThatRunsOutKeepsTheLastWholeStyle) {
  // Rules that walk their siblings when a tap restyles the page: pressing the body
  // restyles all of it.
  std::string rules = "body:active{color:red} p.x{margin-left:50px}";
  for (int i = 1; i <= 10; ++i) rules += "p:nth-child(n+" + std::to_string(i) + "){color:#10" + std::to_string(i % 10) + "}";
  const std::string html = "<style>" + rules +
                           "</style><body style='margin:0'><p class=x style='margin-top:0'><a href='next.html'>"
                           "下一页</a></p><div>" +
                           webDocumentRepeat("<p>字</p>", 100) + "<p id=last>末</p></div></body>";
  // What styling the page takes, and a budget that styles it but not much more.
  WebDocument measured(html, kBase);
  measured.layout({320, 480});
  ASSERT_TRUE(measured.cuts().empty()) << measured.cuts().front();
  WebPageLimits limits;
  limits.maxSelectorSteps = measured.selectorSteps() + measured.selectorSteps() / 5;
  WebDocument page(html, kBase, limits);
  page.layout({320, 480});
  ASSERT_TRUE(page.cuts().empty()) << page.cuts().front();
  const auto before = page.elementBox("p.x"), link = page.elementBox("a"), last = page.elementBox("#last");
  ASSERT_TRUE(before && link && last);
  EXPECT_EQ(before->x(), 50);
  for (int tap = 0; tap < 3; ++tap) {
    EXPECT_EQ(page.linkAt({link->midX(), link->midY()}), "http://127.0.0.1:8080/dir/next.html");
    page.layout({320, 480});
  }
  EXPECT_TRUE(webDocumentCutNamed(page, "styling stopped")) << "the restyle ran out";
  EXPECT_EQ(page.elementBox("p.x"), before) << "the page's own rules stay";
  EXPECT_EQ(page.elementBox("#last"), last) << "the default style sheet's blocks and margins stay";
}

}  // namespace
}  // namespace kit
