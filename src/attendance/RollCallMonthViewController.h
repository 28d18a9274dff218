#pragma once
// The month roll call of one of the teacher's managed classes. For now it is what
// the teacher's home-school page needs: made with the managed classes, the chosen
// one, where it came from and the tab bar, and pushed. The month view comes with the
// attendance screens' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "app/BaseViewController.h"
#include "classes/MyClassListDTO.h"

namespace hl {

class RollCallMonthViewController : public BaseViewController {
 public:
  // initWithClassInfos:classIndex:fromConfirmRecord:homeSchoolVc:fromRollCallDay:
  RollCallMonthViewController(std::vector<MyClassListDTO> classInfos, std::size_t classIndex, bool fromConfirmRecord,
                              std::weak_ptr<kit::ViewController> homeSchoolVc, bool fromRollCallDay)
      : m_classInfos(std::move(classInfos)),
        m_classIndex(classIndex),
        m_fromConfirmRecord(fromConfirmRecord),
        m_homeSchoolVc(std::move(homeSchoolVc)),
        m_fromRollCallDay(fromRollCallDay) {}

  // The chosen class's name as the title.
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    if (m_classIndex < m_classInfos.size()) setTitle(m_classInfos[m_classIndex].classNameStr.value_or(""));
  }

  const std::vector<MyClassListDTO>& classInfos() const { return m_classInfos; }
  std::size_t classIndex() const { return m_classIndex; }
  bool fromConfirmRecord() const { return m_fromConfirmRecord; }
  std::shared_ptr<kit::ViewController> homeSchoolVc() const { return m_homeSchoolVc.lock(); }
  bool fromRollCallDay() const { return m_fromRollCallDay; }

 private:
  std::vector<MyClassListDTO> m_classInfos;
  std::size_t m_classIndex = 0;
  bool m_fromConfirmRecord = false;
  std::weak_ptr<kit::ViewController> m_homeSchoolVc;
  bool m_fromRollCallDay = false;
};

}  // namespace hl
