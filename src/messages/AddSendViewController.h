#pragma once
// The teacher's send menu: a full-screen picture with one button per message kind
// (homework, notice, comment, office message) and a back bar along the bottom. A tap
// on a kind tells the delegate which kind was chosen (the tab bar opens that
// mailbox) and closes the menu; the back bar closes it. Nothing in the app presents
// it; the developer menu lists it.
//
// Owned by whoever presents it. Main thread only.
#include <memory>

#include "app/BaseViewController.h"

namespace hl {

class AddSendViewController;

// Told the chosen kind; the menu (and through it the tapped button) is the argument.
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
  static constexpr double kIconSide = 60;
  static constexpr double kButtonHeight = 110;

  AddSendViewController() = default;

  // The picture, the four kind buttons and the back bar; the frame's bar hidden.
  void viewDidLoad() override;

  // --- Actions: the delegate first (when set), then the menu closes at once -------------------
  void sendHomeworkBtnAction(kit::Button& sender);
  void sendNotificationBtnAction(kit::Button& sender);
  void sendCommentBtnAction(kit::Button& sender);
  void sendOfficeMessageBtnAction(kit::Button& sender);
  // Closes the menu, animated.
  void backPreviousViewAction(kit::Button& sender);

  // --- Views, made in viewDidLoad ---------------------------------------------------------------
  std::shared_ptr<kit::Button> sendHomeworkBtn, sendNotificationBtn, sendCommentBtn, sendOfficeMessageBtn;
  std::shared_ptr<kit::ImageView> sendHomeworkImage, sendNotificationImage, sendCommentImage, sendOfficeMessageImage;
  std::shared_ptr<kit::Label> sendHomeworkLabel, sendNotificationLabel, sendCommentLabel, sendOfficeMessageLabel;
  std::shared_ptr<kit::Button> backPreviousView;

  std::weak_ptr<BaseViewControllerDelegate> mDelegate;  // stored only
  std::weak_ptr<AddSendViewControllerDelegate> delegate;

 private:
  void close(bool animated);
};

}  // namespace hl
