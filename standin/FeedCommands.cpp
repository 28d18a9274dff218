#include "standin/FeedCommands.h"

#include <string>

#include "standin/CatalogueReplies.h"
#include "standin/Platform.h"

namespace standin {
namespace {

using namespace replies;

kit::Json post(const std::string& id, const std::string& classId) {
  return {{"id", id},
          {"classid", classId},
          {"userid", "201"},
          {"userName", "王老师"},
          {"content", "今天的春游很开心。"},
          {"picurl", "http://127.0.0.1/feed/" + id + ".jpg"},
          {"pic_w", "640"},
          {"pic_h", "480"},
          {"vidourl", ""},
          {"praiseCount", "2"},
          {"replyCount", "1"},
          {"createTime", "2015-01-10 09:00:00"},
          {"replies", kit::Json::array({{{"id", "9" + id}, {"content", "真好"}, {"userName", "李明家长"}}})}};
}

bool positiveNumber(const std::string& text) { return isDigits(text) && text.size() <= 6 && std::stoi(text) > 0; }

// A page of the demo class's posts: two on the first page, none after.
Reply postPage(const std::string& classId, const std::string& page) {
  kit::Json posts = kit::Json::array();
  if (page == "1") {
    posts.push_back(post("501", classId));
    posts.push_back(post("502", classId));
  }
  return list(std::move(posts));
}

Reply pagedList(const CommandRequest& r, kit::Json firstPage) {
  if (!positiveNumber(r.param("page")) || !positiveNumber(r.param("pageSize"))) return refusal("参数错误");
  return list(r.param("page") == "1" ? std::move(firstPage) : kit::Json::array());
}

Reply idOnly(const CommandRequest& r) {
  if (!isDigits(r.param("id"))) return refusal("内容不存在");
  return success();
}

}  // namespace

void installFeedCommands(Platform& platform) {
  const Service t = Service::Terminal;

  // --- Class feed: the current commands at the client address carry the child; the
  // older ones at the terminal address do not. One handler serves both.
  platform.registerCommand(t, "getClassTalk", requiring({"classid", "page", "pageSize"}, [](const CommandRequest& r) {
                             if (atClientAddress(r)) {
                               if (auto missing = missingKey(r, {"studentid", "position"})) return *missing;
                               if (r.param("position") != "0" && r.param("position") != "1") {
                                 return refusal("参数错误");
                               }
                             }
                             if (!positiveNumber(r.param("page")) || !positiveNumber(r.param("pageSize"))) {
                               return refusal("参数错误");
                             }
                             return postPage(r.param("classid"), r.param("page"));
                           }));
  platform.registerCommand(t, "getClassTalkDetail", requiring({"id"}, [](const CommandRequest& r) {
                             if (atClientAddress(r)) {
                               if (auto missing = missingKey(r, {"studentid"})) return *missing;
                             }
                             if (!isDigits(r.param("id"))) return refusal("内容不存在");
                             return success({{"data", post(r.param("id"), "11")}});
                           }));
  platform.registerCommand(t, "getClassTalkReply", requiring({"id", "fromId", "size"}, [](const CommandRequest& r) {
                             if (!isDigits(r.param("id"))) return refusal("内容不存在");
                             return list(kit::Json::array({{{"id", "901"}, {"content", "真好"}}}));
                           }));
  platform.registerCommand(
      t, "sendTalk",
      requiring({"classids", "userid", "content", "picurl", "pic_w", "pic_h", "vidourl", "type"},
                [](const CommandRequest& r) {
                  if (r.param("classids").empty()) return refusal("请选择班级");
                  if (r.param("content").empty() && r.param("picurl").empty() && r.param("vidourl").empty()) {
                    return refusal("内容不能为空");
                  }
                  return success();
                }));
  // Photos ("0") and videos share the command; the file part tells them apart.
  platform.registerCommand(t, "sendClassChatAttachment", requiring({"filetype"}, [](const CommandRequest& r) {
                             for (const UploadedFile& file : r.files) {
                               if (file.name != "fileupload" || file.data.empty()) continue;
                               bool photo = r.param("filetype") == "0";
                               if (photo != (file.fileName == "pic.jpg")) return refusal("文件类型不一致");
                               std::string url = "http://127.0.0.1/feed/" + StandinStore::randomToken().substr(0, 12) +
                                                 (photo ? ".jpg" : ".mp4");
                               return success({{"data", {{"url", url}, {"width", "640"}, {"height", "480"}}}});
                             }
                             return refusal("没有上传文件");
                           }));
  platform.registerCommand(t, "praiseTalk", requiring({"id"}, [](const CommandRequest& r) {
                             if (atClientAddress(r)) {
                               if (auto missing = missingKey(r, {"type", "studentid"})) return *missing;
                               if (r.param("type") != "1" && r.param("type") != "2") return refusal("参数错误");
                             }
                             if (!isDigits(r.param("id"))) return refusal("内容不存在");
                             return success({{"count", r.param("type") == "2" ? "1" : "3"}});
                           }));
  platform.registerCommand(
      t, "replyTalk", requiring({"id", "toId", "studentId", "toStudentId", "content"}, [](const CommandRequest& r) {
        if (r.param("content").empty()) return refusal("内容不能为空");
        return idOnly(r);
      }));
  platform.registerCommand(t, "deleteTalk", requiring({"id"}, [](const CommandRequest& r) {
                             if (atClientAddress(r)) {
                               if (auto missing = missingKey(r, {"studentid"})) return *missing;
                             }
                             return idOnly(r);
                           }));
  platform.registerCommand(t, "deleteReplyTalk", requiring({"id"}, [](const CommandRequest& r) {
                             if (atClientAddress(r)) {
                               if (auto missing = missingKey(r, {"studentid"})) return *missing;
                             }
                             return idOnly(r);
                           }));
  // The album of one class (with the child) or of several classes.
  platform.registerCommand(
      t, "getClassAlbum", requiring({"page", "pageSize"}, [](const CommandRequest& r) {
        bool one = r.params.contains("classid") && r.params.contains("studentid");
        if (!one && !r.params.contains("classids")) return refusal("缺少参数classid");
        kit::Json photos = kit::Json::array(
            {{{"id", "701"}, {"picurl", "http://127.0.0.1/feed/701.jpg"}, {"createTime", "2015-01-10 09:00:00"}}});
        return pagedList(r, std::move(photos));
      }));
  platform.registerCommand(
      t, "shareToClass",
      requiring({"id", "studentId", "picurl", "title", "sub_title", "content", "url", "classIds", "type"},
                [](const CommandRequest& r) {
                  if (r.param("classIds").empty()) return refusal("请选择班级");
                  return success();
                }));
  platform.registerCommand(
      t, "shareToPhotoWall",
      requiring({"picUrl", "thumbnailUrl", "content"}, [](const CommandRequest&) { return success(); }));

  // --- Topics ---------------------------------------------------------------------------
  platform.registerCommand(t, "getTopic", [](const CommandRequest&) {
    return success({{"url", "http://127.0.0.1/topic/today.html"}, {"data", {{"id", "801"}, {"title", "今日话题"}}}});
  });
  platform.registerCommand(t, "getTopicList", requiring({"page", "pageSize"}, [](const CommandRequest& r) {
                             return pagedList(
                                 r, kit::Json::array({{{"id", "801"}, {"title", "今日话题"}, {"commentNum", "4"}},
                                                      {{"id", "802"}, {"title", "昨日话题"}, {"commentNum", "0"}}}));
                           }));
  platform.registerCommand(t, "sendTopicComment",
                           requiring({"content", "id", "commentId"}, [](const CommandRequest& r) {
                             if (r.param("content").empty()) return refusal("评论不能为空");
                             if (!isDigits(r.param("id"))) return refusal("话题不存在");
                             return success({{"commentNum", "5"}});
                           }));
  platform.registerCommand(t, "sendTopicClick", requiring({"id"}, idOnly));
  platform.registerCommand(t, "shareTopicToClass", requiring({"id", "picurl", "contont", "classIds"}, idOnly));
  platform.registerCommand(t, "getCityList", [](const CommandRequest&) {
    return list(kit::Json::array({{{"cityid", "1"}, {"cityName", "北京"}}, {{"cityid", "2"}, {"cityName", "上海"}}}));
  });
  auto cityPage = [](const CommandRequest& r) {
    if (!isDigits(r.param("cityid"))) return refusal("城市不存在");
    return pagedList(r, kit::Json::array({{{"id", "811"}, {"content", "说得好"}}}));
  };
  platform.registerCommand(t, "getTopicCommentList", requiring({"cityid", "page", "pageSize"}, cityPage));
  platform.registerCommand(t, "getTopicDetails", requiring({"cityid", "page", "pageSize"}, cityPage));

  // --- Activities -------------------------------------------------------------------------
  platform.registerCommand(t, "getActivityList", requiring({"page", "pageSize"}, [](const CommandRequest& r) {
                             return pagedList(r, kit::Json::array({{{"id", "601"}, {"title", "亲子运动会"}},
                                                                   {{"id", "602"}, {"title", "读书节"}}}));
                           }));
  platform.registerCommand(t, "getActivityDetails", requiring({"id"}, [](const CommandRequest& r) {
                             if (!isDigits(r.param("id"))) return refusal("活动不存在");
                             return success({{"data", {{"id", r.param("id")}, {"title", "亲子运动会"}}}});
                           }));
  platform.registerCommand(t, "getActivityCommentList",
                           requiring({"page", "pageSize", "id"}, [](const CommandRequest& r) {
                             if (!isDigits(r.param("id"))) return refusal("活动不存在");
                             return pagedList(r, kit::Json::array({{{"id", "611"}, {"content", "期待"}}}));
                           }));
  platform.registerCommand(t, "sendActivityComment", requiring({"id", "content"}, [](const CommandRequest& r) {
                             if (r.param("content").empty()) return refusal("评论不能为空");
                             return idOnly(r);
                           }));
  platform.registerCommand(t, "sendActivityPraise", requiring({"id", "type"}, idOnly));
  platform.registerCommand(t, "joinActivity", requiring({"id"}, idOnly));
}

}  // namespace standin
