#pragma once
// The detail of one school of the user on the class server: its name, its classes
// each with a toggle that joins or leaves the class, and "退出", which leaves the
// school. Made with the school's dictionary (a school-list entry plus `type` "1"
// or "2", sent with every class application).
//
// Owned by the navigation controller that shows it. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"

namespace hl {

// A class's toggle: tagged with the class id as a 64-bit number.
class SchoolClassToggle : public kit::Button {
 public:
  using kit::Button::Button;
  std::int64_t classTag = 0;
};

class SchoolDetailViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr const char* kLeaveTitle = "退出";
  static constexpr const char* kFailedTip = "操作失败";

  // initWith: the school's dictionary.
  explicit SchoolDetailViewController(kit::Json school);

  const kit::Json& school() const { return m_school; }
  const kit::Json& m_arrClass() const { return m_classes; }

  void viewDidLoad() override;
  // Fetches the school's classes.
  void initData() override;
  // A class's toggle: joins when it is not selected, leaves when it is.
  void isOpenBtnClicked(SchoolClassToggle& toggle);
  void logoutBtnClicked();

  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;

  // The toggle of the class row, once its row was made.
  std::shared_ptr<SchoolClassToggle> toggleOfRow(int row) const;
  const std::shared_ptr<kit::Button>& logoutBtn() const { return m_logoutBtn; }

 private:
  std::string schoolText(const char* key) const;
  void showTip(const std::string& text);

  kit::Json m_school;
  kit::Json m_classes = kit::Json::array();
  std::vector<std::shared_ptr<SchoolClassToggle>> m_toggles;
  std::shared_ptr<kit::Button> m_logoutBtn;
};

}  // namespace hl
