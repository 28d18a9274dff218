#pragma once
// The one cell class of the home-school composers' forms: laid out, row by row, as
// the recipients row, the subject row, the content row (text view, placeholder and
// a counter of the 244 characters a message may hold) or the photo row. The cell
// owns a fixed set of subviews made on first use and gives them a role per row; the
// taps and text events of every row go to HomeworkTableViewCellDelegate.
//
// Made and owned by its composer's table; main thread only.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextView.h"
#include "media/PlayAudioButton.h"
#include "messages/HomeworkTextView.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"

namespace hl {

class HomeworkTableViewCellDelegate {
 public:
  virtual ~HomeworkTableViewCellDelegate() = default;
  // The content row's height changed; `height` is the panel's bottom edge in the cell.
  virtual void reloadTable(double height, bool isPaste, kit::TextRange range) {
    (void)height;
    (void)isPaste;
    (void)range;
  }
  virtual void addRecipientBtnActionDelegate(kit::Button& button) { (void)button; }
  virtual void selectSubjectBtnActionDelegate(kit::Button& button) { (void)button; }
  virtual void saveModelBtnActionDelegate(kit::Button& button) { (void)button; }
  virtual void deleteRecordVoiceBtnActionDelegate(kit::Button& button) { (void)button; }
  virtual void palyRecordVoiceBtnActionDelegate(kit::Button& button) { (void)button; }
  virtual void textViewDidEndEditingDelegate(kit::TextView& textView) { (void)textView; }
  virtual void textViewDidBeginEditingDelegate(kit::TextView& textView) { (void)textView; }
  virtual void timingCancelBtnDelegate(kit::Button& button) { (void)button; }
};

class HomeworkTableViewCell : public kit::TableViewCell, public kit::TextViewDelegate, public AudioButtonDelegate {
 public:
  // What a message may hold, in UTF-16 units.
  static constexpr std::size_t kContentLimit = 244;
  static constexpr const char* kPlaceholder = "编辑文字内容";
  static constexpr const char* kRestoreNotification = "RestoreHomeWorkView";

  using kit::TableViewCell::TableViewCell;

  // --- Rows ----------------------------------------------------------------------------------
  void creatRecipientPersonCellItem(const std::optional<std::string>& names, bool fromOfficeMessage);
  void creatSubjectCellItem(const std::optional<std::string>& subjectName);
  void creatHomeworkContentCellItem(const std::optional<std::string>& content, bool isReload, bool isNeedShowKeyboard,
                                    bool isFromMode);
  // Lays out nothing: the composer adds its photo strip itself.
  void creatPhotoCellItem() {}
  // The composer's voice-and-timing row, `rowHeight` high.
  void creatVoiceCellItem(double rowHeight, const std::optional<std::string>& timingDateStr,
                          const std::optional<std::string>& voiceTimeLength, const std::string& audioFilePath);
  // A message detail's voice row from its first voice attachment; nothing without
  // one. The attachment's address goes to the play button once, however often the
  // row is laid out again.
  void creatDetailVoiceCellItemNow(const MessageDetailHomeAndSchoolDTO* detail, const kit::IndexPath& indexPath);
  // A second detail variant that no screen calls.
  void creatDetailVoiceCellItem(const std::optional<std::string>& voiceTime);

  // A text's integer value as the platform reads one: leading blanks, a sign and
  // digits; 0 without digits.
  static long integerValue(const std::optional<std::string>& text);

  // The recipients row for names measuring `h` high: the rule's y and the labels'
  // height.
  struct RecipientLayout {
    double ruleY;
    double labelHeight;
  };
  static RecipientLayout recipientLayoutFor(double h);
  // The size of `text` in `font` at width W − 70, unbounded height, word wrapping;
  // zero for none.
  static kit::Size getStringheight(const kit::Font& font, const std::optional<std::string>& text);
  // The text cut to the message limit, never inside a surrogate pair.
  static std::string cutToContentLimit(const std::string& text);

  // The content length rule: cut, count, and size the text view and its panel.
  void resizeContent(kit::TextView& textView);

  // --- Button actions (to the delegate) -------------------------------------------------------
  void addRecipientBtnAction(kit::Button& button);
  void selectSubjectBtnAction(kit::Button& button);
  void saveModelBtnAction(kit::Button& button);
  void deleteRecordVoiceBtnAction(kit::Button& button);
  void palyRecordVoiceBtnAction(kit::Button& button);
  void timingCancelBtn(kit::Button& button);

  // --- The text view -------------------------------------------------------------------------
  bool textViewShouldBeginEditing(kit::TextView& view) override;
  void textViewDidBeginEditing(kit::TextView& view) override;
  void textViewDidEndEditing(kit::TextView& view) override;
  bool shouldChangeTextInRange(kit::TextView& view, kit::TextRange range, const std::string& replacement) override;
  void textViewDidChange(kit::TextView& view) override;

  // --- Parts (made on first use) -------------------------------------------------------------
  std::shared_ptr<kit::Label> recipientName();
  std::shared_ptr<kit::Label> subjectType();
  std::shared_ptr<HomeworkTextView> homeworkContent();
  std::shared_ptr<kit::Button> addRecipientBtn();
  std::shared_ptr<kit::Button> selectSubjectBtn();
  std::shared_ptr<kit::Label> selectedSubject();
  std::shared_ptr<kit::Label> recipientPersonsName();
  std::shared_ptr<kit::ImageView> line();
  std::shared_ptr<kit::ImageView> rightImage();
  std::shared_ptr<kit::Button> saveModelBtn();
  std::shared_ptr<kit::ImageView> voiceBackgroundView();
  std::shared_ptr<kit::ImageView> voiceImage();
  std::shared_ptr<kit::View> voiceView();
  std::shared_ptr<PlayAudioButton> playAudioBtn();
  std::shared_ptr<kit::Button> timingCancelBtnView();
  std::shared_ptr<kit::View> contentPanel() const { return m_contentPanel; }
  std::shared_ptr<kit::Label> remainLengthLabel() const { return m_remainLengthLabel; }

  std::weak_ptr<HomeworkTableViewCellDelegate> delegate;

 private:
  std::shared_ptr<kit::Label> m_recipientName;
  std::shared_ptr<kit::Label> m_subjectType;
  std::shared_ptr<HomeworkTextView> m_homeworkContent;
  std::shared_ptr<kit::Button> m_addRecipientBtn;
  std::shared_ptr<kit::Button> m_selectSubjectBtn;
  std::shared_ptr<kit::Label> m_selectedSubject;
  std::shared_ptr<kit::Label> m_recipientPersonsName;
  std::shared_ptr<kit::ImageView> m_line;
  std::shared_ptr<kit::ImageView> m_rightImage;
  std::shared_ptr<kit::View> m_contentPanel;
  std::shared_ptr<kit::Label> m_remainLengthLabel;
  std::shared_ptr<kit::Button> m_saveModelBtn;
  std::shared_ptr<kit::ImageView> m_voiceBackgroundView;
  std::shared_ptr<kit::ImageView> m_voiceImage;
  std::shared_ptr<kit::View> m_voiceView;
  std::shared_ptr<PlayAudioButton> m_playAudioBtn;
  std::shared_ptr<kit::Button> m_timingCancelBtn;
  std::optional<std::string> m_detailVoiceUrl;  // the address handed to the play button
  double m_originTextViewHeight = 0;
  // Wires the delete-voice action to the button that is also the subject row's.
  void wireDeleteVoice(kit::Button& button);
};

}  // namespace hl
