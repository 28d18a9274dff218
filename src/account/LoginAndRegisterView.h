#pragma once
// Two horizontally paged forms: a login page (user name, password, a button that
// signs in and one that shows the register page) and a register page (user name,
// password, a button that registers and one back to the login page). Scrolling by
// hand is off; the buttons page. The pages are built when the view is first laid
// out (drawn). The child name and invitation code fields are never made and read as
// empty.
//
// Owned by LoginView; the delegate is not owned. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"

namespace hl {

// What the pages hand to their owner. Every operation is optional.
class LoginAndRegisterViewDelegate {
 public:
  virtual ~LoginAndRegisterViewDelegate() = default;
  virtual void OnLoginWithName(const std::string& name, const std::string& pwd) {
    (void)name;
    (void)pwd;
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

class LoginAndRegisterView : public kit::ScrollView, public kit::ScrollViewDelegate {
 public:
  // The turn of the register button's arrow, in radians.
  static constexpr double kArrowRotation = 3.14159265358979323846;

  // Clear, two pages wide, paged, not scrollable by hand, directionally locked, no
  // vertical bounce, no indicators.
  explicit LoginAndRegisterView(const kit::Rect& frame);
  ~LoginAndRegisterView() override;

  // Builds both pages on the first layout.
  void layoutSubviews() override;
  bool pagesBuilt() const { return m_built; }

  // --- Paging and the pages' buttons ---------------------------------------------------------
  void preViewBtnClicked();   // the register page
  void backToLoginView();     // the login page
  void nextBtnClicked();      // a third page (no control sends it)
  void loginBtnClikced();     // hands the login page's texts to the delegate
  void registerBtnClicked();  // hands the register page's texts to the delegate
  void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) override;

  // --- Fields -----------------------------------------------------------------------------------
  // Resigns the first field that gives the keyboard up.
  void touchesBegan(const kit::Touch& touch) override;
  // Empties the login page's two fields.
  void clearInput();
  void hideKeyBoard();

  std::weak_ptr<LoginAndRegisterViewDelegate> m_delegate;

  std::shared_ptr<kit::TextField> m_nameLeft() const { return m_nameLeftField; }
  std::shared_ptr<kit::TextField> m_pwdLeft() const { return m_pwdLeftField; }
  std::shared_ptr<kit::TextField> m_nameRight() const { return m_nameRightField; }
  std::shared_ptr<kit::TextField> m_pwdRight() const { return m_pwdRightField; }
  std::shared_ptr<kit::Button> registerPageBtn() const { return m_registerPageBtn; }
  std::shared_ptr<kit::Button> loginConfirmBtn() const { return m_loginConfirmBtn; }
  std::shared_ptr<kit::Button> loginPageBtn() const { return m_loginPageBtn; }
  std::shared_ptr<kit::Button> submitBtn() const { return m_submitBtn; }
  // The arrow beside the register button, turned by kArrowRotation.
  std::shared_ptr<kit::ImageView> registerArrow() const { return m_registerArrow; }

 private:
  void initLoginView();
  void initChildAndInvitecodeView();
  // A page's title, its two fields on the input background and the separator, at x.
  void addForm(double x, const char* title, std::shared_ptr<kit::TextField>& name,
               std::shared_ptr<kit::TextField>& password);
  static std::string textOf(const std::shared_ptr<kit::TextField>& field);

  bool m_built = false;
  std::shared_ptr<kit::TextField> m_nameLeftField;
  std::shared_ptr<kit::TextField> m_pwdLeftField;
  std::shared_ptr<kit::TextField> m_nameRightField;
  std::shared_ptr<kit::TextField> m_pwdRightField;
  // Never made (kept so that their texts read as empty).
  std::shared_ptr<kit::TextField> m_childField;
  std::shared_ptr<kit::TextField> m_InviteCodeTextField;
  std::shared_ptr<kit::Button> m_registerPageBtn;
  std::shared_ptr<kit::Button> m_loginConfirmBtn;
  std::shared_ptr<kit::Button> m_loginPageBtn;
  std::shared_ptr<kit::Button> m_submitBtn;
  std::shared_ptr<kit::ImageView> m_registerArrow;
};

}  // namespace hl
