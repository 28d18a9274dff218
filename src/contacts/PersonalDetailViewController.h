#pragma once
// The signed-in user's own profile page. For now it holds what the pages that open
// it need: made with init and pushed, and, once it has gone from the screen, the
// name it shows handed to its delegate (so that the side menu shows a changed
// name). The profile itself comes with the contacts and profiles' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"

namespace hl {

class PersonalDetailViewControllerDelegate {
 public:
  virtual ~PersonalDetailViewControllerDelegate() = default;
  virtual void updateSidesAcountName(const std::string& name) { (void)name; }
};

class PersonalDetailViewController : public BaseViewController {
 public:
  PersonalDetailViewController();
  ~PersonalDetailViewController() override;

  void viewDidDisappear(bool animated) override;

  // The name of the profile shown: the signed-in user's.
  std::string profileName() const;

  // "1": the profile shows its edit button (the user's own profile opened from a list).
  void setShowEditBtnStr(std::string show) { m_showEditBtnStr = std::move(show); }
  const std::string& showEditBtnStr() const { return m_showEditBtnStr; }

  // initWithUserid: the user whose profile is asked for (a chat's avatar).
  void setUserid(std::string userId) { m_userid = std::move(userId); }
  const std::string& userid() const { return m_userid; }

  std::weak_ptr<PersonalDetailViewControllerDelegate> delegate;

 private:
  std::string m_showEditBtnStr;
  std::string m_userid;
};

}  // namespace hl
