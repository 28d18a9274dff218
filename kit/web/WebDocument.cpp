#include "kit/web/WebDocument.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "kit/foundation/Text.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/web/WebDocumentContainer.h"
#include "kit/web/WebURL.h"

namespace kit {

namespace {

// Pages past this many bytes hand their memory back to the system when they go.
constexpr std::size_t kLargePageBytes = 64 * 1024;

// The style every page starts from: how the elements of HTML show when a page says
// nothing of them (block or inline, the margins of paragraphs and headings, the
// sizes of headings, lists, tables, links in blue and underlined), and nothing of
// the head, scripts and styles.
constexpr const char* kDefaultStyleSheet = R"css(
html { display: block; position: relative; }
head, meta, title, link, style, script, noscript, template, base, option, datalist { display: none; }
input[type="hidden"] { display: none; }
body { display: block; margin: 8px; }
div, p, section, article, aside, header, footer, nav, main, figure, figcaption, address, hgroup,
center, form, fieldset, details, summary, dl, dt { display: block; }
p { margin-top: 1em; margin-bottom: 1em; }
h1, h2, h3, h4, h5, h6 { display: block; font-weight: bold; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
center { text-align: center; }
span, a, b, strong, i, em, u, s, small, big, code, label, font, abbr, cite, sub, sup { display: inline; }
a:link { color: #0000ee; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
img[align="left"] { float: left; }
img[align="right"] { float: right; }
br { display: inline-block; }
hr { display: block; margin: 0.5em auto; border-style: inset; border-width: 1px; }
blockquote { display: block; margin: 1em 40px; }
pre, xmp, listing, plaintext { display: block; font-family: monospace; white-space: pre; margin: 1em 0; }
tt, code, kbd, samp { font-family: monospace; }
ul, menu, dir { display: block; list-style-type: disc; margin: 1em 0; padding-left: 40px; }
ol { display: block; list-style-type: decimal; margin: 1em 0; padding-left: 40px; }
ul ul, ol ul { list-style-type: circle; }
ul ol, ul ul, ol ul, ol ol { margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
dd { display: block; margin-left: 40px; }
dl { margin: 1em 0; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead, tbody, tfoot { display: table-row-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
table[border] { border-style: solid; border-width: 1px; border-color: gray; }
table[border] td, table[border] th { border-style: solid; border-width: 1px; border-color: gray; }
table[border="0"], table[border="0"] td, table[border="0"] th { border-style: none; }
td[nowrap], th[nowrap] { white-space: nowrap; }
input, textarea, select, button { display: inline-block; margin: 0; line-height: normal; }
)css";

// The default style sheet, read once (main thread only, like the pages).
litehtml::context& styleContext() {
  static litehtml::context* context = [] {
    auto* made = new litehtml::context;
    made->load_master_stylesheet(kDefaultStyleSheet);
    return made;
  }();
  return *context;
}

// The boxes of the leaves under `el` (words, spaces, pictures), in page coordinates.
void leafBoxes(const litehtml::element::ptr& el, std::vector<Rect>& boxes) {
  const std::size_t n = el->get_children_count();
  if (n == 0) {
    const litehtml::position p = el->get_placement();
    if (p.width > 0 && p.height > 0) boxes.emplace_back(p.x, p.y, p.width, p.height);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) leafBoxes(el->get_child(static_cast<int>(i)), boxes);
}

}  // namespace

struct WebDocument::Impl {
  std::string url;
  WebPageLimits limits;
  std::size_t bytes = 0;  // of the page as the engine reads it
  std::string html;       // the page within its bounds, until the engine reads it
  bool read = false;      // by the engine
  litehtml::document::ptr document;
  Size viewport;
};

WebDocument::WebDocument(const std::string& html, const std::string& url, const WebPageLimits& limits)
    : m_container(std::make_unique<WebDocumentContainer>(url, limits)), m_impl(std::make_unique<Impl>()) {
  m_impl->url = url;
  m_impl->limits = limits;
  BoundedPage bounded = boundWebPage(html, limits);
  m_impl->bytes = bounded.html.size();
  m_impl->html = std::move(bounded.html);
  for (std::string& cut : bounded.cuts) m_container->noteCut(std::move(cut));
}

void WebDocument::read() {
  m_impl->read = true;
  // Styling happens as the engine reads the page: its selector steps are counted.
  // The style sheets' media rules are judged here, once, for the viewport the
  // page is first laid out in; they are never matched again outside a pass.
  WebEngineBudget& budget = m_container->budget();
  budget.beginPass();
  m_impl->document = litehtml::document::createFromUTF8(m_impl->html.c_str(), m_container.get(), &styleContext());
  budget.endPass();
  std::string().swap(m_impl->html);
  noteEngineCuts();
}

void WebDocument::noteEngineCuts() {
  for (std::string& cut : m_container->budget().takeCuts()) m_container->noteCut(std::move(cut));
}

std::size_t WebDocument::selectorSteps() const { return m_container->budget().selectorSteps(); }

WebDocument::~WebDocument() {
  // The document hands its fonts back to the container: it goes first.
  m_impl->document.reset();
  const bool large = m_impl->bytes > kLargePageBytes || m_container->hadPictures();
  m_container.reset();
  // A large page's boxes were many small blocks spread over the heap, and a
  // picture's pixels are a block as large as the allocator keeps for itself once
  // one such is freed: the memory they leave goes back to the system now rather
  // than staying with the process for the next page.
  if (large) malloc_trim(0);
}

void WebDocument::layout(Size viewport) {
  m_impl->viewport = viewport;
  m_container->setViewport(viewport);
  if (!m_impl->read) read();
  if (!m_impl->document) return;
  m_impl->document->render(std::max(1, static_cast<int>(std::floor(viewport.width))));
}

Size WebDocument::size() const {
  if (!m_impl->document) return {m_impl->viewport.width, 0};
  return {std::max(m_impl->viewport.width, static_cast<double>(m_impl->document->width())),
          static_cast<double>(std::max(0, m_impl->document->height()))};
}

void WebDocument::draw(GraphicsContext& context, const Rect& clip) const {
  auto* cr = static_cast<cairo_t*>(context.cairoContext());
  if (!cr || !m_impl->document || clip.isEmpty()) return;
  // Only what shows: the clip the view's ancestors put on the context (a scroll
  // view shows a screenful of a long page).
  double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  const double left = std::max(clip.x(), cx1), top = std::max(clip.y(), cy1);
  const double right = std::min(clip.maxX(), cx2), bottom = std::min(clip.maxY(), cy2);
  if (right <= left || bottom <= top) return;
  // What the frame's backgrounds may paint is counted over the whole of it.
  m_container->beginFrame((right - left) * (bottom - top));
  WebCanvas canvas{&context, cr};
  const int x = static_cast<int>(std::floor(left)), y = static_cast<int>(std::floor(top));
  const litehtml::position area(x, y, static_cast<int>(std::ceil(right)) - x + 1,
                                static_cast<int>(std::ceil(bottom)) - y + 1);
  m_impl->document->draw(reinterpret_cast<litehtml::uint_ptr>(&canvas), 0, 0, &area);
}

std::optional<std::string> WebDocument::linkAt(Point point) {
  if (!m_impl->document) return std::nullopt;
  const int x = static_cast<int>(std::floor(point.x)), y = static_cast<int>(std::floor(point.y));
  litehtml::position::vector changed;
  m_container->takeClickedLink();
  // A press restyles the elements it is over (their :hover and :active rules).
  WebEngineBudget& budget = m_container->budget();
  budget.beginPass();
  m_impl->document->on_lbutton_down(x, y, x, y, changed);
  m_impl->document->on_lbutton_up(x, y, x, y, changed);
  m_impl->document->on_mouse_leave(changed);
  budget.endPass();
  noteEngineCuts();
  std::optional<std::string> link = m_container->takeClickedLink();
  if (!link || !weburl::isWebAddress(*link)) return std::nullopt;
  // An anchor on this page: nothing to load.
  if (link->find('#') != std::string::npos &&
      weburl::withoutFragment(*link) == weburl::withoutFragment(m_container->resolve(m_impl->url)))
    return std::nullopt;
  return link;
}

std::vector<WebDocument::Link> WebDocument::links() const {
  std::vector<Link> found;
  if (!m_impl->document || !m_impl->document->root()) return found;
  for (const litehtml::element::ptr& anchor : m_impl->document->root()->select_all("a[href]")) {
    Link link;
    anchor->get_text(link.text);
    link.text = text::trim(link.text);
    link.url = m_container->resolve(anchor->get_attr("href", ""));
    std::vector<Rect> leaves;
    leafBoxes(anchor, leaves);
    // One box a line: the leaves that share a line run together.
    for (const Rect& leaf : leaves) {
      auto line = std::find_if(link.boxes.begin(), link.boxes.end(),
                               [&](const Rect& box) { return box.y() < leaf.maxY() && leaf.y() < box.maxY(); });
      if (line == link.boxes.end()) {
        link.boxes.push_back(leaf);
      } else {
        const double left = std::min(line->x(), leaf.x()), top = std::min(line->y(), leaf.y());
        *line = Rect(left, top, std::max(line->maxX(), leaf.maxX()) - left, std::max(line->maxY(), leaf.maxY()) - top);
      }
    }
    found.push_back(std::move(link));
  }
  return found;
}

std::optional<Rect> WebDocument::elementBox(const std::string& selector) const {
  if (!m_impl->document || !m_impl->document->root()) return std::nullopt;
  litehtml::element::ptr el = m_impl->document->root()->select_one(selector);
  if (!el) return std::nullopt;
  litehtml::position p = el->get_placement();
  if (p.width <= 0 || p.height <= 0) {
    // An inline element is no box of its own: its words are.
    std::vector<Rect> leaves;
    leafBoxes(el, leaves);
    if (leaves.empty()) return std::nullopt;
    Rect box = leaves.front();
    for (const Rect& leaf : leaves) {
      const double left = std::min(box.x(), leaf.x()), top = std::min(box.y(), leaf.y());
      box = Rect(left, top, std::max(box.maxX(), leaf.maxX()) - left, std::max(box.maxY(), leaf.maxY()) - top);
    }
    return box;
  }
  return Rect(p.x, p.y, p.width, p.height);
}

std::vector<std::string> WebDocument::pendingImages() const { return m_container->pendingImages(); }

void WebDocument::setImage(const std::string& url, ImagePtr image, bool reserved) {
  m_container->setImage(url, std::move(image), reserved);
}

std::shared_ptr<image::PixelBudget> WebDocument::pictureBudget() const { return m_container->pictureBudget(); }

void WebDocument::pictureFailed(const std::string& url, const std::string& why) {
  m_container->pictureFailed(url, why);
}

void WebDocument::refusePicture(const std::string& url, std::int64_t pixels) {
  m_container->refusePicture(url, pixels);
}

const std::vector<std::string>& WebDocument::cuts() const { return m_container->cuts(); }

const WebPageLimits& WebDocument::limits() const { return m_impl->limits; }

}  // namespace kit
