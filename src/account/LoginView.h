#pragma once
// A login view over the background picture "login_bg" that holds the paged login
// and register forms and passes what they hand it on to its delegate (the login
// screen answers these operations). Nothing in the app creates it.
//
// Owns its pages; the delegate is weak and forgotten when the view goes. Main
// thread only.
#include <memory>
#include <string>

#include "account/LoginAndRegisterView.h"
#include "kit/ui/ImageView.h"

namespace hl {

// The owner's side. Every operation is optional.
class loginViewDelegate {
 public:
  virtual ~loginViewDelegate() = default;
  virtual void startLogin(const std::string& account, const std::string& password) {
    (void)account;
    (void)password;
  }
  virtual void OnRegisterWithName(const std::string& name, const std::string& pwd, const std::string& childName,
                                  const std::string& classId) {
    (void)name;
    (void)pwd;
    (void)childName;
    (void)classId;
  }
  virtual void selectAccount() {}
};

class LoginView : public kit::ImageView, public LoginAndRegisterViewDelegate {
 public:
  // Touchable, clear, image "login_bg"; the pages are added by initInputView.
  static std::shared_ptr<LoginView> create(const kit::Rect& frame);
  ~LoginView() override;

  // --- From the pages ---------------------------------------------------------------------------
  void OnLoginWithName(const std::string& name, const std::string& pwd) override;
  void OnRegisterWithName(const std::string& name, const std::string& pwd, const std::string& childName,
                          const std::string& classId) override;
  void selectAccount() override;

  // --- For the owner ------------------------------------------------------------------------------
  void clearInput();
  void hideKeyBoard();
  // Does nothing.
  void setloginUser(const std::string& user, bool isRember);

  std::weak_ptr<loginViewDelegate> delegate;
  std::shared_ptr<LoginAndRegisterView> m_input() const { return m_inputView; }

 private:
  explicit LoginView(const kit::Rect& frame);
  void initInputView();

  std::shared_ptr<LoginAndRegisterView> m_inputView;
};

}  // namespace hl
