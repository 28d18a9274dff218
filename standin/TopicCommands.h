#pragma once
// The daily topics and their comments, kept in the stand-in's store: "getTopicList"
// (pages of `pageSize`, newest first, each topic with its id, name, time, counts,
// picture, summary and the addresses of its two pages), "sendTopicComment" (stores
// the comment as sent and answers the topic's new "commentNum"; refuses an empty
// comment, an unknown topic and a tourist), and each topic's detail and comments
// pages on the content server. The pages show their topic only to a valid signed
// page form (the advert identity and signature) and say so; the comments page lists
// what was stored, escaped.
#include <string>
#include <vector>

namespace standin {

class Platform;
class StandinStore;

// Below this path on the content server: "<id>/detail.html" and "<id>/comments.html".
inline constexpr const char* kTopicPagesPath = "/marlipo/topic/";
inline constexpr const char* kTopicSignedText = "签名有效";
inline constexpr const char* kTopicUnsignedText = "未签名或签名无效";
inline constexpr const char* kTopicTouristRefused = "游客不能评论";
inline constexpr const char* kTopicUnknown = "话题不存在";
inline constexpr const char* kTopicEmptyComment = "评论不能为空";

// The pictures of the drawing topics' pages on the content server (addDrawingTopics):
// "dot0.png" to "dot3.png", 1 × 1 of one colour each, and "tile.png", 40 × 40.
inline constexpr const char* kDrawingPicturesPath = "/marlipo/topic/pictures/";

// Below this path on the content server: "<id>.html", the page of an activity.
inline constexpr const char* kActivityPagesPath = "/marlipo/activities/";

// The activities of "getActivityList" (pages of `pageSize` in id order, each with
// "id", "url", "action", "monitorParam", "title" and "timeout") and their pages.
namespace activities {
// Creates the table and the 27 demo activities once.
void prepare(StandinStore& store);
// The address of an activity's page on the content server of the settings.
std::string pageUrl(const std::string& activityId);
}  // namespace activities

namespace topics {

// Creates the tables and the demo topics once.
void prepare(StandinStore& store);
// Adds a topic; its id.
std::string addTopic(StandinStore& store, const std::string& name, const std::string& summary);
// The stored comments of a topic, oldest first, as sent.
std::vector<std::string> commentsOf(StandinStore& store, const std::string& topicId);
// The addresses of a topic's two pages on the content server of the settings.
std::string detailUrl(const std::string& topicId);
std::string commentsUrl(const std::string& topicId);

// Tooling for measuring a frame of a web page (the stand-in's --drawing-topics): five
// topics, newest of all and listed in this order, whose detail pages are the shapes
// that draw the most backgrounds on one screen, each page's first line its marker:
// 120 nested boxes 1 000 000 px tall, each with a 1 × 1 picture as background; 1 500
// boxes of a 1 × 1 picture stacked over the same screen (negative margin-top); 400
// such boxes of the 40 × 40 picture at background-size:1px 1px; one box 1 000 000 px
// tall of the 40 × 40 picture at background-size:1px; and 400 stacked boxes of it
// squeezed into a point across and stretched down past a tiling
// (background-size:1px 300000px). Their pictures are served below
// kDrawingPicturesPath. Topics already there (by name) are not added again.
struct DrawingTopic {
  const char* name;    // the topic's name in the list
  const char* marker;  // the page's first line
};
inline constexpr DrawingTopic kDrawingTopics[] = {
    {"绘制：120 层嵌套背景", "嵌套背景页"},
    {"绘制：1 500 个叠放背景", "叠放背景页"},
    {"绘制：400 个 1 像素平铺", "叠放平铺页"},
    {"绘制：1 像素平铺的高盒子", "高盒平铺页"},
    {"绘制：400 个窄长平铺", "窄长平铺页"},
};
void addDrawingTopics(Platform& platform);

}  // namespace topics

void installTopicCommands(Platform& platform);

}  // namespace standin
