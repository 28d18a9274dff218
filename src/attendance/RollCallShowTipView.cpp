#include "attendance/RollCallShowTipView.h"

#include <string>

#include "kit/ui/Image.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

std::shared_ptr<kit::Button> rollCallTipButton(const kit::Rect& frame, const char* title) {
  auto button = std::make_shared<kit::Button>(frame);
  button->setTitle(title);
  button->setTitleColor(Expanded::colorWithHexString("#2cc5fe").value_or(kit::Color::black()));
  button->setBackgroundImage(kit::Image::named("今日考勤4"));
  button->titleLabel()->setFont(kit::Font::system(14));
  return button;
}

}  // namespace

RollCallShowTipView::RollCallShowTipView(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::rgb255(248, 248, 240));
  const double w = frame.width();
  m_background = std::make_shared<kit::ImageView>(kit::Rect(0, 0, w, frame.height()));
  m_background->setImage(kit::Image::named("reviewInfoBg"));
  addSubview(m_background);
  m_num = std::make_shared<kit::Label>(kit::Rect(w / 2 - 40, 10, 80, 30));
  m_num->setTextAlignment(kit::TextAlignment::Center);
  m_num->setFont(kit::Font::boldSystem(24));
  m_num->setTextColor(Expanded::colorWithHexString("#00ab4a").value_or(kit::Color::black()));
  m_num->setBackgroundColor(kit::Color::clear());
  m_num->setText("0");
  m_num->setHidden(true);
  addSubview(m_num);
  const double bw = (w - 40) / 3;
  m_checkBtn = rollCallTipButton(kit::Rect(10, 60, bw, 36), "查看已选");
  m_sendBtn = rollCallTipButton(kit::Rect(20 + bw, 60, bw, 36), "发送点名");
  m_historyBtn = rollCallTipButton(kit::Rect(30 + 2 * bw, 60, bw, 36), "点名记录");
  for (const auto& b : {m_checkBtn, m_sendBtn, m_historyBtn}) addSubview(b);
  m_checkBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { checkInfoBtnClcikde(); });
  m_sendBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { sendBtn(); });
  m_historyBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { checkHistoryBtnClicked(); });
}

void RollCallShowTipView::refreshView(int count) {
  m_num->setText(std::to_string(count));
  m_num->setHidden(count == 0);
}

void RollCallShowTipView::checkInfoBtnClcikde() {
  if (auto delegate = m_delegate.lock()) delegate->OnCheckSelectedStudentsInfo();
}

void RollCallShowTipView::sendBtn() {
  if (auto delegate = m_delegate.lock()) delegate->OnSendRollcall();
}

void RollCallShowTipView::checkHistoryBtnClicked() {
  if (auto delegate = m_delegate.lock()) delegate->OnCheckHistory();
}

}  // namespace hl
