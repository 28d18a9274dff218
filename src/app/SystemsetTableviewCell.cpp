#include "app/SystemsetTableviewCell.h"

#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl {

SystemsetTableviewCell::SystemsetTableviewCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, {}) {
  setBackgroundColor(kit::Color::clear());
  setSelectionStyle(kit::CellSelectionStyle::None);
  const double width = kit::Screen::mainBounds().width();
  const kit::Rect frame = kit::Device::systemVersionNumber() >= 7.0 ? kit::Rect(20, 0, width - 40, 40)
                                                                    : kit::Rect(10, 0, 280, 40);
  backgroundImageView = std::make_shared<kit::ImageView>(frame);
  contentView()->addSubview(backgroundImageView);
}

void SystemsetTableviewCell::setBackrgoundType(int type) {
  static const char* const names[] = {"bar_bg_top", "bar_bg_mid", "bar_bg_bottom", "button_log_out"};
  if (type < 0 || type > 3) return;
  backgroundImageView->setImage(kit::Image::named(names[type]));
}

}  // namespace hl
