/*
 * Sends the detail request only while isRequest is set, clearing it first, and gives pictures a
 * row only when the loaded detail has some.
 */
#include "messages/PHomeworkDetailViewController.h"

namespace hl {

void PHomeworkDetailViewController::viewWillAppear(bool animated) {
  ParentMessageDetailViewController::viewWillAppear(animated);
  if (!isRequest) return;
  isRequest = false;
  requestDetail();
}

bool PHomeworkDetailViewController::showsPictureRow() const {
  const auto& detail = messageDetailHomeAndSchoolDto();
  return detail && !detail->msgAttachmentPicture.empty();
}

}  // namespace hl
