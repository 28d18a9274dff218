/*
 * Builds the JSON answers that command handlers return and wraps handlers so that a form lacking a
 * key is refused before the handler runs. list() goes through success(), so both share one
 * envelope.
 */
#include "standin/CatalogueReplies.h"

#include <vector>

namespace standin::replies {

Reply success(kit::Json extra) {
  kit::Json envelope = {{"ret", 0}, {"result", 1}, {"msg", "成功"}};
  if (extra.is_object()) {
    // A key in `extra` replaces the envelope's own: {"msg": "x"} changes the text while `ret`
    // stays 0.
    for (auto it = extra.begin(); it != extra.end(); ++it) envelope[it.key()] = it.value();
  }
  return Reply(std::move(envelope));
}

Reply list(kit::Json items, kit::Json extra) {
  if (!items.is_array()) items = kit::Json::array();
  if (!extra.is_object()) extra = kit::Json::object();
  // The size is read before the move empties `items`. A `count` or `data` the caller put in
  // `extra` is overwritten.
  extra["count"] = items.size();
  extra["data"] = std::move(items);
  return success(std::move(extra));
}

Reply refusal(const std::string& text) { return Reply(kit::Json{{"ret", 1}, {"result", 0}, {"msg", text}}); }

Reply checkInRefusal(const std::string& text) { return Reply(kit::Json{{"ret", 1}, {"desc", text}}); }

std::optional<Reply> missingKey(const CommandRequest& request, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (!request.params.contains(std::string(key))) return refusal("缺少参数" + std::string(key));
  }
  return std::nullopt;
}

Handler requiring(std::initializer_list<std::string_view> keys, Handler answer) {
  // The returned handler outlives this call but the list's backing array does not, so the keys are
  // copied into strings the handler owns.
  std::vector<std::string> needed(keys.begin(), keys.end());
  return [needed = std::move(needed), answer = std::move(answer)](const CommandRequest& request) {
    for (const std::string& key : needed) {
      if (!request.params.contains(key)) return refusal("缺少参数" + key);
    }
    return answer(request);
  };
}

bool atClientAddress(const CommandRequest& request) { return request.path != "/marlipo/api/terminal"; }

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace standin::replies
