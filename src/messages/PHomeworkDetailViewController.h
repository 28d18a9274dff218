#pragma once
// The parent's homework detail.
// This is the part that other screens open: the class with the message it
// shows; the detail itself comes with the home-school messages' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>
#include <utility>

#include "app/BaseViewController.h"

namespace hl {

class PHomeworkDetailViewController : public BaseViewController {
 public:
  const std::string &dataMarkId() const { return m_dataMarkId; }
  void setDataMarkId(std::string id) { m_dataMarkId = std::move(id); }

 private:
  std::string m_dataMarkId;  // the message id
};

}  // namespace hl
