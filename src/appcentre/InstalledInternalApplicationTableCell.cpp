#include "appcentre/InstalledInternalApplicationTableCell.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {

InstalledInternalApplicationTableCell::InstalledInternalApplicationTableCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// --- Banner mode --------------------------------------------------------------------------------

void InstalledInternalApplicationTableCell::creatInstalledAdsTableCellItem(
    const std::vector<RollAdsDataDTO>& installedAppArr) {
  const double w = kit::Screen::mainBounds().width();
  std::weak_ptr<kit::View> weak = weak_from_this();
  if (!adsBtnTwo) {
    adsBtnTwo = std::make_shared<kit::Button>(kit::Rect(0, 0, w / 2, 100));
    adsBtnThree = std::make_shared<kit::Button>(kit::Rect(w / 2, 0, w / 2, 100));
    for (const auto& button : {adsBtnTwo, adsBtnThree}) {
      button->setBackgroundColor(kit::Color::clear());
      contentView()->addSubview(button);
    }
    adsBtnTwo->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto cell = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(weak.lock())) {
        cell->adsBtnTwoAction();
      }
    });
    adsBtnThree->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto cell = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(weak.lock())) {
        cell->adsBtnThreeAction();
      }
    });
    const double imageWidth = (w - 15) / 2;
    adsImageTwo = std::make_shared<LumoImageView>(kit::Rect(5, 5, imageWidth, 90));
    adsImageThree = std::make_shared<LumoImageView>(kit::Rect(2.5, 5, imageWidth, 90));
    adsImageTwo->setBackgroundColor(kit::Color::clear());
    adsImageThree->setBackgroundColor(kit::Color::clear());
    adsBtnTwo->addSubview(adsImageTwo);
    adsBtnThree->addSubview(adsImageThree);
  }
  adsArr = installedAppArr;
  // Two halves: a third advertisement and later ones are not shown.
  if (adsArr.size() > 0) {
    adsImageTwo->setPlaceholderImage(kit::Image::named("ads_default_image"));
    adsImageTwo->setImageURL(adsArr[0].adsUrl);
  }
  if (adsArr.size() > 1) {
    adsImageThree->setPlaceholderImage(kit::Image::named("ads_default_image"));
    adsImageThree->setImageURL(adsArr[1].adsUrl);
  }
}

void InstalledInternalApplicationTableCell::adsBtnTwoAction() {
  auto d = delegate.lock();
  if (!d) return;
  d->adsBtnTwoActionInstalledInternalApplicationDelegate(adsArr.empty() ? std::nullopt
                                                                        : std::optional<RollAdsDataDTO>(adsArr[0]));
}

void InstalledInternalApplicationTableCell::adsBtnThreeAction() {
  auto d = delegate.lock();
  if (!d) return;
  d->adsBtnThreeActionInstalledInternalApplicationDelegate(
      adsArr.size() < 2 ? std::nullopt : std::optional<RollAdsDataDTO>(adsArr[1]));
}

// --- Rights mode --------------------------------------------------------------------------------

void InstalledInternalApplicationTableCell::creatAuthorizationInfoTableCellItem(const AuthorizationInfoDTO& info,
                                                                                const kit::IndexPath& indexPath) {
  const double w = kit::Screen::mainBounds().width();
  if (!selecterBtn) {
    selectRectImage = std::make_shared<kit::ImageView>(kit::Image::named("select_backgroundView"));
    selectRectImage->setFrame(kit::Rect(15, 12, 15, 15));
    contentView()->addSubview(selectRectImage);
    selecterBtn = std::make_shared<kit::Button>(kit::Rect(15, 12, 15, 15));
    selecterBtn->setImage(kit::Image::named("selected_status"), kit::controlState::Selected);
    selecterBtn->setSelected(true);
    std::weak_ptr<kit::View> weak = weak_from_this();
    selecterBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto cell = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(weak.lock())) {
        cell->selecterBtnAction();
      }
    });
    contentView()->addSubview(selecterBtn);
    cellContent = std::make_shared<kit::Label>(kit::Rect(35, 12, w - 35, 15));
    cellContent->setFont(kit::Font::system(14));
    cellContent->setBackgroundColor(kit::Color::clear());
    cellContent->setTextAlignment(kit::TextAlignment::Left);
    cellContent->setTextColor(Expanded::colorWithHexString("#AEADB2").value_or(kit::Color::black()));
    contentView()->addSubview(cellContent);
  }
  selecterBtn->setTag(indexPath.row);
  cellContent->setText(info.api_desc.value_or(""));
}

void InstalledInternalApplicationTableCell::selecterBtnAction() {
  if (auto d = delegate.lock()) d->selecterBtnActionDelegate(*selecterBtn);
}

}  // namespace hl
