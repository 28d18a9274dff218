/*
 * Builds the panel's parts on demand and lays them out for the current screen width. Each getter
 * creates its part on the first call, attaches it to its parent and returns the same object from
 * then on, so the layout can call getters freely. Button taps run through one shared closure to
 * the weakly held delegate, and do nothing once the panel or the delegate is gone.
 */
#include "classes/ClassSettingView.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "store/LoginUserUtil.h"

namespace hl {

// The member pointer selects which delegate method a tap calls, so the buttons differ only in that
// argument. The panel must already be owned by a shared_ptr, because shared_from_this throws
// otherwise.
std::shared_ptr<kit::Button> ClassSettingView::makeEntryButton(
    void (ClassSettingViewDelegate::*report)(kit::Button&)) {
  auto button = std::make_shared<kit::Button>();
  // A weak capture avoids a cycle: the panel owns the button, and the button keeps this closure.
  std::weak_ptr<ClassSettingView> weak = std::static_pointer_cast<ClassSettingView>(shared_from_this());
  button->addAction(kit::controlEvent::TouchUpInside, [weak, report](kit::Control& sender) {
    auto panel = weak.lock();
    if (!panel) return;
    if (auto target = panel->delegate.lock()) ((*target).*report)(static_cast<kit::Button&>(sender));
  });
  return button;
}

const std::shared_ptr<kit::View>& ClassSettingView::backgroundView() {
  if (!m_backgroundView) {
    m_backgroundView = std::make_shared<kit::View>();
    addSubview(m_backgroundView);
  }
  return m_backgroundView;
}

const std::shared_ptr<kit::Button>& ClassSettingView::backgroundBtn() {
  if (!m_backgroundBtn) {
    m_backgroundBtn = makeEntryButton(&ClassSettingViewDelegate::backgroundBtnActionDelegate);
    addSubview(m_backgroundBtn);
  }
  return m_backgroundBtn;
}

const std::shared_ptr<kit::Button>& ClassSettingView::searchClassBtn() {
  if (!m_searchClassBtn) {
    m_searchClassBtn = makeEntryButton(&ClassSettingViewDelegate::searchClassBtnActionDelegate);
    backgroundView()->addSubview(m_searchClassBtn);
  }
  return m_searchClassBtn;
}

const std::shared_ptr<kit::Label>& ClassSettingView::searchClassLabel() {
  if (!m_searchClassLabel) {
    m_searchClassLabel = std::make_shared<kit::Label>();
    backgroundView()->addSubview(m_searchClassLabel);
  }
  return m_searchClassLabel;
}

const std::shared_ptr<kit::Button>& ClassSettingView::creatClassBtn() {
  if (!m_creatClassBtn) {
    m_creatClassBtn = makeEntryButton(&ClassSettingViewDelegate::creatClassBtnActionDelegate);
    backgroundView()->addSubview(m_creatClassBtn);
  }
  return m_creatClassBtn;
}

const std::shared_ptr<kit::Label>& ClassSettingView::creatClassLabel() {
  if (!m_creatClassLabel) {
    m_creatClassLabel = std::make_shared<kit::Label>();
    backgroundView()->addSubview(m_creatClassLabel);
  }
  return m_creatClassLabel;
}

void ClassSettingView::creatClassSettingViewItem() {
  const double w = kit::Screen::mainBounds().width();
  backgroundView()->setFrame(kit::Rect(0, 0, w, kStripHeight));
  backgroundView()->setBackgroundColor(kit::Color::whiteColor());
  // The dimmed area takes the height left under the strip, so the panel's own frame must be set
  // before this call.
  backgroundBtn()->setFrame(kit::Rect(0, kStripHeight, w, frame().height() - kStripHeight));
  backgroundBtn()->setBackgroundColor(kit::Color::black());
  backgroundBtn()->setAlpha(0.7);
  searchClassBtn()->setFrame(kit::Rect(39, 15, 30, 30));
  const bool teacher = LoginUserUtil::userLoginSelectType().value_or("") == "1";
  searchClassBtn()->setImage(kit::Image::named(teacher ? "search_class_textfield_image" : "search"));
  const kit::Rect button = searchClassBtn()->frame();
  // Centres the label under the button: with w = 300 the button's middle is 39 + 15 = 54, so x =
  // 54 - 50 = 4, y = 15 + 30 = 45 and the width is 100.
  searchClassLabel()->setFrame(
      kit::Rect(button.x() + button.width() / 2 - w / 6, button.y() + button.height(), w / 3, 20));
  searchClassLabel()->setText("查找班级");
  searchClassLabel()->setTextAlignment(kit::TextAlignment::Center);
}

}  // namespace hl
