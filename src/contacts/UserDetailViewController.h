#pragma once
// The profile page of another user. For now what the screens that open it need:
// made with init, given the person, pushed. The profile itself comes with the
// contacts and profiles' own work.
//
// Owned by the navigation controller. Main thread only.
#include "app/BaseViewController.h"
#include "contacts/AddFriendListDTO.h"

namespace hl {

class UserDetailViewController : public BaseViewController {
 public:
  UserDetailViewController() = default;

  void setMyNewFriendListDTO(AddFriendListDTO person) { m_person = std::move(person); }
  const AddFriendListDTO& myNewFriendListDTO() const { return m_person; }
  void setIsFromSingleView(bool fromSingleView) { m_isFromSingleView = fromSingleView; }
  bool isFromSingleView() const { return m_isFromSingleView; }

 private:
  AddFriendListDTO m_person;
  bool m_isFromSingleView = false;
};

}  // namespace hl
