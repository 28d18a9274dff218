#pragma once
// The dimmed pop-up panel that asks for a short text: the reason sent with a request
// to join a class or add a friend, the name of a message template, or the
// confirmation of logging out (three layouts). Confirming (the button, or Return in
// the input) and cancelling report to the delegate, then end editing and clear the
// input; the view never hides or removes itself, the delegate does. Parts are made
// on first use. The owning screen creates the view once and shows and hides it.
// Main thread only.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/View.h"

namespace hl {

class ApplyReasonView;

// Every operation is optional.
class ApplyReasonViewDelegate {
 public:
  virtual ~ApplyReasonViewDelegate() = default;
  // `sender` is the confirm button, or null for the Return key; the delegate reads
  // the text from `textViewContent` during the call.
  virtual void sureBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender,
                                                    kit::TextView& textViewContent) {
    (void)sender;
    (void)textViewContent;
  }
  virtual void cancelBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender) { (void)sender; }
  virtual bool textViewShouldEndEditingApplyReasonViewDelegate(kit::TextView& textView) {
    (void)textView;
    return true;
  }
  virtual bool textFieldShouldEndEditingApplyReasonView(kit::TextField& textField) {
    (void)textField;
    return true;
  }
  virtual void textViewDidEndEditingApplyReasonViewDelegate(kit::TextView& textView) { (void)textView; }
  virtual void textFieldDidEndEditingApplyReasonView(kit::TextField& textField) { (void)textField; }
};

class ApplyReasonView : public kit::View, public kit::TextViewDelegate, public kit::TextFieldDelegate {
 public:
  ApplyReasonView();
  explicit ApplyReasonView(const kit::Rect& frame);

  // --- Layouts -------------------------------------------------------------------------
  void creatApplyReasonViewItem();
  void creatSaveModelViewItem();
  void creatLogoutViewItem();

  std::weak_ptr<ApplyReasonViewDelegate> delegate;

  // --- Parts (made on first use) ----------------------------------------------------------
  const std::shared_ptr<kit::View>& backgroundView();
  const std::shared_ptr<kit::Label>& invitationInfoLabel();
  const std::shared_ptr<kit::Label>& remindContentLabel();
  const std::shared_ptr<kit::TextView>& reasonContentTextView();
  const std::shared_ptr<kit::Button>& cancelBtn();
  const std::shared_ptr<kit::Button>& sureBtn();
  const std::shared_ptr<kit::Button>& backgroundBtn();
  const std::shared_ptr<kit::TextField>& modelNameTextField();

  // --- Actions ---------------------------------------------------------------------------
  void sureBtnAction(const std::shared_ptr<kit::Button>& sender);
  void cancelBtnAction(const std::shared_ptr<kit::Button>& sender);
  void backgroundBtnAction();

  // --- Input delegate ---------------------------------------------------------------------
  bool shouldChangeTextInRange(kit::TextView& view, kit::TextRange range, const std::string& replacement) override;
  bool textViewShouldEndEditing(kit::TextView& view) override;
  void textViewDidEndEditing(kit::TextView& view) override;
  bool textFieldShouldEndEditing(kit::TextField& field) override;
  void textFieldDidEndEditing(kit::TextField& field) override;

 private:
  // The two buttons side by side 13 points below the input, with equal gaps.
  void placeButtonPair(double panelWidth, double top);
  void clearInput();

  std::shared_ptr<kit::View> m_backgroundView;
  std::shared_ptr<kit::Label> m_invitationInfoLabel;
  std::shared_ptr<kit::Label> m_remindContentLabel;
  std::shared_ptr<kit::TextView> m_reasonContentTextView;
  std::shared_ptr<kit::Button> m_cancelBtn;
  std::shared_ptr<kit::Button> m_sureBtn;
  std::shared_ptr<kit::Button> m_backgroundBtn;
  std::shared_ptr<kit::TextField> m_modelNameTextField;
  std::shared_ptr<kit::View> m_line;
};

}  // namespace hl
