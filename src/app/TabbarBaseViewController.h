#pragma once
// The base of tab pages and many form screens: a base screen with a white,
// touchable content background below the bar (m_bgView), leaving 49 points at
// the bottom for a bar when asked, and a wider title. Its skin also sets the
// content background's picture.
//
// Owned by its container. Main thread only.
#include <memory>

#include "app/BaseViewController.h"
#include "kit/ui/ImageView.h"

namespace hl {

class TabbarBaseViewController : public BaseViewController {
 public:
  static constexpr double kBottomBarHeight = 49;

  // No bottom gap.
  TabbarBaseViewController();
  // initWith: a 49-point gap at the bottom when `isNeedBottm`.
  explicit TabbarBaseViewController(bool isNeedBottm);
  ~TabbarBaseViewController() override;

  // The base's views, then a white view, m_bgView below the bar and a 200-point
  // title.
  void viewDidLoad() override;
  // Shows the status bar.
  void viewWillAppear(bool animated) override;
  // The view's background and m_bgView's picture from the account's skin.
  void changeSkin() override;

  bool m_isNeedBottm() const { return m_needBottom; }
  void setM_isNeedBottm(bool need) { m_needBottom = need; }

  // The content background, made in viewDidLoad.
  std::shared_ptr<kit::ImageView> m_bgView;

 private:
  bool m_needBottom = false;
};

}  // namespace hl
