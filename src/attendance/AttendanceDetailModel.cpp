/*
 * Turns one pupil's dictionary into a shared record and cuts a clock or date text out of its
 * timestamps. The cutting goes by character position, so it relies on the "yyyy-MM-dd HH:mm:ss"
 * form.
 */
#include "attendance/AttendanceDetailModel.h"

#include "platform/DataBaseModel.h"

namespace hl {

std::shared_ptr<AttendanceDetailModel> AttendanceDetailModel::initWithData(const kit::Json& data) {
  auto model = std::make_shared<AttendanceDetailModel>();
  if (!data.is_object() || data.empty()) return model;
  auto text = [&](const char* key) { return DictStringForKey(data, key).value_or(""); };
  model->studentName = text("studentName");
  model->studentId = text("studentId");
  model->studentPic = text("studentPic");
  model->reason = text("reason");
  model->signTime = text("signTime");
  model->leaveTime = text("leaveTime");
  model->applyTime = text("applyTime");
  model->applyId = text("applyId");
  model->state = text("state");
  model->isConfirm = text("isConfirm");
  return model;
}

std::string AttendanceDetailModel::signClock() const {
  const std::string time = signTime.value_or("");
  // substr throws when the start lies beyond the end, so a short or missing time yields ""
  // instead. "2015-04-07 08:21:05" gives "08:21".
  return time.size() > 11 ? time.substr(11, 5) : std::string();
}

std::string AttendanceDetailModel::applyDay() const { return applyTime.value_or("").substr(0, 10); }

}  // namespace hl
