#pragma once
// A view that shows a web page. It loads a request (GET or POST, over kit::net)
// or an HTML text, asks its delegate before each load (should-start) and tells
// it when a load starts, finishes or fails. A loaded page keeps its address,
// HTTP status, title, HTML and visible text (tags dropped, paragraphs on lines
// of their own) and its links, which a tap can follow. Pages already shown are
// kept in a history that back and forward go through without loading them
// again, so a form page is never sent twice by going back.
//
// The page is laid out and drawn by the layout engine (WebDocument) as wide as
// the view, in a scroll view that a drag moves and whose delegate a screen may
// be; its pictures are fetched for it (kept with the page, let go with it, each
// taking its share of the page's pixels from its header before it is decoded, on
// transfers of the view's own) and take their room when they arrive, the page laid
// out once a run-loop turn however many arrive. A tap on a link's drawn box follows the link, as followLink() does.
//
// It runs no script: the contents of <script> (and <style>) elements are
// neither run nor shown, whatever the page's origin.
//
// Owned by its superview; the delegate is weak. Network answers arrive on the
// main run loop. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/image/ImageFetcher.h"
#include "kit/net/Http.h"
#include "kit/ui/Image.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

namespace kit {

namespace net {
class OperationQueue;
class RequestOperation;
}

class WebDocument;
class WebPageView;
class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Told of loads. Every operation is optional.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // False stops the load before anything is sent.
  virtual bool shouldStartLoadWithRequest(WebView &webView, const net::HttpRequest &request,
                                          WebViewNavigationType navigationType) {
    (void)webView;
    (void)request;
    (void)navigationType;
    return true;
  }
  virtual void webViewDidStartLoad(WebView &webView) { (void)webView; }
  virtual void webViewDidFinishLoad(WebView &webView) { (void)webView; }
  virtual void didFailLoadWithError(WebView &webView, const net::Error &error) {
    (void)webView;
    (void)error;
  }
};

// One page as it was loaded.
struct WebPage {
  struct Link {
    std::string text;  // the link's visible text
    std::string url;   // absolute
  };
  net::HttpRequest request;  // what was asked for
  std::string url;           // the page's address (the base address of an HTML text)
  int statusCode = 0;        // 0 for an HTML text
  std::string mimeType;
  std::string html;
  std::string title;
  std::string text;
  std::vector<Link> links;
};

class WebView : public View {
 public:
  // Transfers of the view's pictures at once: a page's pictures come from whatever
  // hosts it names, so they have places of their own, apart from the app's.
  static constexpr int kPictureTransfers = 4;

  WebView();
  explicit WebView(const Rect &frame);
  ~WebView() override;

  std::weak_ptr<WebViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- Loading
  // ---------------------------------------------------------------------------
  // Loads `request` as it is (method, headers, body). A load still running is
  // abandoned without a report.
  void loadRequest(net::HttpRequest request);
  // Shows `html` as a page whose address is `baseURL` (links resolve against
  // it).
  void loadHTMLString(std::string html, std::string baseURL = {});
  // Abandons the running load (no report).
  void stopLoading();
  // Loads the current page's request again.
  void reload();
  bool isLoading() const { return m_loading; }
  // The request being loaded, else the shown page's.
  const net::HttpRequest &request() const { return m_request; }

  // --- History
  // ----------------------------------------------------------------------------
  bool canGoBack() const { return m_index > 0; }
  bool canGoForward() const { return m_index + 1 < m_history.size(); }
  void goBack();
  void goForward();

  // --- The shown page
  // -------------------------------------------------------------------------
  const std::optional<WebPage> &page() const { return m_page; }
  int statusCode() const { return m_page ? m_page->statusCode : 0; }
  std::string pageTitle() const { return m_page ? m_page->title : std::string(); }
  std::string pageText() const { return m_page ? m_page->text : std::string(); }
  // A tap on the link that shows `text`: a GET of its address (LinkClicked).
  // False when the page has no such link or the delegate refused.
  bool followLink(const std::string &text);

  // The page's lines of text.
  std::vector<std::string> displayedTexts() const override;

  // --- The drawn page
  // -------------------------------------------------------------------------
  // The scroll view that holds the page (its content size is the laid-out page's).
  const std::shared_ptr<ScrollView> &scrollView() const { return m_scrollView; }
  // The laid-out page, when one is shown.
  WebDocument *document() const;


  // The page an HTML text makes: title, visible text and links (resolved
  // against `url`), read in one pass from the first bytes a page may have
  // (WebPageLimits::maxPageBytes; a longer answer is cut there, and the log says
  // so). Used by the loads and by tests.
  static WebPage parsePage(const std::string &html, const std::string &url);

  // --- Whose pages ----------------------------------------------------------------------
  // Which addresses are the platform's own (its servers). The pictures of any other
  // page are fetched from public addresses only (not this machine, not a private
  // network's), except those at the platform's own addresses. Without a check every
  // page counts as the platform's own. Set once at start-up, main thread.
  static void setPlatformAddressCheck(std::function<bool(const std::string &url)> check);

 protected:
  // A new size lays the page out again.
  void frameSizeDidChange(Size oldSize) override;

 private:
  bool shouldStart(const net::HttpRequest &request, WebViewNavigationType type);
  void start(net::HttpRequest request, WebViewNavigationType type, bool ask = true);
  void show(WebPage page, bool addToHistory);
  void showFromHistory(std::size_t index);
  // Lays the shown page out again at the view's width (keeping the scroll offset).
  void layoutPage();
  void loadPictures();
  void pictureArrived(const std::string &url, const image::ImageFetcher::Result &result);
  // Lays the page out on the next turn of the run loop, once however many pictures
  // arrive before it.
  void setNeedsPageLayout();
  void cancelPictures();
  void linkTapped(const std::string &url);

  std::weak_ptr<WebViewDelegate> m_delegate;
  net::HttpRequest m_request;
  bool m_loading = false;
  std::uint64_t m_generation = 0;  // a newer load makes older answers stale
  std::shared_ptr<net::RequestOperation> m_operation;
  std::optional<WebPage> m_page;
  std::vector<WebPage> m_history;
  std::size_t m_index = 0;

  std::shared_ptr<ScrollView> m_scrollView;
  std::shared_ptr<WebPageView> m_pageView;
  Size m_laidOutFor;  // the viewport of the last layout
  bool m_pageRead = false;  // the shown page was laid out (and its pictures asked for)
  std::vector<std::uint64_t> m_pictureTickets;  // the shown page's pictures on their way
  std::shared_ptr<net::OperationQueue> m_pictureQueue;  // the places of the view's picture transfers
  bool m_pageLayoutPosted = false;
};

}  // namespace kit
