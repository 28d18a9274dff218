#pragma once
// A few web pages on the stand-in content server, for the app's web screens in tests
// and in the demo: the points page and its rule page, an activity page, an internal
// application's page, the parents' site, the app's download page, the
// articles' pages and a notice page with a picture. They answer GET and POST alike, as
// HTML; the application page says whether it was given a token.
namespace standin {

class Platform;

// The pages' paths on the content server.
inline constexpr const char* kPointsRulePagePath = "/marlipo/ucenter/help/html5/toJifenHelp";
inline constexpr const char* kPointsPagePath = "/marlipo/ucenter/jifen.html";
inline constexpr const char* kActivityPagePath = "/marlipo/activity/demo.html";
inline constexpr const char* kAppPagePath = "/marlipo/app/demo.html";
inline constexpr const char* kParentsSitePath = "/parents/";
inline constexpr const char* kAppDownloadPagePath = "/marlipo/static/apk/download.html";
// An article's page of the content server's article list: "?aid=<id>".
inline constexpr const char* kArticlePagePath = "/qe_cms2/api/client/h5detailview";
// A notice page with a heading, a paragraph, a link to the activity page and a
// picture (kOpenDayPicturePath, kOpenDayPictureSize points of kOpenDayPictureColour):
// what a drawn page is checked against.
inline constexpr const char* kOpenDayPagePath = "/marlipo/notice/openday.html";
inline constexpr const char* kOpenDayPicturePath = "/marlipo/notice/openday.png";
inline constexpr int kOpenDayPictureWidth = 160;
inline constexpr int kOpenDayPictureHeight = 90;
inline constexpr unsigned kOpenDayPictureColour = 0x3C8C5A;  // 0xRRGGBB
inline constexpr const char* kOpenDayHeading = "校园开放日";
inline constexpr const char* kOpenDayLinkText = "查看活动安排";

void installContentPages(Platform& platform);

}  // namespace standin
