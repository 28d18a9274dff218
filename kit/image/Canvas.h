#pragma once
// A drawing surface in pixels, for the image operations that draw (redrawing at a
// size, rotating by an angle, rounded clips, plain colours): the platform's bitmap
// context. Transforms and clips apply to later drawing, as there. Drawn on Cairo,
// which stays out of this header. Owned by whoever draws; one thread at a time.
#include <memory>

#include "kit/image/Bitmap.h"
#include "kit/ui/Color.h"

namespace kit::image {

class Canvas {
 public:
  // A transparent canvas; sides below 1 count as 1.
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const;
  int height() const;

  // --- State ---------------------------------------------------------------------------
  void save();
  void restore();
  void translate(double x, double y);
  // Turns later drawing by `radians`, clockwise on screen (y grows downwards).
  void rotate(double radians);
  void scale(double sx, double sy);
  // Limits later drawing to a rectangle with rounded corners (radius 0: square).
  void clipRoundedRect(double x, double y, double width, double height, double radius);

  // --- Drawing -------------------------------------------------------------------------
  // Covers the (clipped) canvas with a colour, blending over what is there.
  void fill(const Color& colour);
  // Draws the stored pixels of `bitmap` into the rectangle, stretched to fit it.
  void drawBitmap(const Bitmap& bitmap, double x, double y, double width, double height);

  // What has been drawn, as a bitmap; `opaque` marks it as having no alpha.
  BitmapPtr makeBitmap(bool opaque = false) const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace kit::image
