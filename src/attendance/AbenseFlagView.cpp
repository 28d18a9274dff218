/*
 * Shows one roll call as a flag button with labels below it. refreshWithDate stores the entry's
 * place, and a teacher's tap on the inner button hands that place to the delegate.
 */
#include "attendance/AbenseFlagView.h"

#include "attendance/ADTCommentMonthInfo.h"
#include "kit/ui/Image.h"
#include "store/LoginUserUtil.h"

namespace hl {

AbenseFlagView::AbenseFlagView(const kit::Rect& frame) : kit::Button(frame) {
  setBackgroundColor(kit::Color::clear());
  flagBgBtn = std::make_shared<kit::Button>(kit::Rect(20, 5, 40, 40));
  // The action captures a plain this, because a shared or weak pointer to the view cannot be had
  // inside its constructor. The role is read at each tap, not fixed here.
  flagBgBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) {
    // Only a teacher may see who came.
    if (LoginUserUtil::isTeacher()) checkInfoBtnClicked();
  });
  addSubview(flagBgBtn);
  m_TimeLab = std::make_shared<kit::Label>(kit::Rect(0, 50, 80, 20));
  m_TimeLab->setBackgroundColor(kit::Color::clear());
  m_TimeLab->setTextAlignment(kit::TextAlignment::Center);
  m_TimeLab->setTextColor(kit::Color::white(0.5));
  m_TimeLab->setFont(kit::Font::system(14));
  addSubview(m_TimeLab);
  m_abenseDescLab = std::make_shared<kit::Label>(kit::Rect(0, 80, 80, 20));
  m_abenseDescLab->setBackgroundColor(kit::Color::clear());
  m_abenseDescLab->setTextAlignment(kit::TextAlignment::Center);
  m_abenseDescLab->setTextColor(kit::Color::rgba(0, 0, 1));
  m_abenseDescLab->setFont(kit::Font::system(16));
  addSubview(m_abenseDescLab);
}

void AbenseFlagView::refreshWithDate(const std::string& date, bool full, const kit::IndexPath& path) {
  m_path = path;
  m_TimeLab->setText(historyFlagLabel(date));
  // The picture's name joins role and state: a teacher's full class gives "teac_full", an absent
  // child "parent_nofull".
  const std::string who = LoginUserUtil::isTeacher() ? "teac_" : "parent_";
  m_flagImage = who + (full ? "full" : "nofull");
  flagBgBtn->setBackgroundImage(kit::Image::named(m_flagImage));
}

void AbenseFlagView::checkInfoBtnClicked() {
  // Does nothing once the delegate is gone.
  if (auto delegate = m_delegate.lock()) delegate->OnSelectWith(m_path);
}

}  // namespace hl
