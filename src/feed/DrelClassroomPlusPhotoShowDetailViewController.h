#pragma once
// Photos full screen, one a page, swiped sideways. Four modes, chosen by the
// initialiser:
//   album     album records; each page carries the photo's post text and its praise
//             and comment bar; the comment opens the post detail in reply mode;
//   general   addresses or images on plain pages, titled with the page counter
//             (feed posts and the post detail, without delete);
//   chat      as general without the counter (nothing opens it);
//   composer  images in a paging collection view with delete; the delegate learns
//             the remaining images, and the pager closes itself when none is left.
// Pages are built up front in the first three modes, so every photo starts
// loading at once. Main thread only.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/BaseViewController.h"
#include "feed/DrelClassroomAlbumDTO.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/ScrollView.h"

namespace hl {

class LumoImageView;

// One element of the pager: an album record, an address, an image, or anything else
// (which gives a black page).
using PhotoShowElement = std::variant<std::monostate, std::string, kit::ImagePtr, DrelClassroomAlbumDTO>;

class PhotoScrollViewContentViewDelegate {
 public:
  virtual ~PhotoScrollViewContentViewDelegate() = default;
  // The page's comment button; its tag is the page number.
  virtual void commentBtnActionPhotoScrollViewContentViewDelegate(kit::Button& sender) = 0;
};

// One page: the photo and, on album pages, the post's text, praise and comment bar.
class PhotoScrollViewContentView : public kit::View {
 public:
  static constexpr double kBarHeight = 90;

  // initWithFrame:albumArr:number: — an album page for element `number`.
  static std::shared_ptr<PhotoScrollViewContentView> album(const kit::Rect& frame,
                                                           std::shared_ptr<std::vector<PhotoShowElement>> albumArr,
                                                           int number);
  // initWithFrameForGeneral:albumArr:number: — a plain page.
  static std::shared_ptr<PhotoScrollViewContentView> general(const kit::Rect& frame,
                                                             std::shared_ptr<std::vector<PhotoShowElement>> albumArr,
                                                             int number);
  explicit PhotoScrollViewContentView(const kit::Rect& frame) : kit::View(frame) {}

  // The praise button (goodBtnAction:) and the comment button.
  void goodBtnAction(kit::Button& sender);
  void commentBtnAction(kit::Button& sender);

  bool isGood = false;
  std::shared_ptr<kit::View> bottomBgView;
  std::shared_ptr<LumoImageView> photoIMG;
  std::shared_ptr<kit::Label> contentLabel;
  std::shared_ptr<kit::View> goodView;
  std::shared_ptr<kit::Button> goodBtn;
  std::shared_ptr<kit::ImageView> goodImage;
  std::shared_ptr<kit::Label> goodNumber;
  std::shared_ptr<kit::View> commentNumberView;
  std::shared_ptr<kit::Button> commentBtn;
  std::shared_ptr<kit::ImageView> commentImage;
  std::shared_ptr<kit::Label> commentNumber;
  std::shared_ptr<kit::View> vline;
  std::shared_ptr<kit::View> hline;
  std::shared_ptr<std::vector<PhotoShowElement>> albumArr;
  std::weak_ptr<PhotoScrollViewContentViewDelegate> delegate;

 private:
  void buildAlbumPage(int number);
  void buildPlainPage(int number);
  void setGood(bool good);
};

class DrelClassroomPlusPhotoShowDetailViewControllerDelegate {
 public:
  virtual ~DrelClassroomPlusPhotoShowDetailViewControllerDelegate() = default;
  // deletePhotoDelegate:albumArr: — the delete button and the elements left.
  virtual void deletePhotoDelegate(kit::Button& sender, const std::vector<PhotoShowElement>& albumArr) = 0;
};

// The composer mode's cell (nib "DrelClassroomPlusPhotoShowDetailCollectionCellCollectionViewCell").
class DrelClassroomPlusPhotoShowDetailCollectionCellCollectionViewCell : public kit::CollectionViewCell {
 public:
  DrelClassroomPlusPhotoShowDetailCollectionCellCollectionViewCell();
  std::shared_ptr<kit::ImageView> PhotoImage;
};

// The paging view's delegate is the pager through its collection-view delegate.
class DrelClassroomPlusPhotoShowDetailViewController : public BaseViewController,
                                                       public kit::CollectionViewDataSource,
                                                       public kit::CollectionViewDelegate,
                                                       public PhotoScrollViewContentViewDelegate {
 public:
  enum class Mode { album, general, chat, composer };

  // --- Creation ------------------------------------------------------------------------------------
  // initWithalbumNumber:indexPath: — album records, the first photo's row.
  static std::shared_ptr<DrelClassroomPlusPhotoShowDetailViewController> initWithalbumNumber(
      const std::vector<DrelClassroomAlbumDTO>& records, const kit::IndexPath& indexPath);
  static std::shared_ptr<DrelClassroomPlusPhotoShowDetailViewController> initWithalbumNumberForGeneral(
      std::vector<PhotoShowElement> elements, long photoIndex, bool deleteBtn);
  static std::shared_ptr<DrelClassroomPlusPhotoShowDetailViewController> initWithalbumNumberForChat(
      std::vector<PhotoShowElement> elements, long photoIndex, bool deleteBtn);
  static std::shared_ptr<DrelClassroomPlusPhotoShowDetailViewController> initWithalbumNumberForSendTalk(
      std::vector<PhotoShowElement> elements, long photoIndex, bool deleteBtn);

  DrelClassroomPlusPhotoShowDetailViewController(Mode mode, std::vector<PhotoShowElement> elements, long first,
                                                 bool deleteBtn);

  void viewDidLoad() override;

  // --- Paging and the title --------------------------------------------------------------------------
  // "照片详情(%ld/%lu)" with the page, or "照片详情".
  void setTitleText(long page);
  void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;
  void deletePhoto(kit::Button& sender);

  // --- Composer mode's collection view ----------------------------------------------------------------
  int numberOfItemsInSection(kit::CollectionView& view, int section) override;
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView& view,
                                                                  const kit::IndexPath& indexPath) override;
  kit::Size sizeForItemAtIndexPath(kit::CollectionView& view, const kit::IndexPath& indexPath) override;
  void willDisplayCell(kit::CollectionView& view, kit::CollectionViewCell& cell,
                       const kit::IndexPath& indexPath) override;

  // --- Album pages ---------------------------------------------------------------------------------------
  void commentBtnActionPhotoScrollViewContentViewDelegate(kit::Button& sender) override;

  Mode mode() const { return m_mode; }
  const std::vector<PhotoShowElement>& elements() const { return *albumArr; }
  // The page shown now, from the paging view's offset.
  long currentPage() const;

  bool isDeletePhoto = false;
  long currentPicNum = 0;
  bool isShowPhotoNum = false;
  std::shared_ptr<kit::ScrollView> photoScrollView;
  std::shared_ptr<kit::CollectionView> photoCollectionView;
  std::shared_ptr<std::vector<PhotoShowElement>> albumArr;
  std::weak_ptr<DrelClassroomPlusPhotoShowDetailViewControllerDelegate> delegate;

 private:
  kit::Rect pagerFrame() const;
  Mode m_mode;
};

}  // namespace hl
