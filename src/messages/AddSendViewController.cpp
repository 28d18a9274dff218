/*
 * Builds a full-screen menu of four icon buttons and a back bar and routes their taps. viewDidLoad
 * computes the grid from the screen size, has addSendKindButton fill the view members, and ties
 * each button to a member function through one shared wrapper. A kind's action informs the
 * delegate, if one is still alive, and then calls close, which chooses the way out by how the menu
 * was shown.
 */
#include "messages/AddSendViewController.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace hl {
namespace {

// One kind button at `frame` with its 60-point icon above its centred label.
void addSendKindButton(const kit::Rect& frame, const char* image, const char* text, std::shared_ptr<kit::Button>& button,
                       std::shared_ptr<kit::ImageView>& icon, std::shared_ptr<kit::Label>& label) {
  // button, icon and label are references to the caller's members and are replaced here. The icon
  // and label become children of the button, so placing the button places all three.
  button = std::make_shared<kit::Button>(frame, kit::ButtonType::Custom);
  const double side = AddSendViewController::kIconSide;
  icon = std::make_shared<kit::ImageView>(kit::Rect((frame.width() - side) / 2, 15, side, side));
  icon->setImage(kit::Image::named(image));
  button->addSubview(icon);
  // The icon ends at 15 + 60 = 75, so the label spans 80 to 100 and leaves 10 points free in a
  // button 110 high.
  label = std::make_shared<kit::Label>(kit::Rect(0, icon->frame().maxY() + 5, frame.width(), 20));
  label->setText(text);
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setTextColor(kit::Color::whiteColor());
  button->addSubview(label);
}

}  // namespace

void AddSendViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width();
  const double H = screen.height();
  if (navigationBG) navigationBG->setHidden(true);
  view()->setBackgroundColor(kit::Color::clear());
  auto background = std::make_shared<kit::ImageView>(screen);
  background->setImage(kit::Image::named("send_home_and_school_bg.jpg"));
  // Added before the buttons, so the picture lies behind them.
  view()->addSubview(background);

  // The menu owns its buttons and the buttons own these closures; a strong pointer here would form
  // a cycle that keeps the menu alive for good.
  std::weak_ptr<AddSendViewController> weak = std::static_pointer_cast<AddSendViewController>(shared_from_this());
  // Adapts an action taking a Button to the event's Control argument. The locked pointer also
  // keeps the menu alive until the action returns, even when close drops the last other reference.
  // A tap after the menu is gone does nothing.
  auto on = [weak](void (AddSendViewController::*action)(kit::Button&)) {
    return [weak, action](kit::Control& control) {
      auto menu = weak.lock();
      auto* button = dynamic_cast<kit::Button*>(&control);
      if (menu && button) ((*menu).*action)(*button);
    };
  };

  backPreviousView = std::make_shared<kit::Button>(kit::Rect(0, H - 50, W, 50), kit::ButtonType::Custom);
  backPreviousView->setImage(kit::Image::named("Add_Send_Back_Btn_Image"));
  backPreviousView->addAction(kit::controlEvent::TouchUpInside, on(&AddSendViewController::backPreviousViewAction));
  view()->addSubview(backPreviousView);

  // Three equal columns between 15-point margins: on a 320-point screen each is about 96.7 wide,
  // starting at 15, 111.7 and 208.3 and ending at 305.
  const double width = (W - 30) / 3;
  // 290 is two rows of 110, the 10 between them, 10 below and the 50-point bar. With H at 568 the
  // rows run 278 to 388 and 398 to 508, and the bar starts at 518.
  const double top = H - 290;
  addSendKindButton(kit::Rect(15, top, width, kButtonHeight), "Add_Send_Homework_Image", "作业", sendHomeworkBtn,
                    sendHomeworkImage, sendHomeworkLabel);
  addSendKindButton(kit::Rect(15 + width, top, width, kButtonHeight), "Add_Send_Notification_Image", "通知",
                    sendNotificationBtn, sendNotificationImage, sendNotificationLabel);
  addSendKindButton(kit::Rect(15 + 2 * width, top, width, kButtonHeight), "Add_Send_Comment_Image", "点评",
                    sendCommentBtn, sendCommentImage, sendCommentLabel);
  addSendKindButton(kit::Rect(15, top + kButtonHeight + 10, width, kButtonHeight), "Add_Send_Ofiice_Message_Image",
                    "办公短信", sendOfficeMessageBtn, sendOfficeMessageImage, sendOfficeMessageLabel);
  sendHomeworkBtn->addAction(kit::controlEvent::TouchUpInside, on(&AddSendViewController::sendHomeworkBtnAction));
  sendNotificationBtn->addAction(kit::controlEvent::TouchUpInside,
                                 on(&AddSendViewController::sendNotificationBtnAction));
  sendCommentBtn->addAction(kit::controlEvent::TouchUpInside, on(&AddSendViewController::sendCommentBtnAction));
  sendOfficeMessageBtn->addAction(kit::controlEvent::TouchUpInside,
                                  on(&AddSendViewController::sendOfficeMessageBtnAction));
  for (const auto& button : {sendHomeworkBtn, sendNotificationBtn, sendCommentBtn, sendOfficeMessageBtn}) {
    view()->addSubview(button);
  }
}

void AddSendViewController::sendHomeworkBtnAction(kit::Button&) {
  // The delegate is told while the menu is still in place. The menu then closes without animation,
  // even when no delegate is set; the other three kinds follow the same order.
  if (auto target = delegate.lock()) target->sendHomeworkBtnActionDelegate(*this);
  close(false);
}

void AddSendViewController::sendNotificationBtnAction(kit::Button&) {
  if (auto target = delegate.lock()) target->sendNotificationBtnActionDelegate(*this);
  close(false);
}

void AddSendViewController::sendCommentBtnAction(kit::Button&) {
  if (auto target = delegate.lock()) target->sendCommentBtnActionDelegate(*this);
  close(false);
}

void AddSendViewController::sendOfficeMessageBtnAction(kit::Button&) {
  if (auto target = delegate.lock()) target->sendOfficeMessageBtnActionDelegate(*this);
  close(false);
}

void AddSendViewController::backPreviousViewAction(kit::Button&) { close(true); }

// A presenter takes precedence over a navigation stack; with neither, the call has no effect.
void AddSendViewController::close(bool animated) {
  // The presenting screen closes what it presented; a menu shown otherwise (the
  // developer menu pushes it) leaves its navigation stack.
  if (auto presenting = presentingViewController()) {
    presenting->dismissViewController(animated);
  } else if (auto navigation = navigationController()) {
    navigation->popViewController(animated);
  }
}

}  // namespace hl
