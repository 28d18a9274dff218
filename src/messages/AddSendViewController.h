#pragma once
// The teacher's send menu: one button per message kind (homework, notice, comment,
// office message); a tap tells the delegate which kind was chosen. For now it is
// what the main tab bar needs: the menu and its delegate protocol. The buttons
// come with the home-school messages' own work.
//
// Owned by whoever presents it. Main thread only.
#include <memory>

#include "app/BaseViewController.h"

namespace hl {

class AddSendViewController;

class AddSendViewControllerDelegate {
 public:
  virtual ~AddSendViewControllerDelegate() = default;
  virtual void sendHomeworkBtnActionDelegate(AddSendViewController& menu) { (void)menu; }
  virtual void sendNotificationBtnActionDelegate(AddSendViewController& menu) { (void)menu; }
  virtual void sendCommentBtnActionDelegate(AddSendViewController& menu) { (void)menu; }
  virtual void sendOfficeMessageBtnActionDelegate(AddSendViewController& menu) { (void)menu; }
};

class AddSendViewController : public BaseViewController {
 public:
  AddSendViewController() = default;

  std::weak_ptr<AddSendViewControllerDelegate> delegate;
};

}  // namespace hl
