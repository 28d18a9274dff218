#pragma once
// The drop-down panel of the contacts screen's right bar button: a white strip with
// the entry "查找班级" and, below it, a dimmed area that closes the panel. Showing
// and hiding it is the host's work; the panel reports taps to its delegate.
//
// Owned by the contacts screen's view; the delegate is weak. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class ClassSettingViewDelegate {
 public:
  virtual ~ClassSettingViewDelegate() = default;
  virtual void creatClassBtnActionDelegate(kit::Button& sender) = 0;
  virtual void searchClassBtnActionDelegate(kit::Button& sender) = 0;
  virtual void backgroundBtnActionDelegate(kit::Button& sender) = 0;
};

class ClassSettingView : public kit::View {
 public:
  static constexpr double kStripHeight = 80;

  ClassSettingView() = default;

  std::weak_ptr<ClassSettingViewDelegate> delegate;
  std::string userType;  // kept, not used by the panel
  void setUserType(std::string type) { userType = std::move(type); }

  // Lays the panel out: the strip with the find-class entry and the dimmed area.
  void creatClassSettingViewItem();

  // --- Parts (made on first use) ---------------------------------------------------------------
  const std::shared_ptr<kit::View>& backgroundView();
  const std::shared_ptr<kit::Button>& backgroundBtn();
  const std::shared_ptr<kit::Button>& searchClassBtn();
  const std::shared_ptr<kit::Label>& searchClassLabel();
  // The create-class entry; the layout never asks for it.
  const std::shared_ptr<kit::Button>& creatClassBtn();
  const std::shared_ptr<kit::Label>& creatClassLabel();
  bool hasCreatClassBtn() const { return m_creatClassBtn != nullptr; }

 private:
  std::shared_ptr<kit::Button> makeEntryButton(void (ClassSettingViewDelegate::*report)(kit::Button&));

  std::shared_ptr<kit::View> m_backgroundView;
  std::shared_ptr<kit::Button> m_backgroundBtn;
  std::shared_ptr<kit::Button> m_searchClassBtn;
  std::shared_ptr<kit::Label> m_searchClassLabel;
  std::shared_ptr<kit::Button> m_creatClassBtn;
  std::shared_ptr<kit::Label> m_creatClassLabel;
};

}  // namespace hl
