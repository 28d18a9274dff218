#pragma once
// Where a view draws content of its own (View::draw): a few drawing operations in
// the view's own coordinates. The renderer carries them out on its surface, already
// clipped to the view and its clipping ancestors and faded with the view's alpha;
// a DrawingRecorder keeps them for reading, so a view can report what it drew
// without pixels. Main thread only, like the views that draw.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Geometry.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasure.h"

namespace kit {

// An outline made of straight segments and circular arcs, in the coordinates of the
// view that draws it. A value: build it, then fill or stroke it.
class Path {
 public:
  enum class Kind { Move, Line, Arc, Close };
  struct Element {
    Kind kind = Kind::Move;
    Point point;  // Move, Line: the point; Arc: the centre
    double radius = 0;
    double startAngle = 0, endAngle = 0;  // radians, 0 along +x, growing towards +y
    bool clockwise = true;                // Arc: as the eye sees it on the screen (y down)
    friend bool operator==(const Element&, const Element&) = default;
  };

  void moveTo(Point p) { m_elements.push_back({Kind::Move, p, 0, 0, 0, true}); }
  void lineTo(Point p) { m_elements.push_back({Kind::Line, p, 0, 0, 0, true}); }
  // An arc about `centre`; a line joins it to the current point first, as the
  // platform's arcs do.
  void addArc(Point centre, double radius, double startAngle, double endAngle, bool clockwise) {
    m_elements.push_back({Kind::Arc, centre, radius, startAngle, endAngle, clockwise});
  }
  void closePath() { m_elements.push_back({Kind::Close, Point{}, 0, 0, 0, true}); }

  bool isEmpty() const { return m_elements.empty(); }
  const std::vector<Element>& elements() const { return m_elements; }
  friend bool operator==(const Path&, const Path&) = default;

 private:
  std::vector<Element> m_elements;
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// How a block of text sits in its rectangle.
struct TextLayout {
  TextAlignment alignment = TextAlignment::Left;
  // WordWrap breaks between words (a word longer than the width is cut between
  // characters); CharWrap breaks between any two characters.
  LineBreak lineBreak = LineBreak::WordWrap;
  friend bool operator==(const TextLayout&, const TextLayout&) = default;
};

// A soft shadow under the fills: the shape moved by `offset`, in `color`, blurred
// by `blur` points.
struct Shadow {
  Size offset;
  double blur = 0;
  Color color = Color::clear();
};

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
  // Text set from the top of `rect`, wrapped at its width and placed in it as
  // `layout` says, in the font and colour with the string's own styles over them.
  virtual void drawText(const AttributedString& text, const Font& font, const Color& color, const Rect& rect,
                        const TextLayout& layout) = 0;
  void drawText(const AttributedString& text, const Font& font, const Color& color, const Rect& rect) {
    drawText(text, font, color, rect, TextLayout{});
  }

  // --- Shapes ------------------------------------------------------------------------
  // The inside of the path (non-zero winding), every subpath closed.
  virtual void fillPath(const Path& path, const Color& color) = 0;
  // The outline of the path, `width` points wide.
  virtual void strokePath(const Path& path, const Color& color, double width, LineCap cap = LineCap::Butt,
                          LineJoin join = LineJoin::Miter) = 0;
  // The ellipse that fits `rect`.
  virtual void fillEllipse(const Rect& rect, const Color& color) = 0;
  // Makes `rect` transparent again: what was drawn there is gone.
  virtual void clearRect(const Rect& rect) = 0;

  // --- Shadow ------------------------------------------------------------------------
  // Every fill after this (rectangles, paths, ellipses) casts `shadow` until
  // clearShadow().
  virtual void setShadow(const Shadow& shadow) = 0;
  virtual void clearShadow() = 0;

  // --- Pixels ------------------------------------------------------------------------
  // The Cairo context (a cairo_t*) the operations go to, already clipped and moved to
  // the view's coordinates, for views that draw with Cairo and Pango themselves (a web
  // page); what they draw there takes part in the clip and alpha like the operations
  // above. Null where there are no pixels (a recorder).
  virtual void* cairoContext() { return nullptr; }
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
  struct Text {
    std::string string;
    Font font;
    Color color;
    Rect rect;
    TextLayout layout;
  };
  struct FilledPath {
    Path path;
    Color color;
  };
  struct StrokedPath {
    Path path;
    Color color;
    double width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
  };
  struct Ellipse {
    Rect rect;
    Color color;
  };
  struct Cleared {
    Rect rect;
  };
  // A shadow turned on; `on` false when it was turned off.
  struct ShadowChange {
    Shadow shadow;
    bool on = true;
  };
  using Operation =
      std::variant<Fill, Line, DrawnImage, Text, FilledPath, StrokedPath, Ellipse, Cleared, ShadowChange>;

  void fillRect(const Rect& rect, const Color& color) override { m_operations.emplace_back(Fill{rect, color}); }
  void strokeLine(Point from, Point to, const Color& color, double width) override {
    m_operations.emplace_back(Line{from, to, color, width});
  }
  void drawImage(const ImagePtr& image, const Rect& rect) override {
    m_operations.emplace_back(DrawnImage{image, rect});
  }
  using GraphicsContext::drawText;
  void drawText(const AttributedString& text, const Font& font, const Color& color, const Rect& rect,
                const TextLayout& layout) override {
    m_operations.emplace_back(Text{text.string(), font, color, rect, layout});
  }
  void fillPath(const Path& path, const Color& color) override { m_operations.emplace_back(FilledPath{path, color}); }
  void strokePath(const Path& path, const Color& color, double width, LineCap cap, LineJoin join) override {
    m_operations.emplace_back(StrokedPath{path, color, width, cap, join});
  }
  void fillEllipse(const Rect& rect, const Color& color) override { m_operations.emplace_back(Ellipse{rect, color}); }
  void clearRect(const Rect& rect) override { m_operations.emplace_back(Cleared{rect}); }
  void setShadow(const Shadow& shadow) override { m_operations.emplace_back(ShadowChange{shadow, true}); }
  void clearShadow() override { m_operations.emplace_back(ShadowChange{Shadow{}, false}); }

  const std::vector<Operation>& operations() const { return m_operations; }
  // The operations of one kind (Fill, Line, Text, ...), in order.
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
