/*
 * Reads one leave request's JSON dictionary into a LeaveManageModel, every field as text.
 */
#include "attendance/LeaveManageModel.h"

#include "platform/DataBaseModel.h"

namespace hl {

LeaveManageModel LeaveManageModel::initWithData(const kit::Json& data) {
  LeaveManageModel model;
  if (!data.is_object() || data.empty()) return model;
  // A failed read becomes "" for that field alone, so one bad value does not cost the request its
  // other fields.
  auto text = [&](const char* key) { return DictStringForKey(data, key).value_or(""); };
  model.headImageUrl = text("headImageUrl");
  model.applyId = text("id");
  model.leaveState = text("leaveState");
  model.leaveFromDate = text("leaveFromDate");
  model.leaveToDate = text("leaveToDate");
  model.studentName = text("studentName");
  model.reason = text("reason");
  return model;
}

}  // namespace hl
