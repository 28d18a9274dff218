#pragma once
// A one-line editable text. Becoming first responder asks the delegate
// (should-begin), starts editing (did-begin, EditingDidBegin) and brings up the
// keyboard; resigning asks should-end, ends editing (did-end, EditingDidEnd) and
// lets the keyboard go unless another input takes over. Typed text goes through
// the delegate's should-change (ranges in UTF-16 units) before it lands, then
// EditingChanged and the did-change notification follow. Setting text in code asks
// nobody. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Control.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextInput.h"

namespace kit {

class TextField;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& field) {
    (void)field;
    return true;
  }
  virtual void textFieldDidBeginEditing(TextField& field) { (void)field; }
  virtual bool textFieldShouldEndEditing(TextField& field) {
    (void)field;
    return true;
  }
  virtual void textFieldDidEndEditing(TextField& field) { (void)field; }
  // `range` (UTF-16 units) of the current text is to be replaced by `replacement`.
  virtual bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement) {
    (void)field;
    (void)range;
    (void)replacement;
    return true;
  }
  virtual bool textFieldShouldClear(TextField& field) {
    (void)field;
    return true;
  }
  virtual bool textFieldShouldReturn(TextField& field) {
    (void)field;
    return true;
  }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control {
 public:
  TextField();
  explicit TextField(const Rect& frame);

  // --- Text ---------------------------------------------------------------------------
  const std::string& text() const { return m_text; }
  void setText(std::string text);
  const std::string& placeholder() const { return m_placeholder; }
  void setPlaceholder(std::string placeholder) { m_placeholder = std::move(placeholder); }
  const Color& placeholderColor() const { return m_placeholderColor; }
  void setPlaceholderColor(const Color& color) { m_placeholderColor = color; }
  const Font& font() const { return m_font; }
  void setFont(const Font& font) { m_font = font; }
  const Color& textColor() const { return m_textColor; }
  void setTextColor(const Color& color) { m_textColor = color; }
  TextAlignment textAlignment() const { return m_alignment; }
  void setTextAlignment(TextAlignment alignment) { m_alignment = alignment; }
  // The caret or selection (UTF-16 units); at the end of the text by default.
  TextRange selectedRange() const { return m_selection; }
  void setSelectedRange(TextRange range);

  // --- Look and behaviour ---------------------------------------------------------------
  TextBorderStyle borderStyle() const { return m_borderStyle; }
  void setBorderStyle(TextBorderStyle style) { m_borderStyle = style; }
  const ImagePtr& background() const { return m_background; }
  void setBackground(ImagePtr image) { m_background = std::move(image); }
  TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
  void setClearButtonMode(TextFieldViewMode mode) { m_clearButtonMode = mode; }
  bool clearsOnBeginEditing() const { return m_clearsOnBegin; }
  void setClearsOnBeginEditing(bool clears) { m_clearsOnBegin = clears; }
  bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) { m_adjustsFontSize = adjusts; }
  double minimumFontSize() const { return m_minimumFontSize; }
  void setMinimumFontSize(double size) { m_minimumFontSize = size; }
  const std::shared_ptr<View>& leftView() const { return m_leftView; }
  void setLeftView(std::shared_ptr<View> view);
  TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
  void setLeftViewMode(TextFieldViewMode mode) { m_leftViewMode = mode; }
  const std::shared_ptr<View>& rightView() const { return m_rightView; }
  void setRightView(std::shared_ptr<View> view);
  TextFieldViewMode rightViewMode() const { return m_rightViewMode; }
  void setRightViewMode(TextFieldViewMode mode) { m_rightViewMode = mode; }
  // A custom view in place of the keyboard, and one above it.
  std::shared_ptr<View> inputView() const override { return m_inputView; }
  void setInputView(std::shared_ptr<View> view) { m_inputView = std::move(view); }
  std::shared_ptr<View> inputAccessoryView() const override { return m_accessoryView; }
  void setInputAccessoryView(std::shared_ptr<View> view) { m_accessoryView = std::move(view); }

  TextInputTraits& traits() { return m_traits; }
  const TextInputTraits& traits() const { return m_traits; }
  bool isSecureTextEntry() const { return m_traits.secureTextEntry; }
  void setSecureTextEntry(bool secure) { m_traits.secureTextEntry = secure; }
  KeyboardType keyboardType() const { return m_traits.keyboardType; }
  void setKeyboardType(KeyboardType type) { m_traits.keyboardType = type; }
  ReturnKeyType returnKeyType() const { return m_traits.returnKeyType; }
  void setReturnKeyType(ReturnKeyType type) { m_traits.returnKeyType = type; }

  std::weak_ptr<TextFieldDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- Editing ------------------------------------------------------------------------------
  bool isEditing() const { return m_editing; }
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // --- The keyboard (the user's typing; the test driver sends these) ---------------------------
  // Replaces the selection with `text`, if the delegate agrees. True when applied.
  bool insertText(const std::string& text);
  // Replaces `range` with `text`, if the delegate agrees.
  bool replaceText(TextRange range, const std::string& text);
  // Deletes the character before the caret (or the selection).
  bool deleteBackward();
  // The clear button: empties the field if the delegate agrees.
  bool clearText();
  // The return key: asks the delegate and sends EditingDidEndOnExit.
  bool pressReturn();

  // What is shown: the text (bullets when secure) or the placeholder when empty.
  std::vector<std::string> displayedTexts() const override;

 protected:
  void touchUpInside(const Touch& touch) override;

 private:
  void textChanged();

  std::string m_text;
  std::string m_placeholder;
  Color m_placeholderColor = Color::white(0.7);
  Font m_font = Font::system(17);
  Color m_textColor = Color::black();
  TextAlignment m_alignment = TextAlignment::Left;
  TextRange m_selection;
  TextBorderStyle m_borderStyle = TextBorderStyle::None;
  ImagePtr m_background;
  TextFieldViewMode m_clearButtonMode = TextFieldViewMode::Never;
  bool m_clearsOnBegin = false;
  bool m_adjustsFontSize = false;
  double m_minimumFontSize = 0;
  std::shared_ptr<View> m_leftView;
  TextFieldViewMode m_leftViewMode = TextFieldViewMode::Never;
  std::shared_ptr<View> m_rightView;
  TextFieldViewMode m_rightViewMode = TextFieldViewMode::Never;
  std::shared_ptr<View> m_inputView;
  std::shared_ptr<View> m_accessoryView;
  TextInputTraits m_traits;
  std::weak_ptr<TextFieldDelegate> m_delegate;
  bool m_editing = false;
};

}  // namespace kit
