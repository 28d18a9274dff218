#pragma once
// The day roll call of one of the teacher's managed classes. For now it is what the
// teacher's home-school page needs: made with the managed classes, the chosen one,
// the tab bar and where it came from, and pushed. The roll call itself comes with
// the attendance screens' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "app/BaseViewController.h"
#include "classes/MyClassListDTO.h"

namespace hl {

class RollCallDayViewController : public BaseViewController {
 public:
  // initWithClassInfos:classIndex:homeSchoolVc:fromRollCallMonth:
  RollCallDayViewController(std::vector<MyClassListDTO> classInfos, std::size_t classIndex,
                            std::weak_ptr<kit::ViewController> homeSchoolVc, bool fromRollCallMonth)
      : m_classInfos(std::move(classInfos)),
        m_classIndex(classIndex),
        m_homeSchoolVc(std::move(homeSchoolVc)),
        m_fromRollCallMonth(fromRollCallMonth) {}

  // The chosen class's name as the title.
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    if (m_classIndex < m_classInfos.size()) setTitle(m_classInfos[m_classIndex].classNameStr.value_or(""));
  }

  const std::vector<MyClassListDTO>& classInfos() const { return m_classInfos; }
  std::size_t classIndex() const { return m_classIndex; }
  std::shared_ptr<kit::ViewController> homeSchoolVc() const { return m_homeSchoolVc.lock(); }
  bool fromRollCallMonth() const { return m_fromRollCallMonth; }

 private:
  std::vector<MyClassListDTO> m_classInfos;
  std::size_t m_classIndex = 0;
  std::weak_ptr<kit::ViewController> m_homeSchoolVc;
  bool m_fromRollCallMonth = false;
};

}  // namespace hl
