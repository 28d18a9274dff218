#pragma once
// An activity of the platform: its id, picture, page address, how the page loads
// ("1": the signed page request), title and state ("0" ended, "1" running, "2" not
// started). A plain record; every field a text, "" when the answer has none.
//
// Also the answer of "getActivityList": `ret`, `msg` and the activities of `data`.
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace hl {

struct ActivityInfo {
  std::string activityid;    // "id"
  std::string url;           // "url": the picture
  std::string action;        // "action": the page address
  std::string monitorParam;  // "monitorParam"
  std::string title;         // "title"
  std::string timeout;       // "timeout": the state

  // Each field from its key; a missing key, a null or an argument that is no
  // dictionary gives "".
  static ActivityInfo fromDict(const kit::Json& dictionary);
};

struct GetActivityListRet {
  std::string ret;
  std::string msg;
  std::vector<ActivityInfo> data;

  // "ret" and "msg" as texts; one activity per element of "data" when it is a list,
  // else none.
  static GetActivityListRet fromDict(const kit::Json& answer);
};

}  // namespace hl
