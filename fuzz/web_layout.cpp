// The web view's layout engine over a page: read and styled by litehtml, laid out at
// two widths within the page bounds, its pictures given, its links listed and a tap
// tried at each link's box.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "kit/ui/TextMeasure.h"
#include "kit/web/WebDocument.h"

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
  const kit::Size pictureSize{mode % 4 < 2 ? 300.0 : 3000.0, 2000};
  for (const auto& url : page.pendingImages()) page.setImage(url, kit::Image::blank(pictureSize));
  page.layout({320, 480});
  for (const auto& link : page.links())
    for (const auto& box : link.boxes) (void)page.linkAt({box.midX(), box.midY()});
  return 0;
}
