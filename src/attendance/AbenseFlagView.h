#pragma once
// One roll call in the history: a flag picture (full or not, a teacher's or a
// parent's) and the day and time below it. A teacher's tap asks the cell for the
// roll call's detail; a parent's flags do nothing.
//
// Owned by its row cell; the delegate (the cell) is not retained. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"

namespace hl {

class AbenseFlagViewDelegate {
 public:
  virtual ~AbenseFlagViewDelegate() = default;
  virtual void OnSelectWith(const kit::IndexPath& path) = 0;
};

class AbenseFlagView : public kit::Button {
 public:
  // initWithFrame:
  explicit AbenseFlagView(const kit::Rect& frame);

  // refreshWithDate:WithIsAbense:With: the entry's date, whether the class was full
  // (for a parent: whether the child came), and the entry's place.
  void refreshWithDate(const std::string& date, bool full, const kit::IndexPath& path);
  void checkInfoBtnClicked();

  std::shared_ptr<kit::Button> flagBgBtn;
  std::shared_ptr<kit::Label> m_TimeLab;
  std::shared_ptr<kit::Label> m_abenseDescLab;
  std::weak_ptr<AbenseFlagViewDelegate> m_delegate;
  kit::IndexPath m_path;
  std::string m_flagImage;  // the name of the flag picture shown
};

}  // namespace hl
