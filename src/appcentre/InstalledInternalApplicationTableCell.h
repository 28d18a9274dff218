#pragma once
// A row of the application centre with two uses: the banner row of two
// advertisements side by side (a third and later ones are not shown), and one
// right of the authorisation page with its tick button (tagged with the row). Taps
// go to the delegate, whose operations are all optional.
//
// Owned by its table view. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "app/RollAdsDataDTO.h"
#include "appcentre/AuthorizationInfoDTO.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"

namespace hl {

class InstalledInternalApplicationDelegate {
 public:
  virtual ~InstalledInternalApplicationDelegate() = default;
  virtual void selecterBtnActionDelegate(kit::Button& button) { (void)button; }
  // The advertisement of the half tapped; nullopt when the list has none for it.
  virtual void adsBtnTwoActionInstalledInternalApplicationDelegate(const std::optional<RollAdsDataDTO>& ads) {
    (void)ads;
  }
  virtual void adsBtnThreeActionInstalledInternalApplicationDelegate(const std::optional<RollAdsDataDTO>& ads) {
    (void)ads;
  }
};

class InstalledInternalApplicationTableCell : public kit::TableViewCell {
 public:
  explicit InstalledInternalApplicationTableCell(std::string reuseIdentifier = {});

  // --- Banner mode (100 points high) ------------------------------------------------------------
  void creatInstalledAdsTableCellItem(const std::vector<RollAdsDataDTO>& installedAppArr);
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

  std::weak_ptr<InstalledInternalApplicationDelegate> delegate;
};

}  // namespace hl
