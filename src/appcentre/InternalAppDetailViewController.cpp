/*
 * Shows a table about one application, with each cell laying itself out by its row number. The
 * table asks the page for the row count, the heights and the cells; the page passes the index path
 * and the record to the cell, which places the controls that row needs. Controls are made on first
 * request. The row number ties the parts together: the frames set in creatItem and the heights in
 * kRowHeights describe the same rows and have to change together.
 */
#include "appcentre/InternalAppDetailViewController.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kAppDetailCellId = "cellIdentifier";

// A text that does not parse as a colour gives black, so callers need no test.
kit::Color appDetailColor(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

}  // namespace

// --- The row ------------------------------------------------------------------------------------

InternalAppDetailTableViewCell::InternalAppDetailTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// Makes the view on the first call and returns the same one afterwards, so creatItem can ask for
// it without knowing whether it exists. The three accessors below follow the same pattern.
std::shared_ptr<LumoImageView> InternalAppDetailTableViewCell::appImage() {
  if (!m_appImage) {
    m_appImage = std::make_shared<LumoImageView>();
    m_appImage->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_appImage);
  }
  return m_appImage;
}

std::shared_ptr<kit::Label> InternalAppDetailTableViewCell::cellName() {
  if (!m_cellName) {
    m_cellName = std::make_shared<kit::Label>();
    contentView()->addSubview(m_cellName);
  }
  return m_cellName;
}

std::shared_ptr<kit::Label> InternalAppDetailTableViewCell::cellContent() {
  if (!m_cellContent) {
    m_cellContent = std::make_shared<kit::Label>();
    // Zero lifts the line limit, which the four-line text of row 2 needs.
    m_cellContent->setNumberOfLines(0);
    // Rows 1 and 2 replace this with 18 points; the last row sets no size of its own.
    m_cellContent->setFont(kit::Font::system(14));
    contentView()->addSubview(m_cellContent);
  }
  return m_cellContent;
}

std::shared_ptr<kit::Switch> InternalAppDetailTableViewCell::acceptMessage() {
  if (!m_acceptMessage) {
    // No action: the switch only shows.
    m_acceptMessage = std::make_shared<kit::Switch>();
    m_acceptMessage->setOn(true);
    contentView()->addSubview(m_acceptMessage);
  }
  return m_acceptMessage;
}

void InternalAppDetailTableViewCell::creatItem(const kit::IndexPath& indexPath, const InternalApplicationDTO& dto) {
  const double w = kit::Screen::mainBounds().width();
  auto line = std::make_shared<kit::View>();
  line->setBackgroundColor(appDetailColor("#DCE1E1"));
  // The separator gets its frame in the cases below; the default case gives it none, so the last
  // row ends without a line.
  contentView()->addSubview(line);
  switch (indexPath.row) {
    case 0: {
      auto logo = appImage();
      logo->setFrame(kit::Rect(10, 5, 75, 75));
      logo->setPlaceholderImage(kit::Image::named("login_default_user_Image"));
      logo->setImageURL(dto.appLogo.value_or(""));
      auto name = cellName();
      name->setFrame(kit::Rect(95, 0, 200, 85));
      name->setText(dto.appName.value_or(""));
      // Flush with the bottom of the row: 84.5 + 0.5 = 85, the height of row 0.
      line->setFrame(kit::Rect(0, 84.5, w, 0.5));
      break;
    }
    case 1: {
      auto text = cellContent();
      text->setFrame(kit::Rect(10, 0, 200, 45));
      text->setFont(kit::Font::system(18));
      text->setText("接收应用消息");
      // Leaves 10 points on the right: on a 320-point screen the switch spans 260 to 310.
      acceptMessage()->setFrame(kit::Rect(w - 60, 10, 50, 30));
      line->setFrame(kit::Rect(0, 44.5, w, 0.5));
      break;
    }
    case 2: {
      auto text = cellContent();
      text->setFrame(kit::Rect(10, 0, w - 20, 120));
      text->setFont(kit::Font::system(18));
      text->setText("你已经同意该学习\n使用基础资料登录\n应用发送信息给好友\n获取你的好友通信录");
      line->setFrame(kit::Rect(0, 119.5, w, 0.5));
      break;
    }
    // Takes row 3 and anything beyond, as the height lookup does.
    default: {
      auto text = cellContent();
      text->setFrame(kit::Rect(0, 0, w, 50));
      text->setTextColor(kit::Color::rgba(1, 0, 0));
      text->setTextAlignment(kit::TextAlignment::Center);
      text->setText("解除授权");
      break;
    }
  }
}

// --- The page -----------------------------------------------------------------------------------

InternalAppDetailViewController::~InternalAppDetailViewController() {
  // The table may outlive the page if something else holds it, so both roles are withdrawn here.
  // It is null when the view was never loaded.
  if (InternalAppDetailTableView) {
    InternalAppDetailTableView->setDelegate({});
    InternalAppDetailTableView->setDataSource({});
  }
}

void InternalAppDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kPageTitle);
  view()->setBackgroundColor(appDetailColor("#F8F8F8"));
  const kit::Rect screen = kit::Screen::mainBounds();
  InternalAppDetailTableView = std::make_shared<kit::TableView>(
      kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight), kit::TableViewStyle::Plain);
  // Needs a page already owned by a shared_ptr, so this setup cannot move to a constructor.
  auto me = std::static_pointer_cast<InternalAppDetailViewController>(shared_from_this());
  InternalAppDetailTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
  InternalAppDetailTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
  InternalAppDetailTableView->setBackgroundColor(kit::Color::clear());
  // The cells draw their own separators.
  InternalAppDetailTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  view()->addSubview(InternalAppDetailTableView);
}

void InternalAppDetailViewController::change() {
  if (InternalAppDetailTableView) InternalAppDetailTableView->reloadData();
}

int InternalAppDetailViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(applicationArr.size());
}

std::shared_ptr<kit::TableViewCell> InternalAppDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<InternalAppDetailTableViewCell>(table.dequeueReusableCell(kAppDetailCellId));
  if (!cell) cell = std::make_shared<InternalAppDetailTableViewCell>(kAppDetailCellId);
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  cell->delegete = std::static_pointer_cast<InternalAppDetailViewController>(shared_from_this());
  // Without a record an empty one stands in: row 0 shows no name and an empty logo address, while
  // the other rows do not read the record.
  cell->creatItem(indexPath, dto ? *dto : InternalApplicationDTO());
  return cell;
}

double InternalAppDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  // A negative row would turn into a huge unsigned number, so it is raised to 0 first. Row 2 gives
  // 120; row 7 is past the table and gives 50.
  const auto row = static_cast<std::size_t>(std::max(0, indexPath.row));
  return row < std::size(kRowHeights) ? kRowHeights[row] : kRowHeights[3];
}

}  // namespace hl
