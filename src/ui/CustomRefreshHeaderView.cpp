/*
 * Builds on the stock refresh header and detaches its four visible subviews at construction,
 * leaving the rest of it untouched.
 */
#include "ui/CustomRefreshHeaderView.h"

#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

CustomRefreshHeaderView::CustomRefreshHeaderView() {
  lastUpdateTimeLabel()->removeFromSuperview();
  statusLabel()->removeFromSuperview();
  arrowImage()->removeFromSuperview();
  activityView()->removeFromSuperview();
}

}  // namespace hl
