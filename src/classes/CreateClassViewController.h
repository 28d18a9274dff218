#pragma once
// The teacher's class form on the class server: creating a class, or changing the
// name and description of one class group. "提交" sends "clazz/create" or
// "clazz/change"; once accepted the user's class groups are fetched again and the
// stored class groups and their members refilled (the user's own chat groups stay),
// and the delegate hears of it.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/TabbarBaseViewController.h"
#include "chat/ADTIMGroup.h"
#include "classes/CreateNewClassDescViewController.h"
#include "kit/foundation/Json.h"

namespace hl {

// Told when the local class groups were refilled after a change. Optional.
class CreateClassViewControllerDelegate {
 public:
  virtual ~CreateClassViewControllerDelegate() = default;
  virtual void OnRefreshContact() {}
};

class CreateClassViewController : public TabbarBaseViewController, public CreateNewClassDescViewControllerDelegate {
 public:
  static constexpr const char* kCreateTitle = "创建班级";
  static constexpr const char* kChangeTitle = "修改班级";
  static constexpr const char* kCreatedTip = "创建成功";
  static constexpr const char* kChangedTip = "修改成功";
  static constexpr const char* kCreateFailedTip = "创建失败";
  static constexpr const char* kChangeFailedTip = "修改失败";

  // init: a new class.
  CreateClassViewController() = default;
  // initWith: changes the given class group.
  explicit CreateClassViewController(ADTIMGroup initWith) : m_currentGroup(std::move(initWith)) {}

  // The title: "修改班级" for a group, else "创建班级", in black, and the form.
  void viewDidLoad() override;
  void touchesBegan(const kit::Touch& touch) override;

  // "提交".
  void submitBtnClicked();
  // Refills the stored class groups and their members from the class list's `data`.
  static void saveIMContactsWith(const kit::Json& data);
  void OnInputClassDesc(const std::string& desc) override { (void)desc; }

  const std::shared_ptr<kit::TextField>& className() const { return m_className; }
  const std::shared_ptr<kit::TextField>& classDesc() const { return m_classDesc; }
  const std::shared_ptr<kit::Button>& submitBtn() const { return m_submitBtn; }

  void setM_Delegate(std::weak_ptr<CreateClassViewControllerDelegate> delegate) { m_Delegate = std::move(delegate); }
  std::shared_ptr<CreateClassViewControllerDelegate> delegate() const { return m_Delegate.lock(); }
  const std::optional<ADTIMGroup>& currentGroup() const { return m_currentGroup; }

 private:
  std::optional<ADTIMGroup> m_currentGroup;
  std::weak_ptr<CreateClassViewControllerDelegate> m_Delegate;
  std::shared_ptr<kit::TextField> m_className;
  std::shared_ptr<kit::TextField> m_classDesc;
  std::shared_ptr<kit::Button> m_submitBtn;
};

}  // namespace hl
