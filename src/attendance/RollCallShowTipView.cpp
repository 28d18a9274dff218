/*
 * Lays out the roll call's bottom bar once, in the constructor, and passes its taps on to the
 * screen. The number and the send button take their y from the view above them, so the order of
 * creation matters and a changed height moves what follows. Each tap ends in a method that locks
 * the weak delegate and makes one call on it.
 */
#include "attendance/RollCallShowTipView.h"

#include <string>

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl {

RollCallShowTipView::RollCallShowTipView(const kit::Rect& frame) : kit::View(frame) {
  const double w = frame.width();
  const double h = frame.height();
  setBackgroundColor(kit::Color::whiteColor());

  m_background = std::make_shared<kit::ImageView>(
      kit::Rect(10, 0, kit::Screen::mainBounds().width() - 20, kPanelHeight));
  m_background->setImage(kit::Image::named("rollcallBg"));
  m_background->setUserInteractionEnabled(true);
  addSubview(m_background);

  // The picture starts 10 points in, so the 10 taken off x centres the button on the whole view:
  // for w = 320, x is 114.5 in the picture and 124.5 in the view, whose middle is 160.
  m_checkButton = std::make_shared<kit::Button>(kit::Rect((w - 71) / 2 - 10, 8, 71, 25));
  m_checkButton->setBackgroundImage(kit::Image::named("checkSign"));
  m_checkButton->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { checkInfoBtnClcikde(); });
  m_background->addSubview(m_checkButton);

  m_num = std::make_shared<kit::Label>(kit::Rect(-10, m_checkButton->frame().maxY(), w, 50));
  m_num->setBackgroundColor(kit::Color::clear());
  m_num->setTextAlignment(kit::TextAlignment::Center);
  m_num->setTextColor(kit::Color::rgba(1, 0, 0));
  m_num->setFont(kit::Font::system(50));
  m_num->setHidden(true);
  // Not seen, because refreshView sets another text before it shows the label.
  m_num->setText("12");
  m_background->addSubview(m_num);

  m_sendButton = std::make_shared<kit::Button>(kit::Rect((w - 60) / 2 - 10, m_num->frame().maxY() + 20, 60, 60));
  m_sendButton->setBackgroundImage(kit::Image::named("rollcall_sendBg"));
  m_sendButton->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { sendBtn(); });
  m_background->addSubview(m_sendButton);

  m_historyButton = std::make_shared<kit::Button>(kit::Rect(233, h / 2 + 20, 87, 25));
  m_historyButton->setTitle(kHistoryTitle);
  m_historyButton->setTitleColor(kit::Color::whiteColor());
  m_historyButton->titleLabel()->setFont(kit::Font::system(12));
  m_historyButton->setTitleEdgeInsets({-2, 3, 0, 0});
  m_historyButton->setBackgroundImage(kit::Image::named("rollcall_history"));
  m_historyButton->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { checkHistoryBtnClicked(); });
  addSubview(m_historyButton);
}

void RollCallShowTipView::refreshView(int number) {
  if (number == 0) {
    m_num->setHidden(true);
    return;
  }
  m_num->setText(std::to_string(number));
  m_num->setHidden(false);
}

void RollCallShowTipView::checkInfoBtnClcikde() {
  // The lock holds the delegate for the length of the call; once the delegate is gone the tap does
  // nothing.
  if (auto delegate = m_delegate.lock()) delegate->OnCheckSelectedStudentsInfo();
}

void RollCallShowTipView::sendBtn() {
  if (auto delegate = m_delegate.lock()) delegate->OnSendRollcall();
}

void RollCallShowTipView::checkHistoryBtnClicked() {
  if (auto delegate = m_delegate.lock()) delegate->OnCheckHistory();
}

}  // namespace hl
