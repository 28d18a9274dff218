/*
 * Ties a picture button's taps and its image load to the life of the cell. m_loadId links the
 * loading methods: it names the load to cancel, and 0 means there is none. A new URL and the
 * destructor both cancel through it.
 */
#include "ui/ZBFlowView.h"

#include "kit/image/ImageDownloadCache.h"
#include "kit/ui/Button.h"

namespace hl {

ZBFlowView::ZBFlowView() : ZBFlowView(kit::Rect()) {}

ZBFlowView::ZBFlowView(const kit::Rect& frame) : kit::View(frame) {
  m_imageButton = std::make_shared<kit::Button>(kit::Rect(0, 0, frame.width(), frame.height()));
  m_imageButton->setBackgroundColor(kit::Color::white(2.0 / 3.0));  // the platform's light grey
  m_imageButton->setAutoresizingMask(kit::autoresizing::FlexibleWidth | kit::autoresizing::FlexibleHeight);
  // The delegate is held weakly, so a tap after it has gone does nothing.
  m_imageButton->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) {
    if (auto delegate = flowViewDelegate.lock()) delegate->pressedAtFlowView(*this);
  });
  addSubview(m_imageButton);
}

ZBFlowView::~ZBFlowView() { cancelImageLoad(); }

void ZBFlowView::setIndex(int index) {
  m_index = index;
  m_imageButton->setTag(index);
}

void ZBFlowView::setImageUrl(const std::string& url) {
  cancelImageLoad();
  std::weak_ptr<kit::Button> button = m_imageButton;
  // The load is cancelled with the cell, so the plain pointer is alive whenever
  // the completion runs.
  m_loadId = kit::image::ImageDownloadCache::shared().load(
      url, [this, button](const kit::ImagePtr& image, const auto& error, kit::image::ImageSource) {
        // Cleared before the error check, so a failed load also counts as finished and is not
        // cancelled later. On failure the button keeps its current image.
        m_loadId = 0;
        if (error || !image) return;
        if (auto target = button.lock()) target->setImage(image);
      });
}

void ZBFlowView::cancelImageLoad() {
  if (m_loadId != 0) kit::image::ImageDownloadCache::shared().cancel(m_loadId);
  m_loadId = 0;
}

}  // namespace hl
