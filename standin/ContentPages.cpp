/*
 * Serves a fixed set of small web pages and one picture from the content service, all open without
 * sign-in. Pages that never change are built once at installation and held by their handlers. The
 * application and article pages are built anew for each request, because they depend on its
 * parameters. The picture is drawn on its first request and then kept for the life of the process.
 */
#include "standin/ContentPages.h"

#include <mutex>
#include <optional>
#include <string>

#include "kit/image/Canvas.h"
#include "kit/image/ImageCodec.h"

#include "standin/Platform.h"

namespace standin {

namespace {

// Title and body go in unescaped, so a caller must pass ready markup and filter whatever comes
// from a request.
std::string page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head>\n<body>" + body +
         "</body></html>\n";
}

Handler html(std::string text) {
  return [text = std::move(text)](const CommandRequest&) { return Reply::raw(text, "text/html; charset=utf-8"); };
}

}  // namespace

void installContentPages(Platform& platform) {
  const Service content = Service::Content;
  platform.registerCommand(
      content, kPointsRulePagePath,
      html(page("Kirot规则", "<h1>Kirot规则</h1><p>每日登录可获得5个Kirot。</p><p>发表班级动态可获得2个Kirot。</p>")),
      publicCommand());
  // The link is relative: from /marlipo/ucenter/ it resolves to kPointsRulePagePath, so the two
  // paths must move together.
  platform.registerCommand(
      content, kPointsPagePath,
      html(page("我的Kirot",
                "<h1>我的Kirot</h1><p>当前Kirot：120</p><p><a href=\"help/html5/toJifenHelp\">Kirot规则</a></p>")),
      publicCommand());
  platform.registerCommand(content, kActivityPagePath,
                           html(page("亲子阅读月",
                                     "<h1>亲子阅读月</h1><p>和孩子一起读一本书，分享到班级。</p>"
                                     "<script>document.title='脚本不会运行';</script>")),
                           publicCommand());
  platform.registerCommand(
      content, kAppPagePath,
      [](const CommandRequest& request) {
        // Any non-empty token counts as signed in; its value is not looked up.
        const bool signedIn = !request.param("appToken").empty();
        return Reply::raw(page("应用", std::string("<h1>应用</h1><p>") + (signedIn ? "已登录" : "未登录") + "</p>"),
                          "text/html; charset=utf-8");
      },
      publicCommand());
  platform.registerCommand(content, kAppDownloadPagePath,
                           html(page("下载", "<h1>LunmarkPelmora</h1><p>扫码或点击下载：安卓版、苹果版。</p>")),
                           publicCommand());
  platform.registerCommand(
      content, kArticlePagePath,
      [](const CommandRequest& request) {
        const std::string aid = request.param("aid");
        std::string shown;
        for (char c : aid) shown += (c >= '0' && c <= '9') ? std::string(1, c) : std::string("?");
        return Reply::raw(page("详情", "<h1>文章 " + shown + "</h1><p>本周学校举行了运动会。</p>"),
                          "text/html; charset=utf-8");
      },
      publicCommand());
  // Both relative addresses resolve from /marlipo/notice/, to kActivityPagePath and
  // kOpenDayPicturePath.
  platform.registerCommand(
      content, kOpenDayPagePath,
      html(page("校园开放日",
                std::string("<h1>") + kOpenDayHeading +
                    "</h1>\n<p>本周六上午九点，学校邀请各位家长走进课堂，和孩子一起上一节课，"
                    "再参观图书馆和科学实验室。请在校门口出示班级通知。</p>\n<p><a href=\"../activity/demo.html\">" +
                    kOpenDayLinkText + "</a></p>\n<p><img src=\"openday.png\" alt=\"开放日\"></p>\n")),
      publicCommand());
  platform.registerCommand(
      content, kOpenDayPicturePath,
      [](const CommandRequest&) {
        static std::once_flag drawn;
        static std::optional<std::string> png;
        // Simultaneous first requests wait here for a single drawing. If encoding yields nothing,
        // png stays empty and later requests also get the 404, with no second try.
        std::call_once(drawn, [] {
          kit::image::Canvas canvas(kOpenDayPictureWidth, kOpenDayPictureHeight);
          // Splits 0xRRGGBB into bytes: 0x3C8C5A gives 60, 140, 90.
          canvas.fill(kit::Color::rgb255((kOpenDayPictureColour >> 16) & 0xFF, (kOpenDayPictureColour >> 8) & 0xFF,
                                         kOpenDayPictureColour & 0xFF));
          if (auto bitmap = canvas.makeBitmap(true)) png = kit::image::encodePNG(*bitmap);
        });
        if (!png) return Reply::raw("not found", "text/plain", 404);
        return Reply::raw(*png, "image/png");
      },
      publicCommand());
  platform.registerCommand(content, kParentsSitePath,
                           html(page("Farlow", "<h1>Farlow</h1><p>家长之家：育儿经验与学校动态。</p>")),
                           publicCommand());
}

}  // namespace standin
