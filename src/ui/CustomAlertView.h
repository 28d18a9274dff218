#pragma once
// An alert that carries an id and two spare values for its owner. Main thread only.
#include <any>
#include <string>

#include "kit/ui/AlertView.h"

namespace hl {

class CustomAlertView : public kit::AlertView {
 public:
  using kit::AlertView::AlertView;

  std::string alertId;
  std::string property;
  std::any wildProperty;
};

}  // namespace hl
