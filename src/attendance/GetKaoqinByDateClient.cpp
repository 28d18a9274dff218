#include "attendance/GetKaoqinByDateClient.h"

#include "platform/HttpConnctionManager.h"

namespace hl {

GetKaoqinByDateRet GetKaoqinByDateRet::fromDict(const kit::Json& envelope) {
  GetKaoqinByDateRet out;
  out.readRetAndMsg(envelope);
  if (const kit::Json* data = DecodeFromDict::objectFrom(envelope, "data")) out.data = *data;
  return out;
}

void GetKaoqinByDateClient::getKaoqin(const std::string& classId, const std::string& date,
                                      std::function<void(const GetKaoqinByDateRet&)> success, FailureBlock failure) {
  HttpConnctionManager::sharedInstance().getKaoqinByDate(classId, date,
                                                         answerTo<GetKaoqinByDateRet>(std::move(success)),
                                                         failureTo(std::move(failure)));
}

}  // namespace hl
