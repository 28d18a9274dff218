#pragma once
// A row of the application centre with three uses: the banner row of two
// advertisements side by side (a third and later ones are not shown), one right of
// the authorisation page with its tick button (tagged with the row), and a grid of
// installed applications (tiles of InstalledAPPCollectionViewCell; no screen sets it
// up). Taps go to the delegate, whose operations are all optional.
//
// Owned by its table view. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "app/RollAdsDataDTO.h"
#include "appcentre/AuthorizationInfoDTO.h"
#include "appcentre/InternalApplicationDTO.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"

namespace hl {

// One tile of the grid mode: the application's name under a 65-point icon (the
// logo is not loaded).
class InstalledAPPCollectionViewCell : public kit::CollectionViewCell {
 public:
  static constexpr double kIconSize = 65;

  InstalledAPPCollectionViewCell();
  void creatInstalledAPPCollectionViewCellItem(const InternalApplicationDTO& dto);

  std::shared_ptr<LumoImageView> appIcon;
  std::shared_ptr<kit::Label> appNameLabel;
};

class InstalledInternalApplicationDelegate {
 public:
  virtual ~InstalledInternalApplicationDelegate() = default;
  virtual void collectionViewDelegate(kit::CollectionView& collectionView, const kit::IndexPath& indexPath) {
    (void)collectionView;
    (void)indexPath;
  }
  virtual void selecterBtnActionDelegate(kit::Button& button) { (void)button; }
  // The advertisement of the half tapped; nullopt when the list has none for it.
  virtual void adsBtnOneActionInstalledInternalApplicationDelegate(const std::optional<RollAdsDataDTO>& ads) {
    (void)ads;
  }
  virtual void adsBtnTwoActionInstalledInternalApplicationDelegate(const std::optional<RollAdsDataDTO>& ads) {
    (void)ads;
  }
  virtual void adsBtnThreeActionInstalledInternalApplicationDelegate(const std::optional<RollAdsDataDTO>& ads) {
    (void)ads;
  }
};

class InstalledInternalApplicationTableCell : public kit::TableViewCell,
                                              public kit::CollectionViewDataSource,
                                              public kit::CollectionViewDelegate {
 public:
  static constexpr double kGridHeight = 120;
  static constexpr double kTileWidth = 85;
  static constexpr double kTileHeight = 100;

  explicit InstalledInternalApplicationTableCell(std::string reuseIdentifier = {});
  ~InstalledInternalApplicationTableCell() override;

  // --- Banner mode (100 points high) ------------------------------------------------------------
  void creatInstalledAdsTableCellItem(const std::vector<RollAdsDataDTO>& installedAppArr);
  // The first advertisement; no control of the row sends it.
  void adsBtnOneAction();
  void adsBtnTwoAction();
  void adsBtnThreeAction();
  std::shared_ptr<kit::Button> adsBtnTwo, adsBtnThree;
  std::shared_ptr<LumoImageView> adsImageTwo, adsImageThree;
  std::vector<RollAdsDataDTO> adsArr;

  // --- Rights mode (40 points high) -------------------------------------------------------------
  void creatAuthorizationInfoTableCellItem(const AuthorizationInfoDTO& info, const kit::IndexPath& indexPath);
  void selecterBtnAction();
  std::shared_ptr<kit::ImageView> selectRectImage;
  std::shared_ptr<kit::Button> selecterBtn;
  std::shared_ptr<kit::Label> cellContent;

  // --- Grid mode --------------------------------------------------------------------------------
  // A white grid, one tile a record, across the screen and 120 points high.
  void creatInstalledInternalApplicationTableCellItem(std::vector<std::shared_ptr<InternalApplicationDTO>> apps);
  int numberOfItemsInSection(kit::CollectionView& view, int section) override;
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView& view,
                                                                  const kit::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(kit::CollectionView& view, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::CollectionView> collectionView;
  std::vector<std::shared_ptr<InternalApplicationDTO>> installedAppArr;

  std::weak_ptr<InstalledInternalApplicationDelegate> delegate;
};

}  // namespace hl
