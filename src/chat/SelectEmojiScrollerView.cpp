#include "chat/SelectEmojiScrollerView.h"

#include <algorithm>

#include "chat/InputContentInChatViewManger.h"
#include "kit/foundation/Dispatch.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl {

SelectEmojiScrollerView::SelectEmojiScrollerView(const kit::Rect& frame) : kit::ScrollView(frame) {
  setBackgroundColor(kit::Color::rgb255(228, 235, 232));
  const auto& table = InputContentInChatViewManger::sharedInstance().Global_TopicEmoji();
  if (table && table->is_object()) {
    for (auto it = table->begin(); it != table->end(); ++it) {
      if (!it->is_string()) continue;
      m_tran.push_back(it.key());
      m_ori.push_back(it->get<std::string>());
    }
  }
}

void SelectEmojiScrollerView::didMoveToWindow() {
  kit::ScrollView::didMoveToWindow();
  if (!window() || m_buttonsQueued) return;
  m_buttonsQueued = true;
  std::weak_ptr<View> weak = weak_from_this();
  kit::dispatch::main([weak] {
    if (auto self = std::static_pointer_cast<SelectEmojiScrollerView>(weak.lock())) self->makeButtons();
  });
}

void SelectEmojiScrollerView::makeButtons() {
  const double width = kit::Screen::mainBounds().size.width;
  const double cell = width / kColumns;
  const double inset = (cell - kButtonSide) / 2;
  const int count = std::min<int>(kButtonCount, static_cast<int>(m_ori.size()));
  for (int i = 0; i < count; ++i) {
    auto button = std::make_shared<kit::Button>(kit::ButtonType::Custom);
    button->setTag(i);
    button->setBackgroundImage(kit::Image::named(m_ori[i]));
    button->setFrame({inset + (i % kColumns) * cell, inset + (i / kColumns) * cell, kButtonSide, kButtonSide});
    std::weak_ptr<View> weak = weak_from_this();
    button->addAction(kit::controlEvent::TouchUpInside, [weak, i](kit::Control&) {
      if (auto self = std::static_pointer_cast<SelectEmojiScrollerView>(weak.lock())) self->buttonTapped(i);
    });
    addSubview(button);
    m_buttons.push_back(std::move(button));
  }
  setContentSize({width, kColumns * cell});
}

void SelectEmojiScrollerView::buttonTapped(int index) {
  auto delegate = m_delegate.lock();
  if (!delegate || index >= static_cast<int>(m_ori.size())) return;
  delegate->selectedOriEmoji(m_ori[index], m_tran[index], index);
}

}  // namespace hl
