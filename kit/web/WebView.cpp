/*
 * Turns a request or an HTML text into a shown page and keeps a history of the pages shown. Both
 * kinds of load ask the delegate, take a new generation number and finish in a later callback,
 * which does nothing once the number has moved on. The parsed page then goes to show(), which
 * records it, replaces the drawn document and lays it out. A page's first layout asks for its
 * pictures, and those that arrive share one posted layout. Steps through the history reach show()
 * without a load. The parser here yields title, text and links, while the drawn document is built
 * from the HTML separately.
 */
#include "kit/web/WebView.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/Utf8.h"
#include "kit/image/ImageFetcher.h"
#include "kit/net/OperationQueue.h"
#include "kit/net/RequestOperation.h"
#include "kit/net/Serializers.h"
#include "kit/web/WebDocument.h"
#include "kit/web/WebPageBounds.h"
#include "kit/web/WebPageView.h"
#include "kit/web/WebURL.h"

namespace kit {

namespace {

// Any status and any content type make a page; only transport failures fail.
net::ResponseSerializer pageSerializer() {
  net::ResponseSerializer serializer = net::ResponseSerializer::http();
  serializer.minimumStatusCode = 100;
  serializer.maximumStatusCode = 599;
  return serializer;
}

// Character references: the common named ones and numeric ones; others stay as
// written.
std::string decodeEntities(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '&') {
      out += in[i];
      continue;
    }
    std::size_t semi = in.find(';', i + 1);
    // From '&' to ';' may be ten characters at most ("&amp;" is 4), so a stray ampersand in prose
    // does not pair with a distant semicolon.
    if (semi == std::string_view::npos || semi - i > 10) {
      out += '&';
      continue;
    }
    std::string_view name = in.substr(i + 1, semi - i - 1);
    bool known = true;
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name == "nbsp") {
      // A plain space, so tidyText() folds it together with its neighbours.
      out += ' ';
    } else if (name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      std::string_view digits = name.substr(hex ? 2 : 1);
      unsigned long cp = 0;
      // For "&#x41;" the digits are "41" and cp goes 4, then 4 * 16 + 1 = 65, an "A". With no
      // digits, as in "&#x;", the reference stays as written.
      known = !digits.empty();
      for (char c : digits) {
        int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : hex && std::isxdigit(static_cast<unsigned char>(c))
                    ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                    : -1;
        if (v < 0 || cp > 0x10FFFF) {
          known = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
      }
      if (known) text::appendUtf8(out, cp == 0 ? 0xFFFD : static_cast<char32_t>(cp));  // &#0; is no character
    } else {
      known = false;
    }
    // Landing on the semicolon lets the loop's ++i step past it. Output is not read again, so
    // "&amp;lt;" gives "&lt;" and not "<". For an unknown name only the ampersand is written here,
    // and the rest follows as ordinary text.
    if (known) {
      i = semi;
    } else {
      out += '&';
    }
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Compares exactly, so the name must be in lower case already. parsePage() breaks the line at
// opening and closing tags alike; the doubled breaks vanish in tidyText(), which drops empty
// lines.
bool isBlockTag(const std::string &tag) {
  static const char *const kBlocks[] = {"p",       "div",     "br",     "li",         "ul",   "ol", "h1",
                                        "h2",      "h3",      "h4",     "h5",         "h6",   "tr", "table",
                                        "section", "article", "header", "footer",     "form", "hr", "body",
                                        "title",   "dt",      "dd",     "blockquote", "pre"};
  for (const char *block : kBlocks) {
    if (tag == block) return true;
  }
  return false;
}

// The value of attribute `name` inside a tag's text ("a href='x' class=y").
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  // Keys are lowered before the comparison, so `name` must be given in lower case. The first match
  // wins, an attribute without a value gives an empty string, and only a missing one gives
  // nullopt.
  std::size_t i = 0;
  // Skip the tag name.
  while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
  while (i < tag.size()) {
    while (i < tag.size() && (std::isspace(static_cast<unsigned char>(tag[i])) || tag[i] == '/')) ++i;
    std::size_t start = i;
    while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i])) && tag[i] != '/') ++i;
    std::string key = lower(tag.substr(start, i - start));
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    std::string value;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        char quote = tag[i++];
        std::size_t end = tag.find(quote, i);
        if (end == std::string_view::npos) end = tag.size();
        value = tag.substr(i, end - i);
        // With the closing quote missing, end is the tag's size and i goes one past it; the loops
        // test i < tag.size() before they read, so that just ends the search.
        i = end + 1;
      } else {
        // An unquoted value ends only at white space, not at a slash, so href=/a/b keeps its whole
        // path.
        std::size_t vstart = i;
        while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        value = tag.substr(vstart, i - vstart);
      }
    }
    // A key is empty at a stray '=' or at the end of the tag. The extra step covers a round that
    // consumed nothing, so the loop cannot stand still.
    if (key.empty()) {
      if (start == i) ++i;
      continue;
    }
    if (key == name) return decodeEntities(value);
  }
  return std::nullopt;
}

// Where the end tag `</name` (any case) starts at or after `from`; npos when none.
// One pass over the rest of the page, nothing copied.
std::size_t endTagAt(std::string_view html, std::size_t from, std::string_view name) {
  for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    // What remains after "</" only shrinks from here on, so once it is shorter than the name no
    // later match can fit. The comparison lowers the page's letters only: `name` must come in
    // lower case.
    if (html.size() - at - 2 < name.size()) return std::string_view::npos;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(html[at + 2 + k])) == name[k];
    if (same) return at;
  }
  return std::string_view::npos;
}

// Whitespace runs become one space; lines are trimmed; empty lines dropped.
std::string tidyText(const std::string &raw) {
  std::string out;
  std::string line;
  // Ends the current line: trimmed, it joins the output with '\n' before it unless it is the
  // first. " a \t b\n\n c" comes out as "a b\nc".
  auto flush = [&] {
    std::string trimmed = kit::text::trim(line);
    if (!trimmed.empty()) {
      if (!out.empty()) out += '\n';
      out += trimmed;
    }
    line.clear();
  };
  bool space = false;
  for (char c : raw) {
    if (c == '\n') {
      flush();
      space = false;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
      space = true;
    } else {
      // A space is written only when another character follows it on the same line, which folds
      // runs and leaves none at the line's start.
      if (space && !line.empty()) line += ' ';
      space = false;
      line += c;
    }
  }
  // The last line has no '\n' after it to flush it.
  flush();
  return out;
}

}  // namespace

WebPage WebView::parsePage(const std::string &answer, const std::string &url) {
  WebPage page;
  page.url = url;
  // Only what a page may hold is read (and kept in the history); the rest of a
  // longer answer is left out before anything looks at it.
  const std::size_t bound = defaultWebPageLimits().maxPageBytes;
  if (answer.size() > bound) {
    page.html = answer.substr(0, webCharacterStart(answer, bound));
    kit::log::warning("web page ", url, ": the page was cut at ", std::to_string(page.html.size()), " of its ",
                      std::to_string(answer.size()), " bytes");
  } else {
    page.html = answer;
  }
  // The views taken below point into page.html, so that string must not change until the scan is
  // over.
  const std::string_view html = page.html;
  std::string raw;  // visible text, with '\n' at block edges
  std::string title;
  bool inTitle = false;
  std::optional<std::string> linkHref;
  std::string linkText;
  std::size_t i = 0;
  const std::size_t n = html.size();
  while (i < n) {
    if (html[i] != '<') {
      std::size_t next = html.find('<', i);
      if (next == std::string::npos) next = n;
      std::string text = decodeEntities(std::string_view(html).substr(i, next - i));
      // In raw a '\n' means a block edge, so line breaks of the source become spaces. This comes
      // after decoding, so a "&#10;" cannot forge an edge either.
      for (char &c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
      }
      if (inTitle) {
        title += text;
      } else {
        raw += text;
        if (linkHref) linkText += text;
      }
      i = next;
      continue;
    }
    // Comments and declarations.
    if (html.compare(i, 4, "<!--") == 0) {
      // An unclosed comment swallows the rest of the page. This test must precede the one for
      // declarations: a comment also begins with "<!" but may hold a '>' that does not end it.
      std::size_t end = html.find("-->", i + 4);
      i = end == std::string::npos ? n : end + 3;
      continue;
    }
    if (i + 1 < n && (html[i + 1] == '!' || html[i + 1] == '?')) {
      std::size_t end = html.find('>', i);
      i = end == std::string::npos ? n : end + 1;
      continue;
    }
    std::size_t end = html.find('>', i);
    if (end == std::string::npos) break;  // an unfinished tag ends the page
    std::string_view tag = std::string_view(html).substr(i + 1, end - i - 1);
    i = end + 1;
    bool closing = !tag.empty() && tag[0] == '/';
    if (closing) tag.remove_prefix(1);
    std::size_t nameEnd = 0;
    while (nameEnd < tag.size() && !std::isspace(static_cast<unsigned char>(tag[nameEnd])) && tag[nameEnd] != '/') {
      ++nameEnd;
    }
    std::string name = lower(tag.substr(0, nameEnd));
    if (name.empty()) continue;

    if (!closing && (name == "script" || name == "style")) {
      // Neither run nor shown: skip to the matching end tag.
      const std::size_t close = endTagAt(html, i, name);
      // Script and style text may contain '<' and '>' that are no tags, so it is searched for its
      // end tag instead of being parsed. Without an end tag nothing after it is read.
      if (close == std::string_view::npos) {
        i = n;
      } else {
        std::size_t gt = html.find('>', close);
        i = gt == std::string_view::npos ? n : gt + 1;
      }
      continue;
    }
    if (name == "title") {
      inTitle = !closing;
      continue;
    }
    if (name == "a") {
      if (!closing) {
        // An anchor without an href leaves linkHref empty, and its text then counts as plain text
        // only. A second opening anchor replaces one not yet closed, which makes no link.
        linkHref = attribute(tag, "href");
        linkText.clear();
      } else if (linkHref) {
        std::string resolved = weburl::resolve(url, *linkHref);
        std::string text = tidyText(linkText);
        // A link whose address cannot be resolved is left out, though its words are already in the
        // visible text. The stored text is tidied, and followLink() compares with that form.
        if (!resolved.empty()) page.links.push_back({text, resolved});
        linkHref.reset();
      }
      continue;
    }
    if (isBlockTag(name)) raw += '\n';
  }
  page.title = kit::text::trim(tidyText(title));
  page.text = tidyText(raw);
  return page;
}

namespace {
std::function<bool(const std::string &)> &webViewPlatformAddressCheck() {
  // One check shared by all views. Being local to the function, it is built at first use, whatever
  // the order in which static objects start up.
  static std::function<bool(const std::string &)> check;
  return check;
}
}  // namespace

void WebView::setPlatformAddressCheck(std::function<bool(const std::string &url)> check) {
  webViewPlatformAddressCheck() = std::move(check);
}

WebView::WebView() : WebView(Rect()) {}

// The view must be owned by a shared_ptr before its first load: the load paths call
// shared_from_this(), which cannot work in a constructor. That is why the link handler is set in
// show() and not here.
WebView::WebView(const Rect &frame) : View(frame) {
  m_scrollView = std::make_shared<ScrollView>(Rect(0, 0, frame.width(), frame.height()));
  m_scrollView->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  // A page bounces however short it is, as the platform's did.
  m_scrollView->setAlwaysBounceVertical(true);
  m_pageView = std::make_shared<WebPageView>();
  m_scrollView->addSubview(m_pageView);
  addSubview(m_scrollView);
}

// The callbacks hold the view weakly, so they cannot keep it alive or reach it afterwards;
// cancelling is what ends the transfers themselves.
WebView::~WebView() {
  if (m_operation) m_operation->cancel();
  cancelPictures();
}

void WebView::cancelPictures() {
  // The list also holds tickets of pictures that have arrived, since pictureArrived() takes none
  // out, so cancel() may be given finished ones.
  for (std::uint64_t ticket : m_pictureTickets) image::ImageFetcher::shared().cancel(ticket);
  m_pictureTickets.clear();
}

WebDocument *WebView::document() const { return m_pageView->document(); }

void WebView::frameSizeDidChange(Size oldSize) {
  View::frameSizeDidChange(oldSize);
  if (document() && bounds().size != m_laidOutFor) layoutPage();
}

void WebView::layoutPage() {
  WebDocument *page = document();
  if (!page) return;
  // The page is read at its first layout, its media rules judged for the view's
  // size: a view without a width yet waits for one.
  if (!m_pageRead && bounds().width() <= 0) return;
  // Noted before the flag is set. Only the first layout asks for pictures; the layouts that
  // arriving pictures cause would otherwise ask for them over again.
  const bool first = !m_pageRead;
  m_pageRead = true;
  m_laidOutFor = bounds().size;
  // The document's size is the result of this layout, so the page view's frame and the scroll
  // view's content size can only be set after it.
  page->layout(m_laidOutFor);
  const Size size = page->size();
  m_pageView->setFrame(Rect(0, 0, size.width, size.height));
  m_scrollView->setContentSize(size);
  m_pageView->setNeedsDisplay();
  if (first) loadPictures();
}

void WebView::loadPictures() {
  WebDocument *page = document();
  if (!page) return;
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  const auto &isPlatform = webViewPlatformAddressCheck();
  // A page of the platform's own may show pictures from anywhere it names; any
  // other page's pictures come from public addresses, or the platform's own.
  const bool ownPage = !isPlatform || isPlatform(m_page ? m_page->url : std::string());
  image::ImageFetcher::Options options;
  options.maxPixels = page->limits().maxPicturePixels;
  // Each picture takes its share of the page's pixels from its header, before it is
  // decoded; and the view's pictures wait only for one another's transfers, never
  // holding the places of the app's own pictures.
  options.budget = page->pictureBudget();
  // Made once and kept from page to page, so the limit of four transfers holds for the view as a
  // whole.
  if (!m_pictureQueue) m_pictureQueue = std::make_shared<net::OperationQueue>(kPictureTransfers);
  options.queue = m_pictureQueue;
  for (const std::string &url : page->pendingImages()) {
    // Without a check ownPage is true and the && stops before isPlatform, an empty function that
    // would throw if called. With one, a foreign page's picture at a platform address gives false,
    // and its picture from anywhere else gives true.
    options.publicAddressesOnly = !ownPage && !isPlatform(url);
    // Each picture is the page's alone: kept with it, let go with it.
    m_pictureTickets.push_back(image::ImageFetcher::shared().fetch(
        url,
        [weak, url](const image::ImageFetcher::Result &result) {
          if (auto self = weak.lock()) self->pictureArrived(url, result);
        },
        options));
  }
}

void WebView::pictureArrived(const std::string &url, const image::ImageFetcher::Result &result) {
  WebDocument *page = document();
  if (!page) return;
  // Tested before the missing image, so that a refusal is recorded with its pixel count and not as
  // a failure. Of the three outcomes only a picture that came asks for a new layout.
  if (result.refusedPixels > 0) {
    page->refusePicture(url, result.refusedPixels);
    return;  // it takes no room it did not take already
  }
  if (!result.image) {
    const std::string why = !result.error                        ? std::string("no picture came")
                            : result.error->failureReason.empty() ? result.error->description
                                                                  : result.error->description + ": " +
                                                                        result.error->failureReason;
    page->pictureFailed(url, why);
    return;  // it takes no room it did not take already
  }
  page->setImage(url, result.image, true);
  setNeedsPageLayout();
}

void WebView::setNeedsPageLayout() {
  if (m_pageLayoutPosted) return;
  m_pageLayoutPosted = true;
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  RunLoop::main().post([weak] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before the layout, so a request made while it runs posts another turn and is not
    // lost.
    self->m_pageLayoutPosted = false;
    self->layoutPage();
  });
}

void WebView::linkTapped(const std::string &url) {
  net::HttpRequest request;
  request.url = url;
  start(std::move(request), WebViewNavigationType::LinkClicked);
}

bool WebView::shouldStart(const net::HttpRequest &request, WebViewNavigationType type) {
  // Holds the view while the delegate runs, as the delegate may drop another owner's reference.
  // Without a delegate every load may start.
  auto keep = shared_from_this();
  if (auto delegate = m_delegate.lock()) return delegate->shouldStartLoadWithRequest(*this, request, type);
  return true;
}

void WebView::loadRequest(net::HttpRequest request) { start(std::move(request), WebViewNavigationType::Other); }

void WebView::start(net::HttpRequest request, WebViewNavigationType type, bool ask) {
  // Nothing has changed up to here, so a refused load leaves a running one alone.
  if (ask && !shouldStart(request, type)) return;
  // Must come before m_request is set: stopLoading() puts the shown page's request back and would
  // overwrite the new one.
  stopLoading();
  const std::uint64_t generation = ++m_generation;
  m_request = request;
  m_loading = true;
  if (auto delegate = m_delegate.lock()) delegate->webViewDidStartLoad(*this);

  auto operation = net::RequestOperation::create(std::move(request), pageSerializer());
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  operation->setCompletionBlock(
      [weak, generation](const std::shared_ptr<net::RequestOperation> &op, const std::optional<Json> &) {
        auto self = weak.lock();
        // A newer load or stopLoading() has raised the number since, so this answer must not touch
        // the view.
        if (!self || self->m_generation != generation) return;
        self->m_operation.reset();
        WebPage page;
        if (const auto &response = op->response()) {
          // The address the answer carries becomes the page's own and the base of its links; the
          // requested one serves only when it carries none.
          page = parsePage(response->body, response->url.empty() ? op->request().url : response->url);
          page.statusCode = response->statusCode;
          page.mimeType = response->mimeType;
        } else {
          page = parsePage({}, op->request().url);
        }
        page.request = op->request();
        // Down before show() and the delegate call, so a delegate that asks finds loading over and
        // may begin another load from there.
        self->m_loading = false;
        self->show(std::move(page), true);
        if (auto delegate = self->m_delegate.lock()) delegate->webViewDidFinishLoad(*self);
      },
      [weak, generation](const std::shared_ptr<net::RequestOperation> &, const net::Error &error) {
        auto self = weak.lock();
        if (!self || self->m_generation != generation) return;
        self->m_operation.reset();
        self->m_loading = false;
        // The page shown before stays; its request becomes the current one
        // again.
        if (self->m_page) self->m_request = self->m_page->request;
        if (auto delegate = self->m_delegate.lock()) delegate->didFailLoadWithError(*self, error);
      });
  // Stored before the start, so that a completion running at once finds it to reset, and no
  // finished operation is left behind.
  m_operation = operation;
  operation->start();
}

void WebView::loadHTMLString(std::string html, std::string baseURL) {
  net::HttpRequest request;
  // Only the request gets "about:blank". The page's own address stays empty, so a relative link
  // such as "b.html" has no base and is left out of the links.
  request.url = baseURL.empty() ? "about:blank" : baseURL;
  if (!shouldStart(request, WebViewNavigationType::Other)) return;
  stopLoading();
  const std::uint64_t generation = ++m_generation;
  m_request = request;
  m_loading = true;
  if (auto delegate = m_delegate.lock()) delegate->webViewDidStartLoad(*this);
  WebPage page = parsePage(html, baseURL);
  page.request = std::move(request);
  // Finished on the next turn of the run loop, as a network load would.
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  // Until this turn the new page lives only in the closure while the old one stays on show. The
  // closure is mutable so that the page can be moved on and not copied.
  RunLoop::main().post([weak, generation, page = std::move(page)]() mutable {
    auto self = weak.lock();
    if (!self || self->m_generation != generation) return;
    self->m_loading = false;
    self->show(std::move(page), true);
    if (auto delegate = self->m_delegate.lock()) delegate->webViewDidFinishLoad(*self);
  });
}

void WebView::stopLoading() {
  // This alone abandons an HTML text waiting for its turn, which has no operation to cancel. It
  // also shuts out a late callback of a cancelled operation.
  ++m_generation;
  if (m_operation) {
    m_operation->cancel();
    m_operation.reset();
  }
  if (m_loading) {
    m_loading = false;
    // request() names the shown page's request again. Before any page was shown there is none to
    // go back to, and the abandoned request stays.
    if (m_page) m_request = m_page->request;
  }
}

void WebView::reload() {
  if (!m_page) return;
  net::HttpRequest request = m_page->request;
  // A page made from an HTML text has status 0 and no address to fetch, so it is made again from
  // its stored text and base. Both are passed by value, so the copies outlive the page they came
  // from.
  if (request.url == "about:blank" || m_page->statusCode == 0) {
    loadHTMLString(m_page->html, m_page->url);
    return;
  }
  const WebViewNavigationType type =
      request.method == "POST" ? WebViewNavigationType::FormResubmitted : WebViewNavigationType::Reload;
  start(std::move(request), type);
}

void WebView::show(WebPage page, bool addToHistory) {
  if (addToHistory) {
    // A new page drops what lay ahead. With three pages and m_index 0, resize(1) keeps the first,
    // the push makes two and m_index becomes 1.
    if (!m_history.empty()) m_history.resize(m_index + 1);
    m_history.push_back(page);
    m_index = m_history.size() - 1;
  }
  // Copied before the next line moves the page away; from there on only m_page may be read.
  m_request = page.request;
  m_page = std::move(page);
  setNeedsDisplay();

  // The new page, laid out from its top; the old page's pictures are no longer
  // waited for.
  cancelPictures();
  // The old page goes before the new one is read: both never take memory together.
  m_pageView->setDocument(nullptr);
  m_pageView->setDocument(std::make_unique<WebDocument>(m_page->html, m_page->url));
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  m_pageView->setLinkTapHandler([weak](const std::string &url) {
    if (auto self = weak.lock()) self->linkTapped(url);
  });
  // Makes the next layout count as the first, which reads the page and asks for its pictures.
  // While the view has no width layoutPage() returns early, and a later change of size does it.
  m_pageRead = false;
  layoutPage();
  // Comes after the layout, when the scroll view has the new page's content size.
  m_scrollView->setContentOffset(m_scrollView->minimumContentOffset());
}

void WebView::showFromHistory(std::size_t index) {
  if (index >= m_history.size()) return;
  // A refusal leaves the index, the shown page and any running load as they were.
  if (!shouldStart(m_history[index].request, WebViewNavigationType::BackForward)) return;
  stopLoading();
  // Set here because show() leaves the index alone when it adds nothing to the history.
  m_index = index;
  show(m_history[index], false);
  if (auto delegate = m_delegate.lock()) {
    // Nothing is fetched, so start and finish are reported together, with the page already on
    // show.
    delegate->webViewDidStartLoad(*this);
    delegate->webViewDidFinishLoad(*this);
  }
}

void WebView::goBack() {
  // canGoBack() holds only above index 0, so the unsigned subtraction cannot wrap.
  if (canGoBack()) showFromHistory(m_index - 1);
}

void WebView::goForward() {
  if (canGoForward()) showFromHistory(m_index + 1);
}

bool WebView::followLink(const std::string &text) {
  if (!m_page) return false;
  for (const auto &link : m_page->links) {
    // The text must match exactly, and of several links with the same text the first is taken.
    if (link.text != text) continue;
    net::HttpRequest request;
    request.url = link.url;
    // Asked here because start() returns nothing and could not report a refusal. The false passed
    // to it keeps the delegate from being asked twice.
    if (!shouldStart(request, WebViewNavigationType::LinkClicked)) return false;
    start(std::move(request), WebViewNavigationType::LinkClicked, false);
    return true;
  }
  return false;
}

std::vector<std::string> WebView::displayedTexts() const {
  std::vector<std::string> lines;
  if (!m_page) return lines;
  std::size_t start = 0;
  const std::string &text = m_page->text;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line has no '\n' and runs to the end. For "a\nbc" the rounds take 0 to 1 and 2 to
    // 4, then start is 5 and the loop ends.
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace kit
