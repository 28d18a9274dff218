#include "attendance/RollCallAnswers.h"

#include "platform/DecodeFromDict.h"

// The answer objects alone (no request manager), so that the fuzz targets can link them.
namespace hl {
namespace {

// The envelope's `data` when it is a dictionary, else an empty one.
const kit::Json& rollCallAnswerObject(const kit::Json& envelope) {
  static const kit::Json empty = kit::Json::object();
  const kit::Json* data = DecodeFromDict::objectFrom(envelope, "data");
  return data && data->is_object() ? *data : empty;
}

}  // namespace

SendPicRet SendPicRet::fromDict(const kit::Json& envelope) {
  SendPicRet out;
  out.readRetAndMsg(envelope);
  out.path = DecodeFromDict::fromDict(envelope, "path");
  return out;
}

CreateKaoqinRet CreateKaoqinRet::fromDict(const kit::Json& envelope) {
  CreateKaoqinRet out;
  out.readRetAndMsg(envelope);
  return out;
}

GetKaoqinByDateRet GetKaoqinByDateRet::fromDict(const kit::Json& envelope) {
  GetKaoqinByDateRet out;
  out.readRetAndMsg(envelope);
  out.data = RollCallDayInfo::fromDict(rollCallAnswerObject(envelope));
  return out;
}

GetKaoqinMembersRet GetKaoqinMembersRet::fromDict(const kit::Json& envelope) {
  GetKaoqinMembersRet out;
  out.readRetAndMsg(envelope);
  out.data = rollCallStudentsFrom(envelope, "data");
  return out;
}

GetKaoqinByMonthRet GetKaoqinByMonthRet::fromDict(const kit::Json& envelope) {
  GetKaoqinByMonthRet out;
  out.readRetAndMsg(envelope);
  out.data = RollCallMonthInfo::fromDict(rollCallAnswerObject(envelope));
  return out;
}

}  // namespace hl
