#include "app/SystemSettingMainTableview.h"

namespace hl {

SystemSettingMainTableview::SystemSettingMainTableview(const kit::Rect& frame, kit::TableViewStyle style)
    : kit::TableView(frame, style) {
  setSeparatorColor(kit::Color::clear());
}

SystemSettingMainTableview::~SystemSettingMainTableview() {
  const auto recognizers = gestureRecognizers();  // a copy: removing changes the list
  for (const auto& recognizer : recognizers) removeGestureRecognizer(recognizer.get());
}

}  // namespace hl
