/*
 * Draws a laid-out web document and hands taps on its links to a handler, passing other touches on
 * to View.
 */
#include "kit/web/WebPageView.h"

#include "kit/ui/Responder.h"
#include "kit/web/WebDocument.h"

namespace kit {

// Defined here, like the destructor, because unique_ptr needs WebDocument complete to destroy it
// and the header only declares it.
WebPageView::WebPageView() = default;

WebPageView::~WebPageView() = default;

void WebPageView::setDocument(std::unique_ptr<WebDocument> document) {
  m_document = std::move(document);
  setNeedsDisplay();
}

void WebPageView::draw(GraphicsContext& context, const Rect& rect) const {
  if (m_document) m_document->draw(context, rect);
}

void WebPageView::touchesEnded(const Touch& touch) {
  if (m_document && m_linkTapped) {
    if (auto url = m_document->linkAt(touch.locationIn(this))) {
      // The handler may replace the page, and this document with it.
      auto handler = m_linkTapped;
      // Returns straight after the call, touching no member the handler may have replaced.
      handler(*url);
      return;
    }
  }
  View::touchesEnded(touch);
}

}  // namespace kit
