#pragma once
// A picker of several photos from the album at once: a grid of the library's
// pictures, each tile ticked or unticked by a tap, "完成" to hand the ticked items
// over in the order ticked and "取消" to give up. It hands over, per item, its media
// type and its full-size picture; the delegate dismisses the picker, as with the
// single image picker. It refuses ticks beyond its maximum count.
//
// The library is the sandbox's album folder (PhotoLibrary: the demo pictures on a
// fresh device) unless a test sets its own. Tests may also hand a result over with
// finishPicking() without touching the grid. Main thread only; the
// delegate is weak.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/ViewController.h"

namespace kit {

class AlbumPickerController;
class PhotoGridView;

class AlbumPickerControllerDelegate {
 public:
  virtual ~AlbumPickerControllerDelegate() = default;
  struct Item {
    std::string mediaType;  // kMediaTypeImage or kMediaTypeMovie
    ImagePtr fullResolutionImage;
  };
  virtual void didFinishPickingItems(AlbumPickerController& picker, const std::vector<Item>& items) = 0;
  virtual void albumPickerControllerDidCancel(AlbumPickerController& picker) = 0;
};

class AlbumPickerController : public ViewController {
 public:
  static constexpr const char* kDoneTitle = "完成";
  static constexpr const char* kCancelTitle = "取消";

  // The pictures the album offers (PhotoLibrary's).
  static std::vector<ImagePtr> library();
  static void setLibrary(std::vector<ImagePtr> pictures);
  // Back to the demo pictures (tests).
  static void resetLibrary();

  int maximumNumberOfSelection() const { return m_maximum; }
  void setMaximumNumberOfSelection(int maximum) { m_maximum = maximum; }
  const std::vector<std::string>& mediaTypes() const { return m_mediaTypes; }
  void setMediaTypes(std::vector<std::string> types) { m_mediaTypes = std::move(types); }
  std::weak_ptr<AlbumPickerControllerDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<AlbumPickerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

  // The grid of the library, the bar with "取消" and "完成".
  void viewDidLoad() override;
  // Its light bar takes the status bar's dark texts while it is shown; the style the
  // app had comes back as it goes.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Library indexes ticked so far, in tick order.
  const std::vector<int>& selectedIndexes() const { return m_selected; }
  // Ticks or unticks library picture `index`; false when a tick would pass the maximum.
  bool toggle(int index);

  // What "完成" and "取消" do: hand the items (or the cancel) to the delegate.
  void finishPicking(const std::vector<AlbumPickerControllerDelegate::Item>& items);
  void done();
  void cancel();

 private:
  int m_maximum = 100;
  std::vector<std::string> m_mediaTypes;
  std::weak_ptr<AlbumPickerControllerDelegate> m_delegate;
  std::vector<int> m_selected;
  std::shared_ptr<PhotoGridView> m_grid;
  std::optional<StatusBarStyle> m_statusBarStyleBefore;
};

}  // namespace kit
