#pragma once
// Where a view draws content of its own (View::draw): a few drawing operations in
// the view's own coordinates. The renderer carries them out on its surface, already
// clipped to the view and its clipping ancestors and faded with the view's alpha;
// a DrawingRecorder keeps them for reading, so a view can report what it drew
// without pixels. Main thread only, like the views that draw.
#include <utility>
#include <variant>
#include <vector>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Color.h"
#include "kit/ui/Geometry.h"
#include "kit/ui/Image.h"

namespace kit {

class GraphicsContext {
 public:
  virtual ~GraphicsContext() = default;

  // Fills `rect` with a plain colour, its alpha included.
  virtual void fillRect(const Rect& rect, const Color& color) = 0;
  // A straight line `width` points wide with square-cut ends.
  virtual void strokeLine(Point from, Point to, const Color& color, double width) = 0;
  // The image stretched into `rect` (a resizable image keeps its caps); an image
  // with no file shows as a placeholder panel of that rectangle.
  virtual void drawImage(const ImagePtr& image, const Rect& rect) = 0;
  // Text set from the top left of `rect`, wrapped at its width, in the font and colour
  // with the string's own styles over them. Nothing by default (a recorder keeps no
  // text).
  virtual void drawText(const AttributedString& text, const Font& font, const Color& color, const Rect& rect) {
    (void)text, (void)font, (void)color, (void)rect;
  }
};

// Keeps every operation in the order it was asked for.
class DrawingRecorder : public GraphicsContext {
 public:
  struct Fill {
    Rect rect;
    Color color;
  };
  struct Line {
    Point from, to;
    Color color;
    double width = 1;
  };
  struct DrawnImage {
    ImagePtr image;
    Rect rect;
  };
  using Operation = std::variant<Fill, Line, DrawnImage>;

  void fillRect(const Rect& rect, const Color& color) override { m_operations.emplace_back(Fill{rect, color}); }
  void strokeLine(Point from, Point to, const Color& color, double width) override {
    m_operations.emplace_back(Line{from, to, color, width});
  }
  void drawImage(const ImagePtr& image, const Rect& rect) override {
    m_operations.emplace_back(DrawnImage{image, rect});
  }

  const std::vector<Operation>& operations() const { return m_operations; }
  // The operations of one kind (Fill, Line or DrawnImage), in order.
  template <class T>
  std::vector<T> all() const {
    std::vector<T> found;
    for (const Operation& op : m_operations)
      if (const T* one = std::get_if<T>(&op)) found.push_back(*one);
    return found;
  }

 private:
  std::vector<Operation> m_operations;
};

}  // namespace kit
