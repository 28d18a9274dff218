#pragma once
// One article of the content server's article list: picture, title, summary, the
// date of its recommendation and its id. A plain record; every field a text, "" when
// the answer has none. Also the reading of the list's answer.
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace hl {

struct TogetherModel {
  std::string headerStr;  // "imagePath"
  std::string titleStr;   // "title"
  std::string detailStr;  // "content"
  std::string timeStr;    // "recommendAt" up to its first space
  std::string idStr;      // "id"

  static TogetherModel fromArticle(const kit::Json& article);
};

namespace community {

// The article list's answer read: nullopt when it failed (no "code", or a "code"
// other than 0, number or text), with the text to show ("msg", else "请求失败");
// else the articles in answer order.
struct TogetherArticles {
  bool succeeded = false;
  std::string failureText;
  std::vector<TogetherModel> articles;
};
TogetherArticles readTogetherArticles(const kit::Json& answer);

}  // namespace community
}  // namespace hl
