#pragma once
// A read-only text view on blue that draws the image "smile" in its top left corner.
// Nothing in the system makes one. Main thread only.
#include <string>
#include <vector>

#include "kit/ui/TextView.h"

namespace hl {

class QuartzTextView : public kit::TextView {
 public:
  struct DrawnImage {
    std::string name;
    kit::Rect rect;
  };

  QuartzTextView();
  explicit QuartzTextView(const kit::Rect& frame);

  void drawRect(const kit::Rect& rect);
  // What the last drawing pass drew.
  const std::vector<DrawnImage>& drawnImages() const { return m_drawn; }

 private:
  std::vector<DrawnImage> m_drawn;
};

}  // namespace hl
