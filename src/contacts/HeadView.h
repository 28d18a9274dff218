#pragma once
// The collapsible header of a group in a list of groups: a full-width button with
// the group background whose own image, 10 points from the left, is the arrow that
// points down (a quarter turn) while the group is open, and the group's name (a
// recipient group, or a class of the class address book). A tap flips the group's
// open flag, turns the arrow and tells the delegate, which reloads its table. The
// class address book adds its own arrow at the right (accessoryArrowImageView).
// Owned by its table; the delegate is weak. Main thread.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewHeaderFooterView.h"

namespace kit {
class TableView;
}

namespace hl {

class ClassroomGroupDTO;
class FriendGroup;

class HeadViewDelegate {
 public:
  virtual ~HeadViewDelegate() = default;
  // A header was tapped; its group's open flag has already flipped.
  virtual void clickHeadView() {}
};

class HeadView : public kit::TableViewHeaderFooterView {
 public:
  static constexpr const char* kReuseIdentifier = "header";
  static constexpr double kArrowLeft = 10;
  static constexpr double kNameLeft = 55;
  static constexpr double kNameWidthMargin = 150;  // the name is the screen's width less this

  // A new header for `tableView`'s sections, with the reuse identifier "header". It
  // is never taken from the table's pool: each header keeps the state of the one
  // group it was made for.
  static std::shared_ptr<HeadView> headViewWithTableView(kit::TableView& tableView);

  // initWithReuseIdentifier:
  explicit HeadView(std::string reuseIdentifier = kReuseIdentifier);

  const std::shared_ptr<FriendGroup>& friendGroup() const { return m_friendGroup; }
  // Shows the group's name and turns the arrow to its open flag.
  void setFriendGroup(std::shared_ptr<FriendGroup> group);
  std::weak_ptr<HeadViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<HeadViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // Binds a class of the class address book: shows its className.
  const std::shared_ptr<ClassroomGroupDTO>& classroomGroup() const { return m_classroomGroup; }
  void setClassroomGroup(std::shared_ptr<ClassroomGroupDTO> group);

  // The header's tap: flips the bound group's open flag, turns the accessory arrow a
  // half turn when a class group is now open (no turn otherwise) and tells the
  // delegate.
  void headBtnClick();

  // The class address book's arrow at the right, made on first use: "arrow_next_image",
  // turned a quarter turn while the bound class group is open. The caller places it
  // by its frame, turned or not: the arrow fills that frame and turns about its centre.
  const std::shared_ptr<kit::ImageView>& accessoryArrowImageView();
  void setAccessoryArrowImageView(std::shared_ptr<kit::ImageView> view);

  // Put into its table: the arrow turns to the bound group's open flag.
  void didMoveToSuperview() override;

  const std::shared_ptr<kit::Button>& bgButton() const { return m_bgButton; }
  const std::shared_ptr<kit::Label>& nameLabel() const { return m_nameLabel; }
  // The arrow: the button's own image view.
  std::shared_ptr<kit::ImageView> arrowView() const { return m_bgButton->imageView(); }

  void layoutSubviews() override;

 private:
  void turnArrow();

  std::shared_ptr<kit::Button> m_bgButton;
  std::shared_ptr<kit::Label> m_nameLabel;
  bool isGroupOpened() const;

  std::shared_ptr<FriendGroup> m_friendGroup;
  std::shared_ptr<ClassroomGroupDTO> m_classroomGroup;
  std::shared_ptr<kit::ImageView> m_accessoryArrow;
  std::weak_ptr<HeadViewDelegate> m_delegate;
};

}  // namespace hl
