/*
 * Supplies the two screens the inherited mailbox opens: a comment's detail, which gets just the
 * row's mark id (empty text when unset), and a new composer.
 */
#include "messages/CommentListViewController.h"

#include "messages/CommentDetailInfoViewController.h"
#include "messages/SendCommentViewController.h"

namespace hl {

std::shared_ptr<kit::ViewController> CommentListViewController::makeDetail(const HomeworkListOutboxListDTO& item) {
  auto detail = std::make_shared<CommentDetailInfoViewController>();
  detail->setDataMarkId(item.dataMarkId.value_or(""));
  return detail;
}

std::shared_ptr<kit::ViewController> CommentListViewController::makeComposer() {
  return std::make_shared<SendCommentViewController>();
}

}  // namespace hl
