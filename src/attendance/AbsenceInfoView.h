#pragma once
// The bottom of the roll-call review: on a background picture, the names of the
// members who were not chosen.
//
// Owned by the review's view. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/ImageView.h"
#include "kit/ui/TextView.h"
#include "kit/ui/View.h"

namespace hl {

class AbsenceInfoView : public kit::View {
 public:
  // initWithFrame:WithAbsenceName:
  AbsenceInfoView(const kit::Rect& frame, const std::string& names);

  const std::shared_ptr<kit::TextView>& namesView() const { return m_names; }

 private:
  std::shared_ptr<kit::ImageView> m_background;
  std::shared_ptr<kit::TextView> m_names;
};

}  // namespace hl
