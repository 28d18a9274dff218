#pragma once
// The strip of thumbnails of the photos a user picked for a message or a post, with
// an add tile. Two layouts:
//   - four columns of up to 8 photos (the homework and office-message composers):
//     setImageArr then reloadImageContentViewFrame rebuild the tiles, photo tiles
//     reporting selectedImage, the add tile addPhotoBtnActionImageContentViewDelegate;
//   - three by three of up to 9 photos (the class-feed composer): nine tappable
//     tiles made once, tagged 0 to 8, each tap reported with
//     imageExViewDidOkImageContentViewDelegate so the composer tells the add tile
//     (tag = photo count) from a photo by its tag.
// Owned by its composer's view tree; the delegate is weak. Main thread only.
#include <memory>
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/View.h"
#include "ui/LumoImageViewEx.h"

namespace kit {
class Button;
class ScrollView;
}  // namespace kit

namespace hl {

class ImageContentViewDelegate {
 public:
  virtual ~ImageContentViewDelegate() = default;
  virtual void selectedImage(const kit::ImagePtr& image, const std::vector<kit::ImagePtr>& imageArr) {
    (void)image;
    (void)imageArr;
  }
  virtual void addPhotoBtnActionImageContentViewDelegate(kit::Button& button) { (void)button; }
  virtual void imageExViewDidOkImageContentViewDelegate(LumoImageViewEx& view) { (void)view; }
};

class ImageContentView : public kit::View, public LumoImageViewExDelegate {
 public:
  static constexpr const char* kAddPhotoImageName = "Add_Photo_Image_Addition";
  static constexpr int kMaxFourColumnPhotos = 8;
  static constexpr int kTileCount = 9;
  static constexpr int kButtonTagBase = 100;

  // The four-column strip, empty.
  explicit ImageContentView(const kit::Rect& frame);
  // The three-by-three strip with its nine tiles made at once, all hidden.
  static std::shared_ptr<ImageContentView> initWithFrameForSendClassroomTalk(const kit::Rect& frame,
                                                                             std::vector<kit::ImagePtr> imageArr);

  const std::vector<kit::ImagePtr>& imageArr() const { return m_imageArr; }
  void setImageArr(std::vector<kit::ImagePtr> imageArr) { m_imageArr = std::move(imageArr); }
  std::shared_ptr<ImageContentViewDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<ImageContentViewDelegate> delegate) { m_delegate = std::move(delegate); }
  std::shared_ptr<kit::ScrollView> imageScroll() const { return m_imageScroll; }
  // The nine tiles of the three-by-three strip (empty for the four-column one).
  const std::vector<std::shared_ptr<LumoImageViewEx>>& tiles() const { return m_tiles; }

  // --- Four columns ---------------------------------------------------------------------------
  void reloadImageContentViewFrame();
  void imageBtnClicked(kit::Button& button);
  void addPhotoBtnAction(kit::Button& button);

  // --- Three by three -------------------------------------------------------------------------
  void setImageArrFromClassroomPlus(std::vector<kit::ImagePtr> imageArr);
  void imageExViewDidOk(LumoImageViewEx& view) override;

  // The frame of tile `index` in each layout, for the screen's width.
  static kit::Rect fourColumnTileFrame(int index, double screenWidth);
  static kit::Rect nineTileFrame(int index, double screenWidth);

 private:
  void makeNineTiles();

  std::vector<kit::ImagePtr> m_imageArr;
  std::weak_ptr<ImageContentViewDelegate> m_delegate;
  std::shared_ptr<kit::ScrollView> m_imageScroll;
  std::vector<std::shared_ptr<LumoImageViewEx>> m_tiles;
};

}  // namespace hl
