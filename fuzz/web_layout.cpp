// The web view's layout engine over a page: read and styled by litehtml, laid out at
// two widths within the page bounds, its pictures given (blank, or small ones with
// pixels), drawn at the screen's size at its top and further down, its links listed
// and a tap tried at each link's box.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "kit/image/Bitmap.h"
#include "kit/image/Images.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/TextMeasure.h"
#include "kit/web/WebDocument.h"

namespace {

// A screenful of pixels for the page to draw on; pictures are only counted.
class FuzzWebScreen : public kit::DrawingRecorder {
 public:
  FuzzWebScreen()
      : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 480)), m_cr(cairo_create(m_surface)) {}
  ~FuzzWebScreen() override {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
  }
  void* cairoContext() override { return m_cr; }
  void drawImage(const kit::ImagePtr&, const kit::Rect&) override {}
  // Draws what of `page` shows from `top` down.
  void show(const kit::WebDocument& page, double top) {
    cairo_identity_matrix(m_cr);
    cairo_translate(m_cr, 0, -top);
    page.draw(*this, kit::Rect(0, top, 320, 480));
  }

 private:
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text measurer holds the fonts for the process's life, fontconfig's caches
  // with them (and tells the leak checker so): make sure it is linked in and set up.
  static const double warm = kit::lineHeight(kit::Font::system(12));
  (void)warm;
  hl::fuzz::FuzzInput input(data, size);
  const std::uint8_t mode = input.selector();
  const std::string html(input.rest());
  kit::WebDocument page(html, "http://127.0.0.1:8080/pages/a.html");
  page.layout({mode % 2 ? 120.0 : 320.0, 480});
  page.layout({320, 480});
  // Pictures arrive (within the page's bounds or past them) and take their room.
  // Small ones with pixels of their own, which a background repeats as one pattern.
  const kit::Size pictureSize = mode % 8 < 2 ? kit::Size{300.0, 2000} : mode % 8 < 4 ? kit::Size{3000.0, 2000}
                                                                                      : kit::Size{1, 1};
  const int side = mode % 8 < 6 ? 1 : 40;
  for (const auto& url : page.pendingImages())
    page.setImage(url, mode % 8 < 4 ? kit::Image::blank(pictureSize)
                                    : kit::image::makeImage(kit::Bitmap::filled(side, side, {60, 140, 200, 255})));
  page.layout({320, 480});
  FuzzWebScreen screen;
  screen.show(page, 0);
  screen.show(page, page.size().height / 2);
  // Each tap is a person's touch with its own bounded work: a few of them, not one per
  // box of a page that may hold thousands.
  int taps = 0;
  for (const auto& link : page.links())
    for (const auto& box : link.boxes)
      if (taps++ < 16) (void)page.linkAt({box.midX(), box.midY()});
  return 0;
}
