#pragma once
// Small helpers for the stand-in's command handlers: the platform's answers
// (success with `ret` 0, refusals with `ret` 1 and a text) and the check that a
// form carries every key its command needs. A key must be present; an empty value
// is a value (the app sends empty texts, never leaves keys out). Pure functions;
// handlers call them on the servers' threads.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Json.h"
#include "standin/Platform.h"

namespace standin::replies {

// {"ret": 0, "result": 1, "msg": "成功"} with the given top-level keys merged in.
Reply success(kit::Json extra = kit::Json::object());
// A success whose `data` is the list, with its size under `count`.
Reply list(kit::Json items, kit::Json extra = kit::Json::object());
// {"ret": 1, "result": 0, "msg": text}.
Reply refusal(const std::string& text);
// The card check-in commands' refusal: the text under `desc`, not `msg`.
Reply checkInRefusal(const std::string& text);

// The refusal for the first key of `keys` that the request lacks, if any.
std::optional<Reply> missingKey(const CommandRequest& request, std::initializer_list<std::string_view> keys);

// A handler that refuses a form without all of `keys` and otherwise answers with
// `answer`.
Handler requiring(std::initializer_list<std::string_view> keys, Handler answer);

// Whether the request came to the client address (the path names the command) or
// to the terminal address (the form names it).
bool atClientAddress(const CommandRequest& request);

// The text is all decimal digits (and not empty).
bool isDigits(std::string_view text);

}  // namespace standin::replies
