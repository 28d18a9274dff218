/*
 * Sets the homework composer's two type fields on construction, titles the screen after the base
 * has loaded, and supplies CommentListViewController as the history list.
 */
#include "messages/SendCommentViewController.h"

#include "messages/CommentListViewController.h"

namespace hl {

SendCommentViewController::SendCommentViewController() {
  smsMessageTypeStr = "3";
  sendTypeStr = "DP";
}

void SendCommentViewController::viewDidLoad() {
  HomeworkViewController::viewDidLoad();
  setTitle(kTitle);
}

std::shared_ptr<kit::ViewController> SendCommentViewController::makeHistoryList() {
  return std::make_shared<CommentListViewController>();
}

}  // namespace hl
