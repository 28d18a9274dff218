#pragma once
// The about page: the application's emblem, its display name and version, and a
// copyright line.
//
// Pushed by the settings screen and owned by the navigation controller that shows
// it. Main thread only.
#include <memory>

#include "app/BaseViewController.h"

namespace hl {

class AboutMeViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "关于我们";
  static constexpr const char* kSignature = "Copyright © 2015 All Rights Reserved";

  AboutMeViewController() = default;

  void viewDidLoad() override;

  // Each made on first use and added to the page's view.
  std::shared_ptr<kit::Label> appSignature();
  std::shared_ptr<kit::Label> appVersionLabel();
  std::shared_ptr<kit::ImageView> appVersionImage();

 private:
  std::shared_ptr<kit::Label> m_appSignature;
  std::shared_ptr<kit::Label> m_appVersionLabel;
  std::shared_ptr<kit::ImageView> m_appVersionImage;
};

}  // namespace hl
