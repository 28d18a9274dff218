/*
 * Shows a list of application records, each with a delete button, and removes the tapped one from
 * both the local store and the screen. The page answers the table from `manageArr`, and each row
 * it hands out is redrawn from one record and remembers its index path. A tap on the button goes
 * from the row through its delegate back to the page, which deletes the stored entry, then the
 * array element, then the table row. The row and the page share only that index path, so it must
 * match the record's current place in `manageArr`.
 */
#include "appcentre/InternalApplicationManageViewController.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "store/sqliteADO.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kManageCellId = "cellIdentifier";

// A colour string that cannot be parsed gives black instead of failing.
kit::Color manageColor(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

}  // namespace

// --- The row ------------------------------------------------------------------------------------

InternalApplicationManageTableViewCell::InternalApplicationManageTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// Rebuilds the whole row for one record. The old subviews go first, because a dequeued row still
// carries those of its previous record and new ones would pile up on top.
void InternalApplicationManageTableViewCell::creatAppIteam(const kit::IndexPath& path,
                                                            const InternalApplicationDTO& dto) {
  indexPath = path;
  const double w = kit::Screen::mainBounds().width();
  auto content = contentView();
  // A reused row is drawn afresh.
  for (const auto& old : std::vector<std::shared_ptr<kit::View>>(content->subviews())) old->removeFromSuperview();
  auto line = std::make_shared<kit::View>(kit::Rect(15, 69.5, w - 15, 0.5));
  line->setBackgroundColor(manageColor("#DCE1E1"));
  content->addSubview(line);
  appImageOne = std::make_shared<LumoImageView>(kit::Rect(15, 10, 50, 50));
  appImageOne->setPlaceholderImage(kit::Image::named("login_default_user_Image"));
  appImageOne->setImageURL(dto.appLogo.value_or(""));
  content->addSubview(appImageOne);
  // The text starts 10 points after the icon's right edge (15 + 50 + 10 = 75) and ends 20 points
  // before the delete button. On a screen 320 wide it spans 75 to 260 and the button 280 to 300.
  applicationOne = std::make_shared<kit::Label>(kit::Rect(75, 12, w - 135, 15));
  applicationOne->setFont(kit::Font::system(14));
  applicationOne->setTextColor(manageColor("#000000"));
  applicationOne->setText(dto.appName.value_or(""));
  content->addSubview(applicationOne);
  applicationTwo = std::make_shared<kit::Label>(kit::Rect(75, 28, w - 135, 35));
  applicationTwo->setFont(kit::Font::system(12));
  applicationTwo->setNumberOfLines(2);
  applicationTwo->setTextColor(manageColor("#787878"));
  applicationTwo->setText(dto.appIntroduce.value_or(""));
  content->addSubview(applicationTwo);
  deleteBtn = std::make_shared<kit::Button>(kit::Rect(w - 40, 25, 20, 20), kit::ButtonType::Custom);
  deleteBtn->setImage(kit::Image::named("app_delete.png"));
  // The row owns the button and the button owns this action, so a strong capture would be a cycle
  // that keeps the row alive. Locking it during the tap also holds the row until the deletion
  // returns.
  std::weak_ptr<kit::View> weak = weak_from_this();
  deleteBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto cell = std::dynamic_pointer_cast<InternalApplicationManageTableViewCell>(weak.lock())) cell->removeCell();
  });
  content->addSubview(deleteBtn);
}

// Does nothing once the delegate is gone.
void InternalApplicationManageTableViewCell::removeCell() {
  if (auto target = delegate.lock()) target->deleteInternalApplicationManageTableViewCellAtIndexPath(indexPath);
}

// --- The page -----------------------------------------------------------------------------------

InternalApplicationManageViewController::InternalApplicationManageViewController() = default;

InternalApplicationManageViewController::~InternalApplicationManageViewController() {
  // The table is created in `viewDidLoad`, so it is null when the page goes away before its view
  // was loaded.
  if (applicationManageTableview) {
    applicationManageTableview->setDelegate({});
    applicationManageTableview->setDataSource({});
  }
}

void InternalApplicationManageViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("学习");
  const kit::Rect screen = kit::Screen::mainBounds();
  applicationManageTableview = std::make_shared<kit::TableView>(
      kit::Rect(0, 64, screen.width(), screen.height() - 64), kit::TableViewStyle::Plain);
  // `shared_from_this` needs a page already owned by a `shared_ptr`, so this cannot move into the
  // constructor.
  auto self = std::static_pointer_cast<InternalApplicationManageViewController>(shared_from_this());
  applicationManageTableview->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  applicationManageTableview->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  applicationManageTableview->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  view()->addSubview(applicationManageTableview);
}

// Takes the path the row stored when it was drawn. With four records, deleting row 1 leaves three
// and moves old row 2 to place 1; if that row still held 2, its next tap would delete its
// neighbour.
void InternalApplicationManageViewController::deleteInternalApplicationManageTableViewCellAtIndexPath(
    const kit::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= manageArr.size()) return;
  // The stored entry is deleted first because its key is read through `at`, which the erase below
  // invalidates.
  const auto at = manageArr.begin() + indexPath.row;
  // The store reports its own failure in its log; the row goes either way.
  sqliteADO::deleteManageInstalledInternalSomeoneApplicationTable(
      kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or(""), (*at)->lastDataId.value_or(""));
  // The array shrinks before the table is told, so `numberOfRowsInSection` already answers the new
  // count.
  manageArr.erase(at);
  if (applicationManageTableview) {
    applicationManageTableview->deleteRowsAtIndexPaths({indexPath}, kit::TableViewRowAnimation::Fade);
    // The rows below moved up: each must know its new place before its next tap.
    applicationManageTableview->reloadData();
  }
}

int InternalApplicationManageViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(manageArr.size());
}

std::shared_ptr<kit::TableViewCell> InternalApplicationManageViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The cast gives null both when no row is waiting for reuse and when it is of another type;
  // either way a new one is made.
  auto cell = std::dynamic_pointer_cast<InternalApplicationManageTableViewCell>(table.dequeueReusableCell(kManageCellId));
  if (!cell) cell = std::make_shared<InternalApplicationManageTableViewCell>(kManageCellId);
  // No highlight: a tap on the row itself does nothing (its buttons act).
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  cell->delegate = std::static_pointer_cast<InternalApplicationManageViewController>(shared_from_this());
  const auto row = static_cast<std::size_t>(indexPath.row);
  // An index past the end draws an empty record instead of reading outside the array.
  cell->creatAppIteam(indexPath, row < manageArr.size() ? *manageArr[row] : InternalApplicationDTO());
  return cell;
}

double InternalApplicationManageViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}

std::string InternalApplicationManageViewController::titleForDeleteConfirmationButton(kit::TableView&,
                                                                                      const kit::IndexPath&) {
  return "删除";
}

}  // namespace hl
