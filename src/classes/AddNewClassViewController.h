#pragma once
// The join-a-class screen ("加入班级"). For now it is what the main tab bar's
// more-functions menu needs: a tab-page screen made with the plain init (or with a
// class id) and pushed. The form comes with the classes' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <optional>
#include <string>
#include <utility>

#include "app/TabbarBaseViewController.h"

namespace hl {

class AddNewClassViewController : public TabbarBaseViewController {
 public:
  static constexpr const char* kTitle = "加入班级";

  AddNewClassViewController() = default;
  // initWithAddClassId: the class id to join, or nil.
  explicit AddNewClassViewController(std::optional<std::string> classId) : m_selectClassId(std::move(classId)) {}

  void viewDidLoad() override {
    TabbarBaseViewController::viewDidLoad();
    setTitle(kTitle);
  }
  const std::optional<std::string>& selectClassId() const { return m_selectClassId; }

 private:
  std::optional<std::string> m_selectClassId;
};

}  // namespace hl
