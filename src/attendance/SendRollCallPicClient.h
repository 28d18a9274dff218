#pragma once
// The request pair that uploads the roll call's class photo ("sendMessageAttachment"):
// the picture goes as JPEG at quality 0.2, encoded once here. Main thread only.
#include <functional>

#include "attendance/RollCallAnswers.h"
#include "kit/ui/Image.h"
#include "platform/RequestPair.h"

namespace hl {

class SendRollCallPicClient : public RequestClient<SendRollCallPicClient> {
 public:
  // The JPEG quality of the roll-call photo.
  static constexpr double kPhotoJpegQuality = 0.2;

  void sendPic(const kit::ImagePtr& picture, std::function<void(const SendPicRet&)> success, FailureBlock failure);

 private:
  friend RequestClient;
  SendRollCallPicClient() = default;
};

}  // namespace hl
