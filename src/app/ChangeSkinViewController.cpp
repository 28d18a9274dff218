/*
 * Shows a grid of skin buttons and applies the skin that is pressed. A button's tag is its row in
 * the skin table, which ties a press to the names to store. A press writes two picture names to
 * the user defaults under the account's name, then has this page read them back, then posts the
 * notification. The names must be stored before either of those steps.
 */
#include "app/ChangeSkinViewController.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "store/LoginUserUtil.h"

namespace hl {

namespace {
constexpr int kButtonCount = 4;  // the fourth has no skin of its own and keeps tag 0
}  // namespace

const std::vector<ChangeSkinViewController::Skin>& ChangeSkinViewController::skins() {
  static const std::vector<Skin> table = {
      {"skin_btn_blue_n", "skin_btn_blue_s", "宝石蓝", "main_title_bg", "app_page_bg"},
      {"skin_btn_orange_n", "skin_btn_orange_s", "橘子橙", "main_title_bg_orange", "app_page_bg_orange"},
      {"skin_btn_green_n", "skin_btn_green_s", "青草绿", "main_title_bg_green", "app_page_bg_green"},
  };
  return table;
}

void ChangeSkinViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(kTitle);
  const double width = kit::Screen::mainBounds().width();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  for (int i = 0; i < kButtonCount; ++i) {
    // The row of three is 3 * 60 + 2 * 20 = 220 points wide and centred: at width 320 the columns
    // start at 50, 130 and 210. Index 3 wraps to column 0 of the next row, at y 140.
    auto button = std::make_shared<kit::Button>(kit::Rect((width - 220) / 2 + (i % 3) * 80, (i / 3) * 100 + 40, 60, 60));
    auto label = std::make_shared<kit::Label>(kit::Rect(0, 65, 60, 20));
    label->setTextColor(kit::Color::white(0.5));
    label->setFont(kit::Font::system(12));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setBackgroundColor(kit::Color::clear());
    if (i < static_cast<int>(skins().size())) {
      const Skin& skin = skins()[static_cast<std::size_t>(i)];
      button->setTag(i);
      button->setImage(kit::Image::named(skin.normalPicture));
      button->setImage(kit::Image::named(skin.selectedPicture), kit::controlState::Selected);
      label->setText(skin.label);
    }
    button->addSubview(label);
    // The screen holds the buttons, so a strong reference here would form a cycle and keep the
    // screen alive.
    button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      auto self = std::static_pointer_cast<ChangeSkinViewController>(weak.lock());
      if (self) self->selectBtnClicked(static_cast<kit::Button&>(sender));
    });
    m_bgView->addSubview(button);
    m_buttons.push_back(button);
  }
}

void ChangeSkinViewController::selectBtnClicked(kit::Button& button) {
  const int tag = button.tag();
  if (tag >= 0 && tag < static_cast<int>(skins().size())) {
    const Skin& skin = skins()[static_cast<std::size_t>(tag)];
    // With nobody logged in the prefix is empty and the bare keys are written.
    const std::string account = LoginUserUtil::nameOfCurrentLoginer().value_or("");
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString(account + KEY_IMAGE_FOR_NAVIGATION_BACKGROUND, skin.navigationPicture);
    defaults.setString(account + KEY_IMAGE_FOR_VC_BACKGROUND, skin.backgroundPicture);
  }
  // This page takes the stored skin at once, its own navigation bar included (the
  // tab pages' skin change leaves the bar alone); the notification brings it to the
  // other screens.
  changeSkin();
  if (navigationBG) navigationBG->setImage(skinImage("KEY_IMAGE_FOR_NAVIGATION_BACKGROUND"));
  kit::NotificationCenter::defaultCenter().post(KEY_CHANAGE_SKIN);
}

}  // namespace hl
