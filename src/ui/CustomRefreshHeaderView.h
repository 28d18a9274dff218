#pragma once
// The refresh header that shows nothing: the normal header with its last-update
// time, status text, arrow and spinner taken away, so a pull still starts a refresh
// but nothing of the header is seen. Main thread only.
#include "kit/ui/RefreshHeader.h"

namespace hl {

class CustomRefreshHeaderView : public kit::RefreshHeader {
 public:
  CustomRefreshHeaderView();
};

}  // namespace hl
