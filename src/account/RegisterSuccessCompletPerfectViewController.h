#pragma once
// The page meant for the moment after a registration: it congratulates the new
// user and offers to complete the profile or to go to the main screens, both
// inside the app's frame (the side menu around the tab bar). Nothing opens it yet.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

class RegisterSuccessCompletPerfectViewController : public BaseViewController {
 public:
  RegisterSuccessCompletPerfectViewController();
  ~RegisterSuccessCompletPerfectViewController() override;
  void viewDidLoad() override;

  // The account handed to the side menu.
  std::string accountName;

  // Pushes the frame without animation, then the own profile page.
  void perfectInfoBtnAction();
  // Pushes the frame, animated.
  void gotoMainViewAction();

  std::shared_ptr<kit::ImageView> successImage() const { return m_successImage; }
  std::shared_ptr<kit::Label> remindInfoLabel() const { return m_remindInfoLabel; }
  std::shared_ptr<kit::Button> perfectInfoBtn() const { return m_perfectInfoBtn; }
  std::shared_ptr<kit::Button> gotoMainView() const { return m_gotoMainView; }

 private:
  std::shared_ptr<kit::ViewController> makeFrame() const;

  std::shared_ptr<kit::ImageView> m_successImage;
  std::shared_ptr<kit::Label> m_remindInfoLabel;
  std::shared_ptr<kit::Button> m_perfectInfoBtn;
  std::shared_ptr<kit::Button> m_gotoMainView;
};

}  // namespace hl
