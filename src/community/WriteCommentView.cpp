#include "community/WriteCommentView.h"

#include "ui/UIColorExpanded.h"

namespace hl {

std::shared_ptr<WriteCommentView> WriteCommentView::initWithFrameForPhoto(const kit::Rect& frame) {
  auto bar = std::make_shared<WriteCommentView>(frame);
  bar->setBackgroundColor(Expanded::colorWithHexString("#F8F8F8").value_or(kit::Color::whiteColor()));
  const double inputHeight = frame.height() - 20;
  bar->m_inputTextView = std::make_shared<kit::TextView>(kit::Rect(10, 10, frame.width() - 20, inputHeight));
  bar->m_inputTextView->setFont(kit::Font::system(18));
  bar->m_inputTextView->setReturnKeyType(kit::ReturnKeyType::Send);
  bar->m_inputTextView->setBorderWidth(0.5);
  bar->m_inputTextView->setBorderColor(Expanded::colorWithHexString("#CCCCCC").value_or(kit::Color::black()));
  bar->m_inputTextView->setCornerRadius(4);
  bar->addSubview(bar->m_inputTextView);
  bar->m_writeCommentLabel = std::make_shared<kit::Label>(kit::Rect(16, 10, frame.width() - 32, inputHeight));
  bar->m_writeCommentLabel->setText("写评论");
  bar->m_writeCommentLabel->setTextColor(Expanded::colorWithHexString("#666666").value_or(kit::Color::black()));
  bar->m_writeCommentLabel->setFont(kit::Font::system(16));
  bar->m_writeCommentLabel->setUserInteractionEnabled(false);
  bar->addSubview(bar->m_writeCommentLabel);
  return bar;
}

}  // namespace hl
