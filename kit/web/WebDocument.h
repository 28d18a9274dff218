#pragma once
// One web page laid out and drawn: litehtml reads the HTML and its style sheets
// (the page's own <style> and style attributes over the kit's default style sheet),
// lays the boxes out for a width and draws them through the kit's document
// container (WebDocumentContainer: Pango text in the kit's fonts, Cairo boxes and
// borders, pictures through the view's graphics context). Nothing is ever run: a
// page's scripts are left out, and style sheets and pictures at other addresses
// come only as the owner fetches them (pictures: pendingImages()/setImage()).
//
// A page is laid out within its limits (WebPageLimits): what does not fit is left
// out, and each cut is logged and listed by cuts().
//
// Coordinates are the page's own, in points (a CSS pixel is a point), its top left
// at (0, 0). Owned by one web view; main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Geometry.h"
#include "kit/ui/Image.h"
#include "kit/web/WebPageBounds.h"

namespace kit {

namespace image {
class PixelBudget;
}

class GraphicsContext;
class WebDocumentContainer;

class WebDocument {
 public:
  // A link as it is drawn: its text, its address (absolute) and the box of each
  // line it spans.
  struct Link {
    std::string text;
    std::string url;
    std::vector<Rect> boxes;
  };

  // `html` within `limits`; relative addresses resolve against `url`. The engine
  // reads and styles it at the first layout, when the viewport its media rules are
  // judged for is known: until then it has no boxes, links or pictures.
  WebDocument(const std::string& html, const std::string& url, const WebPageLimits& limits = defaultWebPageLimits());
  ~WebDocument();
  WebDocument(const WebDocument&) = delete;
  WebDocument& operator=(const WebDocument&) = delete;

  // --- Layout ------------------------------------------------------------------------
  // Lays the page out in a viewport of `viewport` (its width is the page's width;
  // its height is what percentages of the viewport's height read). Again after a
  // picture arrived, since pictures take room. The style sheets' media rules keep
  // what they were judged for at the first layout.
  void layout(Size viewport);
  // The laid-out page: at least the viewport's width, as tall as its content.
  Size size() const;

  // --- Drawing -----------------------------------------------------------------------
  // Draws what of the page falls in `clip` onto `context`'s Cairo context, which
  // must be set to the page's coordinates. Nothing without a Cairo context.
  void draw(GraphicsContext& context, const Rect& clip) const;

  // The box of the first element that the CSS `selector` picks ("h1", "img",
  // "p.note"): its content box (an inline element: around its words); none when
  // nothing matches or it is not laid out.
  std::optional<Rect> elementBox(const std::string& selector) const;

  // --- Links -------------------------------------------------------------------------
  // The address a tap at `point` follows: the link whose drawn box holds it; none
  // for links that go nowhere a page can go (scripts, the page's own anchors).
  std::optional<std::string> linkAt(Point point);
  std::vector<Link> links() const;

  // --- Pictures ----------------------------------------------------------------------
  // Addresses (absolute, http and https only) of the pictures the page shows and has
  // not been given yet, in the order it asked for them.
  std::vector<std::string> pendingImages() const;
  // The picture at `url`; null when it cannot be had (it then takes only the room
  // its width and height attributes give). Lay out again afterwards. A picture's
  // pixels come from the page's share (pictureBudget()): `reserved` when they were
  // taken before it was decoded, else they are taken here, and a picture that does
  // not fit in what is left is left out.
  void setImage(const std::string& url, ImagePtr image, bool reserved = false);
  // What is left of the page's pixels, shared with whoever decodes its pictures: a
  // picture reserves its pixels from its header first, so one that does not fit is
  // never decoded.
  std::shared_ptr<image::PixelBudget> pictureBudget() const;
  // The picture at `url` was refused undecoded: its `pixels` did not fit in what the
  // page had left. It takes only its room; the cuts say so.
  void refusePicture(const std::string& url, std::int64_t pixels);
  // The picture at `url` could not be had (its transfer failed, or its bytes are no
  // whole picture: a truncated file): it takes only its room, and the log says so,
  // once.
  void pictureFailed(const std::string& url, const std::string& why);

  // --- Limits ------------------------------------------------------------------------
  // What of the page was left out to keep it within its limits, one line each.
  const std::vector<std::string>& cuts() const;
  const WebPageLimits& limits() const;
  // Selector steps styling the page has taken so far (what maxSelectorSteps bounds).
  std::size_t selectorSteps() const;

 private:
  // The engine reads and styles the page.
  void read();
  // Logs and lists what the engine's budget cut since the last call.
  void noteEngineCuts();

  std::unique_ptr<WebDocumentContainer> m_container;
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace kit
