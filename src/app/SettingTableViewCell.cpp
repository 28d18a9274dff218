/*
 * Lays out one table cell in three ways: a settings row, a receive-settings row with a switch, and
 * an older layout chosen by tag. The first two share a title label that is created on first
 * request and kept for reuse, while the older one has its own labels, picture and buttons. Control
 * events come back to the cell, which forwards them to a weakly held delegate and does nothing
 * further when that delegate is gone.
 */
#include "app/SettingTableViewCell.h"

#include <cstdlib>

#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Switch.h"
#include "store/LoginUserUtil.h"
#include "ui/LumoImageView.h"
#include "ui/UIColorExpanded.h"

namespace hl {

SettingTableViewCell::SettingTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {
  // The row shows no highlight of its own when tapped; the table's delegate still decides what a
  // tap does.
  setSelectionStyle(kit::CellSelectionStyle::None);
}

std::shared_ptr<kit::Label> SettingTableViewCell::titleLabel() {
  // The null test makes repeated calls return the same label, so a reused cell does not stack a
  // second one in its content view.
  if (!m_titleLabel) {
    m_titleLabel = std::make_shared<kit::Label>();
    m_titleLabel->setTextAlignment(kit::TextAlignment::Center);
    m_titleLabel->setFont(kit::Font::system(18));
    contentView()->addSubview(m_titleLabel);
  }
  return m_titleLabel;
}

std::shared_ptr<kit::Switch> SettingTableViewCell::acceptMessageSwitch() {
  // The action is attached inside this block, so it is registered once however often the switch is
  // asked for.
  if (!m_acceptMessageSwitch) {
    m_acceptMessageSwitch = std::make_shared<kit::Switch>();
    m_acceptMessageSwitch->setOn(false);
    // The cell owns the switch, so the plain pointer outlives every call.
    m_acceptMessageSwitch->addAction(kit::controlEvent::ValueChanged, [this](kit::Control& sender) {
      acceptMessageSwitchAction(static_cast<kit::Switch&>(sender));
    });
    contentView()->addSubview(m_acceptMessageSwitch);
  }
  return m_acceptMessageSwitch;
}

std::shared_ptr<kit::ImageView> SettingTableViewCell::vLine() {
  if (!m_vLine) {
    m_vLine = std::make_shared<kit::ImageView>();
    // colorWithHexString gives an optional; if the text could not be read as a colour, the line
    // would be clear rather than fail.
    m_vLine->setBackgroundColor(Expanded::colorWithHexString("#BCBCBC").value_or(kit::Color::clear()));
    contentView()->addSubview(m_vLine);
  }
  return m_vLine;
}

// Maps section and row to a title, checking the row's range before it indexes an array. It also
// knows rows that a table may choose not to show, and its positions must stay in step with the
// screen's handling of taps.
std::string SettingTableViewCell::settingTitle(const kit::IndexPath& indexPath) {
  switch (indexPath.section) {
    case 0: {
      static const char* const titles[] = {"反馈意见", "关于我们", "新版本检测"};
      return indexPath.row >= 0 && indexPath.row < 3 ? titles[indexPath.row] : "";
    }
    case 1: {
      // Teachers had the cache twice in the older list; the help page came last.
      const bool teacher = LoginUserUtil::userLoginSelectType() == "1";
      static const char* const titles[] = {"修改密码", "清空缓存"};
      if (indexPath.row >= 0 && indexPath.row < 2) return titles[indexPath.row];
      // Row 2 depends on the user: a teacher sees the cache title again and finds help in row 3,
      // others find help here and get "" for row 3.
      if (indexPath.row == 2) return teacher ? "清空缓存" : "帮助中心";
      if (indexPath.row == 3 && teacher) return "帮助中心";
      return "";
    }
    case 2:
      return indexPath.row == 0 ? "退出登录" : "";
    default:
      return "";
  }
}

void SettingTableViewCell::setSettingViewCellItem(const kit::IndexPath& indexPath) {
  const double width = kit::Screen::mainBounds().width();
  auto title = titleLabel();
  // The frame, text and colour are set on each call, so a reused cell keeps nothing of its former
  // row; red in particular must be put back to black.
  title->setFrame(kit::Rect(0, 0, width, 50));
  title->setText(settingTitle(indexPath));
  title->setTextColor(indexPath.section == 2 ? kit::Color::rgba(1, 0, 0) : kit::Color::black());
  // Half a point high at 49.5, the line ends exactly at the 50-point foot of the row.
  vLine()->setFrame(kit::Rect(0, 49.5, width, 0.5));
}

void SettingTableViewCell::setCellWithTag(int tag, bool isHaveSchool, const kit::Json& cellDic) {
  const double width = kit::Screen::mainBounds().width();
  // Reads one field as text: a string unchanged, an integer in decimal, anything else or a missing
  // key as "". An "isJoin" of 1 and of "1" therefore compare the same below.
  auto text = [&](const char* key) -> std::string {
    if (!cellDic.is_object() || !cellDic.contains(key)) return {};
    const kit::Json& v = cellDic[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    return {};
  };
  // These three parts are created whatever the tag, before the switch, because its cases use the
  // label and picture without testing them for null.
  if (!m_tipLab) {
    m_tipLab = std::make_shared<kit::Label>(kit::Rect(60, 10, width - 140, 30));
    m_tipLab->setFont(kit::Font::system(16));
    contentView()->addSubview(m_tipLab);
  }
  if (!m_contentLab) {
    m_contentLab = std::make_shared<kit::Label>(kit::Rect(width - 130, 10, 100, 30));
    m_contentLab->setFont(kit::Font::system(14));
    m_contentLab->setTextAlignment(kit::TextAlignment::Right);
    contentView()->addSubview(m_contentLab);
  }
  if (!cellImg) {
    cellImg = std::make_shared<LumoImageView>();
    cellImg->setFrame(kit::Rect(15, 10, 30, 30));
    contentView()->addSubview(cellImg);
  }
  switch (tag) {
    case 0:
      if (isHaveSchool) {
        m_tipLab->setText(text("schoolName"));
        auto join = std::make_shared<kit::Button>(kit::Rect(width - 70, 10, 50, 30));
        join->setImage(kit::Image::named("join_clazz_default"));
        join->setImage(kit::Image::named("join_clazz_open"), kit::controlState::Selected);
        join->setSelected(text("isJoin") == "1");
        // The button's tag carries the school's id to isOpenBtnClicked, so ids have to be integers
        // that fit an int. "12" becomes 12 and goes back to the delegate as "12"; an empty or
        // non-numeric text becomes 0.
        join->setTag(static_cast<int>(std::strtol(text("schoolId").c_str(), nullptr, 10)));
        join->addAction(kit::controlEvent::TouchUpInside,
                        [this](kit::Control& sender) { isOpenBtnClicked(static_cast<kit::Button&>(sender)); });
        contentView()->addSubview(join);
      } else {
        // Without a school the row stands for the signed-in user; a missing name shows as an empty
        // title.
        cellImg->setImageURL(LoginUserUtil::headUrl());
        m_tipLab->setText(LoginUserUtil::nameOfCurrentLoginer().value_or(""));
      }
      break;
    case 1:
      cellImg->setImage(kit::Image::named("me_ic_pwd"));
      m_tipLab->setText("修改密码");
      break;
    case 2:
      cellImg->setImage(kit::Image::named("me_ic_about"));
      m_tipLab->setText("关于我们");
      break;
    case 3:
      cellImg->setImage(kit::Image::named("me_ic_version"));
      m_tipLab->setText("版本更新");
      break;
    case 4:
      // The button is created once, so showing the cell again with this tag neither adds a second
      // one nor registers the action twice.
      if (!m_logoutBtn) {
        m_logoutBtn = std::make_shared<kit::Button>(kit::Rect(20, 5, width - 40, 40));
        m_logoutBtn->setTitle("注销");
        m_logoutBtn->setBackgroundImage(kit::Image::named("btn1"));
        m_logoutBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { logoutBtnClicked(); });
        contentView()->addSubview(m_logoutBtn);
      }
      break;
    default:
      break;
  }
}

void SettingTableViewCell::isOpenBtnClicked(kit::Button& sender) {
  // Toggled first, so the delegate receives the new state: tapping a school that was not joined
  // reports true. The button changes at once, without waiting for the outcome.
  sender.setSelected(!sender.isSelected());
  if (auto delegate = m_Delegate.lock()) {
    delegate->onChangeSchoolOpenStatus(sender.isSelected(), std::to_string(static_cast<long>(sender.tag())));
  }
}

void SettingTableViewCell::logoutBtnClicked() {
  if (auto delegate = m_Delegate.lock()) delegate->onLogout();
}

void SettingTableViewCell::setAcceptSettingViewCellItem(const kit::IndexPath& indexPath, const std::string& flag) {
  (void)indexPath;
  const double width = kit::Screen::mainBounds().width();
  auto title = titleLabel();
  title->setFrame(kit::Rect(15, 0, width - 80, 50));
  // Font and alignment replace the centred 18-point defaults that titleLabel gives on creation.
  // setSettingViewCellItem does not restore them, so the two kinds of row should not share a reuse
  // identifier.
  title->setFont(kit::Font::system(14));
  title->setTextAlignment(kit::TextAlignment::Left);
  title->setText(kAcceptTitle);
  auto accept = acceptMessageSwitch();
  // System versions before 7 place the switch 20 points further left: on a 320-point screen x is
  // 240 instead of 260.
  const double x = kit::Device::systemVersionNumber() >= 7.0 ? width - 60 : width - 80;
  accept->setFrame(kit::Rect(x, 10, 60, 40));
  accept->setOn(flag == "1");
}

void SettingTableViewCell::acceptMessageSwitchAction(kit::Switch& sender) {
  // The switch itself is passed on, so the delegate can read its new state or set it back.
  if (auto delegate = m_Delegate.lock()) delegate->acceptMessageSwitchActionSettingTableViewCellDelegate(sender);
}

}  // namespace hl
