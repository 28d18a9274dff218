/*
 * Builds the menu's table, its rows and its header, and passes touches on to a weakly held
 * delegate. The constructor reads the login record and the select type and fills the row arrays;
 * make then connects the table to the menu and loads it, so the constructor alone leaves the table
 * unconnected. The table asks for rows, which come from those arrays, and for the header, which is
 * rebuilt on each request. Changing what the header shows therefore means changing its source and
 * calling reloadMenu.
 */
#include "app/SideslipView.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Screen.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// Text that does not parse as a colour becomes clear, so a mistyped value makes its element
// invisible instead of failing.
kit::Color hex(const char* text) { return Expanded::colorWithHexString(text).value_or(kit::Color::clear()); }

// The integer value of a level as the login answer gives it (text or number); 0
// when missing or not a number.
long long levelOf(const kit::Json& value) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number()) return static_cast<long long>(value.get<double>());
  if (!value.is_string()) return 0;
  try {
    // stoll reads the leading digits and ignores the rest, so "4a" gives 4; text with no leading
    // number, or one too large for long long, throws and ends as 0.
    return std::stoll(value.get<std::string>());
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

// --- Rows ------------------------------------------------------------------------------------------

SideslipTableViewCell::SideslipTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// Created and added to the content view on first use, so a recycled cell keeps its one image view
// and callers only replace the picture. cellImage and cellName work the same way.
std::shared_ptr<kit::ImageView> SideslipTableViewCell::indicatorImage() {
  if (!m_indicatorImage) {
    m_indicatorImage = std::make_shared<kit::ImageView>(kit::Rect(235, 16, 15, 20));
    m_indicatorImage->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_indicatorImage);
  }
  return m_indicatorImage;
}

std::shared_ptr<kit::ImageView> SideslipTableViewCell::cellImage() {
  if (!m_cellImage) {
    m_cellImage = std::make_shared<kit::ImageView>(kit::Rect(25, 12, 25, 25));
    m_cellImage->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_cellImage);
  }
  return m_cellImage;
}

std::shared_ptr<kit::Label> SideslipTableViewCell::cellName() {
  if (!m_cellName) {
    m_cellName = std::make_shared<kit::Label>(kit::Rect(68, 10, 100, 30));
    m_cellName->setTextAlignment(kit::TextAlignment::Left);
    m_cellName->setTextColor(hex("#bebebe"));
    m_cellName->setFont(kit::Font::system(16));
    m_cellName->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_cellName);
  }
  return m_cellName;
}

// --- The menu ----------------------------------------------------------------------------------------

const std::vector<std::string>& SideslipView::rowTitles() {
  static const std::vector<std::string> titles = {"我的通讯录", "我的群组", "系统设置", "推荐给朋友"};
  return titles;
}

// The order has to match rowTitles, because cellForRowAtIndexPath pairs title and icon by index.
std::vector<std::string> SideslipView::rowIconsFor(const std::string& selectType) {
  // One icon a row, the row's own: address book, groups, settings, recommend.
  if (selectType == "1" || selectType == "2") return {"wallet", "left_menu_mygroup", "settings", "tuijiangeipengyou"};
  return {};
}

// A teacher has a medal only at levels 4 and 5. For a parent 2 is silver, 3 is bronze and every
// other level is gold, including the 0 that levelOf returns for a missing value. So "2" with the
// text "3" gives bronze, and "1" with "3" gives none.
SideslipView::Medal SideslipView::medalFor(const std::string& selectType, const kit::Json& userLevel) {
  const long long level = levelOf(userLevel);
  if (selectType == "1") {
    if (level == 4) return {"goldMedal", "金牌教师"};
    if (level == 5) return {"silverMedal", "银牌教师"};
    return {};
  }
  if (selectType == "2") {
    if (level == 2) return {"silverMedal", "银牌家长"};
    if (level == 3) return {"bronzeMedal", "铜牌家长"};
    return {"goldMedal", "金牌家长"};
  }
  return {};
}

SideslipView::SideslipView(const kit::Rect& frame, std::string name) : kit::View(frame) {
  // Read once and kept: later headers take the user level from this copy, while they read the
  // select type afresh.
  logindic = LoginUserUtil::readDictionartFromPlist();
  accountName = std::move(name);

  tableView = std::make_shared<kit::TableView>(kit::Rect(0, 0, frame.width(), frame.height() - 40));
  tableView->setBackgroundColor(kit::Color::clear());
  tableView->setScrollEnabled(false);
  tableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  addSubview(tableView);

  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  if (selectType == "1" || selectType == "2") {
    cellName = rowTitles();
    cellNameImage = rowIconsFor(selectType);
  }
  makeSettingBar();
}

void SideslipView::makeSettingBar() {
  const kit::Rect frame = this->frame();
  settingBackgroundView = std::make_shared<kit::View>(kit::Rect(0, frame.height() - 44, frame.width(), 44));
  settingBackgroundView->setBackgroundColor(kit::Color::clear());
  settingImage = std::make_shared<kit::ImageView>(kit::Rect(0, 0, frame.width(), 44));
  settingImage->setImage(kit::Image::named("101"));
  settingBackgroundView->addSubview(settingImage);
  settingBtn = std::make_shared<kit::Button>(kit::Rect(0, 0, frame.width(), 44));
  settingBtn->setTitle("个人设置");
  settingBtn->titleLabel()->setFont(kit::Font::system(14));
  settingBtn->setTitleColor(hex("#8B8B8F"));
  // The menu owns the bar, so the action never outlives the menu.
  settingBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control& sender) {
    if (auto target = delegate.lock()) target->settingBtnActionDelegate(static_cast<kit::Button&>(sender));
  });
  settingBackgroundView->addSubview(settingBtn);
}

std::shared_ptr<SideslipView> SideslipView::make(const kit::Rect& frame, std::string name) {
  auto menu = std::make_shared<SideslipView>(frame, std::move(name));
  // This cannot move into the constructor, where no shared pointer to the menu exists yet. The
  // reload follows so that the table can already ask the menu for its rows and header.
  menu->tableView->setDataSource(menu);
  menu->tableView->setDelegate(menu);
  menu->tableView->reloadData();
  return menu;
}

bool SideslipView::isSignJudgement() { return isSigned(storedLogin()); }

LoginReturnInfoDTO SideslipView::storedLogin() {
  return sqliteADO::queryLoginUserReturnInfo(kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or(""));
}

// Only the exact text "0" means not signed in; a missing isSign reads as signed in, which leaves
// the button disabled.
bool SideslipView::isSigned(const LoginReturnInfoDTO& login) { return login.isSign.value_or("") != "0";
}

int SideslipView::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(cellName.size());
}

std::shared_ptr<kit::TableViewCell> SideslipView::cellForRowAtIndexPath(kit::TableView& table,
                                                                        const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SideslipTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
  // Fixed styling is done once, when the cell is made; the title and pictures below are set on
  // both paths, so a recycled cell never keeps those of its earlier row.
  if (!cell) {
    cell = std::make_shared<SideslipTableViewCell>(kCellIdentifier);
    auto selectedBackground = std::make_shared<kit::View>(cell->bounds());
    selectedBackground->setBackgroundColor(hex("#353535"));
    cell->setSelectedBackgroundView(selectedBackground);
    cell->contentView()->setBackgroundColor(kit::Color::clear());
    cell->setBackgroundColor(kit::Color::clear());
  }
  const auto row = static_cast<std::size_t>(indexPath.row);
  cell->cellName()->setText(row < cellName.size() ? cellName[row] : "");
  cell->cellImage()->setImage(row < cellNameImage.size() ? kit::Image::named(cellNameImage[row]) : nullptr);
  cell->indicatorImage()->setImage(kit::Image::named("sideslip_accessory.png"));
  return cell;
}

double SideslipView::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

double SideslipView::heightForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return kHeaderHeight;
}

double SideslipView::heightForFooterInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 0.1;
}

std::shared_ptr<kit::View> SideslipView::viewForFooterInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return std::make_shared<kit::View>();
}

std::shared_ptr<kit::View> SideslipView::viewForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return makeHeader();
}

// The one header part that survives a rebuild. Because it is made once, its action is registered
// once, and a tap reaches the delegate a single time however often the header is rebuilt.
std::shared_ptr<kit::Button> SideslipView::gotoPersonDetailBtn() {
  if (!m_gotoPersonDetailBtn) {
    m_gotoPersonDetailBtn = std::make_shared<kit::Button>();
    m_gotoPersonDetailBtn->setBackgroundColor(kit::Color::clear());
    // The menu owns the button, so its action never outlives the menu.
    m_gotoPersonDetailBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control& sender) {
      if (auto target = delegate.lock()) target->gotoPersonDetailBtnActionDelegate(static_cast<kit::Button&>(sender));
    });
  }
  return m_gotoPersonDetailBtn;
}

std::shared_ptr<kit::View> SideslipView::makeHeader() {
  const double width = kit::Screen::mainBounds().width();
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, width, kHeaderHeight));
  header->setBackgroundColor(kit::Color::clear());

  // First, so that a touch no other part takes opens the profile.
  auto button = gotoPersonDetailBtn();
  button->setFrame(header->frame());
  header->addSubview(button);

  m_avatar = std::make_shared<LumoImageViewEx>(kit::Rect(25, 45, 65, 65));
  // About half of the 65-point side, which makes the picture nearly round; the clipping is what
  // cuts its corners.
  m_avatar->setCornerRadius(32);
  m_avatar->setClipsToBounds(true);
  // shared_from_this needs the menu to be owned by a shared pointer already, so a header cannot be
  // built from the constructor.
  m_avatar->setExDelegate(std::dynamic_pointer_cast<LumoImageViewExDelegate>(shared_from_this()));
  m_avatar->setPlaceholderImage(kit::Image::named("defaultHeadImage"));
  m_avatar->setImage(kit::Image::named("defaultHeadImage"));
  const std::string url = kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or("");
  // Without an address the placeholder stays. The picture comes through the image
  // download cache (no spinner over it, and "清空缓存" empties what it keeps), not
  // through the view's own loader.
  if (!url.empty()) m_avatar->setImageForAllSDK(url, kit::Image::named("defaultHeadImage"));
  header->addSubview(m_avatar);

  m_name = std::make_shared<kit::Label>(kit::Rect(m_avatar->frame().maxX() + 20, 55, 150, 20));
  m_name->setFont(kit::Font::boldSystem(18));
  m_name->setTextColor(hex("#FFFFFF"));
  m_name->setBackgroundColor(kit::Color::clear());
  m_name->setText(accountName);
  header->addSubview(m_name);

  // Cleared first so that medalImage and medalLabel return null, not the views of an earlier
  // header, when the select type has no medals.
  m_medalImage.reset();
  m_medalLabel.reset();
  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  if (selectType == "1" || selectType == "2") {
    // A login record that is not an object, or has no userLevel, passes a null value, which counts
    // as level 0.
    const Medal medal =
        medalFor(selectType, logindic.is_object() ? logindic.value("userLevel", kit::Json()) : kit::Json());
    const kit::Rect name = m_name->frame();
    // The name starts at x 110 and spans y 55 to 75, so the medal is at (110, 80) and its text
    // follows at x 130. Without a medal both views are still added, with no picture and an empty
    // text.
    m_medalImage = std::make_shared<kit::ImageView>(kit::Rect(name.x(), name.maxY() + 5, 20, 20));
    if (!medal.image.empty()) m_medalImage->setImage(kit::Image::named(medal.image));
    header->addSubview(m_medalImage);
    m_medalLabel = std::make_shared<kit::Label>(kit::Rect(m_medalImage->frame().maxX(), name.maxY() + 5, 80, 20));
    m_medalLabel->setFont(kit::Font::system(13));
    m_medalLabel->setTextColor(kit::Color::whiteColor());
    m_medalLabel->setText(medal.text);
    header->addSubview(m_medalLabel);
  }

  // Built but not added: nothing in the system shows the credit score.
  const LoginReturnInfoDTO login = storedLogin();
  m_creditLabel = std::make_shared<kit::Label>(kit::Rect(m_name->frame().x(), m_name->frame().maxY() + 30, 150, 15));
  m_creditLabel->setFont(kit::Font::system(12));
  m_creditLabel->setTextColor(kit::Color::whiteColor());
  m_creditLabel->setBackgroundColor(kit::Color::clear());
  m_creditLabel->setText(login.creditScore.value_or(""));

  // Built but not added: nothing in the system shows the sign-in button.
  if (selectType == "1") {
    signBtn = std::make_shared<kit::Button>(kit::Rect(width - 80, 50, 60, 37));
    setSigned(*signBtn, isSigned(login));
    signBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control& sender) {
      if (auto target = delegate.lock()) target->signBtnActionDelegate(static_cast<kit::Button&>(sender));
    });
  }

  for (double y : {18.0, kHeaderHeight - 1}) {
    auto line = std::make_shared<kit::View>(kit::Rect(0, y, width, 1));
    line->setBackgroundColor(hex("30363A"));
    header->addSubview(line);
  }
  return header;
}

// Static and given the button, so the container can also use it on the tapped button when the
// sign-in answer arrives. Disabling goes with the signed-in title, so a finished sign-in cannot be
// sent again from it.
void SideslipView::setSigned(kit::Button& button, bool isSigned) {
  button.setTitle(isSigned ? "已签到" : "签到");
  button.setBackgroundImage(kit::Image::named(isSigned ? "sign_yes_image_" : "sign_no_image_"));
  button.setEnabled(!isSigned);
}

void SideslipView::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  // The delegate acts before the row is deselected; without a delegate the row is still
  // deselected.
  if (auto target = delegate.lock()) target->sideslipViewTableView(table, indexPath);
  table.deselectRowAtIndexPath(indexPath, false);
}

void SideslipView::imageExViewDidOk(LumoImageViewEx& view) {
  if (auto target = delegate.lock()) target->sideslipViewImageExViewDidOkDelegate(view);
}

}  // namespace hl
