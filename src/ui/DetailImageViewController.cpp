/*
 * Shows a list of images as full-width pages side by side in a horizontally paged scroll view,
 * opened at a chosen index. The factory stores the list and the index before it touches the scroll
 * view, because that first touch loads the screen and viewDidLoad builds the pages from both. Each
 * page starts on a stub image and is filled by its own download callback.
 */
#include "ui/DetailImageViewController.h"

#include <cstdlib>

#include "kit/image/ImageDownloadCache.h"
#include "kit/image/Images.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"

namespace hl {
namespace {

// A number, or the number a text begins with (0 when it begins with none), as the
// platform read number texts.
double numberOf(const kit::Json& value) {
  // The number 2 and the texts "2" and "2abc" all give 2, while "abc", null or an array gives 0.
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? 0 : number;
  }
  return 0;
}

}  // namespace

std::shared_ptr<DetailImageViewController> DetailImageViewController::initWith(std::vector<std::string> imagesArr,
                                                                               const kit::Json& imageIndexOfArr) {
  auto viewer = std::make_shared<DetailImageViewController>();
  viewer->m_imagesArr = std::move(imagesArr);
  viewer->m_imageIndexNumber = numberOf(imageIndexOfArr);
  // The first use of the scroll view loads the screen, as it did on the platform.
  kit::Rect screen = kit::Screen::mainBounds();
  viewer->imageScrollView()->setFrame(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight));
  return viewer;
}

std::shared_ptr<kit::ScrollView> DetailImageViewController::imageScrollView() {
  // The member is set before view() is called: loading the view runs viewDidLoad, which asks for
  // the scroll view again and must get this one, not make a second.
  if (!m_imageScrollView) {
    m_imageScrollView = std::make_shared<kit::ScrollView>();
    m_imageScrollView->setBackgroundColor(kit::Color::black());
    m_imageScrollView->setPagingEnabled(true);
    std::shared_ptr<kit::ScrollViewDelegate> self = std::static_pointer_cast<BaseViewController>(shared_from_this());
    m_imageScrollView->setDelegate(self);
    view()->addSubview(m_imageScrollView);
  }
  return m_imageScrollView;
}

void DetailImageViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  kit::Rect screen = kit::Screen::mainBounds();
  const double sw = screen.width(), ph = screen.height() - kBarHeight;
  auto scroll = imageScrollView();
  kit::ImagePtr stub = kit::Image::named(kStubImageName);
  for (std::size_t i = 0; i < m_imagesArr.size(); ++i) {
    auto page = std::make_shared<kit::ImageView>(kit::Rect(static_cast<double>(i) * sw, 0, sw, ph));
    page->setBackgroundColor(kit::Color::clear());
    page->setContentMode(kit::ContentMode::ScaleAspectFit);
    scroll->addSubview(page);
    m_pages.push_back(page);
    // The callback holds the page weakly, so a download that ends after the page is gone does
    // nothing.
    std::weak_ptr<kit::ImageView> weakPage = page;
    kit::image::ImageDownloadCache::shared().setImageWithURL(
        page, m_imagesArr[i], stub,
        [weakPage](const kit::ImagePtr& image, const std::optional<kit::net::Error>&, kit::image::ImageSource) {
          auto shown = weakPage.lock();
          if (!shown) return;
          kit::ImagePtr redrawn;
          // The height check also guards the division below; a 200 by 100 image has ratio 2 and is
          // redrawn twice as wide as kRedrawHeight.
          if (image && image->size().height > 0) {
            double ratio = image->size().width / image->size().height;
            redrawn = kit::image::redraw(*image, {kRedrawHeight * ratio, kRedrawHeight});
          }
          // A failure leaves the page empty rather than on the stub.
          shown->setImage(redrawn);
        });
  }
  scroll->setContentSize({static_cast<double>(m_imagesArr.size()) * sw, ph});
  // Page i starts at i * sw, so index 2 on a 320-point screen scrolls to 640.
  scroll->setContentOffset({m_imageIndexNumber * sw, 0}, true);
}

void DetailImageViewController::backBtnToClicked() { dismissViewController(true); }

}  // namespace hl
