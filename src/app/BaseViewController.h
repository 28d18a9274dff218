#pragma once
// The base of every screen: its own 64-point bar (the background view, a centred
// title label and a back button) over the screen's view. The back button runs
// backBtnToClicked(), which pops the screen in the base; screens presented
// modally override it to dismiss.
//
// This is the part of the base screen that the image viewer stands on; the base
// screens' own work completes it. Owned by its container, as every controller.
// Main thread only.
#include <memory>

#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

namespace hl {

class BaseViewController : public kit::ViewController {
 public:
  static constexpr double kBarHeight = 64;

  void viewDidLoad() override;

  // The bar's views, made in viewDidLoad.
  std::shared_ptr<kit::View> navigationBG() const { return m_navigationBG; }
  std::shared_ptr<kit::Label> titleLabel() const { return m_title; }
  std::shared_ptr<kit::Button> backBtn() const { return m_backBtn; }

  // The back button: pops the screen, animated.
  virtual void backBtnToClicked();

 private:
  std::shared_ptr<kit::View> m_navigationBG;
  std::shared_ptr<kit::Label> m_title;
  std::shared_ptr<kit::Button> m_backBtn;
};

}  // namespace hl
