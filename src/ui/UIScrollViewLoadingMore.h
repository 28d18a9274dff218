#pragma once
// The loading footer of scroll views that fetch more when scrolled to their end:
// a grey spinner left of the middle and the centred text "正在加载". Main thread
// only.
#include <memory>

#include "kit/ui/Geometry.h"

namespace kit {
class ScrollView;
class View;
}  // namespace kit

namespace hl::LoadingMore {

inline constexpr const char* kLoadingText = "正在加载";

// A footer of `frame` (not added anywhere): the spinner, animating, at
// (width / 2 − 60, 10) with a side of height − 20, under a label over the whole
// frame.
std::shared_ptr<kit::View> loadingMoreWithFrame(kit::ScrollView& scrollView, const kit::Rect& frame);

}  // namespace hl::LoadingMore
