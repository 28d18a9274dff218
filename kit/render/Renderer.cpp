/*
 * Turns a tree of views into pixels with Cairo and Pango. Renderer's drawView and drawScreen store
 * the options, make a Picture and pass a scaled context to Impl::drawView, which paints one view
 * in a fixed order, calls its draw() through a ViewContext and recurses into its subviews. Large
 * surfaces borrow their memory from a shared pool under a lock and give it back when Cairo drops
 * the last reference. The image cache, the options and the Pango context belong to one Renderer
 * and have no lock, so a Renderer serves one thread at a time.
 */
#include "kit/render/Renderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/image/Bitmap.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/PangoFonts.h"
#include "kit/ui/RichTextInput.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"

namespace kit::render {

// --- Picture -----------------------------------------------------------------------------

namespace {
cairo_surface_t* asSurface(void* s) { return static_cast<cairo_surface_t*>(s); }

// The pixels of frames and of the layers views draw into. A frame at 2x is a few
// megabytes, and so is the layer of a view that fills it; taken from the allocator
// afresh each frame, their pages are faulted in again whenever it has given them back
// to the system (as it does when a large page goes), which costs more than drawing a
// simple screen. The last few blocks let go are kept for the next frame, apart from
// the allocator's heap. Pictures go to any thread: the blocks are kept under a lock.
class RendererPixels {
 public:
  // Blocks smaller than this come from the allocator as before.
  static constexpr std::size_t kSmallest = 256 * 1024;

  // A mapping and its true length. The size is what mmap was given, often more than the caller
  // asked for, and munmap must get the same number. Null data means no memory: the state of a
  // fresh Block and of the answer when mmap fails.
  struct Block {
    unsigned char* data = nullptr;
    std::size_t size = 0;  // bytes mapped
  };

  static RendererPixels& shared() {
    // Never destroyed: a picture may outlive every static.
    static auto* const pixels = new RendererPixels();
    return *pixels;
  }

  // `bytes` of zeroed memory in a block of at least that size: the smallest kept that
  // is not more than twice as large, or a new one with room to grow (a view whose
  // visible part changes a little from frame to frame keeps its block).
  Block take(std::size_t bytes) {
    {
      // The list is searched and changed under the lock, and a block is taken off it before it is
      // returned, so two surfaces can't share one. The tightest fit wins: a kept block of
      // 4,505,600 bytes serves requests from 2,252,800 bytes up to its full size, unless a smaller
      // kept block fits too.
      std::lock_guard lock(m_mutex);
      auto best = m_kept.end();
      for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
        if (it->size >= bytes && it->size / 2 <= bytes && (best == m_kept.end() || it->size < best->size)) best = it;
      if (best != m_kept.end()) {
        const Block block = *best;
        m_kept.erase(best);
        // A kept block still holds the pixels of the surface that last used it. Clearing the first
        // `bytes` is enough, since the new surface reaches no further. A new mapping skips this
        // step, because anonymous memory comes zeroed from the kernel.
        std::fill_n(block.data, bytes, static_cast<unsigned char>(0));
        return block;
      }
    }
    // An eighth is added as room to grow, then the sum goes up to whole pages. A frame of 750 x
    // 1334 pixels needs 4,002,000 bytes; with the eighth that is 4,502,250, which becomes 1,100
    // pages or 4,505,600 bytes.
    const std::size_t size = pageRounded(bytes + bytes / 8);
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return {};
    return {static_cast<unsigned char*>(data), size};
  }

  // Takes the block over from the caller, who must not touch its pixels afterwards: the next
  // take() may hand them to another thread's surface. It runs from a surface's destroy callback,
  // on whichever thread drops the last reference.
  void give(Block block) {
    // A decoded picture larger than any frame goes back to the system at once: kept, it
    // would stay with the app long after its page went.
    if (block.size > kLargestKept) {
      munmap(block.data, block.size);
      return;
    }
    // Remembers the block pushed out of the list, so that the munmap happens after the lock is
    // released and other threads don't wait for the system call. It stays null when there was
    // still room.
    Block dropped;
    {
      std::lock_guard lock(m_mutex);
      m_kept.push_back(block);
      // Blocks join at the back, so the front one was given back longest ago. With three kept, a
      // fourth pushes that one out.
      if (m_kept.size() > kKept) {
        dropped = m_kept.front();
        m_kept.erase(m_kept.begin());
      }
    }
    if (dropped.data) munmap(dropped.data, dropped.size);
  }

 private:
  // A frame and the layers drawn into it at once.
  static constexpr std::size_t kKept = 3;
  // Twice a full frame of a large phone screen at 3x.
  static constexpr std::size_t kLargestKept = 24 * 1024 * 1024;
  // Rounds up to a multiple of 4096: 5000 bytes become 8192, and 4096 stay 4096.
  static std::size_t pageRounded(std::size_t bytes) {
    const std::size_t page = 4096;
    return (bytes + page - 1) / page * page;
  }
  std::mutex m_mutex;
  std::vector<Block> m_kept;
};

// Cairo tells user data apart by the address of its key, not by the key's contents, so this has to
// be one object with a fixed address.
const cairo_user_data_key_t kRendererPixelsKey{};

// A transparent ARGB surface of `width` x `height` pixels, a large one on kept pixels.
cairo_surface_t* rendererSurface(int width, int height) {
  // A view with no width or height still gets a surface of one pixel, so the callers need no
  // special case for empty sizes.
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  // Cairo answers a width it can't handle with a negative stride. That counts as zero bytes here,
  // which sends the request down the plain Cairo path, where the failure shows in the surface's
  // status.
  const std::size_t bytes = stride > 0 ? static_cast<std::size_t>(stride) * static_cast<std::size_t>(height) : 0;
  // The limit is on bytes: 256 x 256 pixels are exactly 262,144 bytes and use the pool, while 255
  // x 256 are 261,120 and come from Cairo. Sides above 32,768 pixels go to Cairo as well, which
  // judges them itself.
  if (bytes < RendererPixels::kSmallest || height > (1 << 15) || width > (1 << 15))
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  const RendererPixels::Block taken = RendererPixels::shared().take(bytes);
  if (!taken.data) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // A surface made over foreign memory does not own it. The heap copy of the block travels with
  // the surface as user data, and its destroy function returns the memory once the last reference
  // is gone, so a context or pattern still using the surface keeps the pixels valid.
  cairo_surface_t* s = cairo_image_surface_create_for_data(taken.data, CAIRO_FORMAT_ARGB32, width, height, stride);
  auto* block = new RendererPixels::Block(taken);
  // If the surface is in error or the user data could not be attached, the callback will not run,
  // so the block and its heap copy are released by hand. The surface goes first, since it still
  // points at the memory, and then a plain Cairo surface is tried.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kRendererPixelsKey, block, [](void* p) {
        auto* b = static_cast<RendererPixels::Block*>(p);
        RendererPixels::shared().give(*b);
        delete b;
      }) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    RendererPixels::shared().give(taken);
    delete block;
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  }
  return s;
}
}  // namespace

// A surface Cairo could not make comes back as an error object, not as null. It is dropped here
// and m_surface is left unset; the accessors below treat a null surface as a picture of size zero
// without data.
Picture::Picture(int width, int height) {
  cairo_surface_t* s = rendererSurface(width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  m_surface = s;
}

Picture::~Picture() {
  if (m_surface) cairo_surface_destroy(asSurface(m_surface));
}

Picture::Picture(Picture&& other) noexcept : m_surface(other.m_surface) { other.m_surface = nullptr; }

// The old surface is released before the new one is taken over, which may return its block to the
// pool. Without the self-assignment test that would destroy the very surface this picture is to
// keep. The other picture ends up null, so its destructor releases nothing.
Picture& Picture::operator=(Picture&& other) noexcept {
  if (this != &other) {
    if (m_surface) cairo_surface_destroy(asSurface(m_surface));
    m_surface = other.m_surface;
    other.m_surface = nullptr;
  }
  return *this;
}

int Picture::width() const { return m_surface ? cairo_image_surface_get_width(asSurface(m_surface)) : 0; }
int Picture::height() const { return m_surface ? cairo_image_surface_get_height(asSurface(m_surface)) : 0; }
int Picture::stride() const { return m_surface ? cairo_image_surface_get_stride(asSurface(m_surface)) : 0; }

// The flush finishes drawing Cairo may still hold back before the bytes are read directly. Rows
// lie stride() bytes apart, a pixel is a native-endian 32-bit ARGB word with colour multiplied by
// alpha, and the pointer lasts no longer than the surface.
const std::uint8_t* Picture::data() const {
  if (!m_surface) return nullptr;
  cairo_surface_flush(asSurface(m_surface));
  return cairo_image_surface_get_data(asSurface(m_surface));
}

// Gives one pixel with straight colour. A point outside the picture, a picture without a surface
// and a fully transparent pixel give a default Rgba; the last case also keeps the division below
// from dividing by zero.
Rgba Picture::pixel(int x, int y) const {
  if (!m_surface || x < 0 || y < 0 || x >= width() || y >= height()) return {};
  const auto* row = reinterpret_cast<const std::uint32_t*>(data() + static_cast<std::ptrdiff_t>(y) * stride());
  std::uint32_t v = row[x];
  std::uint32_t a = v >> 24;
  if (a == 0) return {};
  // Undoes the multiplication by alpha, rounding to nearest: a stored 64 at alpha 128 is (64 * 255
  // + 64) / 128 = 128. The cap at 255 covers a stored colour larger than its alpha, which would
  // not fit a byte.
  auto unpremultiply = [a](std::uint32_t c) {
    return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
  };
  return {unpremultiply((v >> 16) & 0xff), unpremultiply((v >> 8) & 0xff), unpremultiply(v & 0xff),
          static_cast<std::uint8_t>(a)};
}

bool Picture::writePNG(const std::string& path) const {
  if (!m_surface) return false;
  cairo_status_t status = cairo_surface_write_to_png(asSurface(m_surface), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    log::error("render: cannot write ", path, ": ", cairo_status_to_string(status));
    return false;
  }
  return true;
}

// --- Drawing -------------------------------------------------------------------------------

namespace {

// An empty string that lives as long as the program, so drawTextField can bind a reference either
// to this or to the options' marked text.
const std::string kNoText;

void setColor(cairo_t* cr, const Color& c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

// Replaces the current path with the outline and leaves filling, stroking or clipping to the
// caller. The radius is held to half the shorter side: 20 on a 30 x 10 box becomes 5. The four
// arcs run clockwise from the top right, and Cairo adds the straight sides between them.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  cairo_new_path(cr);
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The path as Cairo's current path. Elements with values that are not finite are
// left out rather than handed to Cairo, which would put the context in error.
void appendRendererPath(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  const auto finite = [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  for (const Path::Element& e : path.elements()) {
    switch (e.kind) {
      case Path::Kind::Move:
        if (finite(e.point)) cairo_move_to(cr, e.point.x, e.point.y);
        break;
      case Path::Kind::Line:
        if (!finite(e.point)) break;
        // A line with no current point, as when the move before it was left out, starts a new
        // subpath at its end.
        if (cairo_has_current_point(cr))
          cairo_line_to(cr, e.point.x, e.point.y);
        else
          cairo_move_to(cr, e.point.x, e.point.y);
        break;
      case Path::Kind::Arc:
        if (!finite(e.point) || !std::isfinite(e.radius) || e.radius < 0 || !std::isfinite(e.startAngle) ||
            !std::isfinite(e.endAngle))
          break;
        // Cairo's angles grow from the x axis towards the y axis, which points down here, so
        // growing angles turn clockwise on screen. Both calls also draw a straight line from the
        // current point, if there is one, to the start of the arc.
        if (e.clockwise)
          cairo_arc(cr, e.point.x, e.point.y, e.radius, e.startAngle, e.endAngle);
        else
          cairo_arc_negative(cr, e.point.x, e.point.y, e.radius, e.startAngle, e.endAngle);
        break;
      case Path::Kind::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

// Scales a unit circle to the rectangle. The scale is undone before returning, so the path keeps
// its shape while later drawing uses the caller's coordinates. The rectangle must not be empty: a
// zero scale puts the context in error, and fillEllipse checks for that first.
void appendRendererEllipse(cairo_t* cr, const Rect& rect) {
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, rect.midX(), rect.midY());
  cairo_scale(cr, rect.width() / 2, rect.height() / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_close_path(cr);
}

using pango::describe;

PangoAlignment pangoAlignment(TextAlignment a) {
  switch (a) {
    case TextAlignment::Center:
      return PANGO_ALIGN_CENTER;
    case TextAlignment::Right:
      return PANGO_ALIGN_RIGHT;
    default:
      return PANGO_ALIGN_LEFT;
  }
}

PangoEllipsizeMode ellipsizeFor(LineBreak mode) {
  switch (mode) {
    case LineBreak::TruncateHead:
      return PANGO_ELLIPSIZE_START;
    case LineBreak::TruncateTail:
      return PANGO_ELLIPSIZE_END;
    case LineBreak::TruncateMiddle:
      return PANGO_ELLIPSIZE_MIDDLE;
    // The wrapping and clipping modes end up here: they show no dots.
    default:
      return PANGO_ELLIPSIZE_NONE;
  }
}

}  // namespace

// How a block of text is set in a rectangle.
struct RendererTextStyle {
  Font font;
  Color color = Color::black();
  TextAlignment alignment = TextAlignment::Left;
  int lines = 1;  // 0: any number
  LineBreak lineBreak = LineBreak::TruncateTail;
  bool centreVertically = true;
  // Borrowed, not owned: the string has to outlive the drawText call that gets this style. Null
  // means plain text in `font` and `color`.
  const AttributedString* attributed = nullptr;
};

// Holds what lasts between frames, namely the fonts and the image surfaces, together with the
// drawing code. The drawing methods expect a context whose origin is the view's top left corner
// and whose unit is a point, and work in view coordinates from there.
struct Renderer::Impl {
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;
  // The weak pointer lets the cache notice that an image has gone without keeping it alive. The
  // surface belongs to the cache and is null for an image that has no pixels;
  // cairo_surface_destroy accepts null, so clean-up needs no test.
  struct CachedImage {
    std::weak_ptr<const Image> image;
    cairo_surface_t* surface = nullptr;
  };
  std::map<const Image*, CachedImage> images;
  // Set by Renderer's drawView and drawScreen. drawTree leaves it alone, so a tree drawn directly
  // uses the options of the last of those calls, or the defaults before the first.
  Options options;

  Impl() {
    // The same font set-up as TextMeasure, so text is drawn where it was measured.
    const pango::Context made = pango::makeContext();
    fontMap = made.fontMap;
    context = made.context;
  }

  ~Impl() {
    for (auto& [key, cached] : images) cairo_surface_destroy(cached.surface);
    g_object_unref(context);
    g_object_unref(fontMap);
  }

  // --- Images ----------------------------------------------------------------------

  // The image's upright pixels as a surface; null when it has none.
  cairo_surface_t* surfaceOf(const ImagePtr& image) {
    // Forget surfaces of images that are gone, so a new image at a reused address
    // is never mistaken for the old one.
    for (auto it = images.begin(); it != images.end();) {
      if (it->second.image.expired()) {
        cairo_surface_destroy(it->second.surface);
        it = images.erase(it);
      } else {
        ++it;
      }
    }
    // The cache keeps ownership of the surface it returns, so callers must not destroy it. The map
    // is keyed by address, which is sound because the loop above has already removed entries whose
    // image is gone.
    if (auto it = images.find(image.get()); it != images.end()) return it->second.surface;
    BitmapPtr pixels = image::pixelsOf(*image);
    if (pixels && pixels->orientation() != Orientation::Up) pixels = image::applyOrientation(*pixels);
    cairo_surface_t* surface = nullptr;
    if (pixels) {
      surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels->width(), pixels->height());
      cairo_surface_flush(surface);
      unsigned char* data = cairo_image_surface_get_data(surface);
      int stride = cairo_image_surface_get_stride(surface);
      for (int y = 0; y < pixels->height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::uint8_t* p = pixels->pixels().data() + static_cast<std::size_t>(y) * pixels->stride();
        for (int x = 0; x < pixels->width(); ++x, p += 4) {
          std::uint32_t a = p[3];
          // Cairo wants colour multiplied by alpha, while the bitmap holds it straight. Adding 127
          // before dividing rounds to nearest: red 200 at alpha 128 is (25,600 + 127) / 255 = 100.
          std::uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
          row[x] = a << 24 | r << 16 | g << 8 | b;
        }
      }
      // Cairo has to be told about pixels written behind its back, or it may go on using an older
      // copy of them.
      cairo_surface_mark_dirty(surface);
    }
    // A null result is stored too, so an image without pixels is not asked for them again as long
    // as it lives.
    images[image.get()] = {image, surface};
    return surface;
  }

  // A missing picture: a light panel with a thin frame, of its size.
  static void drawPlaceholder(cairo_t* cr, const Rect& r) {
    cairo_save(cr);
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_set_source_rgba(cr, 0.86, 0.86, 0.86, 1);
    // The path is kept after filling to serve as the clip. The frame's line is 0.5 wide and drawn
    // 0.25 inside the edge, so it lies fully within the rectangle.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 0.7, 0.7, 0.7, 1);
    cairo_set_line_width(cr, 0.5);
    cairo_rectangle(cr, r.x() + 0.25, r.y() + 0.25, r.width() - 0.5, r.height() - 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
  }

  // Draws the part (sx, sy, sw, sh) of a surface of `iw` × `ih` pixels into `dst`.
  static void blit(cairo_t* cr, cairo_surface_t* s, double sx, double sy, double sw, double sh, const Rect& dst) {
    // Empty pieces are skipped, which also keeps the scale below finite. The nine slices of
    // drawImage rely on this: a cap of zero width simply draws nothing.
    if (sw <= 0 || sh <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr);
    cairo_translate(cr, dst.x(), dst.y());
    cairo_scale(cr, dst.width() / sw, dst.height() / sh);
    // After the scale one unit is one picture pixel, so shifting by -sx and -sy puts the part's
    // first pixel on the corner of `dst`. A part 60 pixels wide drawn 30 points wide is scaled by
    // 0.5.
    cairo_set_source_surface(cr, s, -sx, -sy);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Samples beyond the surface repeat its edge pixels. Without this the filter would mix in
    // transparency along the picture's border and leave a faint edge.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  // An image stretched into `dst`; a resizable image keeps its caps (nine slices).
  void drawImage(cairo_t* cr, const ImagePtr& image, const Rect& dst) {
    if (!image || dst.isEmpty()) return;
    if (image->isPlaceholder()) {
      drawPlaceholder(cr, dst);
      return;
    }
    cairo_surface_t* s = surfaceOf(image);
    if (!s) return;
    const double iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
    const EdgeInsets& caps = image->capInsets();
    if (caps == EdgeInsets{}) {
      blit(cr, s, 0, 0, iw, ih, dst);
      return;
    }
    // Caps that do not fit (40-point caps on a 44-point button, or on a 35-point picture)
    // shrink in proportion until they do, in the picture and in `dst` alike: the
    // picture's edges keep their shape, nothing is drawn outside `dst` and no gap opens
    // between the caps.
    const Size size = image->size();
    auto fit = [](double first, double second, double room) {
      first = std::max(first, 0.0), second = std::max(second, 0.0);
      // Caps of 40 and 40 in 44 points are scaled by 44 / 80 = 0.55 and become 22 and 22, leaving
      // nothing for the middle. Caps that fit come back unchanged, and negative ones count as
      // zero.
      if (first + second <= room || first + second <= 0) return std::pair{first, second};
      const double k = std::max(room, 0.0) / (first + second);
      return std::pair{first * k, second * k};
    };
    const auto [left, right] = fit(caps.left, caps.right, dst.width());
    const auto [top, bottom] = fit(caps.top, caps.bottom, dst.height());
    const auto [pictureLeft, pictureRight] = fit(caps.left, caps.right, size.width);
    const auto [pictureTop, pictureBottom] = fit(caps.top, caps.bottom, size.height);
    // Cap sizes in points and in pixels.
    const double px = size.width > 0 ? iw / size.width : 1;
    const double py = size.height > 0 ? ih / size.height : 1;
    // Cut lines in the picture (pixels) and in the target (points). A picture 35 points and 70
    // pixels wide with caps of 40 and 40 has them reduced to 17.5 each, or 35 pixels, so the cuts
    // are 0, 35, 35 and 70.
    const double xs[4] = {0, pictureLeft * px, iw - pictureRight * px, iw};
    const double ys[4] = {0, pictureTop * py, ih - pictureBottom * py, ih};
    const double xd[4] = {dst.x(), dst.x() + left, dst.maxX() - right, dst.maxX()};
    const double yd[4] = {dst.y(), dst.y() + top, dst.maxY() - bottom, dst.maxY()};
    // A middle that the picture's caps leave no pixel for, where `dst` has room for
    // one, stretches the pixel on the line between the caps.
    auto slice = [](const double* s, int i, double total) {
      // Only the middle slice can be widened. With cuts at 35 and 35 in 70 pixels its width is 0,
      // so the pixel from 34.5 to 35.5 is stretched instead; the clamp keeps that pixel inside the
      // picture.
      if (s[i + 1] - s[i] >= 1 || i != 1) return std::pair{s[i], s[i + 1] - s[i]};
      return std::pair{std::clamp(s[i] - 0.5, 0.0, std::max(total - 1, 0.0)), std::min(1.0, total)};
    };
    for (int row = 0; row < 3; ++row) {
      const auto [sy, sh] = slice(ys, row, ih);
      for (int col = 0; col < 3; ++col) {
        const auto [sx, sw] = slice(xs, col, iw);
        blit(cr, s, sx, sy, sw, sh, Rect(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]));
      }
    }
  }

  // An image placed in `bounds` as the content mode says.
  void drawImageInMode(cairo_t* cr, const ImagePtr& image, const Rect& bounds, ContentMode mode) {
    if (!image) return;
    // The size is in points, so a picture drawn at its own size covers the same area whatever its
    // pixel density.
    Size is = image->size();
    if (is.width <= 0 || is.height <= 0) return;
    Rect dst = bounds;
    switch (mode) {
      case ContentMode::ScaleToFill:
      case ContentMode::Redraw:
        break;
      case ContentMode::ScaleAspectFit:
      case ContentMode::ScaleAspectFill: {
        // A 200 x 100 picture in a 100 x 100 view has ratios 0.5 and 1. Fit takes 0.5 and gives
        // 100 x 50 at (0, 25); fill takes 1 and gives 200 x 100 at (-50, 0). What spills over is
        // not cut here: the caller sets the clip if it wants one.
        double sx = bounds.width() / is.width, sy = bounds.height() / is.height;
        double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        dst = Rect(bounds.midX() - is.width * s / 2, bounds.midY() - is.height * s / 2, is.width * s, is.height * s);
        break;
      }
      default: {
        // The remaining modes keep the picture's size and start centred, and then each axis moves
        // to an edge if the mode names one. The edges are measured from zero, so those modes need
        // bounds that start at the origin; drawSegments passes shifted bounds with Center.
        double x = bounds.midX() - is.width / 2, y = bounds.midY() - is.height / 2;
        if (mode == ContentMode::Left || mode == ContentMode::TopLeft || mode == ContentMode::BottomLeft) x = 0;
        if (mode == ContentMode::Right || mode == ContentMode::TopRight || mode == ContentMode::BottomRight)
          x = bounds.width() - is.width;
        if (mode == ContentMode::Top || mode == ContentMode::TopLeft || mode == ContentMode::TopRight) y = 0;
        if (mode == ContentMode::Bottom || mode == ContentMode::BottomLeft || mode == ContentMode::BottomRight)
          y = bounds.height() - is.height;
        dst = Rect(x, y, is.width, is.height);
      }
    }
    drawImage(cr, image, dst);
  }

  // --- Text ------------------------------------------------------------------------

  PangoLayout* layoutFor(const std::string& text, const RendererTextStyle& style, double width, double height) {
    // Returns a new layout that the caller must unref. The text is copied by Pango and the
    // attribute list is reference-counted, so both can go once the layout is set up.
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = describe(style.font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    if (style.attributed) {
      PangoAttrList* list = pango::attributesOf(context, text, *style.attributed, style.font);
      pango_layout_set_attributes(layout, list);
      pango_attr_list_unref(list);
    }
    pango_layout_set_alignment(layout, pangoAlignment(style.alignment));
    const PangoEllipsizeMode ellipsize = ellipsizeFor(style.lineBreak);
    const bool oneLine = style.lines == 1;
    // A single clipped line aligned left gets no width, so it runs on and is cut by the clip. The
    // other cases need a width to wrap, truncate or align against. Pango measures in units of
    // 1/1024 point, and rounding down keeps the text from being set wider than the rectangle.
    if (width > 0 && (!oneLine || ellipsize != PANGO_ELLIPSIZE_NONE || style.alignment != TextAlignment::Left)) {
      pango_layout_set_width(layout, static_cast<int>(std::floor(width * PANGO_SCALE)));
      pango_layout_set_wrap(layout, style.lineBreak == LineBreak::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    if (oneLine) {
      // One line: truncated as the mode says, or clipped by the bounds.
      if (ellipsize != PANGO_ELLIPSIZE_NONE) {
        pango_layout_set_ellipsize(layout, ellipsize);
        pango_layout_set_height(layout, -1);
      } else if (width > 0) {
        pango_layout_set_height(layout, -1);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        // Without ellipsizing Pango would wrap; a clipped line must not.
        if (style.alignment == TextAlignment::Left) pango_layout_set_width(layout, -1);
      }
    } else if (width > 0) {
      // As many whole lines as fit the height (and the line limit), the last one
      // truncated as the mode says.
      int total = pango_layout_get_line_count(layout);
      // Starts from the number of lines the text wraps to, then lowers it to the style's limit and
      // to what fits the height.
      int fitting = total;
      if (style.lines > 0) fitting = std::min(fitting, style.lines);
      if (height > 0) {
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        int index = 0;
        do {
          PangoRectangle line;
          pango_layout_iter_get_line_extents(iter, nullptr, &line);
          if (index > 0 && static_cast<double>(line.y + line.height) / PANGO_SCALE > height + 0.5) break;
          ++index;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        fitting = std::min(fitting, std::max(index, 1));
      }
      if (fitting < total && ellipsize != PANGO_ELLIPSIZE_NONE) {
        pango_layout_set_ellipsize(layout, ellipsize);
        // A negative height tells Pango to count lines instead of measuring units, so -2 keeps two
        // lines and puts the dots where the mode says.
        pango_layout_set_height(layout, -fitting);
      }
    }
    return layout;
  }

  // Sets `text` in `rect` (clipped to its sides, and to its top and bottom unless centred).
  void drawText(cairo_t* cr, const std::string& text, const RendererTextStyle& style, const Rect& rect) {
    if (text.empty() || rect.width() <= 0 || rect.height() <= 0) return;
    PangoLayout* layout = layoutFor(text, style, rect.width(), rect.height());
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double th = static_cast<double>(logical.height) / PANGO_SCALE;
    double tw = static_cast<double>(logical.width) / PANGO_SCALE;
    double x = rect.x();
    // A width below zero means that none was set, and Pango then has no box to align the line in.
    if (pango_layout_get_width(layout) < 0) {
      // Not wrapped: place the line by the alignment ourselves.
      if (style.alignment == TextAlignment::Center) x = rect.midX() - tw / 2;
      if (style.alignment == TextAlignment::Right) x = rect.maxX() - tw;
    }
    // Centred text taller than its rectangle stays centred and spills out above and
    // below, as a platform label's does: only the sides are clipped.
    const double y = style.centreVertically ? rect.midY() - th / 2 : rect.y();
    // Text 30 high centred in a rectangle from 0 to 20 starts at -5 and ends at 25, and the clip
    // widens to match. For text that fits, the clip is the rectangle itself.
    const double clipTop = std::min(rect.y(), y);
    const double clipBottom = std::max(rect.maxY(), y + th);
    cairo_save(cr);
    cairo_rectangle(cr, rect.x(), clipTop, rect.width(), clipBottom - clipTop);
    cairo_clip(cr);
    setColor(cr, style.color);
    cairo_move_to(cr, x, y);
    // The layout was made on a context of its own, so it is brought in line with this context's
    // scale and font options before it is shown.
    pango_cairo_update_layout(cr, layout);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
  }

  // Draws the shadow of the shape that `shape` puts on a context's path. Cairo has
  // no blur of its own: the shape is filled on a surface of its own, in device
  // pixels, blurred with the image library's box blur and laid under what comes
  // next. The surface covers the shape and its blur, cut to the clip.
  void castShadow(cairo_t* cr, const Shadow& shadow, const std::function<void(cairo_t*)>& shape) {
    if (shadow.color.alpha <= 0) return;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // The offset is applied in the view's coordinates, so it grows with the screen scale and turns
    // with the view's transform.
    cairo_matrix_translate(&matrix, shadow.offset.width, shadow.offset.height);
    // The square root of the determinant is the average enlargement, which also holds for a
    // rotated view. At 2x a blur of 3 points becomes 6 pixels, the box side is 6 and the margin
    // around the shape is 12. A blur that is not finite counts as none.
    const double scale = std::sqrt(std::abs(matrix.xx * matrix.yy - matrix.xy * matrix.yx));
    const double blur = std::isfinite(shadow.blur) ? std::clamp(shadow.blur, 0.0, 100.0) * scale : 0;
    const int side = std::max(1, static_cast<int>(std::lround(blur)));
    const double pad = 2.0 * side;

    // Where the shape lands in device pixels.
    cairo_save(cr);
    // The shape is laid out on the caller's context just to measure it. cairo_restore does not
    // bring back a path, so the path is cleared by hand before drawing goes on.
    cairo_identity_matrix(cr);
    cairo_transform(cr, &matrix);
    shape(cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    cairo_new_path(cr);
    cairo_restore(cr);
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    // All four corners are transformed, since under a rotation the outermost points need not come
    // from the two that cairo_fill_extents returns.
    for (auto [px, py] : {std::pair{x1, y1}, std::pair{x2, y1}, std::pair{x1, y2}, std::pair{x2, y2}}) {
      cairo_matrix_transform_point(&matrix, &px, &py);
      left = std::min(left, px), top = std::min(top, py), right = std::max(right, px), bottom = std::max(bottom, py);
    }
    double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    cairo_restore(cr);
    // The mask covers the blurred shape cut to the clip and starts on a whole pixel, so it can be
    // laid down later without resampling. A shape outside the clip gives a width or height of zero
    // or less and ends here.
    const double ox = std::floor(std::max(left - pad, cx1)), oy = std::floor(std::max(top - pad, cy1));
    const int width = static_cast<int>(std::ceil(std::min(right + pad, cx2) - ox));
    const int height = static_cast<int>(std::ceil(std::min(bottom + pad, cy2) - oy));
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return;

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* mc = cairo_create(mask);
    // Moves device pixel (ox, oy) to the mask's corner and then applies the same matrix as for
    // measuring, so the shape falls on the mask where its shadow falls on the target.
    cairo_translate(mc, -ox, -oy);
    cairo_transform(mc, &matrix);
    shape(mc);
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    cairo_fill(mc);
    cairo_destroy(mc);
    cairo_surface_flush(mask);

    // The colour is the same everywhere, so only the coverage is blurred: straight
    // colour in every pixel keeps the soft edge from darkening.
    const auto r = static_cast<std::uint8_t>(std::lround(std::clamp(shadow.color.red, 0.0, 1.0) * 255));
    const auto g = static_cast<std::uint8_t>(std::lround(std::clamp(shadow.color.green, 0.0, 1.0) * 255));
    const auto b = static_cast<std::uint8_t>(std::lround(std::clamp(shadow.color.blue, 0.0, 1.0) * 255));
    const double alpha = std::clamp(shadow.color.alpha, 0.0, 1.0);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        p[0] = r, p[1] = g, p[2] = b;
        // The mask was filled with opaque black, so the top byte of a pixel is the shape's
        // coverage, and the shadow's own alpha scales it: full coverage at alpha 0.5 gives 128.
        p[3] = static_cast<std::uint8_t>(std::lround((row[x] >> 24) * alpha));
      }
    }
    BitmapPtr coverage = Bitmap::make(width, height, std::move(pixels));
    // Below one device pixel a blur would not show, and the mask is used with its sharp edge. If
    // no bitmap could be made, the result is null and no shadow is drawn, while the caller still
    // draws the shape itself.
    BitmapPtr blurred = coverage && blur >= 1 ? image::boxBlur(*coverage, side) : coverage;
    if (blurred && blurred->width() == width && blurred->height() == height) {
      cairo_surface_flush(mask);
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::uint8_t* p = blurred->pixels().data() + static_cast<std::size_t>(y) * blurred->stride();
        for (int x = 0; x < width; ++x, p += 4) {
          const std::uint32_t a = p[3];
          // Back to colour multiplied by alpha, as Cairo stores it; the mask surface is reused for
          // the result.
          row[x] = a << 24 | ((p[0] * a + 127) / 255) << 16 | ((p[1] * a + 127) / 255) << 8 | ((p[2] * a + 127) / 255);
        }
      }
      cairo_surface_mark_dirty(mask);
      cairo_save(cr);
      cairo_identity_matrix(cr);
      cairo_set_source_surface(cr, mask, ox, oy);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_surface_destroy(mask);
  }

  // --- Views -----------------------------------------------------------------------

  // What a view draws itself goes through this onto the surface. It draws into a layer
  // of its own, laid over what is below when it is done, so that clearing erases only
  // the view's own drawing, never its superviews' pixels. The clip, the layer and the
  // shift to the bounds' coordinates are set up on the first operation only, since
  // most views draw nothing of their own.
  class ViewContext final : public GraphicsContext {
   public:
    // Until the first operation m_cr is the outer context itself. After begin() it is either a
    // context on a kept layer, or still the outer one with a group pushed, and the destructor
    // tells the two apart by comparing the pointers.
    ViewContext(Impl& impl, cairo_t* cr, const View& view) : m_impl(impl), m_outer(cr), m_cr(cr), m_view(view) {}
    ~ViewContext() override {
      if (!m_begun) return;
      if (m_cr != m_outer) {
        // The layer laid over what is below, pixel for pixel.
        cairo_surface_t* layer = cairo_surface_reference(cairo_get_target(m_cr));
        // The context held the only reference to its layer, so the extra one above keeps the layer
        // alive until it has become the source. With the identity matrix and the layer's device
        // offset, its pixels fall on the device pixels they were made for.
        cairo_destroy(m_cr);
        cairo_identity_matrix(m_outer);
        cairo_set_source_surface(m_outer, layer, 0, 0);
        cairo_surface_destroy(layer);
      } else {
        cairo_pop_group_to_source(m_outer);
      }
      cairo_paint(m_outer);
      // Undoes the save made in begin(), and with it the clip and the matrix, so the outer context
      // is as it was before the view drew.
      cairo_restore(m_outer);
    }
    ViewContext(const ViewContext&) = delete;
    ViewContext& operator=(const ViewContext&) = delete;

    void fillRect(const Rect& rect, const Color& color) override {
      if (rect.isEmpty()) return;
      begin();
      // The shape is a function because it is needed up to three times: to measure the shadow, to
      // fill its mask and to fill the real thing. It starts with a new path, so nothing is left
      // over from the time before.
      const auto shape = [&rect](cairo_t* cr) {
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
      };
      if (m_shadow) m_impl.castShadow(m_cr, *m_shadow, shape);
      shape(m_cr);
      setColor(m_cr, color);
      cairo_fill(m_cr);
    }

    void drawText(const AttributedString& text, const Font& font, const Color& color, const Rect& rect,
                  const TextLayout& layout) override {
      if (text.string().empty() || rect.isEmpty()) return;
      begin();
      RendererTextStyle style;
      style.font = font;
      style.color = color;
      style.alignment = layout.alignment;
      style.lines = 0;
      // Text drawn by a view is wrapped and takes as many lines as it needs from the top of the
      // rectangle. Truncating modes are treated as word wrapping, so no dots appear.
      style.lineBreak = layout.lineBreak == LineBreak::CharWrap ? LineBreak::CharWrap : LineBreak::WordWrap;
      style.centreVertically = false;
      style.attributed = &text;
      m_impl.drawText(m_cr, text.string(), style, rect);
    }

    void fillPath(const Path& path, const Color& color) override {
      if (path.isEmpty()) return;
      begin();
      const auto shape = [&path](cairo_t* cr) { appendRendererPath(cr, path); };
      if (m_shadow) m_impl.castShadow(m_cr, *m_shadow, shape);
      shape(m_cr);
      cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
      setColor(m_cr, color);
      cairo_fill(m_cr);
    }

    void strokePath(const Path& path, const Color& color, double width, LineCap cap, LineJoin join) override {
      // Written as a negated comparison so that a width that is not a number is refused too.
      if (path.isEmpty() || !(width > 0)) return;
      begin();
      appendRendererPath(m_cr, path);
      setColor(m_cr, color);
      cairo_set_line_width(m_cr, width);
      cairo_set_line_cap(m_cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                               : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(m_cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
      cairo_stroke(m_cr);
    }

    void fillEllipse(const Rect& rect, const Color& color) override {
      if (rect.isEmpty()) return;
      begin();
      const auto shape = [&rect](cairo_t* cr) { appendRendererEllipse(cr, rect); };
      if (m_shadow) m_impl.castShadow(m_cr, *m_shadow, shape);
      shape(m_cr);
      setColor(m_cr, color);
      cairo_fill(m_cr);
    }

    void clearRect(const Rect& rect) override {
      if (rect.isEmpty()) return;
      begin();
      cairo_save(m_cr);
      // Clearing sets pixels to transparent, and the target here is the view's own layer, so what
      // lies below shows through once the layer is laid down. The save keeps the operator from
      // staying on for later drawing.
      cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
      cairo_rectangle(m_cr, rect.x(), rect.y(), rect.width(), rect.height());
      cairo_fill(m_cr);
      cairo_restore(m_cr);
    }

    // The shadow stays set until clearShadow(). The three fills look at it; text, strokes and
    // images are drawn without it.
    void setShadow(const Shadow& shadow) override { m_shadow = shadow; }
    void clearShadow() override { m_shadow.reset(); }

    // Starts the layer even if nothing is drawn afterwards. The context still belongs to this
    // object, so a view must not destroy it or keep it after draw() returns.
    void* cairoContext() override {
      begin();
      return m_cr;
    }

    void strokeLine(Point from, Point to, const Color& color, double width) override {
      if (width <= 0) return;
      begin();
      cairo_move_to(m_cr, from.x, from.y);
      cairo_line_to(m_cr, to.x, to.y);
      setColor(m_cr, color);
      cairo_set_line_width(m_cr, width);
      cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
      cairo_stroke(m_cr);
    }

    void drawImage(const ImagePtr& image, const Rect& rect) override {
      if (!image || rect.isEmpty()) return;
      begin();
      m_impl.drawImage(m_cr, image, rect);
    }

   private:
    // The view's contents never spill out of its bounds, whether or not it clips
    // its subviews.
    void begin() {
      if (m_begun) return;
      m_begun = true;
      cairo_save(m_outer);
      const Size size = m_view.bounds().size;
      const double radius = m_view.clipsToBounds() ? m_view.cornerRadius() : 0;
      // The clip is set before the layer is made, because keptLayer sizes the layer from it. The
      // corners are rounded only for a view that clips to its bounds.
      roundedRect(m_outer, 0, 0, size.width, size.height, radius);
      cairo_clip(m_outer);
      // As large as the clip leaves of the view: a large one on kept pixels.
      m_cr = keptLayer(size, radius);
      // No kept layer means a small one, an empty clip or a failure; Cairo's own group then does
      // the same job.
      if (!m_cr) {
        m_cr = m_outer;
        cairo_push_group(m_cr);
      }
      const Point origin = m_view.bounds().origin;
      // From here on the view draws in its bounds' coordinates: with an origin of (0, 100), a
      // rectangle at y 120 lands 20 points below the view's top.
      cairo_translate(m_cr, -origin.x, -origin.y);
    }

    // A context drawing into a layer over the outer clip's pixels, in the outer
    // context's coordinates and within the view's clip; nullptr for a small one.
    cairo_t* keptLayer(Size size, double radius) {
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      cairo_clip_extents(m_outer, &x1, &y1, &x2, &y2);
      double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
      double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
      // The clip's four corners go to device pixels one by one, so the box around them is right
      // for a rotated view too.
      for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(m_outer, &xs[i], &ys[i]);
        left = std::min(left, xs[i]), right = std::max(right, xs[i]);
        top = std::min(top, ys[i]), bottom = std::max(bottom, ys[i]);
      }
      // Negated so that an empty clip and values that are not numbers both end here.
      if (!(right > left && bottom > top)) return nullptr;
      const double x0 = std::floor(left), y0 = std::floor(top);
      const double w = std::ceil(right) - x0, h = std::ceil(bottom) - y0;
      // At 2x a view of 100 x 100 points needs 160,000 bytes and stays with Cairo's group, while
      // one of 300 x 200 needs 960,000 and gets a kept layer. The size limits match those of
      // rendererSurface.
      if (w * h * 4 < static_cast<double>(RendererPixels::kSmallest) || w > (1 << 15) || h > (1 << 15))
        return nullptr;
      cairo_surface_t* surface = rendererSurface(static_cast<int>(w), static_cast<int>(h));
      // Makes the layer's first pixel stand for device pixel (x0, y0), so both contexts can use
      // the same matrix and the same coordinates.
      cairo_surface_set_device_offset(surface, -x0, -y0);
      cairo_t* cr = cairo_create(surface);
      // The context holds its own reference, so destroying the context later also releases the
      // layer and returns its pixels to the pool.
      cairo_surface_destroy(surface);
      if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return nullptr;
      }
      cairo_matrix_t matrix;
      cairo_get_matrix(m_outer, &matrix);
      // A new context starts with the identity matrix and no clip, so both are set up again to
      // match the outer one. The shift to the bounds' origin is left to begin(), which applies it
      // to a group as well.
      cairo_set_matrix(cr, &matrix);
      roundedRect(cr, 0, 0, size.width, size.height, radius);
      cairo_clip(cr);
      return cr;
    }

    Impl& m_impl;
    cairo_t* m_outer;
    cairo_t* m_cr;
    const View& m_view;
    bool m_begun = false;
    std::optional<Shadow> m_shadow;
  };

  void drawView(cairo_t* cr, const View& view) {
    // Leaves out the whole subtree, as a superview's alpha and hidden state cover its subviews
    // too.
    if (view.isHidden() || view.alpha() <= 0.001) return;
    const AffineTransform& t = view.transform();
    // Squashed flat it covers nothing (and Cairo refuses a singular matrix).
    if (!t.isInvertible()) return;
    const Size size = view.bounds().size;
    cairo_save(cr);
    if (t.isIdentity()) {
      const Rect f = view.frame();
      cairo_translate(cr, f.x(), f.y());
    } else {
      // About the centre: everything below, shadow and clip included, is drawn in the
      // transformed space.
      const Point c = view.center();
      cairo_translate(cr, c.x, c.y);
      cairo_matrix_t matrix;
      // Cairo's arguments are xx, yx, xy, yy, x0 and y0, the same order as a, b, c, d, tx and ty.
      // With the translations around it, the transform works about the view's centre and not its
      // top left corner.
      cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
      cairo_transform(cr, &matrix);
      cairo_translate(cr, -size.width / 2, -size.height / 2);
    }
    const bool group = view.alpha() < 0.999;
    // A translucent view is drawn whole into a group and faded once at the end. Fading the parts
    // one by one would let a half-transparent view's background show through its own label.
    if (group) cairo_push_group(cr);

    const Rect bounds(0, 0, size.width, size.height);
    drawShadow(cr, view, bounds);
    drawBackground(cr, view, bounds);
    drawGradientLayers(cr, view);
    drawContent(cr, view, bounds);
    {
      // The braces matter: the destructor lays the view's layer down and restores the clip, and
      // this has to happen before the subviews are drawn or they would end up below it.
      ViewContext custom(*this, cr, view);
      view.draw(custom, view.bounds());
    }

    cairo_save(cr);
    if (view.clipsToBounds()) {
      roundedRect(cr, 0, 0, size.width, size.height, view.cornerRadius());
      cairo_clip(cr);
    }
    // The bounds' origin is the scroll offset. It moves the subviews and what drawOverContent
    // adds, while the background, the foreground and the border stay with the frame.
    const Point origin = view.bounds().origin;
    cairo_translate(cr, -origin.x, -origin.y);
    for (const auto& sub : view.subviews()) drawView(cr, *sub);
    drawOverContent(cr, view);
    cairo_restore(cr);

    drawForeground(cr, view, bounds);
    if (view.borderWidth() > 0 && !view.borderColor().isClear()) {
      const double w = view.borderWidth();
      // The line is centred on its path, so the path is moved in by half the width and the border
      // stays inside the bounds. With a corner radius of 10 and a width of 4 the path's radius is
      // 8, and the outer edge comes out at 10.
      roundedRect(cr, w / 2, w / 2, size.width - w, size.height - w, std::max(0.0, view.cornerRadius() - w / 2));
      setColor(cr, view.borderColor());
      cairo_set_line_width(cr, w);
      cairo_stroke(cr);
    }

    if (group) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
  }

  void drawShadow(cairo_t* cr, const View& view, const Rect& b) {
    if (view.shadowOpacity() <= 0 || view.backgroundColor().isClear()) return;
    // A soft edge approximated by a few widening, fading outlines.
    const Size off = view.shadowOffset();
    // With a radius of 3 and full opacity, three shapes are filled, 3, 2 and 1 points wider on
    // each side, at an alpha of 1 / 4 each. Where all three overlap they add up to 1 - 0.75 * 0.75
    // * 0.75, or about 0.58, and the outermost ring stays at 0.25.
    const int steps = std::max(1, static_cast<int>(std::ceil(view.shadowRadius())));
    for (int i = steps; i >= 1; --i) {
      roundedRect(cr, off.width - i, off.height - i, b.width() + 2 * i, b.height() + 2 * i, view.cornerRadius() + i);
      setColor(cr, view.shadowColor(), view.shadowOpacity() / (steps + 1));
      cairo_fill(cr);
    }
  }

  // Each layer's colours at even stops along its line, clipped to its frame.
  void drawGradientLayers(cairo_t* cr, const View& view) {
    for (const GradientLayer& layer : view.gradientLayers()) {
      if (layer.colors.empty() || layer.frame.isEmpty()) continue;
      const Rect& f = layer.frame;
      cairo_pattern_t* pattern =
          cairo_pattern_create_linear(f.x() + layer.startPoint.x * f.width(), f.y() + layer.startPoint.y * f.height(),
                                      f.x() + layer.endPoint.x * f.width(), f.y() + layer.endPoint.y * f.height());
      const std::size_t n = layer.colors.size();
      for (std::size_t i = 0; i < n; ++i) {
        const Color& c = layer.colors[i];
        // Three colours get the stops 0, 0.5 and 1. A single colour is handled apart, since n - 1
        // would be zero.
        const double offset = n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1);
        cairo_pattern_add_color_stop_rgba(pattern, offset, c.red, c.green, c.blue, c.alpha);
      }
      cairo_save(cr);
      cairo_rectangle(cr, f.x(), f.y(), f.width(), f.height());
      cairo_set_source(cr, pattern);
      cairo_fill(cr);
      cairo_restore(cr);
      cairo_pattern_destroy(pattern);
    }
  }

  void drawBackground(cairo_t* cr, const View& view, const Rect& b) {
    const Color& bg = view.backgroundColor();
    if (bg.isClear()) return;
    roundedRect(cr, 0, 0, b.width(), b.height(), view.cornerRadius());
    if (!bg.patternImage.empty()) {
      ImagePtr image = Image::named(bg.patternImage);
      cairo_surface_t* s = image && !image->isPlaceholder() ? surfaceOf(image) : nullptr;
      if (s) {
        // Tiles at the image's size in points.
        cairo_save(cr);
        // The rounded path laid above becomes the clip, so the tiles follow the corners. If no
        // surface was found, that same path is still there to be filled with grey.
        cairo_clip(cr);
        // Brings the picture's pixels to its size in points: a 40-pixel image of 20 points is
        // scaled by 0.5 and repeats every 20 points.
        cairo_scale(cr, image->size().width / cairo_image_surface_get_width(s),
                    image->size().height / cairo_image_surface_get_height(s));
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
      }
      cairo_set_source_rgba(cr, 0.93, 0.93, 0.93, 1);
      cairo_fill(cr);
      return;
    }
    setColor(cr, bg);
    cairo_fill(cr);
  }

  // What the view itself shows, below its subviews.
  void drawContent(cairo_t* cr, const View& view, const Rect& b) {
    // The first matching type wins, so a type derived from another in this chain has to be tested
    // before it. A view that matches none draws nothing here and relies on its background, its
    // draw() and its subviews.
    if (auto* label = dynamic_cast<const Label*>(&view)) {
      drawLabel(cr, *label, b);
    } else if (auto* field = dynamic_cast<const TextField*>(&view)) {
      drawTextField(cr, *field, b);
    } else if (auto* imageView = dynamic_cast<const ImageView*>(&view)) {
      ImagePtr image = imageView->displayedImage();
      // An animating view shows its first picture, whatever the time, so the same tree gives the
      // same frame.
      if (imageView->isAnimating() && !imageView->animationImages().empty())
        image = imageView->animationImages().front();
      cairo_save(cr);
      if (view.clipsToBounds()) {
        roundedRect(cr, 0, 0, b.width(), b.height(), view.cornerRadius());
        cairo_clip(cr);
      }
      drawImageInMode(cr, image, b, view.contentMode());
      cairo_restore(cr);
    } else if (auto* bar = dynamic_cast<const NavigationBar*>(&view)) {
      if (ImagePtr bgImage = bar->backgroundImage()) drawImage(cr, bgImage, b);
    } else if (auto* tabs = dynamic_cast<const TabBar*>(&view)) {
      if (ImagePtr bgImage = tabs->backgroundImage()) drawImage(cr, bgImage, b);
      // The hairline along the top edge.
      cairo_rectangle(cr, 0, 0, b.width(), 0.5);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
      cairo_fill(cr);
    } else if (auto* indicator = dynamic_cast<const ActivityIndicator*>(&view)) {
      drawSpinner(cr, *indicator, b);
    } else if (auto* toggle = dynamic_cast<const Switch*>(&view)) {
      drawSwitch(cr, *toggle, b);
    } else if (auto* pages = dynamic_cast<const PageControl*>(&view)) {
      drawPageControl(cr, *pages, b);
    } else if (auto* segments = dynamic_cast<const SegmentedControl*>(&view)) {
      drawSegments(cr, *segments, b);
    } else if (dynamic_cast<const RichTextInput*>(&view)) {
      // Sets its text and pictures itself (View::draw) in the layout it measures.
    } else if (auto* textView = dynamic_cast<const TextView*>(&view)) {
      RendererTextStyle style;
      style.font = textView->font();
      style.color = textView->textColor();
      style.alignment = textView->textAlignment();
      style.lines = 0;
      style.lineBreak = LineBreak::WordWrap;
      style.centreVertically = false;
      const Point o = view.bounds().origin;
      // Detected links in their colour (a read-only view has no composition).
      AttributedString shown;
      // The style keeps a pointer to `shown`, which is why that string is declared outside this
      // block: it has to live until the text is drawn.
      if (!textView->detectedLinks().empty()) {
        shown = textView->displayedAttributedText();
        style.attributed = &shown;
      }
      // A composition shows where it is being typed, after the committed text.
      drawText(cr, textView->text() + textView->markedText(), style, Rect(5 - o.x, 8 - o.y, b.width() - 10, 1e5));
    } else if (dynamic_cast<const KeyboardView*>(&view)) {
      if (options.drawKeyboard) {
        // The view that has the focus decides the title of the return key. Without a window or a
        // responder a null pointer is passed on, and the key keeps its default title.
        Window* window = view.windowPtr();
        auto responder = window ? window->firstResponder() : nullptr;
        drawKeyboard(cr, b, responder.get());
      }
    } else if (auto* cell = dynamic_cast<const TableViewCell*>(&view)) {
      const bool marked = cell->isSelected() || cell->isHighlighted();
      if (marked && cell->selectionStyle() != CellSelectionStyle::None && !cell->selectedBackgroundView()) {
        cairo_rectangle(cr, 0, 0, b.width(), b.height());
        cairo_set_source_rgba(cr, 0.85, 0.85, 0.85, 1);
        cairo_fill(cr);
      }
    }
  }

  // Drawn over the subviews, inside the view's clip and scroll offset.
  void drawOverContent(cairo_t* cr, const View& view) {
    auto* table = dynamic_cast<const TableView*>(&view);
    if (!table || table->separatorStyle() == TableViewSeparatorStyle::None) return;
    // Separators under the visible rows.
    setColor(cr, table->separatorColor());
    // Runs in the scrolled space of the subviews, so a cell's frame can be used as it is. The
    // lines are gathered into one path and filled together, each half a point high along the
    // bottom of its row and shortened by the cell's insets.
    for (const auto& sub : view.subviews()) {
      auto* cell = dynamic_cast<const TableViewCell*>(sub.get());
      if (!cell || cell->isHidden()) continue;
      const Rect r = cell->frame();
      const EdgeInsets& inset = cell->separatorInset();
      cairo_rectangle(cr, r.x() + inset.left, r.maxY() - 0.5, r.width() - inset.left - inset.right, 0.5);
    }
    cairo_fill(cr);
  }

  // Drawn over everything the view holds: the cell's accessory mark, a pressed button.
  void drawForeground(cairo_t* cr, const View& view, const Rect& b) {
    if (auto* cell = dynamic_cast<const TableViewCell*>(&view)) {
      // A view set as the accessory is a subview and is drawn as such, so it replaces the built-in
      // marks.
      if (cell->accessoryView()) return;
      // The mark belongs to the row's own views: a row slid aside by a swipe (its bounds
      // moved right) takes the mark along, clear of the delete button behind it.
      const double cx = b.width() - 15 - cell->bounds().x(), cy = b.height() / 2;
      // Drawn outside the subviews' scrolled space, so the shift is taken off by hand. In a row
      // 320 wide the mark's reference point is at 305, and with the bounds moved by 80 it is at
      // 225.
      if (cell->accessoryType() == CellAccessoryType::DisclosureIndicator) {
        cairo_move_to(cr, cx - 8, cy - 6.5);
        cairo_line_to(cr, cx - 1.5, cy);
        cairo_line_to(cr, cx - 8, cy + 6.5);
        cairo_set_source_rgba(cr, 0.78, 0.78, 0.8, 1);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      } else if (cell->accessoryType() == CellAccessoryType::Checkmark) {
        cairo_move_to(cr, cx - 13, cy);
        cairo_line_to(cr, cx - 8, cy + 5);
        cairo_line_to(cr, cx, cy - 6);
        setColor(cr, view.tintColor());
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
      return;
    }
    if (auto* button = dynamic_cast<const Button*>(&view)) {
      // A pressed custom button darkens what it shows, as its images did.
      if (button->isHighlighted() && (button->adjustsImageWhenHighlighted() || button->showsTouchWhenHighlighted())) {
        roundedRect(cr, 0, 0, b.width(), b.height(), view.cornerRadius());
        cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
        cairo_fill(cr);
      }
    }
  }

  void drawLabel(cairo_t* cr, const Label& label, const Rect& b) {
    RendererTextStyle style;
    style.font = label.font();
    style.color = label.isHighlighted() && !label.highlightedTextColor().isClear() ? label.highlightedTextColor()
                                                                                   : label.textColor();
    if (!label.isEnabled()) style.color = style.color.withAlpha(style.color.alpha * 0.5);
    style.alignment = label.textAlignment();
    style.lines = label.numberOfLines();
    style.lineBreak = label.lineBreakMode();
    if (label.adjustsFontSizeToFitWidth() && style.lines == 1 && b.width() > 0) {
      // One line shrinks to fit its width, down to the minimum scale.
      const double width = measureTextExact(label.text(), style.font, 0).width;
      // Text 150 wide in a label of 100 gives a factor of 0.67. With a minimum scale of 0.8 a
      // 17-point font shrinks to 13.6 points, and what still doesn't fit is cut as the line break
      // mode says. Shorter text is not enlarged.
      if (width > b.width()) {
        double factor = b.width() / width;
        if (label.minimumScaleFactor() > 0) factor = std::max(factor, label.minimumScaleFactor());
        style.font.pointSize *= factor;
      }
    }
    AttributedString attributed;
    // The copy is declared outside this block because the style points at it until the last
    // drawText below.
    if (label.hasAttributedText()) {
      attributed = label.attributedText();
      style.attributed = &attributed;
    }
    if (!label.shadowColor().isClear()) {
      // The shadow is the same text set once more, moved by the offset and drawn first so that it
      // lies below. The attributes are dropped, so the whole copy takes the one shadow colour.
      RendererTextStyle shadow = style;
      shadow.color = label.shadowColor();
      shadow.attributed = nullptr;
      const Size o = label.shadowOffset();
      drawText(cr, label.text(), shadow, Rect(o.width, o.height, b.width(), b.height()));
    }
    drawText(cr, label.text(), style, b);
  }

  void drawTextField(cairo_t* cr, const TextField& field, const Rect& b) {
    if (field.background()) {
      drawImage(cr, field.background(), b);
    } else if (field.borderStyle() == TextBorderStyle::RoundedRect) {
      roundedRect(cr, 0.25, 0.25, b.width() - 0.5, b.height() - 0.5, 5);
      if (field.backgroundColor().isClear()) {
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_fill_preserve(cr);
      }
      cairo_set_source_rgba(cr, 0.8, 0.8, 0.8, 1);
      cairo_set_line_width(cr, 0.5);
      cairo_stroke(cr);
    } else if (field.borderStyle() == TextBorderStyle::Line || field.borderStyle() == TextBorderStyle::Bezel) {
      cairo_rectangle(cr, 0.5, 0.5, b.width() - 1, b.height() - 1);
      cairo_set_source_rgba(cr, field.borderStyle() == TextBorderStyle::Line ? 0 : 0.5, 0, 0, 1);
      if (field.borderStyle() == TextBorderStyle::Bezel) cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 1);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    // Tells whether a side view is visible in the field's present state, so that the text makes
    // room for it only while it shows.
    auto shows = [&](TextFieldViewMode mode) {
      return mode == TextFieldViewMode::Always || (mode == TextFieldViewMode::WhileEditing && field.isEditing()) ||
             (mode == TextFieldViewMode::UnlessEditing && !field.isEditing());
    };
    // A field with a border keeps 7 points free on both sides. A visible side view can widen that:
    // a left view that ends at 30 moves the start of the text to 30.
    double left = field.borderStyle() == TextBorderStyle::None ? 0 : 7;
    double right = left;
    if (field.leftView() && shows(field.leftViewMode())) left = std::max(left, field.leftView()->frame().maxX());
    if (field.rightView() && shows(field.rightViewMode()))
      right = std::max(right, b.width() - field.rightView()->frame().x());
    const Rect textRect(left, 0, b.width() - left - right, b.height());

    RendererTextStyle style;
    style.font = field.font();
    style.alignment = field.textAlignment();
    style.lineBreak = LineBreak::Clip;
    std::string shown = field.text();
    if (field.isSecureTextEntry()) {
      std::string bullets;
      for (std::size_t i = 0; i < text::length(shown); ++i) bullets += "\u2022";
      shown = bullets;
    }
    // The text still being composed comes from the options and is shown only in the field being
    // edited.
    const std::string& marked = field.isEditing() ? options.markedText : kNoText;
    // Measured before the composition is appended: this is where the composition's underline
    // starts.
    const double typedWidth = shown.empty() ? 0 : measureTextExact(shown, field.font(), 0).width;
    shown += marked;
    if (shown.empty()) {
      style.color = field.placeholderColor();
      drawText(cr, field.placeholder(), style, textRect);
    } else {
      style.color = field.textColor();
      drawText(cr, shown, style, textRect);
    }
    if (!marked.empty() && style.alignment != TextAlignment::Center && style.alignment != TextAlignment::Right) {
      // The composition is underlined where it stands.
      const double end = std::min(measureTextExact(shown, field.font(), 0).width, textRect.width());
      const double base = b.height() / 2 + lineHeight(field.font()) / 2;
      cairo_rectangle(cr, textRect.x() + typedWidth, base - 1, std::max(0.0, end - typedWidth), 1);
      setColor(cr, field.textColor());
      cairo_fill(cr);
    }
    if (field.isEditing()) {
      // The caret after the text (a still one: frames must be reproducible).
      double w = shown.empty() ? 0 : std::min(measureTextExact(shown, field.font(), 0).width, textRect.width());
      // The text starts at the left edge, so its width gives the caret's place, with one point of
      // space. Centred text ends half its width right of the middle, and text aligned right ends
      // at the edge. The width is capped so that the caret stays near the field when the text is
      // longer.
      double x = textRect.x() + w + 1;
      if (style.alignment == TextAlignment::Center) x = textRect.midX() + w / 2 + 1;
      if (style.alignment == TextAlignment::Right) x = textRect.maxX() - 1;
      double h = lineHeight(field.font());
      cairo_rectangle(cr, x, b.height() / 2 - h / 2, 2, h);
      setColor(cr, field.tintColor());
      cairo_fill(cr);
    }
  }

  void drawSpinner(cairo_t* cr, const ActivityIndicator& indicator, const Rect& b) {
    if (!indicator.isAnimating() && indicator.hidesWhenStopped()) return;
    const double cx = b.midX(), cy = b.midY(), r = std::min(b.width(), b.height()) / 2;
    cairo_set_line_width(cr, std::max(1.5, r / 5));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 12; ++i) {
      // Twelve spokes, 30 degrees apart, run from half to nine tenths of the radius. Their opacity
      // rises from 0.25 at the first to 1 at the last; the picture does not depend on the time, so
      // frames can be repeated.
      double angle = i * M_PI / 6;
      cairo_move_to(cr, cx + std::cos(angle) * r * 0.5, cy + std::sin(angle) * r * 0.5);
      cairo_line_to(cr, cx + std::cos(angle) * r * 0.9, cy + std::sin(angle) * r * 0.9);
      setColor(cr, indicator.color(), 0.25 + 0.75 * i / 11.0);
      cairo_stroke(cr);
    }
  }

  void drawSwitch(cairo_t* cr, const Switch& toggle, const Rect& b) {
    // The control has a fixed size of at most 51 x 31 and sits at the top left of its bounds,
    // however large they are.
    const double h = std::min(b.height(), 31.0), w = std::min(b.width(), 51.0);
    roundedRect(cr, 0, 0, w, h, h / 2);
    if (toggle.isOn()) {
      Color on = toggle.onTintColor().isClear() ? Color::rgb255(76, 217, 100) : toggle.onTintColor();
      setColor(cr, on);
      cairo_fill(cr);
    } else {
      cairo_set_source_rgba(cr, 0.9, 0.9, 0.9, 1);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    }
    // Leaves 1.5 points around the knob. At full size it is 28 across and starts at 1.5 when off
    // and at 51 - 28 - 1.5 = 21.5 when on.
    const double knob = h - 3;
    const double x = toggle.isOn() ? w - knob - 1.5 : 1.5;
    cairo_arc(cr, x + knob / 2, h / 2, knob / 2, 0, 2 * M_PI);
    Color thumb = toggle.thumbTintColor().isClear() ? Color::whiteColor() : toggle.thumbTintColor();
    setColor(cr, thumb);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
  }

  void drawPageControl(cairo_t* cr, const PageControl& pages, const Rect& b) {
    const int n = pages.numberOfPages();
    if (n <= 0) return;
    const double spacing = 16, dot = 7;
    // Centres the row of dots: three pages in a width of 320 have their dots at 144, 160 and 176.
    // Without pages the method has already returned.
    double x = b.midX() - (n - 1) * spacing / 2;
    for (int i = 0; i < n; ++i, x += spacing) {
      cairo_arc(cr, x, b.midY(), dot / 2, 0, 2 * M_PI);
      const Color& c =
          i == pages.currentPage() ? pages.currentPageIndicatorTintColor() : pages.pageIndicatorTintColor();
      if (c.isClear())
        cairo_set_source_rgba(cr, 1, 1, 1, i == pages.currentPage() ? 1 : 0.4);
      else
        setColor(cr, c);
      cairo_fill(cr);
    }
  }

  void drawSegments(cairo_t* cr, const SegmentedControl& segments, const Rect& b) {
    const int n = segments.numberOfSegments();
    if (n <= 0) return;
    const Color tint = segments.tintColor();
    roundedRect(cr, 0.5, 0.5, b.width() - 1, b.height() - 1, 4);
    setColor(cr, tint);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    double x = 0;
    for (int i = 0; i < n; ++i) {
      // A segment without a width of its own gets an equal share of the whole: three segments in
      // 300 points are 100 wide each. x adds up the widths, so segments with their own widths push
      // the later ones along.
      double w = segments.widthForSegment(i) > 0 ? segments.widthForSegment(i) : b.width() / n;
      const bool selected = i == segments.selectedSegmentIndex();
      if (selected) {
        cairo_rectangle(cr, x, 0, w, b.height());
        setColor(cr, tint);
        cairo_fill(cr);
      } else if (i > 0) {
        cairo_rectangle(cr, x, 0, 1, b.height());
        setColor(cr, tint);
        cairo_fill(cr);
      }
      RendererTextStyle style;
      style.font = segments.titleFont();
      style.alignment = TextAlignment::Center;
      Color c = segments.titleColor(selected ? controlState::Selected : controlState::Normal);
      // Without a title colour of its own, the selected segment has white text on the tint and the
      // others have text in the tint.
      style.color = c.isClear() ? (selected ? Color::whiteColor() : tint) : c;
      if (ImagePtr image = segments.imageForSegment(i))
        drawImageInMode(cr, image, Rect(x, 0, w, b.height()), ContentMode::Center);
      drawText(cr, segments.titleForSegment(i), style, Rect(x, 0, w, b.height()));
      x += w;
    }
  }

  // --- Screen furniture ------------------------------------------------------------

  void drawStatusBar(cairo_t* cr, double width) {
    Application& app = Application::shared();
    if (app.isStatusBarHidden()) return;
    Color c = app.statusBarStyle() == StatusBarStyle::LightContent ? Color::whiteColor() : Color::black();
    RendererTextStyle style;
    style.font = Font::system(12);
    style.color = c;
    style.lineBreak = LineBreak::Clip;
    drawText(cr, options.carrier, style, Rect(6, 0, width / 2 - 30, 20));
    style.font = Font::boldSystem(12);
    style.alignment = TextAlignment::Center;
    drawText(cr, options.statusBarTime, style, Rect(width / 2 - 40, 0, 80, 20));
    // The battery.
    cairo_set_line_width(cr, 1);
    // The outline lies on half points, so its line of one point covers whole points and stays
    // sharp. The terminal and the charge are two rectangles filled together.
    setColor(cr, c);
    cairo_rectangle(cr, width - 32.5, 6.5, 22, 9);
    cairo_stroke(cr);
    cairo_rectangle(cr, width - 10, 9, 1.5, 4);
    cairo_rectangle(cr, width - 31, 8, 19, 6);
    cairo_fill(cr);
  }

  // The keys (Keyboard::keys) in a keyboard `b` large; the return key reads as the
  // focused field's.
  void drawKeyboard(cairo_t* cr, const Rect& b, const View* responder) {
    cairo_rectangle(cr, 0, 0, b.width(), b.height());
    setColor(cr, Keyboard::backgroundColor());
    cairo_fill(cr);
    const double gap = 3;
    RendererTextStyle style;
    style.font = Font::system(20);
    style.alignment = TextAlignment::Center;
    style.lineBreak = LineBreak::Clip;
    // Draws one key inset by the gap, so neighbouring keys are 6 points apart. It captures the
    // style by reference: set the font and colour before calling it. A fill that is not clear
    // takes precedence over the dark and light greys.
    auto key = [&](const Rect& r, const std::string& title, bool dark, const Color& fill = Color::clear()) {
      roundedRect(cr, r.x() + gap, r.y() + gap, r.width() - 2 * gap, r.height() - 2 * gap, 4);
      if (!fill.isClear())
        setColor(cr, fill);
      else if (dark)
        cairo_set_source_rgba(cr, 0.68, 0.7, 0.74, 1);
      else
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
      cairo_fill(cr);
      if (!title.empty()) drawText(cr, title, style, r);
    };
    std::string returnTitle = "return";
    bool blue = false;
    // The cast gives null for a null responder and for a view that is not a text field; both leave
    // the key as "return" without the blue.
    if (auto* field = dynamic_cast<const TextField*>(responder)) {
      switch (field->returnKeyType()) {
        case ReturnKeyType::Go:
          returnTitle = "Go", blue = true;
          break;
        case ReturnKeyType::Search:
          returnTitle = "Search", blue = true;
          break;
        case ReturnKeyType::Send:
          returnTitle = "Send", blue = true;
          break;
        case ReturnKeyType::Done:
          returnTitle = "Done", blue = true;
          break;
        case ReturnKeyType::Next:
          returnTitle = "Next";
          break;
        case ReturnKeyType::Join:
          returnTitle = "Join", blue = true;
          break;
        default:
          break;
      }
    }
    for (const Keyboard::Key& k : Keyboard::keys(b.size)) {
      switch (k.kind) {
        case Keyboard::KeyKind::Character:
          style.font = Font::system(20);
          key(k.frame, k.text, false);
          break;
        case Keyboard::KeyKind::Numbers:
          style.font = Font::system(15);
          key(k.frame, k.text, true);
          break;
        case Keyboard::KeyKind::Space:
          style.font = Font::system(15);
          key(k.frame, "space", false);
          break;
        case Keyboard::KeyKind::Delete: {
          key(k.frame, {}, true);
          // A left-pointing tag with a cross in it.
          const double cx = k.frame.midX(), cy = k.frame.midY(), w = 22, h = 16;
          cairo_move_to(cr, cx - w / 2, cy);
          cairo_line_to(cr, cx - w / 2 + 7, cy - h / 2);
          cairo_line_to(cr, cx + w / 2, cy - h / 2);
          cairo_line_to(cr, cx + w / 2, cy + h / 2);
          cairo_line_to(cr, cx - w / 2 + 7, cy + h / 2);
          cairo_close_path(cr);
          cairo_move_to(cr, cx - 1, cy - 4);
          cairo_line_to(cr, cx + 7, cy + 4);
          cairo_move_to(cr, cx + 7, cy - 4);
          cairo_line_to(cr, cx - 1, cy + 4);
          cairo_set_source_rgba(cr, 0, 0, 0, 1);
          cairo_set_line_width(cr, 1.5);
          cairo_stroke(cr);
          break;
        }
        case Keyboard::KeyKind::Return: {
          style.font = Font::system(15);
          // The style is shared by all keys, so the white text of a blue return key is undone
          // again, or the keys drawn after it would be white too.
          const Color before = style.color;
          if (blue) style.color = Color::whiteColor();
          key(k.frame, returnTitle, true, blue ? Color::rgb255(0, 122, 255) : Color::clear());
          style.color = before;
          break;
        }
      }
    }
  }
};

Renderer::Renderer() : m_impl(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

// Draws over what the picture already holds, so several trees can go into one. drawView moves to
// the view's frame by itself, so the frame's corner is taken off first and the view lands at
// `origin`, given in points because the scale is applied before.
void Renderer::drawTree(Picture& picture, const View& view, Point origin, double scale) {
  if (!picture.isValid()) return;
  cairo_t* cr = cairo_create(asSurface(picture.surface()));
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, origin.x - view.frame().x(), origin.y - view.frame().y());
  m_impl->drawView(cr, view);
  cairo_destroy(cr);
}

Picture Renderer::drawView(const View& view, const Options& options) {
  m_impl->options = options;
  // A scale of zero or less counts as 1. The picture's size is rounded to the nearest pixel: 100.3
  // points at 2x are 200.6 and give 201 pixels.
  const double s = options.scale > 0 ? options.scale : 1.0;
  Picture picture(static_cast<int>(std::lround(view.frame().width() * s)),
                  static_cast<int>(std::lround(view.frame().height() * s)));
  drawTree(picture, view, {0, 0}, s);
  return picture;
}

Picture Renderer::drawScreen(const Options& options) {
  m_impl->options = options;
  const double s = options.scale > 0 ? options.scale : 1.0;
  const Rect screen = Screen::mainBounds();
  Picture picture(static_cast<int>(std::lround(screen.width() * s)),
                  static_cast<int>(std::lround(screen.height() * s)));
  if (!picture.isValid()) return picture;

  // Windows back to front: the application's (by level), then sheets and alerts.
  Application& app = Application::shared();
  std::vector<std::shared_ptr<Window>> windows = app.windows();
  // The key window is added if the application's list lacks it, and left alone otherwise, so it is
  // not drawn twice.
  if (auto key = app.keyWindow(); key && std::find(windows.begin(), windows.end(), key) == windows.end())
    windows.push_back(key);
  // A stable sort keeps windows of equal level in the order the application lists them. Sheets and
  // alerts are appended after it, so they lie above the windows sorted here whatever their level.
  std::stable_sort(windows.begin(), windows.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
  for (const auto& sheet : ActionSheet::visibleSheets())
    if (auto w = sheet->sheetWindow(); w && std::find(windows.begin(), windows.end(), w) == windows.end())
      windows.push_back(w);
  for (const auto& alert : AlertView::visibleAlerts())
    if (auto w = alert->alertWindow(); w && std::find(windows.begin(), windows.end(), w) == windows.end())
      windows.push_back(w);

  cairo_t* cr = cairo_create(asSurface(picture.surface()));
  // Black shows wherever no window covers the screen, and it makes the picture opaque from the
  // start.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_scale(cr, s, s);
  // The keys (or an input view in their place) are views of the responder's window,
  // drawn with it: a sheet's or an alert's window shows over them.
  for (const auto& window : windows) {
    // A window that is not shown is left out, except the key window, which is drawn all the same
    // unless its view is hidden or transparent.
    if (!window->isShown() && window != app.keyWindow()) continue;
    m_impl->drawView(cr, *window);
  }
  // Comes last, so it lies over all the windows, sheets and alerts included.
  if (options.drawStatusBar) m_impl->drawStatusBar(cr, screen.width());
  cairo_destroy(cr);
  return picture;
}

}  // namespace kit::render
