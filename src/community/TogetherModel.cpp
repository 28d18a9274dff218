/*
 * Turns the raw answer of the article list into plain records, one TogetherModel per entry, or
 * into a text to show when the answer reports a failure.
 */
#include "community/TogetherModel.h"

#include "platform/DataBaseModel.h"

namespace hl {
namespace {

std::string togetherText(const kit::Json& dictionary, const char* key) {
  return DictStringForKey(dictionary, key).value_or(std::string());
}

}  // namespace

TogetherModel TogetherModel::fromArticle(const kit::Json& article) {
  TogetherModel model;
  model.headerStr = togetherText(article, "imagePath");
  const std::string recommendAt = togetherText(article, "recommendAt");
  // With no space, find returns npos and substr keeps the whole text: "1-31 09:30" gives "1-31",
  // and "" stays "".
  model.timeStr = recommendAt.substr(0, recommendAt.find(' '));
  model.titleStr = togetherText(article, "title");
  model.detailStr = togetherText(article, "content");
  model.idStr = togetherText(article, "id");
  return model;
}

namespace community {

TogetherArticles readTogetherArticles(const kit::Json& answer) {
  TogetherArticles read;
  // Success is a "code" of 0, as a number or a text; any other code, or none, failed.
  const std::optional<std::string> code = DictStringForKey(answer, "code");
  if (code != "0") {
    read.failureText = togetherText(answer, "msg");
    if (read.failureText.empty()) read.failureText = "请求失败";
    return read;
  }
  read.succeeded = true;
  // A missing list is still a success, with no articles, so the caller can tell an empty answer
  // from a failed one.
  if (const kit::Json* articles = DictArrayForKey(answer, "articles")) {
    for (const kit::Json& article : *articles) read.articles.push_back(TogetherModel::fromArticle(article));
  }
  return read;
}

}  // namespace community
}  // namespace hl
