#pragma once
// A modal browser of one or more photos: black, the photo fitted to the screen, a tap
// anywhere (or a swipe down, when swipe-to-dismiss is on) finishes it. It asks its
// delegate for the photos and tells it when the user is done; the delegate
// dismisses it. The settings mirror the browser's options; those of a multi-photo
// browser (arrows, grid, selection) are kept and read back but show nothing here.
//
// Owned by whoever presents it; the delegate is weak. Main thread only.
#include <memory>
#include <optional>

#include "kit/ui/ImageView.h"
#include "kit/ui/ViewController.h"
#include "ui/MyPhoto.h"

namespace hl {

class MyPhotoBrowser;

class MyPhotoBrowserDelegate {
 public:
  virtual ~MyPhotoBrowserDelegate() = default;
  virtual int numberOfPhotosInPhotoBrowser(MyPhotoBrowser& browser) = 0;
  virtual std::optional<MyPhoto> photoAtIndex(MyPhotoBrowser& browser, int index) = 0;
  virtual void photoBrowserDidFinishModalPresentation(MyPhotoBrowser& browser) { (void)browser; }
};

class MyPhotoBrowser : public kit::ViewController {
 public:
  explicit MyPhotoBrowser(std::weak_ptr<MyPhotoBrowserDelegate> delegate) : m_delegate(std::move(delegate)) {}

  // --- Settings ----------------------------------------------------------------------------------
  bool displayActionButton = true;
  bool displayNavArrows = false;
  bool displaySelectionButtons = false;
  bool alwaysShowControls = false;
  bool zoomPhotosToFill = true;
  bool enableGrid = true;
  bool startOnGrid = false;
  double delayToHideElements = 5;
  bool enableSwipeToDismiss = true;
  int currentIndex = 0;
  // The app's own flags: shown modally, the picture is the user's own, one picture only.
  bool isPresented = false;
  bool isOwnPicture = false;
  bool isSinglePictureMode = false;

  void viewDidLoad() override;
  // The user is done: the delegate hears it.
  void finish();

 private:
  std::weak_ptr<MyPhotoBrowserDelegate> m_delegate;
  std::optional<MyPhoto> m_photo;
  std::shared_ptr<kit::ImageView> m_photoView;
};

}  // namespace hl
