#pragma once
// The collapsible header of a group in a list of groups: a full-width button with
// the group background, an arrow that points down (a quarter turn) while the group
// is open, and the group's name. A tap flips the group's open flag, turns the arrow
// and tells the delegate, which reloads its table. Owned by its table; the delegate
// is weak. Main thread.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace kit {
class TableView;
}

namespace hl {

class FriendGroup;

class HeadViewDelegate {
 public:
  virtual ~HeadViewDelegate() = default;
  // A header was tapped; its group's open flag has already flipped.
  virtual void clickHeadView() {}
};

class HeadView : public kit::View {
 public:
  static constexpr const char* kReuseIdentifier = "header";
  static constexpr double kNameLeft = 55;
  static constexpr double kNameRightMargin = 150;

  // A header for `tableView`'s sections. The kit's tables do not pool section views,
  // so every call makes a new one.
  static std::shared_ptr<HeadView> headViewWithTableView(kit::TableView& tableView);

  HeadView();

  const std::shared_ptr<FriendGroup>& friendGroup() const { return m_friendGroup; }
  // Shows the group's name and turns the arrow to its open flag.
  void setFriendGroup(std::shared_ptr<FriendGroup> group);
  std::weak_ptr<HeadViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<HeadViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // The header's tap.
  void headBtnClick();

  const std::shared_ptr<kit::Button>& bgButton() const { return m_bgButton; }
  const std::shared_ptr<kit::Label>& nameLabel() const { return m_nameLabel; }
  const std::shared_ptr<kit::ImageView>& arrowView() const { return m_arrow; }

  void layoutSubviews() override;

 private:
  void turnArrow();

  std::shared_ptr<kit::Button> m_bgButton;
  std::shared_ptr<kit::ImageView> m_arrow;
  std::shared_ptr<kit::Label> m_nameLabel;
  std::shared_ptr<FriendGroup> m_friendGroup;
  std::weak_ptr<HeadViewDelegate> m_delegate;
};

}  // namespace hl
