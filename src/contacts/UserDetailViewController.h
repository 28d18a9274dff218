#pragma once
// The profile page of another user, opened from class members and feed posts (an
// author's avatar or name, a name in a reply). For now it shows the name it was
// given and the id; the contacts and profiles' own work completes it.
//
// Owned by the navigation controller. Main thread only.
#include "app/BaseViewController.h"
#include "contacts/AddFriendListDTO.h"

namespace hl {

class UserDetailViewController : public BaseViewController {
 public:
  UserDetailViewController() = default;

  void setMyNewFriendListDTO(AddFriendListDTO person) { m_record = std::move(person); }
  const AddFriendListDTO& myNewFriendListDTO() const { return m_record; }
  void setIsFromSingleView(bool fromSingleView) { m_isFromSingleView = fromSingleView; }
  bool isFromSingleView() const { return m_isFromSingleView; }
  void viewDidLoad() override;

  // Pushes the profile of a user named in a post or reply onto `navigation` (nothing
  // when there is none).
  static void pushProfile(const std::shared_ptr<kit::NavigationController>& navigation, const std::string& userId,
                          const std::string& name);

 private:
  AddFriendListDTO m_record;
  bool m_isFromSingleView = false;
};

}  // namespace hl
