#include "app/SettingTableViewCell.h"

#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Switch.h"
#include "ui/UIColorExpanded.h"

namespace hl {

SettingTableViewCell::SettingTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(kit::CellSelectionStyle::None);
}

std::shared_ptr<kit::Label> SettingTableViewCell::titleLabel() {
  if (!m_titleLabel) {
    m_titleLabel = std::make_shared<kit::Label>();
    m_titleLabel->setTextAlignment(kit::TextAlignment::Center);
    m_titleLabel->setFont(kit::Font::system(18));
    contentView()->addSubview(m_titleLabel);
  }
  return m_titleLabel;
}

std::shared_ptr<kit::Switch> SettingTableViewCell::acceptMessageSwitch() {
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
    m_vLine->setBackgroundColor(Expanded::colorWithHexString("#BCBCBC").value_or(kit::Color::clear()));
    contentView()->addSubview(m_vLine);
  }
  return m_vLine;
}

void SettingTableViewCell::setAcceptSettingViewCellItem(const kit::IndexPath& indexPath, const std::string& flag) {
  (void)indexPath;
  const double width = kit::Screen::mainBounds().width();
  auto title = titleLabel();
  title->setFrame(kit::Rect(15, 0, width - 80, 50));
  title->setFont(kit::Font::system(14));
  title->setTextAlignment(kit::TextAlignment::Left);
  title->setText(kAcceptTitle);
  auto accept = acceptMessageSwitch();
  const double x = kit::Device::systemVersionNumber() >= 7.0 ? width - 60 : width - 80;
  accept->setFrame(kit::Rect(x, 10, 60, 40));
  accept->setOn(flag == "1");
}

void SettingTableViewCell::acceptMessageSwitchAction(kit::Switch& sender) {
  if (auto delegate = m_Delegate.lock()) delegate->acceptMessageSwitchActionSettingTableViewCellDelegate(sender);
}

}  // namespace hl
