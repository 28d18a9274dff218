#pragma once
// Edits one text of a temporary chat group: its name (at most 20 characters) or its
// introduction (at most 100). The group screen opens it from its name or
// introduction row. While the group is being made the text only goes back to the
// delegate; for an existing group "完成" sends the change itself and, once the
// platform has taken a new name, gives the local group row that name.
//
// Limits count UTF-16 units, as the platform's texts did; blanks are removed as they
// are typed; an input method's composition at the limit is left alone.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/GroupInfo.h"
#include "kit/ui/TextView.h"

namespace hl {

class GroupNameDescViewControllerDelegate {
 public:
  virtual ~GroupNameDescViewControllerDelegate() = default;
  virtual void setGroupNameAndDesc(const std::string& text, bool isDesc) = 0;
};

class GroupNameDescViewController : public SpeRefreshAndLoadViewController, public kit::TextViewDelegate {
 public:
  static constexpr const char* kNamePlaceholder = "输入群组名称";
  static constexpr const char* kDescPlaceholder = "输入群组介绍";
  static constexpr const char* kEmptyTip = "请输入正确的群组名称";
  static constexpr const char* kUnchangedTip = "处理成功";
  static constexpr const char* kChangedTip = "修改成功";
  static constexpr const char* kRefusedTip = "修改失败";

  // initWithGroup:
  explicit GroupNameDescViewController(std::shared_ptr<GroupInfo> group);
  ~GroupNameDescViewController() override;

  // Set by the opener before the push.
  bool isDesc = false;
  std::string titleName;
  std::string inputStr;
  std::string maxNum = "20";
  std::weak_ptr<GroupNameDescViewControllerDelegate> delegate;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // "完成".
  void finish();

  // --- The text view ----------------------------------------------------------------------
  bool textViewShouldBeginEditing(kit::TextView& view) override;
  void textViewDidEndEditing(kit::TextView& view) override;
  void textViewDidChange(kit::TextView& view) override;
  bool shouldChangeTextInRange(kit::TextView& view, kit::TextRange range, const std::string& replacement) override;
  // The text-did-change notification: cuts the text to the limit unless a
  // composition is pending.
  void textViewEditChanged();

  // --- Parts and state ----------------------------------------------------------------------
  const std::shared_ptr<kit::TextView>& textView() const { return m_inputView; }
  const std::shared_ptr<kit::Label>& numLabel() const { return m_numLabel; }
  const std::shared_ptr<GroupInfo>& groupInfo() const { return m_groupInfo; }
  bool showsPlaceholder() const { return m_showsPlaceholder; }
  // 100 for the introduction, 20 for the name.
  std::size_t limit() const { return isDesc ? groups::kMaxDescLength : groups::kMaxNameLength; }
  const char* placeholder() const { return isDesc ? kDescPlaceholder : kNamePlaceholder; }

 private:
  void buildViews();
  void showCount(long long count);
  void showPlaceholder();
  void showBelow(const std::string& text, double seconds);
  void sendChange(const std::string& text);
  void handleDissolve(const std::string& text);

  std::shared_ptr<GroupInfo> m_groupInfo;
  std::shared_ptr<kit::TextView> m_inputView;
  std::shared_ptr<kit::Label> m_numLabel;
  std::shared_ptr<kit::ImageView> m_line;
  std::shared_ptr<kit::Label> m_finishLabel;
  bool m_showsPlaceholder = false;
  bool m_sending = false;
  int m_dissolveObserver = 0;  // its address keys the visible-only observation
};

}  // namespace hl
