#pragma once
// The class space's album: one class's photos as a two-column waterfall of
// thumbnails, 20 to a page, with a pull-down that loads page 1 again and a
// load-more at the end; a tapped photo opens its own page (ClassPhotoViewController).
// A page shorter than 20 marks the end of the data, so no page is asked for and
// appended twice. "发说说" opens the composer. Opened by the class-space page.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "feed/ClassSpaceRecords.h"
#include "kit/ui/Label.h"
#include "ui/ZBWaterView.h"

namespace hl {

class LumoImageView;

class ClassAlbumViewController : public BaseViewController, public ZBWaterViewDatasource, public ZBWaterViewDelegate {
 public:
  static constexpr int kPageSize = 20;
  static constexpr double kTop = 60;
  static constexpr const char* kTitle = "班级相册";
  static constexpr const char* kNoMore = "没有更多了";
  static constexpr const char* kReuseIdentifier = "cell";

  // initWithClassId:
  explicit ClassAlbumViewController(std::string classId);

  void viewDidLoad() override;
  void initView() override;
  void loadData(const std::string& page);

  // --- The waterfall ------------------------------------------------------------------------------
  CustomWaterInfo infoOfWaterView(ZBWaterView& waterView) override;
  int numberOfFlowViewInWaterView(ZBWaterView& waterView) override;
  double waterViewHeightOfFlowViewAtIndex(ZBWaterView& waterView, int index) override;
  std::shared_ptr<ZBFlowView> waterViewFlowViewAtIndex(ZBWaterView& waterView, int index) override;
  void refreshByWaterView(ZBWaterView& waterView) override;
  void needLoadMoreByWaterView(ZBWaterView& waterView) override;
  void phoneWaterViewDidScroll(ZBWaterView& waterView) override { (void)waterView; }
  void waterView(ZBWaterView& waterView, int didSelectAtIndex) override;

  // A tile's height: column width × height / width of the thumbnail; a photo without
  // a usable size (missing, zero, negative or not a number) is shown square.
  static double tileHeight(double columnWidth, const CxPhotoInfo& photo);

  std::string classId;
  std::vector<CxPhotoInfo> datalist;
  std::shared_ptr<ZBWaterView> waterview;
  long iPage = 1;
};

// One album photo large, with its post's author and the post's praise and comment
// counts. No actions of its own.
class ClassPhotoViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "照片详情";

  // initWithPhotoInfo:
  explicit ClassPhotoViewController(CxPhotoInfo info);
  void viewDidLoad() override;

  CxPhotoInfo info;
  std::shared_ptr<LumoImageView> imageView;
  std::shared_ptr<kit::Label> ownerLabel;
  std::shared_ptr<kit::Label> praiseLabel;
  std::shared_ptr<kit::Label> replyLabel;
};

}  // namespace hl
