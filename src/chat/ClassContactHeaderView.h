#pragma once
// A class group's section header for the contact picker: the group's flag, its name
// with the member count, and a transparent button over it all that opens or closes
// the section and tells the delegate. The picker asks for no section headers, so
// none is shown today. Main thread only.
#include <memory>
#include <optional>

#include "chat/ADTIMGroup.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class ClassContactHeaderView;

class ClassContactHeaderViewViewDelegate {
 public:
  virtual ~ClassContactHeaderViewViewDelegate() = default;
  // The header was tapped (its open and selected flags already toggled).
  virtual void setRowsViewZoomWithHeader(ClassContactHeaderView& header) = 0;
};

class ClassContactHeaderView : public kit::View {
 public:
  static constexpr const char* kReuseIdentifier = "header";

  ClassContactHeaderView();

  // Fills the header for `group`, the table's section `withSection`.
  void setHeaderData(const ADTIMGroup& group, int withSection);
  // The button's action: toggles open and selected, tells the delegate, and for a
  // header without a group shows the tick of the selection.
  void selfCliceked();
  void setTitleColor(const kit::Color& color);
  // The flag's colour: blue in a group view, else red while open and gray while closed.
  void setIndicatorImage(bool isOpen, bool isGroupView);

  void setDelegate(std::weak_ptr<ClassContactHeaderViewViewDelegate> delegate) { m_delegate = std::move(delegate); }

  const std::optional<ADTIMGroup>& group() const { return m_group; }
  int section() const { return m_section; }
  bool isOpen() const { return m_isOpen; }
  bool isSelected() const { return m_isSelected; }
  const std::shared_ptr<kit::Button>& button() const { return m_button; }
  const std::shared_ptr<kit::ImageView>& flag() const { return m_flag; }
  const std::shared_ptr<kit::Label>& titleLabel() const { return m_title; }
  // "section_bg" once filled for a group; none before.
  const std::shared_ptr<kit::ImageView>& backgroundImage() const { return m_background; }

 private:
  std::weak_ptr<ClassContactHeaderViewViewDelegate> m_delegate;
  std::optional<ADTIMGroup> m_group;
  int m_section = 0;
  bool m_isOpen = true;
  bool m_isSelected = false;
  std::shared_ptr<kit::Button> m_button;
  std::shared_ptr<kit::ImageView> m_flag;
  std::shared_ptr<kit::Label> m_title;
  std::shared_ptr<kit::ImageView> m_background;
};

}  // namespace hl
