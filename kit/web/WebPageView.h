#pragma once
// The drawn page inside a web view's scroll view: as large as the laid-out page,
// it draws the part of it that shows and follows a tap on a link's box. Owned by
// the web view's scroll view; main thread only.
#include <functional>
#include <memory>
#include <string>

#include "kit/ui/View.h"

namespace kit {

class WebDocument;

class WebPageView : public View {
 public:
  WebPageView();
  ~WebPageView() override;

  // The page shown (none: nothing drawn).
  WebDocument* document() const { return m_document.get(); }
  void setDocument(std::unique_ptr<WebDocument> document);

  // Told of a tap on a link, with the link's address.
  void setLinkTapHandler(std::function<void(const std::string& url)> handler) { m_linkTapped = std::move(handler); }

  void draw(GraphicsContext& context, const Rect& rect) const override;
  void touchesEnded(const Touch& touch) override;

 private:
  std::unique_ptr<WebDocument> m_document;
  std::function<void(const std::string& url)> m_linkTapped;
};

}  // namespace kit
