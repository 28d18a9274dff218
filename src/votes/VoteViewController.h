#pragma once
// The vote option editor of a notice: up to nine options lettered "A" to "I", each
// a line of text, an add button below them while fewer than nine exist and a delete
// button beside each. "完成" checks the options and hands them to the delegate, then
// pops; the back button pops and hands nothing over. The votes' own screens come
// with their subsystem; this is what the notice composer needs of them.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"

namespace hl {

class VoteViewControllerDelegate {
 public:
  virtual ~VoteViewControllerDelegate() = default;
  // "完成" with good options: one {"content", "id"} object per option in order, and
  // the option texts as typed.
  virtual void doneBtnActionVoteViewControllerDelegate(kit::Button& sender, const kit::Json& voteOptionArr,
                                                       const std::vector<std::string>& initialvoteOptionArr) = 0;
};

class VoteViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "投票";
  static constexpr const char* kDoneTitle = "完成";
  static constexpr const char* kAddTitle = "添加选项";
  static constexpr const char* kEmptyOptionTip = "选项不能为空";
  static constexpr const char* kLongOptionTip = "选项内容不能超过9个字";
  static constexpr const char* kTooFewTip = "选项必须大于两项";
  static constexpr int kMaxOptions = 9;
  static constexpr double kRowHeight = 44;

  // One empty option.
  VoteViewController() = default;

  void viewDidLoad() override;

  // Replaces the options shown (an earlier vote edited again).
  void setVoteOptionsArr(std::vector<std::string> options);
  const std::vector<std::string>& voteOptionsArr() const { return m_options; }

  // The option letter of index 0 to 8.
  static std::string optionLetter(std::size_t index);

  // --- Editing ------------------------------------------------------------------------------
  void addOptionBtnAction();
  void deleteOptionBtnAction(std::size_t index);
  void doneBtnAction(kit::Button& sender);
  void textFieldDidEndEditing(kit::TextField& field) override;

  std::shared_ptr<kit::Button> addOptionBtn() const { return m_addOptionBtn; }
  const std::vector<std::shared_ptr<kit::TextField>>& optionFields() const { return m_fields; }

  std::weak_ptr<VoteViewControllerDelegate> delegate;

 private:
  // Lays the option rows and the add button out again from m_options.
  void layoutOptions();
  // Takes the texts typed in the fields into m_options.
  void collectTexts();

  std::vector<std::string> m_options{""};
  std::vector<std::shared_ptr<kit::TextField>> m_fields;
  std::vector<std::shared_ptr<kit::View>> m_rowViews;
  std::shared_ptr<kit::Button> m_addOptionBtn;
  std::shared_ptr<kit::Button> m_doneBtn;
};

}  // namespace hl
