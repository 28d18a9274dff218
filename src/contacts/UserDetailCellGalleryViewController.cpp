/*
 * Shows four sample rows of UserDetailTableViewCell beneath the bar, the row number choosing both
 * the layout method and the height. The screen serves as the table's data source and delegate and
 * also as each cell's delegate.
 */
#include "contacts/UserDetailCellGalleryViewController.h"

#include "kit/ui/Screen.h"

namespace hl {

void UserDetailCellGalleryViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("资料行样式");
  const kit::Rect screen = kit::Screen::mainBounds();
  m_table = std::make_shared<kit::TableView>(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight));
  auto self = shared_from(this);
  m_table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(m_table);
}

// Has to agree with the switch in cellForRowAtIndexPath, where each row number from 3 up gets the
// last layout.
int UserDetailCellGalleryViewController::numberOfRowsInSection(kit::TableView&, int) { return 4; }

double UserDetailCellGalleryViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  // The head-image layout draws its picture above its row.
  return indexPath.row == 1 ? 90 : 45;
}

std::shared_ptr<kit::TableViewCell> UserDetailCellGalleryViewController::cellForRowAtIndexPath(
    kit::TableView&, const kit::IndexPath& indexPath) {
  // Made new for each request and not dequeued, so no layout inherits state from another.
  auto cell = std::make_shared<UserDetailTableViewCell>("galleryCell");
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  cell->delegate = std::static_pointer_cast<UserDetailTableViewCellDelegate>(shared_from(this));
  const kit::Json descriptor{{"cellName", "标题"}, {"content", "内容"}};
  switch (indexPath.row) {
    case 0:
      cell->setUserDetailViewItem(descriptor);
      break;
    case 1:
      cell->setUserImageViewItem(descriptor);
      break;
    case 2:
      cell->setEditUserViewItem(descriptor);
      break;
    default:
      // This layout sets frames and style but no text, so an empty model is enough and the row
      // stays blank.
      cell->setAddChildrenUserDetailViewItem(PersonalDetailModel(), indexPath);
      break;
  }
  return cell;
}

}  // namespace hl
