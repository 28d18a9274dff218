#pragma once
// The teacher's page of one class group ("我的班级"): the class's content view, whose
// buttons lead by title to the chat with parents, the comments, the roll call (the
// members in pages of five) or the applications to the class.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/TabbarBaseViewController.h"
#include "chat/ADTIMContacter.h"
#include "chat/ADTIMGroup.h"
#include "classes/ClassDetailView.h"

namespace hl {

class TeacherClassDetailViewController : public TabbarBaseViewController, public ClassDetailViewDelegate {
 public:
  static constexpr const char* kTitle = "我的班级";

  // initWithClassData:
  explicit TeacherClassDetailViewController(ADTIMGroup initWithClassData)
      : m_currentGroup(std::move(initWithClassData)) {}

  const ADTIMGroup& classData() const { return m_currentGroup; }

  void viewDidLoad() override;
  void onSelectBtn(const std::string& title) override;

  // The members in pages of five, each given its place in its page.
  static std::vector<std::vector<ADTIMContacter>> rollCallPages(std::vector<ADTIMContacter> members);

  const std::shared_ptr<ClassDetailView>& contentView() const { return m_content; }

 private:
  ADTIMGroup m_currentGroup;
  std::shared_ptr<ClassDetailView> m_content;
};

}  // namespace hl
