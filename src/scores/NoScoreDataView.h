#pragma once
// The empty-state view of the score pages and the class feed: a picture and
// "暂时没有数据" below it, centred in the frame its owner gives. Main thread only.
#include <memory>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class NoScoreDataView : public kit::View {
 public:
  static constexpr const char* kText = "暂时没有数据";
  static constexpr const char* kImage = "pscore_data_nothing_image";

  // initWithFrame:
  explicit NoScoreDataView(const kit::Rect& frame);

  // Made on first use.
  std::shared_ptr<kit::ImageView> noScoreImageView();
  std::shared_ptr<kit::Label> noScoreLabel();

 private:
  std::shared_ptr<kit::ImageView> m_noScoreImageView;
  std::shared_ptr<kit::Label> m_noScoreLabel;
};

}  // namespace hl
