#include "media/ImageViewController.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"

namespace hl {

std::string ImageViewController::pageTitle(long page, unsigned long count) {
  char text[64];
  std::snprintf(text, sizeof text, "第%ld页,共%lu页", page, count);
  return text;
}

// --- Life cycle ------------------------------------------------------------------------

void ImageViewController::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::black());
  const kit::Rect bounds = root->bounds();
  auto self = std::static_pointer_cast<ImageViewController>(shared_from_this());
  std::weak_ptr<ImageViewController> weakSelf = self;

  m_imageView = std::make_shared<kit::ImageView>(bounds);
  m_imageView->setAutoresizingMask(kit::autoresizing::FlexibleWidth | kit::autoresizing::FlexibleHeight);
  m_imageView->setBackgroundColor(kit::Color::clear());
  root->addSubview(m_imageView);
  root->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
    if (auto screen = weakSelf.lock()) screen->handleSingleTap();
  }));
  auto right = std::make_shared<kit::SwipeGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
    if (auto screen = weakSelf.lock()) screen->leftSwipe();
  });
  right->setDirection(kit::swipe::Right);
  root->addGestureRecognizer(right);
  auto left = std::make_shared<kit::SwipeGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
    if (auto screen = weakSelf.lock()) screen->rightSwipe();
  });
  left->setDirection(kit::swipe::Left);
  root->addGestureRecognizer(left);

  m_headerView = std::make_shared<kit::View>(kit::Rect(0, 0, bounds.width(), kHeaderHeight));
  m_headerView->setAutoresizingMask(kit::autoresizing::FlexibleWidth);
  m_headerView->setBackgroundColor(kit::Color::white(2.0 / 3.0));
  root->addSubview(m_headerView);
  auto title = std::make_shared<kit::Label>(kit::Rect((bounds.width() - 100) / 2, 0, 100, kHeaderHeight));
  title->setAutoresizingMask(kit::autoresizing::FlexibleLeftMargin | kit::autoresizing::FlexibleRightMargin);
  title->setTextColor(kit::Color::whiteColor());
  title->setBackgroundColor(kit::Color::clear());
  title->setTag(kTitleTag);
  title->setText(pageTitle(m_selectedIndex + 1, count()));
  m_headerView->addSubview(title);
  auto back = std::make_shared<kit::Button>(kit::Rect(20, 0, 50, kHeaderHeight));
  back->setBackgroundColor(kit::Color::clear());
  back->setTitle("返回");
  back->titleLabel()->setFont(title->font());
  back->setAutoresizingMask(kit::autoresizing::FlexibleRightMargin);
  back->addAction(kit::controlEvent::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto screen = weakSelf.lock()) screen->backBtnClicked();
  });
  m_headerView->addSubview(back);
  auto remove = std::make_shared<kit::Button>(kit::Rect(bounds.width() - 70, 0, 50, kHeaderHeight));
  remove->setBackgroundColor(kit::Color::clear());
  remove->setTitle("删除");
  remove->titleLabel()->setFont(title->font());
  remove->setAutoresizingMask(kit::autoresizing::FlexibleRightMargin);
  remove->addAction(kit::controlEvent::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto screen = weakSelf.lock()) screen->deleteBtnClicked();
  });
  m_headerView->addSubview(remove);

  m_strip = std::make_shared<kit::ThumbnailStrip>(
      kit::Rect(0, m_imageView->frame().height() - kStripHeight, bounds.width(), kStripHeight));
  m_strip->setAutoresizingMask(kit::autoresizing::FlexibleWidth | kit::autoresizing::FlexibleTopMargin);
  m_strip->setBackgroundColor(kit::Color::black());
  m_strip->setDataSource(std::static_pointer_cast<kit::ThumbnailStripDataSource>(self));
  m_strip->setDelegate(std::static_pointer_cast<kit::ThumbnailStripDelegate>(self));
  root->addSubview(m_strip);

  kit::Application::shared().setStatusBarHidden(true);
  m_strip->setSelectedIndex(m_selectedIndex, true);
  updateUIWithSelectedIndex(m_selectedIndex);
}

void ImageViewController::viewDidLayoutSubviews() { updateUIWithSelectedIndex(m_selectedIndex); }

void ImageViewController::didRotateFromInterfaceOrientation(kit::InterfaceOrientation) {
  updateUIWithSelectedIndex(m_selectedIndex);
}

std::vector<kit::InterfaceOrientation> ImageViewController::supportedInterfaceOrientations() const {
  return {kit::InterfaceOrientation::Portrait, kit::InterfaceOrientation::PortraitUpsideDown,
          kit::InterfaceOrientation::LandscapeLeft, kit::InterfaceOrientation::LandscapeRight};
}

// --- User actions ----------------------------------------------------------------------

void ImageViewController::backBtnClicked() {
  kit::Application::shared().setStatusBarHidden(false);
  dismissViewController(false);
}

void ImageViewController::deleteBtnClicked() {
  auto self = std::static_pointer_cast<kit::AlertViewDelegate>(
      std::static_pointer_cast<ImageViewController>(shared_from_this()));
  auto alert = std::make_shared<kit::AlertView>("提示", "要删除这张照片吗", self, "取消",
                                                std::vector<std::string>{"确定"});
  alert->show();
}

void ImageViewController::clickedButtonAtIndex(kit::AlertView&, int buttonIndex) {
  if (buttonIndex != 1 || !m_images) return;
  if (m_selectedIndex < 0 || static_cast<std::size_t>(m_selectedIndex) >= m_images->size()) return;
  m_images->erase(m_images->begin() + m_selectedIndex);
  if (static_cast<std::size_t>(m_selectedIndex) == m_images->size() && !m_images->empty()) --m_selectedIndex;
  if (m_images->empty()) {
    dismissViewController(false);
    return;
  }
  m_strip->setSelectedIndex(m_selectedIndex, true);
  updateUIWithSelectedIndex(m_selectedIndex);
  m_strip->reloadData();
  setTitleLabel();
}

void ImageViewController::handleSingleTap() {
  m_isFullScreen = !m_isFullScreen;
  const double direction = m_isFullScreen ? 1 : -1;
  auto header = m_headerView;
  auto strip = m_strip;
  kit::View::animate(kFullScreenAnimation, [header, strip, direction] {
    kit::Point headerCentre = header->center();
    header->setCenter({headerCentre.x, headerCentre.y - direction * kHeaderShift});
    kit::Point stripCentre = strip->center();
    strip->setCenter({stripCentre.x, stripCentre.y + direction * kStripShift});
  });
}

void ImageViewController::leftSwipe() {
  if (m_selectedIndex >= 1) --m_selectedIndex;
  m_strip->setSelectedIndex(m_selectedIndex, true);
  updateUIWithSelectedIndex(m_selectedIndex);
  setTitleLabel();
}

void ImageViewController::rightSwipe() {
  if (static_cast<std::size_t>(m_selectedIndex) + 1 < count()) ++m_selectedIndex;
  m_strip->setSelectedIndex(m_selectedIndex, true);
  updateUIWithSelectedIndex(m_selectedIndex);
  setTitleLabel();
}

// --- The thumbnail strip ---------------------------------------------------------------

int ImageViewController::numberOfThumbnails(kit::ThumbnailStrip&) { return static_cast<int>(count()); }

kit::ImagePtr ImageViewController::thumbnailImageAtIndex(kit::ThumbnailStrip&, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= count()) return nullptr;
  // The platform's strip was given each thumbnail after a short wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return (*m_images)[static_cast<std::size_t>(index)];
}

void ImageViewController::didSelectThumbnailAtIndex(kit::ThumbnailStrip&, int index) {
  m_selectedIndex = index;
  updateUIWithSelectedIndex(m_selectedIndex);
  setTitleLabel();
}

// --- Showing a photo -------------------------------------------------------------------

void ImageViewController::updateUIWithSelectedIndex(int index) {
  if (!m_imageView || index < 0 || static_cast<std::size_t>(index) >= count()) return;
  const kit::ImagePtr& photo = (*m_images)[static_cast<std::size_t>(index)];
  if (!photo) return;
  const kit::Rect screen = kit::Screen::mainBounds();
  double screenW = screen.width(), screenH = screen.height();
  const auto orientation = kit::Application::shared().statusBarOrientation();
  const bool landscape = orientation == kit::InterfaceOrientation::LandscapeLeft ||
                         orientation == kit::InterfaceOrientation::LandscapeRight;
  // In landscape the longer side is the width.
  if (landscape && screenH > screenW) std::swap(screenW, screenH);
  double w = photo->size().width, h = photo->size().height;
  if (!(w * h < screenW * screenH) && w > 0) {
    h = h * screenW / w;
    w = screenW;
    if (h > screenH) h = screenH;
  }
  m_imageView->setFrame(kit::Rect((screenW - w) / 2, (screenH - h) / 2, w, h));
  m_imageView->setImage(photo);
}

void ImageViewController::setTitleLabel() {
  if (!m_headerView) return;
  if (auto title = std::dynamic_pointer_cast<kit::Label>(m_headerView->viewWithTag(kTitleTag)))
    title->setText(pageTitle(m_selectedIndex + 1, count()));
}

}  // namespace hl
