// The roll call's request clients: each hands its values to the request manager and
// turns the decoded answer into its answer object.
#include "attendance/CreateKaoqinClient.h"
#include "attendance/GetKaoqinByMonthClient.h"
#include "attendance/GetKaoqinMembersClient.h"
#include "attendance/SendRollCallPicClient.h"
#include "kit/image/Images.h"
#include "platform/HttpConnctionManager.h"

namespace hl {

// The two callbacks are moved into adapters, so they are spent once this returns. `success` also
// gets answers the server refused, so callers must test `ret` before using `data`.
void GetKaoqinMembersClient::getKaoqin(const std::string& classId, const std::string& date,
                                       std::function<void(const GetKaoqinMembersRet&)> success,
                                       FailureBlock failure) {
  HttpConnctionManager::sharedInstance().getKaoqinMembers(classId, date,
                                                          answerTo<GetKaoqinMembersRet>(std::move(success)),
                                                          failureTo(std::move(failure)));
}

// All seven values are plain strings passed on by position, so two swapped arguments still compile
// and would only show up as wrong attendance data. Keep this order equal to the request manager's.
void CreateKaoqinClient::createKaoqin(const std::string& classId, const std::string& fileupload,
                                      const std::string& displayKqCount, const std::string& displayKqQj,
                                      const std::string& displayKqQq, const std::string& date,
                                      const std::string& data, std::function<void(const CreateKaoqinRet&)> success,
                                      FailureBlock failure) {
  HttpConnctionManager::sharedInstance().createKaoqin(classId, fileupload, displayKqCount, displayKqQj, displayKqQq,
                                                      date, data, answerTo<CreateKaoqinRet>(std::move(success)),
                                                      failureTo(std::move(failure)));
}

void SendRollCallPicClient::sendPic(const kit::ImagePtr& picture, std::function<void(const SendPicRet&)> success,
                                    FailureBlock failure) {
  // Stays empty when there is no picture. The request goes out all the same, so a caller that
  // wants no upload for a null picture must test it beforehand, as the photo page does.
  std::optional<std::string> jpeg;
  // Encoding runs here on the calling thread, before the request starts, so only the bytes are
  // handed on and the image itself isn't needed afterwards.
  if (picture) jpeg = kit::image::jpegRepresentation(*picture, kPhotoJpegQuality);
  HttpConnctionManager::sharedInstance().sendMessageAttachment(jpeg, answerTo<SendPicRet>(std::move(success)),
                                                               failureTo(std::move(failure)));
}

// A `data` that is missing or not a dictionary is read as an empty one, so `success` still
// receives a month record.
void GetKaoqinByMonthClient::getKaoqin(const std::string& classId, const std::string& month,
                                       std::function<void(const GetKaoqinByMonthRet&)> success,
                                       FailureBlock failure) {
  HttpConnctionManager::sharedInstance().getKaoqinByMonth(classId, month,
                                                          answerTo<GetKaoqinByMonthRet>(std::move(success)),
                                                          failureTo(std::move(failure)));
}

}  // namespace hl
