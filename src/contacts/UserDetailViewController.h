#pragma once
// A person's profile, opened from feed posts (an author's avatar or name, a name in
// a reply). For now it shows the name it was given and the id; the contacts' own
// work completes it. Main thread only.
#include "app/BaseViewController.h"
#include "contacts/AddFriendListDTO.h"

namespace hl {

class UserDetailViewController : public BaseViewController {
 public:
  void setMyNewFriendListDTO(const AddFriendListDTO& record) { m_record = record; }
  const AddFriendListDTO& myNewFriendListDTO() const { return m_record; }
  void viewDidLoad() override;

 private:
  AddFriendListDTO m_record;
};

}  // namespace hl
