#pragma once
// The vote option editor of a notice: one row per option (a numbered disc, the lines
// that join the discs, a text field), lettered "A" to "I", at most nine; the add
// button in the list's footer while fewer than nine exist; a left swipe on a row
// reveals its delete button, a right swipe hides it. "完成" checks the entered texts
// and hands them to the delegate, then pops; the back button pops and hands nothing
// over. A text is entered when its field ends editing; while the keyboard is up a
// button over the whole screen takes the first tap (on "完成" too) and only ends
// the edit.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"

namespace hl {

// What an option row tells its screen. Every operation is optional.
class VoteTableViewCellDelegate {
 public:
  virtual ~VoteTableViewCellDelegate() = default;
  // The row's delete button; its tag is the row.
  virtual void deleteOptionBtnActionDelegate(kit::Button& sender) { (void)sender; }
  virtual void textFieldDidBeginEditingVoteTableViewCellDelegate(kit::TextField& field) { (void)field; }
  virtual void textFieldDidEndEditingVoteTableViewCellDelegate(kit::TextField& field, const kit::IndexPath& indexPath) {
    (void)field;
    (void)indexPath;
  }
  // Whether the return key is accepted.
  virtual bool textFieldShouldReturnVoteTableViewCellDelegate(kit::TextField& field) {
    (void)field;
    return true;
  }
};

// One option: the disc with its number, the lines above and below it, the field and
// the delete button a left swipe reveals. The views are made on first use.
class VoteTableViewCell : public kit::TableViewCell, public kit::TextFieldDelegate {
 public:
  static constexpr double kDiscSize = 25;
  static constexpr double kDiscX = 20;
  static constexpr double kDiscY = 15;

  // initWithStyle:reuseIdentifier: — with the two swipe recognisers.
  static std::shared_ptr<VoteTableViewCell> initWithStyle(kit::TableViewCellStyle style, std::string reuseIdentifier);
  VoteTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);

  // Shows row `indexPath` of `voteOptions`.
  void creatVoteOptionItem(const kit::IndexPath& indexPath, const std::vector<std::string>& voteOptions);
  // A left swipe shortens the field and shows the delete button; a right one undoes it.
  void swipeGesAction(unsigned direction);
  void deleteOptionBtnAction(kit::Button& sender);

  void textFieldDidBeginEditing(kit::TextField& field) override;
  void textFieldDidEndEditing(kit::TextField& field) override;
  bool textFieldShouldReturn(kit::TextField& field) override;

  std::shared_ptr<kit::ImageView> voteOptionNumberImage();
  std::shared_ptr<kit::Label> voteOptionNumberLabel();
  std::shared_ptr<kit::TextField> optionContent();
  std::shared_ptr<kit::ImageView> lineOne();
  std::shared_ptr<kit::ImageView> lineTwo();
  std::shared_ptr<kit::Button> deleteOptionBtn();

  std::weak_ptr<VoteTableViewCellDelegate> delegate;
  kit::IndexPath indexPath;

 private:
  std::shared_ptr<kit::ImageView> m_numberImage;
  std::shared_ptr<kit::Label> m_numberLabel;
  std::shared_ptr<kit::TextField> m_optionContent;
  std::shared_ptr<kit::ImageView> m_lineOne;
  std::shared_ptr<kit::ImageView> m_lineTwo;
  std::shared_ptr<kit::Button> m_deleteOptionBtn;
};

class VoteViewControllerDelegate {
 public:
  virtual ~VoteViewControllerDelegate() = default;
  // "完成" with good options: one {"content", "id"} object per option in order, and
  // the option texts as typed.
  virtual void doneBtnActionVoteViewControllerDelegate(kit::Button& sender, const kit::Json& voteOptionArr,
                                                       const std::vector<std::string>& initialvoteOptionArr) {
    (void)sender;
    (void)voteOptionArr;
    (void)initialvoteOptionArr;
  }
};

class VoteViewController : public BaseViewController, public VoteTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "投票选项";
  static constexpr const char* kDoneTitle = "完成";
  static constexpr const char* kEmptyOptionTip = "选项不能为空";
  static constexpr const char* kLongOptionTip = "选项内容不能超过9个字";
  static constexpr const char* kTooFewTip = "选项必须大于两项";
  static constexpr const char* kLineColor = "#BCBCBC";
  static constexpr int kMaxOptions = 9;
  static constexpr double kRowHeight = 55;

  // One empty option.
  VoteViewController();

  void viewDidLoad() override;

  // Replaces the options shown (the texts of the last "完成", edited again).
  void setVoteOptionsArr(std::vector<std::string> options);
  const std::vector<std::string>& voteOptionsArr() const { return m_options; }

  // The option ids "A" to "I": the option at position i gets the id at position i.
  static const std::vector<std::string>& voteOptionIdArr();
  // The option letter of index 0 to 8.
  static std::string optionLetter(std::size_t index);

  // --- Editing ------------------------------------------------------------------------------
  void addVoteOptionBtnAction();
  void doneBtnAction(kit::Button& sender);
  void deleteOptionBtnActionDelegate(kit::Button& sender) override;
  void textFieldDidBeginEditingVoteTableViewCellDelegate(kit::TextField& field) override;
  void textFieldDidEndEditingVoteTableViewCellDelegate(kit::TextField& field, const kit::IndexPath& indexPath) override;
  bool textFieldShouldReturnVoteTableViewCellDelegate(kit::TextField& field) override;
  void hiddenKeyboardBtnAction(kit::Button& sender) override;
  void keyboardWasShown(const kit::Notification& notification) override;
  void keyboardWillBeHidden(const kit::Notification& notification) override;

  // --- The list -----------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForFooterInSection(kit::TableView& table, int section) override;

  const std::shared_ptr<kit::TableView>& voteTableView() const { return m_voteTableView; }
  // The footer's add button (hidden and out of the list at nine options).
  std::shared_ptr<kit::Button> addOptionBtn() const { return m_addOptionBtn; }
  std::shared_ptr<kit::Button> doneBtn() const { return m_rightBtn; }
  // The option field that last began editing.
  std::shared_ptr<kit::TextField> optionTextField() const { return m_optionTextField.lock(); }

  std::weak_ptr<VoteViewControllerDelegate> delegate;

 private:
  // Shows m_options again.
  void reloadOptions();

  std::vector<std::string> m_options{""};
  std::shared_ptr<kit::TableView> m_voteTableView;
  std::shared_ptr<kit::Button> m_addOptionBtn;
  std::weak_ptr<kit::TextField> m_optionTextField;
};

}  // namespace hl
