/*
 * Hands the class id and the day unchanged to the shared request manager. answerTo wraps the
 * success block so that it receives a GetKaoqinByDateRet, and failureTo wraps the failure block.
 */
#include "attendance/GetKaoqinByDateClient.h"

#include "platform/HttpConnctionManager.h"

namespace hl {

void GetKaoqinByDateClient::getKaoqin(const std::string& classId, const std::string& date,
                                      std::function<void(const GetKaoqinByDateRet&)> success, FailureBlock failure) {
  HttpConnctionManager::sharedInstance().getKaoqinByDate(classId, date,
                                                         answerTo<GetKaoqinByDateRet>(std::move(success)),
                                                         failureTo(std::move(failure)));
}

}  // namespace hl
