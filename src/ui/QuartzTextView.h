#pragma once
// A read-only text view on blue that draws the image "smile" in its top left corner.
// Nothing in the system makes one. Main thread only.
#include <string>
#include <vector>

#include "kit/ui/GraphicsContext.h"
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

  // The image, over the text the text view class draws.
  void draw(kit::GraphicsContext& context, const kit::Rect& rect) const override;
  // Draws the view into `rect`, keeping which images were put down.
  void drawRect(const kit::Rect& rect);
  // What the last drawRect drew.
  const std::vector<DrawnImage>& drawnImages() const { return m_drawn; }

 private:
  std::vector<DrawnImage> m_drawn;
};

}  // namespace hl
