#pragma once
// The footer of the teacher's check-in page, top to bottom: the two-month note,
// "无刷卡记录(%ld人)" over the tags of the children without a swipe,
// "有刷卡记录(%ld人)" over the grid of "name(count)" of the children who swiped
// (three a row), the note on the bracketed number and, last, "请假管理", the way to
// the class's leave requests. Its height is the sum of its parts (heightFor). A tap
// on a child of the grid, and one on "请假管理", tell the delegate.
//
// Owned by the page's table; the delegate is weak. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "attendance/UnsignListView.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class TCheckInDetailView;

class TCheckInDetailViewDelegate {
 public:
  virtual ~TCheckInDetailViewDelegate() = default;
  virtual void detailView(TCheckInDetailView& view, const kit::IndexPath& clickItemAtPath) {
    (void)view;
    (void)clickItemAtPath;
  }
  virtual void leaveManageBtnActionDelegate(TCheckInDetailView& view) { (void)view; }
};

class TCheckInDetailView : public kit::View, public kit::CollectionViewDataSource, public kit::CollectionViewDelegate {
 public:
  static constexpr const char* kNote = "  温馨提示：考勤记录只支持近两个月的信息";
  static constexpr const char* kCountNote = "注：括号内数字表示当天刷卡次数";
  static constexpr const char* kLeaveManageTitle = "请假管理";
  static constexpr double kNoteHeight = 30, kTitleHeight = 40, kCountNoteHeight = 20, kLeaveManageHeight = 44;

  explicit TCheckInDetailView(const kit::Rect& frame = kit::Rect());

  std::vector<std::string> unsignedList;
  std::vector<std::string> signedList;
  // How many children the answer listed in each list when a page kept only the first
  // of them; 0 when the lists are whole. The headers say these.
  std::size_t unsignedListed = 0;
  std::size_t signedListed = 0;
  kit::Json studentDetailArr = kit::Json::array();
  long totalHeight = 0;
  kit::Rect previousFrame;
  std::weak_ptr<TCheckInDetailViewDelegate> m_delegate;

  // Builds the content from the names without swipes, the "name(count)" texts and
  // the child records.
  void setViewWithUnsignedListArray(std::vector<std::string> unsignedNames, std::vector<std::string> andSignedList,
                                    kit::Json andStudentDetailArr);
  // The grid's height for `count` names: 52 × rows + 9, three names a row.
  static double gridHeight(std::size_t count);
  // The footer's height for these lists in a view `width` wide.
  static double heightFor(const std::vector<std::string>& unsignedNames, const std::vector<std::string>& signedNames,
                          double width);

  const std::shared_ptr<UnsignListView>& unsignListView() const { return m_tags; }
  const std::shared_ptr<kit::CollectionView>& signCollection() const { return m_grid; }
  const std::shared_ptr<kit::Label>& unsignTitle() const { return m_unsignTitle; }
  const std::shared_ptr<kit::Label>& signTitle() const { return m_signTitle; }
  const std::shared_ptr<kit::Button>& leaveManageBtn() const { return m_leaveManageBtn; }

  // --- The grid
  int numberOfItemsInSection(kit::CollectionView& view, int section) override;
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView& view,
                                                                  const kit::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(kit::CollectionView& view, const kit::IndexPath& indexPath) override;

 private:
  std::shared_ptr<kit::Label> m_note;
  std::shared_ptr<kit::Label> m_unsignTitle;
  std::shared_ptr<UnsignListView> m_tags;
  std::shared_ptr<kit::Label> m_signTitle;
  std::shared_ptr<kit::CollectionView> m_grid;
  std::shared_ptr<kit::Label> m_countNote;
  std::shared_ptr<kit::Button> m_leaveManageBtn;
};

}  // namespace hl
