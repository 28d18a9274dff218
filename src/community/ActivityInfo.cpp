/*
 * Turns the platform's activity JSON into plain text records; the list reader takes the two status
 * texts and passes each element of "data" to the reader of a single activity.
 */
#include "community/ActivityInfo.h"

#include "platform/DataBaseModel.h"

namespace hl {
namespace {

std::string activityInfoText(const kit::Json& dictionary, const char* key) {
  return DictStringForKey(dictionary, key).value_or(std::string());
}

}  // namespace

ActivityInfo ActivityInfo::fromDict(const kit::Json& dictionary) {
  ActivityInfo info;
  info.activityid = activityInfoText(dictionary, "id");
  info.url = activityInfoText(dictionary, "url");
  info.action = activityInfoText(dictionary, "action");
  info.monitorParam = activityInfoText(dictionary, "monitorParam");
  info.title = activityInfoText(dictionary, "title");
  info.timeout = activityInfoText(dictionary, "timeout");
  return info;
}

GetActivityListRet GetActivityListRet::fromDict(const kit::Json& answer) {
  GetActivityListRet ret;
  ret.ret = activityInfoText(answer, "ret");
  ret.msg = activityInfoText(answer, "msg");
  if (const kit::Json* data = DictArrayForKey(answer, "data")) {
    // An element that is no dictionary still adds a record, with all its texts empty, so the
    // number of records equals the number of elements in the answer.
    for (const kit::Json& element : *data) ret.data.push_back(ActivityInfo::fromDict(element));
  }
  return ret;
}

}  // namespace hl
