#pragma once
// A parent's student form on the class server: creating a student, or changing the
// name and picture of the child of one class group. For now it holds what the
// teacher class page needs of it: the two ways to make it, the title and the
// delegate. The form and its upload come with the class screens' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <utility>

#include "app/TabbarBaseViewController.h"
#include "chat/ADTIMGroup.h"

namespace hl {

// The screen's delegate; the screen tells it nothing.
class CreateOwnChildViewControllerDelegate {
 public:
  virtual ~CreateOwnChildViewControllerDelegate() = default;
};

class CreateOwnChildViewController : public TabbarBaseViewController {
 public:
  static constexpr const char* kCreateTitle = "创建学员";
  static constexpr const char* kChangeTitle = "修改资料";

  // init: a new student.
  CreateOwnChildViewController() = default;
  // initWith: changes the child of the given class group.
  explicit CreateOwnChildViewController(ADTIMGroup initWith) : m_group(std::move(initWith)) {}

  // The title: "修改资料" for a group, else "创建学员", in black.
  void viewDidLoad() override;

  void setM_Delegate(std::weak_ptr<CreateOwnChildViewControllerDelegate> delegate) { m_Delegate = std::move(delegate); }
  std::shared_ptr<CreateOwnChildViewControllerDelegate> delegate() const { return m_Delegate.lock(); }
  const std::optional<ADTIMGroup>& group() const { return m_group; }

 private:
  std::optional<ADTIMGroup> m_group;
  std::weak_ptr<CreateOwnChildViewControllerDelegate> m_Delegate;
};

}  // namespace hl
