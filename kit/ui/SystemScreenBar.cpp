/*
 * Builds the bar's views in one call and hands them back in a struct, and joins a composer's
 * recipients into one line. make puts the title, the hairline and the optional buttons into
 * bar.view but adds that view to no screen itself.
 */
#include "kit/ui/SystemScreenBar.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace kit {

SystemScreenBar SystemScreenBar::make(double width, const std::string& title, const std::string& leftTitle,
                                      std::function<void()> leftAction, const std::string& rightTitle,
                                      std::function<void()> rightAction) {
  SystemScreenBar bar;
  bar.view = std::make_shared<View>(Rect(0, 0, width, kHeight));
  bar.view->setBackgroundColor(Color::rgb255(0xF7, 0xF7, 0xF7));
  // At a width of 320 the title runs from 80 to 240, clear of buttons at 8 to 72 and 248 to 312.
  bar.title = std::make_shared<Label>(Rect(80, 20, width - 160, 44));
  bar.title->setText(title);
  bar.title->setTextAlignment(TextAlignment::Center);
  bar.title->setFont(Font::boldSystem(17));
  bar.view->addSubview(bar.title);
  auto line = std::make_shared<View>(Rect(0, kHeight - 0.5, width, 0.5));
  line->setBackgroundColor(Color::rgb255(0xBC, 0xBC, 0xBC));
  bar.view->addSubview(line);
  auto button = [&](const std::string& text, const Rect& frame, std::function<void()> action, bool bold) {
    auto b = std::make_shared<Button>(frame, ButtonType::System);
    b->setTitle(text);
    b->titleLabel()->setFont(bold ? Font::boldSystem(17) : Font::system(17));
    // The action moves into the button's own closure, which outlives this call; an empty one makes
    // the tap do nothing.
    b->addAction(controlEvent::TouchUpInside, [action = std::move(action)](Control&) {
      if (action) action();
    });
    bar.view->addSubview(b);
    return b;
  };
  if (!leftTitle.empty()) bar.left = button(leftTitle, Rect(8, 20, 64, 44), std::move(leftAction), false);
  if (!rightTitle.empty()) bar.right = button(rightTitle, Rect(width - 72, 20, 64, 44), std::move(rightAction), true);
  return bar;
}

std::string composerRecipientsLine(const std::string& label, const std::vector<std::string>& recipients) {
  std::string text = label;
  // The separator goes before each recipient but the first; with none, the label is returned
  // alone.
  for (std::size_t i = 0; i < recipients.size(); ++i) text += (i ? "、" : "") + recipients[i];
  return text;
}

}  // namespace kit
