#pragma once
// My points: the balance and its validity from the stored login answer, a button
// to the points rules, and the exchange picture whose button does nothing yet
// ("即将开放..."). Nothing in the app opens it yet.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>

#include "app/BaseViewController.h"

namespace hl {

class MyIntegralViewController : public BaseViewController {
 public:
  static constexpr const char* kRuleTitle = "积分规则";
  static constexpr const char* kExchangeTitle = "积分兑换";
  static constexpr const char* kComingSoon = "即将开放...";

  MyIntegralViewController() = default;

  void viewDidLoad() override;
  // Pushes the rules page.
  void ruleBtnAction();
  // Exchange is not open yet.
  void intergralExchangeBtnAction() {}

  std::shared_ptr<kit::Label> scoreLabel() const { return m_scoreLabel; }
  std::shared_ptr<kit::Label> endTimeLabel() const { return m_endTimeLabel; }

 private:
  std::shared_ptr<kit::Label> m_scoreLabel;
  std::shared_ptr<kit::Label> m_endTimeLabel;
};

}  // namespace hl
