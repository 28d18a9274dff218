#pragma once
// The empty-data view of list screens: a picture and "暂时没有数据" centred in it.
// For now the class feed uses it; the scores' own work completes it. Main thread only.
#include <memory>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class NoScoreDataView : public kit::View {
 public:
  static constexpr const char* kText = "暂时没有数据";
  static constexpr const char* kImage = "no_data_image";

  explicit NoScoreDataView(const kit::Rect& frame);

  std::shared_ptr<kit::ImageView> imageView;
  std::shared_ptr<kit::Label> textLabel;
};

}  // namespace hl
