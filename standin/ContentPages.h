#pragma once
// A few web pages on the stand-in content server, for the app's web screens in tests
// and in the demo: the points page and its rule page, an activity page, an internal
// application's page, the parents' site, the app's download page and the
// articles' pages. They answer GET and POST alike, as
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

void installContentPages(Platform& platform);

}  // namespace standin
