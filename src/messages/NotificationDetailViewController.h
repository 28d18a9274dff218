#pragma once
// The teacher's notice detail.
// This is the part that other screens open: the class with the message it
// shows; the detail itself comes with the home-school messages' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>
#include <utility>

#include "app/BaseViewController.h"

namespace hl {

class NotificationDetailViewController : public BaseViewController {
 public:
  const std::string &dataMarkId() const { return m_dataMarkId; }
  void setDataMarkId(std::string id) { m_dataMarkId = std::move(id); }
  // The kind of the message, as decimal text.
  const std::string &smsMessageType() const { return m_smsMessageType; }
  void setSmsMessageType(std::string type) { m_smsMessageType = std::move(type); }

 private:
  std::string m_dataMarkId;  // the message id
  std::string m_smsMessageType;
};

}  // namespace hl
