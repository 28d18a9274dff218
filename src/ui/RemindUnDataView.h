#pragma once
// The one-line empty notice of the base screens: a centred black text across the
// view. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class RemindUnDataView : public kit::View {
 public:
  RemindUnDataView();
  RemindUnDataView(const kit::Rect& frame, const std::string& remindStr);

  // Made on first use.
  const std::shared_ptr<kit::Label>& remindLabel();

  // A text the owner may keep here; the view does not read it.
  std::string remindStr;

 private:
  std::shared_ptr<kit::Label> m_remindLabel;
};

}  // namespace hl
