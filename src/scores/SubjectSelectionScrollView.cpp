/*
 * Lays out a horizontally scrolling row of subject buttons in the constructor and keeps them in
 * m_buttons, in list order. A tap goes from the button's action to subjectBtnAction, which updates
 * the selection across m_buttons before the delegate hears of it. The subject list itself is not
 * kept, so the tag is the link back to the caller's list, which must stay in the same order.
 */
#include "scores/SubjectSelectionScrollView.h"

#include "kit/foundation/Text.h"
#include "kit/ui/Label.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

kit::Color subjectStripColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::clear());
}

}  // namespace

SubjectSelectionScrollView::SubjectSelectionScrollView(const kit::Rect& frame,
                                                       const std::vector<SubjectListDTO>& subjectArr)
    : kit::ScrollView(frame) {
  const double w = frame.width(), h = frame.height();
  const double cell = w / 4;
  for (std::size_t i = 0; i < subjectArr.size(); ++i) {
    const double x = static_cast<double>(i) * cell;
    // Each button is a point narrower than its cell to leave room for the next separator. In a
    // strip 320 wide a cell is 80: button 0 covers 0 to 79, the separator 79 to 80, and button 1
    // starts at 80.
    auto button = std::make_shared<kit::Button>(kit::Rect(x, 0, cell - 1, h));
    button->setTag(static_cast<int>(i));
    button->titleLabel()->setFont(kit::Font::system(16));
    button->setTitleColor(subjectStripColour("#BCBCBC"), kit::controlState::Normal);
    button->setTitleColor(subjectStripColour("#60CDF6"), kit::controlState::Selected);
    button->setTitle(subjectTitle(subjectArr[i].subjectName));
    // The strip is the button's superview for as long as the button can be tapped.
    button->addAction(kit::controlEvent::TouchUpInside, [](kit::Control& sender) {
      auto* strip = dynamic_cast<SubjectSelectionScrollView*>(sender.superviewPtr());
      auto* pressed = dynamic_cast<kit::Button*>(&sender);
      if (strip && pressed) strip->subjectBtnAction(*pressed);
    });
    // The first subject starts out selected, but the delegate is not told, so the owner has to
    // show that subject's content itself.
    button->setSelected(i == 0);
    addSubview(button);
    m_buttons.push_back(button);
    if (i >= 1) {
      auto separator = std::make_shared<kit::View>(kit::Rect(x - 1, 0, 1, h));
      separator->setBackgroundColor(subjectStripColour("#BCBCBC"));
      addSubview(separator);
    }
  }
  // Four subjects fill the strip exactly; six in a strip 320 wide give a content width of 480,
  // which scrolls.
  setContentSize(kit::Size(cell * static_cast<double>(subjectArr.size()), h));
}

std::string SubjectSelectionScrollView::subjectTitle(const std::string& subjectName) {
  if (kit::text::length(subjectName) >= 5) return kit::text::substringTo(subjectName, 4) + "...";
  return subjectName;
}

void SubjectSelectionScrollView::subjectBtnAction(kit::Button& button) {
  // Buttons are compared by address, not by title, so two subjects of the same name stay distinct.
  // Tapping the selected button again still reaches the delegate.
  for (const auto& each : m_buttons) each->setSelected(each.get() == &button);
  if (auto delegate = delegateSubject()) delegate->subjectBtnActionSubjectSelectionScrollViewDelegate(button);
}

}  // namespace hl
