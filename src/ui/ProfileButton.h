#pragma once
// A button that carries a user id and spare values for its owner (the photo and
// video thumbnails of the post composer, the avatars of chat bubbles) and can show a
// delete badge in its top right corner. The spare fields are only stored. Setting a
// delegate also makes the button listen for "ProfileButtonNotific" from other
// buttons. Main thread only.
#include <any>
#include <memory>
#include <string>

#include "kit/ui/Button.h"

namespace hl {

class ProfileButton;

// Every operation is optional.
class ProfileButtonDelegate {
 public:
  virtual ~ProfileButtonDelegate() = default;
  virtual void profileBtnRecvNotific(ProfileButton& button) { (void)button; }
  virtual void deleteVideoBtnActionProfileButtonDelegate(kit::Button& deleteVideoBtn) { (void)deleteVideoBtn; }
};

class ProfileButton : public kit::Button {
 public:
  static constexpr const char* kNotification = "ProfileButtonNotific";

  using kit::Button::Button;
  ~ProfileButton() override;

  std::string userid;
  std::string property1, property2, property3;
  std::any wildProperty, wildProperty2;
  long intProperty1 = 0, intProperty2 = 0;
  std::string function;  // a method name kept for the owner

  // Held weakly (the owner is usually the delegate). Each call also adds one more
  // observation of the notification.
  std::shared_ptr<ProfileButtonDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<ProfileButtonDelegate> delegate);
  // The notification's handler: tells the delegate unless this button posted it.
  void sendMsgToDelegate(const void* object);

  // YES makes the delete badge (40 × 40 at the top right); NO keeps one made earlier.
  bool isShowDeleteVideoBtn() const { return m_isShowDeleteVideoBtn; }
  void setIsShowDeleteVideoBtn(bool show);
  // Made on first use.
  const std::shared_ptr<kit::Button>& deleteVideoBtn();
  // The badge's action: tells the delegate, then takes the button off the screen.
  void deleteVideoBtnAction();

 private:
  std::weak_ptr<ProfileButtonDelegate> m_delegate;
  std::shared_ptr<kit::Button> m_deleteVideoBtn;
  bool m_isShowDeleteVideoBtn = false;
};

}  // namespace hl
