#pragma once
// The full-screen preview of the photos picked for a message: one photo at a time
// on black, a 40-point header (back, "第%ld页,共%lu页", delete) and a strip of
// thumbnails along the bottom. It works on the composer's own list of photos (the
// list is shared, not copied), so a photo deleted here is gone from the message
// being written. Swipes page through the photos, a tap shows or hides the header
// and the strip, and deleting the last photo closes the screen.
//
// The composers present it modally; owned by whoever presents it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/ThumbnailStrip.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

namespace hl {

// A composer's list of picked photos, shared with the preview.
using PickedImages = std::vector<kit::ImagePtr>;

class ImageViewController : public kit::ViewController,
                            public kit::AlertViewDelegate,
                            public kit::ThumbnailStripDataSource,
                            public kit::ThumbnailStripDelegate {
 public:
  static constexpr double kHeaderHeight = 40;
  static constexpr double kStripHeight = 40;
  static constexpr int kTitleTag = 500;
  static constexpr double kFullScreenAnimation = 0.5;
  static constexpr double kHeaderShift = 60;
  static constexpr double kStripShift = 40;

  // The page title: "第%ld页,共%lu页" of a page (from 1) and the count.
  static std::string pageTitle(long page, unsigned long count);

  // --- Set before presenting -----------------------------------------------------------
  // Keeps the caller's list itself.
  void setImages(std::shared_ptr<PickedImages> images) { m_images = std::move(images); }
  const std::shared_ptr<PickedImages>& getImages() const { return m_images; }
  int selectedIndex() const { return m_selectedIndex; }
  void setSelectedIndex(int index) { m_selectedIndex = index; }

  // --- Life cycle ----------------------------------------------------------------------
  void viewDidLoad() override;
  void viewDidLayoutSubviews();
  void didRotateFromInterfaceOrientation(kit::InterfaceOrientation from);
  bool prefersStatusBarHidden() const override { return m_isFullScreen; }
  bool shouldAutorotate() const { return true; }
  // All four orientations.
  std::vector<kit::InterfaceOrientation> supportedInterfaceOrientations() const;

  // --- User actions --------------------------------------------------------------------
  void backBtnClicked();
  void deleteBtnClicked();
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;
  void handleSingleTap();
  // The finger moves right: one photo back.
  void leftSwipe();
  // The finger moves left: one photo on.
  void rightSwipe();

  // --- The thumbnail strip -------------------------------------------------------------
  int numberOfThumbnails(kit::ThumbnailStrip& strip) override;
  kit::ImagePtr thumbnailImageAtIndex(kit::ThumbnailStrip& strip, int index) override;
  void didSelectThumbnailAtIndex(kit::ThumbnailStrip& strip, int index) override;

  // Shows the photo at `index`, fitted to the screen.
  void updateUIWithSelectedIndex(int index);

  // --- For tests and the composers ------------------------------------------------------
  bool isFullScreen() const { return m_isFullScreen; }
  const std::shared_ptr<kit::ImageView>& imageView() const { return m_imageView; }
  const std::shared_ptr<kit::View>& headerView() const { return m_headerView; }
  const std::shared_ptr<kit::ThumbnailStrip>& thumbnailStrip() const { return m_strip; }

 private:
  std::size_t count() const { return m_images ? m_images->size() : 0; }
  void setTitleLabel();

  std::shared_ptr<PickedImages> m_images;
  int m_selectedIndex = 0;
  std::shared_ptr<kit::ImageView> m_imageView;
  std::shared_ptr<kit::View> m_headerView;
  std::shared_ptr<kit::ThumbnailStrip> m_strip;
  bool m_isFullScreen = false;
};

}  // namespace hl
