/*
 * Fills one table cell in one of three ways: two advertisement halves, a selectable line
 * describing a right, or a grid of installed applications. Each fill method builds its subviews on
 * the first call and only updates them afterwards, so a reused cell does not pile up views. No
 * mode removes another's subviews, so a cell should stay in the mode it was first filled for. Taps
 * are passed to a weakly held delegate, which decides what they mean.
 */
#include "appcentre/InstalledInternalApplicationTableCell.h"

#include "kit/ui/CollectionViewFlowLayout.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {
constexpr const char* kInstalledTileId = "cell";
}  // namespace

InstalledInternalApplicationTableCell::InstalledInternalApplicationTableCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

InstalledInternalApplicationTableCell::~InstalledInternalApplicationTableCell() {
  // The grid exists only in grid mode. If someone else still holds it after the cell is gone, it
  // must not call back into the cell.
  if (collectionView) {
    collectionView->setDataSource({});
    collectionView->setDelegate({});
  }
}

// --- Banner mode --------------------------------------------------------------------------------

void InstalledInternalApplicationTableCell::creatInstalledAdsTableCellItem(
    const std::vector<RollAdsDataDTO>& installedAppArr) {
  const double w = kit::Screen::mainBounds().width();
  // The cell holds the buttons and the buttons hold their actions, so a strong capture here would
  // form a cycle that keeps the cell alive. It also requires the cell to be owned by a shared_ptr
  // when it is filled.
  std::weak_ptr<kit::View> weak = weak_from_this();
  // This one button stands for all four banner views, which are created together. Their frames use
  // the screen width at that moment and are not recalculated on later fills.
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
    // The 15 is shared out as 5 at each outer edge and 5 in the middle. On a 320-wide screen each
    // image is 152.5 wide: the left one spans 5 to 157.5, and the right one, 2.5 inside a button
    // starting at 160, spans 162.5 to 315.
    const double imageWidth = (w - 15) / 2;
    adsImageTwo = std::make_shared<LumoImageView>(kit::Rect(5, 5, imageWidth, 90));
    adsImageThree = std::make_shared<LumoImageView>(kit::Rect(2.5, 5, imageWidth, 90));
    adsImageTwo->setBackgroundColor(kit::Color::clear());
    adsImageThree->setBackgroundColor(kit::Color::clear());
    adsBtnTwo->addSubview(adsImageTwo);
    adsBtnThree->addSubview(adsImageThree);
  }
  // A copy is kept because the tap handlers look the advertisement up later, when the caller's
  // list may be gone.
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

void InstalledInternalApplicationTableCell::adsBtnOneAction() {
  auto d = delegate.lock();
  if (!d) return;
  d->adsBtnOneActionInstalledInternalApplicationDelegate(adsArr.empty() ? std::nullopt
                                                                        : std::optional<RollAdsDataDTO>(adsArr[0]));
}

// The left half, which shows the first advertisement despite the "Two" in its name. With an empty
// list the delegate is still told of the tap, but receives nullopt.
void InstalledInternalApplicationTableCell::adsBtnTwoAction() {
  auto d = delegate.lock();
  if (!d) return;
  d->adsBtnTwoActionInstalledInternalApplicationDelegate(adsArr.empty() ? std::nullopt
                                                                        : std::optional<RollAdsDataDTO>(adsArr[0]));
}

// The right half, which stands for the second advertisement. Its button exists even when the list
// has fewer than two entries, and a tap then passes nullopt.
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
  // The button marks whether the row's three views have been built; later calls go straight to the
  // tag and text below.
  if (!selecterBtn) {
    // The empty box is a separate image beneath the button and shares its frame. The button has a
    // picture only for its selected state, so the box is what remains visible when it is not
    // selected.
    selectRectImage = std::make_shared<kit::ImageView>(kit::Image::named("select_backgroundView"));
    selectRectImage->setFrame(kit::Rect(15, 12, 15, 15));
    contentView()->addSubview(selectRectImage);
    selecterBtn = std::make_shared<kit::Button>(kit::Rect(15, 12, 15, 15));
    selecterBtn->setImage(kit::Image::named("selected_status"), kit::controlState::Selected);
    // A row starts out ticked. This is set only when the button is built, and refilling the cell
    // leaves the selection as it stands.
    selecterBtn->setSelected(true);
    std::weak_ptr<kit::View> weak = weak_from_this();
    selecterBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto cell = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(weak.lock())) {
        cell->selecterBtnAction();
      }
    });
    contentView()->addSubview(selecterBtn);
    // Starts 5 to the right of the box, which ends at 30, and runs to the screen's edge.
    cellContent = std::make_shared<kit::Label>(kit::Rect(35, 12, w - 35, 15));
    cellContent->setFont(kit::Font::system(14));
    cellContent->setBackgroundColor(kit::Color::clear());
    cellContent->setTextAlignment(kit::TextAlignment::Left);
    cellContent->setTextColor(Expanded::colorWithHexString("#AEADB2").value_or(kit::Color::black()));
    contentView()->addSubview(cellContent);
  }
  // The tag is how the delegate learns which row was tapped, since it receives only the button. It
  // is renewed on each fill because a reused cell moves to other rows; the section is not carried.
  selecterBtn->setTag(indexPath.row);
  // A missing description becomes empty text, which also clears what the previous row left behind.
  cellContent->setText(info.api_desc.value_or(""));
}

void InstalledInternalApplicationTableCell::selecterBtnAction() {
  // The selection is not toggled here; the delegate gets the button itself and can change its
  // state.
  if (auto d = delegate.lock()) d->selecterBtnActionDelegate(*selecterBtn);
}

// --- Grid mode ----------------------------------------------------------------------------------

InstalledAPPCollectionViewCell::InstalledAPPCollectionViewCell() {
  appIcon = std::make_shared<LumoImageView>();
  appIcon->setBackgroundColor(kit::Color::clear());
  contentView()->addSubview(appIcon);
  appNameLabel = std::make_shared<kit::Label>();
  appNameLabel->setFont(kit::Font::system(14));
  appNameLabel->setBackgroundColor(kit::Color::clear());
  appNameLabel->setTextAlignment(kit::TextAlignment::Center);
  appNameLabel->setTextColor(kit::Color::black());
  contentView()->addSubview(appNameLabel);
}

void InstalledAPPCollectionViewCell::creatInstalledAPPCollectionViewCellItem(const InternalApplicationDTO& dto) {
  // The tile's size is the grid's item size, whether or not it is laid out yet.
  appIcon->setFrame(kit::Rect(0, 0, kIconSize, kIconSize));
  // The name takes the full tile width and whatever height is left under the icon.
  appNameLabel->setFrame(kit::Rect(0, kIconSize, InstalledInternalApplicationTableCell::kTileWidth,
                                   InstalledInternalApplicationTableCell::kTileHeight - kIconSize));
  appNameLabel->setText(dto.appName.value_or(""));
}

void InstalledInternalApplicationTableCell::creatInstalledInternalApplicationTableCellItem(
    std::vector<std::shared_ptr<InternalApplicationDTO>> apps) {
  // Stored before the reload below, because the data source methods answer from this list.
  installedAppArr = std::move(apps);
  if (!collectionView) {
    kit::CollectionViewFlowLayout layout;
    layout.setScrollDirection(kit::ScrollDirection::Vertical);
    layout.setItemSize({kTileWidth, kTileHeight});
    collectionView = std::make_shared<kit::CollectionView>(
        kit::Rect(0, 0, kit::Screen::mainBounds().width(), kGridHeight), layout);
    collectionView->setBackgroundColor(kit::Color::whiteColor());
    // The tile type must be registered under this identifier before cellForItemAtIndexPath
    // dequeues by it.
    collectionView->registerCell(kInstalledTileId, [] { return std::make_shared<InstalledAPPCollectionViewCell>(); });
    // Needs the cell to be owned by a shared_ptr, so the grid is built here on the first fill and
    // not in the constructor.
    auto me = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(shared_from_this());
    collectionView->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(me));
    collectionView->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(me));
    contentView()->addSubview(collectionView);
  }
  collectionView->reloadData();
}

int InstalledInternalApplicationTableCell::numberOfItemsInSection(kit::CollectionView&, int) {
  // Null entries are counted too, which keeps an item's number equal to its position in the list.
  return static_cast<int>(installedAppArr.size());
}

std::shared_ptr<kit::CollectionViewCell> InstalledInternalApplicationTableCell::cellForItemAtIndexPath(
    kit::CollectionView& view, const kit::IndexPath& indexPath) {
  auto cell = view.dequeueReusableCell(kInstalledTileId, indexPath);
  auto tile = std::dynamic_pointer_cast<InstalledAPPCollectionViewCell>(cell);
  // A negative item would turn into a huge unsigned number and fail the range check below, just
  // like one past the end.
  const auto item = static_cast<std::size_t>(indexPath.item());
  if (tile && item < installedAppArr.size() && installedAppArr[item]) {
    tile->creatInstalledAPPCollectionViewCellItem(*installedAppArr[item]);
  }
  // The grid gets a cell back even when the entry was null or out of range; that tile is just not
  // filled in.
  return cell;
}

void InstalledInternalApplicationTableCell::didSelectItemAtIndexPath(kit::CollectionView& view,
                                                                     const kit::IndexPath& indexPath) {
  // Only the position is passed on, so the delegate must look the application up in a list with
  // the same order as the one given to this cell.
  if (auto d = delegate.lock()) d->collectionViewDelegate(view, indexPath);
}

}  // namespace hl
