/*
 * Draws into a Cairo image surface and reads the result back as a Bitmap. A canvas owns one ARGB32
 * surface and one context on it; transforms and clips gather in that context and shape later fills
 * and bitmap draws. Bitmaps hold straight alpha while Cairo blends premultiplied words, so
 * drawBitmap multiplies colour by alpha on the way in and makeBitmap divides it out again.
 */
#include "kit/image/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit::image {

// Both pointers are owned by the canvas. The context also holds its own reference to the surface,
// so the pixels are freed only once both have been released.
struct Canvas::State {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
};

namespace {

// Rounds before clamping, so 127.5 gives 128 and 300 gives 255.
std::uint8_t clampByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Straight RGBA bytes to Cairo's premultiplied native-endian ARGB words and back.
cairo_surface_t* surfaceFrom(const Bitmap& bitmap) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height());
  // Cairo reports failure through a surface in an error state, which the caller must still check
  // and destroy.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Cairo chooses its own row length, so the two buffers are stepped separately row by row.
  int stride = cairo_image_surface_get_stride(surface);
  const auto& in = bitmap.pixels();
  for (int y = 0; y < bitmap.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint8_t* p = in.data() + static_cast<std::size_t>(y) * bitmap.stride();
    for (int x = 0; x < bitmap.width(); ++x, p += 4) {
      std::uint32_t a = p[3];
      // Adding 127 rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101, where plain
      // division would give 100. A channel never ends up above its alpha, as premultiplied pixels
      // require.
      std::uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
      row[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  // Cairo must be told that the memory was written directly, or it may go on using what it had
  // cached.
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

Canvas::Canvas(int width, int height) : m_state(std::make_unique<State>()) {
  m_state->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
  m_state->cr = cairo_create(m_state->surface);
}

Canvas::~Canvas() {
  cairo_destroy(m_state->cr);
  cairo_surface_destroy(m_state->surface);
}

int Canvas::width() const { return cairo_image_surface_get_width(m_state->surface); }
int Canvas::height() const { return cairo_image_surface_get_height(m_state->surface); }

// A clip can only shrink, so a save before clipping and a restore after it is how a caller gets
// the wider area back.
void Canvas::save() { cairo_save(m_state->cr); }
void Canvas::restore() { cairo_restore(m_state->cr); }
// The latest transform applies to coordinates first: after translate(10, 0) and scale(2, 2), x = 5
// lands at 20.
void Canvas::translate(double x, double y) { cairo_translate(m_state->cr, x, y); }
void Canvas::rotate(double radians) { cairo_rotate(m_state->cr, radians); }
void Canvas::scale(double sx, double sy) {
  if (sx == 0 || sy == 0) return;  // a singular matrix would poison the context
  cairo_scale(m_state->cr, sx, sy);
}

void Canvas::clipRoundedRect(double x, double y, double w, double h, double radius) {
  cairo_t* cr = m_state->cr;
  cairo_new_path(cr);
  // At most half the shorter side: a 40 × 20 rectangle asked for radius 50 gets 10.
  radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
  if (radius <= 0) {
    cairo_rectangle(cr, x, y, w, h);
  } else {
    cairo_new_sub_path(cr);
    // The arcs run clockwise from the top right corner; Cairo joins each to the end of the one
    // before, which draws the straight sides.
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
  }
  cairo_clip(cr);
}

void Canvas::fill(const Color& colour) {
  cairo_set_source_rgba(m_state->cr, colour.red, colour.green, colour.blue, colour.alpha);
  cairo_paint(m_state->cr);
}

void Canvas::drawBitmap(const Bitmap& bitmap, double x, double y, double width, double height) {
  // Zero would make the scale below singular. Negative sizes pass and mirror the picture.
  if (width == 0 || height == 0) return;
  cairo_surface_t* source = surfaceFrom(bitmap);
  if (cairo_surface_status(source) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = m_state->cr;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, width / bitmap.width(), height / bitmap.height());
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // The picture's edge pixels reach its edges (filtering would fade them into
    // the transparency beyond).
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // Padding repeats the edge pixels without end, so this rectangle, in bitmap pixels, is what
    // bounds the drawing.
    cairo_rectangle(cr, 0, 0, bitmap.width(), bitmap.height());
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(source);
}

BitmapPtr Canvas::makeBitmap(bool opaque) const {
  cairo_surface_flush(m_state->surface);
  const int w = width(), h = height();
  const unsigned char* data = cairo_image_surface_get_data(m_state->surface);
  if (!data) return nullptr;
  int stride = cairo_image_surface_get_stride(m_state->surface);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::uint8_t* p = out.data();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x, p += 4) {
      std::uint32_t v = row[x];
      double a = v >> 24;
      double r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
      // Premultiplied colour already equals the colour laid over black: white at alpha 128 is
      // stored as 128 and comes out as opaque grey 128.
      if (opaque) {
        // Over black, as a context without alpha keeps only the colour.
        p[0] = static_cast<std::uint8_t>(r), p[1] = static_cast<std::uint8_t>(g), p[2] = static_cast<std::uint8_t>(b);
        p[3] = 255;
      } else if (a == 0) {
        p[0] = p[1] = p[2] = p[3] = 0;
      } else {
        // Undoes the premultiplication: 101 at alpha 128 gives 201.2, so 201. Zero alpha was
        // handled above because it cannot be divided by.
        p[0] = clampByte(r * 255 / a), p[1] = clampByte(g * 255 / a), p[2] = clampByte(b * 255 / a);
        p[3] = static_cast<std::uint8_t>(a);
      }
    }
  }
  return Bitmap::make(w, h, std::move(out), !opaque);
}

}  // namespace kit::image
