#include "standin/MessageCommands.h"

#include <string>

#include "standin/CatalogueReplies.h"
#include "standin/Platform.h"

namespace standin {
namespace {

using namespace replies;

// One list row of a home-school message as the mailboxes show it.
kit::Json messageRow(const std::string& id, const std::string& kind, const std::string& month) {
  return {{"id", id},
          {"smsMessageType", kind},
          {"title", "消息" + id},
          {"content", "今天的家庭作业是朗读课文。"},
          {"sendTime", month.substr(0, 4) + "-" + month.substr(4, 2) + "-10 08:30:00"},
          {"senderName", "王老师"},
          {"readNum", "1"},
          {"replyNum", "0"},
          {"totalNum", "2"},
          {"picUrls", ""},
          {"voiceUrl", ""}};
}

// A month "yyyyMM".
bool messageIsMonth(const std::string& text) {
  return text.size() == 6 && isDigits(text) && text.substr(4, 2) >= "01" && text.substr(4, 2) <= "12";
}

// The kinds of a list request: codes joined by "," without blanks.
bool isKindList(const std::string& text) {
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    if (!isDigits(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start))) return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

Reply messageList(const CommandRequest& r) {
  if (!messageIsMonth(r.param("time"))) return refusal("时间格式错误");
  if (!isKindList(r.param("smsMessageType"))) return refusal("消息类型错误");
  if (!isDigits(r.param("page")) || !isDigits(r.param("pageSize"))) return refusal("参数错误");
  kit::Json rows = kit::Json::array();
  if (r.param("page") == "1") {
    std::string kind = r.param("smsMessageType").substr(0, r.param("smsMessageType").find(','));
    for (int i = 1; i <= 3; ++i) rows.push_back(messageRow(std::to_string(1000 + i), kind, r.param("time")));
  }
  return list(std::move(rows));
}

Reply messageDetail(const CommandRequest& r) {
  if (!isDigits(r.param("id"))) return refusal("消息不存在");
  kit::Json detail = messageRow(r.param("id"), r.param("smsMessageType"), "201501");
  detail["voteJson"] = "";
  detail["isReplied"] = "0";
  return success({{"data", std::move(detail)}});
}

Reply memberStates(const CommandRequest& r) {
  if (!isDigits(r.param("id"))) return refusal("消息不存在");
  return list(kit::Json::array({{{"userId", "301"}, {"userName", "李明家长"}, {"state", "0"}},
                                {{"userId", "302"}, {"userName", "赵红家长"}, {"state", "1"}}}));
}

// The sender's text templates, kept per user.
void createTemplateTable(StandinStore& store) {
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_templates (id INTEGER PRIMARY KEY AUTOINCREMENT, userId TEXT, type TEXT, "
      "title TEXT, text TEXT)");
}

kit::Json templateRows(std::vector<kit::Json> rows) {
  kit::Json out = kit::Json::array();
  for (kit::Json& row : rows) {
    row["id"] = std::to_string(row.value("id", 0));
    out.push_back(std::move(row));
  }
  return out;
}

Reply templatePage(const CommandRequest& r, const std::string& keyword) {
  if (!isDigits(r.param("page")) || !isDigits(r.param("pageSize")) || r.param("page").size() > 6 ||
      r.param("pageSize").size() > 6) {
    return refusal("参数错误");
  }
  long long page = std::stoll(r.param("page")), size = std::stoll(r.param("pageSize"));
  if (page < 1) return refusal("参数错误");
  auto rows = r.store.query(
      "SELECT id, type, title, text FROM standin_templates WHERE userId = ? AND type = ? AND (title LIKE ? ESCAPE '\\' "
      "OR text LIKE ? ESCAPE '\\') ORDER BY id LIMIT ? OFFSET ?",
      {r.session->userId, r.param("type"), keyword, keyword, size, (page - 1) * size});
  return list(templateRows(std::move(rows)));
}

// A LIKE pattern that finds `text` anywhere, its own wildcards taken literally.
std::string containing(const std::string& text) {
  std::string out = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

}  // namespace

void installMessageCommands(Platform& platform) {
  const Service t = Service::Terminal;

  // --- Lists and details ---------------------------------------------------------------
  // The teacher's and the parent's lists share the command; the parent's adds `studentid`.
  platform.registerCommand(t, "getMessageList",
                           requiring({"time", "type", "keyValue", "smsMessageType", "page", "pageSize"}, messageList));
  platform.registerCommand(
      t, "getOfficeMessageList",
      requiring({"time", "type", "keyValue", "smsMessageType", "page", "pageSize", "studentid"}, messageList));
  platform.registerCommand(t, "getMessageDetail", requiring({"id", "type", "smsMessageType"}, messageDetail));
  platform.registerCommand(t, "getMessageDetailNew", requiring({"id", "type", "smsMessageType"}, messageDetail));
  platform.registerCommand(t, "getOfficeMessageDetail",
                           requiring({"id", "type", "smsMessageType", "studentid"}, messageDetail));
  auto latest = [](const CommandRequest& r) {
    if (!isKindList(r.param("smsMessageType"))) return refusal("消息类型错误");
    kit::Json row =
        messageRow("1001", r.param("smsMessageType").substr(0, r.param("smsMessageType").find(',')), "201501");
    return success({{"data", std::move(row)}});
  };
  platform.registerCommand(t, "getTheLatestOneMessage", requiring({"smsMessageType", "studentid"}, latest));
  platform.registerCommand(t, "getTodayMessage", requiring({"smsMessageType", "studentid"}, latest));

  // --- Sending, attachments and votes -----------------------------------------------------
  platform.registerCommand(t, "sendMessage",
                           requiring({"smsMessageType", "classroomIds", "userIds", "messageContent", "picUrls",
                                      "voiceUrl", "timing", "voteJson", "voicenum", "subjectId"},
                                     [](const CommandRequest& r) {
                                       if (r.param("classroomIds").empty() && r.param("userIds").empty()) {
                                         return refusal("请选择接收人");
                                       }
                                       return success();
                                     }));
  platform.registerCommand(
      t, "sendOfficeMessage",
      requiring({"smsMessageType", "groupIds", "groupTypes", "userIds", "userGroupIds", "userGroupTypes",
                 "messageContent", "picUrls", "voiceUrl", "voicenum", "timing", "msgId"},
                [](const CommandRequest&) { return success(); }));
  platform.registerCommand(t, "sendMessageAttachment", [](const CommandRequest& r) {
    for (const UploadedFile& file : r.files) {
      if (file.name == "fileupload" && !file.data.empty()) {
        return success(
            {{"path", "/upload/message/" + StandinStore::randomToken().substr(0, 12) + "/" + file.fileName}});
      }
    }
    return refusal("没有上传文件");
  });
  platform.registerCommand(t, "sendVote", requiring({"id", "option", "studentid"}, [](const CommandRequest& r) {
                             if (r.param("option").empty()) return refusal("请选择投票选项");
                             return success();
                           }));

  // --- Managing messages and recipients ---------------------------------------------------
  platform.registerCommand(t, "deleteMessage", requiring({"id", "type", "smsMessageType"}, [](const CommandRequest& r) {
                             if (!isDigits(r.param("id"))) return refusal("消息不存在");
                             return success();
                           }));
  auto mark = [](const CommandRequest& r) {
    if (!isDigits(r.param("id"))) return refusal("消息不存在");
    return success();
  };
  platform.registerCommand(t, "messageRead", requiring({"id", "studentid"}, mark));
  platform.registerCommand(t, "messageReplied", requiring({"id", "studentid"}, mark));
  platform.registerCommand(t, "getMessageUnreadList", requiring({"id"}, memberStates));
  platform.registerCommand(t, "getMessageUnRePlyListNew", requiring({"id", "time"}, [](const CommandRequest& r) {
                             if (!messageIsMonth(r.param("time"))) return refusal("时间格式错误");
                             return memberStates(r);
                           }));
  platform.registerCommand(t, "getMessageUnRePlyList", requiring({"id"}, memberStates));
  auto groups = [](const CommandRequest&) {
    return list(kit::Json::array({{{"groupId", "11"}, {"groupName", "一年级一班"}, {"groupType", "1"}},
                                  {{"groupId", "12"}, {"groupName", "一年级二班"}, {"groupType", "1"}}}));
  };
  platform.registerCommand(t, "getHomeSchoolGroupInfo", groups);
  platform.registerCommand(t, "getOfficeGroupInfo", groups);
  platform.registerCommand(t, "getSubjectList", [](const CommandRequest&) {
    return list(kit::Json::array({{{"subjectId", "1"}, {"subjectName", "语文"}},
                                  {{"subjectId", "2"}, {"subjectName", "数学"}},
                                  {{"subjectId", "3"}, {"subjectName", "英语"}}}));
  });

  // --- Text templates ---------------------------------------------------------------------
  createTemplateTable(platform.store());
  platform.registerCommand(t, "userTemplateList", requiring({"page", "pageSize", "type"}, [](const CommandRequest& r) {
                             return templatePage(r, "%");
                           }));
  platform.registerCommand(t, "userTemplateSearch",
                           requiring({"keyword", "page", "pageSize", "type"}, [](const CommandRequest& r) {
                             return templatePage(r, containing(r.param("keyword")));
                           }));
  platform.registerCommand(
      t, "userTemplateSave", requiring({"title", "text", "type"}, [](const CommandRequest& r) {
        if (r.param("text").empty()) return refusal("模板内容不能为空");
        if (!r.store.execute("INSERT INTO standin_templates (userId, type, title, text) "
                             "VALUES (?, ?, ?, ?)",
                             {r.session->userId, r.param("type"), r.param("title"), r.param("text")})) {
          return refusal("保存失败");
        }
        return success({{"data", {{"id", std::to_string(r.store.lastInsertRowId())}}}});
      }));
  platform.registerCommand(t, "userTemplateDelete", requiring({"id"}, [](const CommandRequest& r) {
                             if (!isDigits(r.param("id"))) return refusal("模板不存在");
                             auto rows = r.store.query("SELECT id FROM standin_templates WHERE id = ? AND userId = ?",
                                                       {r.param("id"), r.session->userId});
                             if (rows.empty()) return refusal("模板不存在");
                             r.store.execute("DELETE FROM standin_templates WHERE id = ?", {r.param("id")});
                             return success();
                           }));
}

}  // namespace standin
