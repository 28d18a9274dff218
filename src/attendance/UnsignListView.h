#pragma once
// The names of the children without a swipe, as grey tags in rows: each tag is its
// text plus 14 points wide and 6 high, 10 points right of the previous one, or at
// x 10 on a new row 10 points lower when it would pass the view's right edge (so a
// first tag wider than the view starts on the second row). After the last tag the
// view is as high as its rows. Owned by the check-in footer. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class UnsignListView : public kit::View {
 public:
  explicit UnsignListView(const kit::Rect& frame = kit::Rect());

  kit::Rect previousFrame;  // the last tag's frame
  long totalHeight = 0;
  // Kept, not read.
  kit::Color GBbackgroundColor = kit::Color::clear();
  kit::Color signalTagColor = kit::Color::clear();

  // The frames of tags with these texts in a view `width` wide, and the view's
  // height after them (the footer measures with the same rule).
  static std::vector<kit::Rect> tagFrames(const std::vector<std::string>& tags, double width, double* height);
  void setTagWithTagArray(const std::vector<std::string>& tags);
  // Sets `view`'s height, keeping its origin and width.
  static void setHight(kit::View& view, double andHight);

  const std::vector<std::shared_ptr<kit::Label>>& tagLabels() const { return m_tags; }

 private:
  std::vector<std::shared_ptr<kit::Label>> m_tags;
};

}  // namespace hl
