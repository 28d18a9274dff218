#pragma once
// The class description input ("班级描述"): a text view with the given text and
// "确定", which hands a non-empty text to the delegate and closes the screen.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>

#include "app/TabbarBaseViewController.h"
#include "kit/ui/TextView.h"

namespace hl {

class CreateNewClassDescViewControllerDelegate {
 public:
  virtual ~CreateNewClassDescViewControllerDelegate() = default;
  virtual void OnInputClassDesc(const std::string& desc) = 0;
};

class CreateNewClassDescViewController : public TabbarBaseViewController {
 public:
  static constexpr const char* kTitle = "班级描述";
  static constexpr const char* kEmptyTip = "未输入任何描述";

  // initWithDesc:
  explicit CreateNewClassDescViewController(std::string desc) : m_desc(std::move(desc)) {}

  void viewDidLoad() override;
  void touchesBegan(const kit::Touch& touch) override;
  void rightBtnAction();

  std::weak_ptr<CreateNewClassDescViewControllerDelegate> m_Delegate;
  const std::shared_ptr<kit::TextView>& textView() const { return m_textView; }

 private:
  std::string m_desc;
  std::shared_ptr<kit::TextView> m_textView;
};

}  // namespace hl
