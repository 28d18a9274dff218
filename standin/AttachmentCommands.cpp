/*
 * Checks an uploaded chat picture or voice file, records its kind, name and size under the
 * session's user, and answers with the url and id that the new row's number gives.
 */
#include "standin/AttachmentCommands.h"

#include "standin/CatalogueReplies.h"
#include "standin/Directory.h"
#include "standin/Platform.h"

namespace standin {
namespace {

using namespace replies;

Reply upload(const CommandRequest& r) {
  const std::string kind = r.param("contentType");
  if (kind != "picture" && kind != "audio") return refusal("文件类型错误");
  const UploadedFile* file = nullptr;
  for (const UploadedFile& part : r.files) {
    // The loop runs on after a match, so of several parts named "file" the last is taken.
    if (part.name == "file") file = &part;
  }
  if (!file || file->data.empty()) return refusal("缺少文件");
  const std::string expected = kind == "picture" ? "image/jpg" : "audio/spx";
  if (file->contentType != expected) return refusal("文件类型错误");
  r.store.execute("INSERT INTO standin_attachments (userId, contentType, fileName, size) VALUES (?, ?, ?, ?)",
                  {r.session->userId, kind, file->fileName, static_cast<std::int64_t>(file->data.size())});
  // Read right after the insert, as it numbers the row just added: a picture in row 12 is answered
  // as "/attachment/12.jpg".
  std::string id = std::to_string(r.store.lastInsertRowId());
  return success({{"data", {{"url", "/attachment/" + id + (kind == "picture" ? ".jpg" : ".spx")}, {"id", id}}}});
}

}  // namespace

void installAttachmentCommands(Platform& platform) {
  directory::prepare(platform.store());
  platform.registerCommand(Service::ClassServer, "/attachment/upload", requiring({"token", "contentType"}, upload));
}

}  // namespace standin
