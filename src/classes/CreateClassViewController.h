#pragma once
// The teacher's class form on the class server: creating a class, or changing the
// name and description of one class group. For now it holds what the teacher class
// page needs of it: the two ways to make it, the title and the delegate that hears
// of a refilled class list. The form and its requests come with the class screens'
// own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <utility>

#include "app/TabbarBaseViewController.h"
#include "chat/ADTIMGroup.h"

namespace hl {

// Told when the local class groups were refilled after a change. Optional.
class CreateClassViewControllerDelegate {
 public:
  virtual ~CreateClassViewControllerDelegate() = default;
  virtual void OnRefreshContact() {}
};

class CreateClassViewController : public TabbarBaseViewController {
 public:
  static constexpr const char* kCreateTitle = "创建班级";
  static constexpr const char* kChangeTitle = "修改班级";

  // init: a new class.
  CreateClassViewController() = default;
  // initWith: changes the given class group.
  explicit CreateClassViewController(ADTIMGroup initWith) : m_currentGroup(std::move(initWith)) {}

  // The title: "修改班级" for a group, else "创建班级", in black.
  void viewDidLoad() override;

  void setM_Delegate(std::weak_ptr<CreateClassViewControllerDelegate> delegate) { m_Delegate = std::move(delegate); }
  std::shared_ptr<CreateClassViewControllerDelegate> delegate() const { return m_Delegate.lock(); }
  const std::optional<ADTIMGroup>& currentGroup() const { return m_currentGroup; }

 private:
  std::optional<ADTIMGroup> m_currentGroup;
  std::weak_ptr<CreateClassViewControllerDelegate> m_Delegate;
};

}  // namespace hl
