#pragma once
// The parent's notice detail.
// This is the part that other screens open: the class with the message it
// shows; the detail itself comes with the home-school messages' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>
#include <utility>

#include "app/BaseViewController.h"

namespace hl {

class PNotificationDetailViewController : public BaseViewController {
 public:
  // initWithSmsType: the kind of the message, as decimal text.
  explicit PNotificationDetailViewController(std::string smsType) : m_smsType(std::move(smsType)) {}

  const std::string &dataMarkId() const { return m_dataMarkId; }
  void setDataMarkId(std::string id) { m_dataMarkId = std::move(id); }
  const std::string &smsType() const { return m_smsType; }

 private:
  std::string m_dataMarkId;  // the message id
  std::string m_smsType;
};

}  // namespace hl
