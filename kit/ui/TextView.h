#pragma once
// A scrolling, multi-line editable (or read-only) text. Editing follows the same
// order as TextField: should-begin, did-begin, keyboard shown; should-change for
// every typed piece (ranges in UTF-16 units), then did-change; should-end,
// did-end, keyboard hidden. A tap on an editable text view starts editing.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextInput.h"

namespace kit {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool textViewShouldBeginEditing(TextView& view) {
    (void)view;
    return true;
  }
  virtual void textViewDidBeginEditing(TextView& view) { (void)view; }
  virtual bool textViewShouldEndEditing(TextView& view) {
    (void)view;
    return true;
  }
  virtual void textViewDidEndEditing(TextView& view) { (void)view; }
  virtual bool shouldChangeTextInRange(TextView& view, TextRange range, const std::string& replacement) {
    (void)view;
    (void)range;
    (void)replacement;
    return true;
  }
  virtual void textViewDidChange(TextView& view) { (void)view; }
  virtual void textViewDidChangeSelection(TextView& view) { (void)view; }
  // A detected link was tapped; false keeps it from opening.
  virtual bool shouldInteractWithURL(TextView& view, const std::string& url, TextRange range) {
    (void)view;
    (void)url;
    (void)range;
    return true;
  }
};

// What a read-only text view finds in its text and makes tappable.
enum class DataDetectorTypes : unsigned { None = 0, Link = 1 };

// A web address found in a text: its range (UTF-16 units) and the address.
struct DetectedLink {
  TextRange range;
  std::string url;
  friend bool operator==(const DetectedLink&, const DetectedLink&) = default;
};

class TextView : public ScrollView {
 public:
  TextView();
  explicit TextView(const Rect& frame);

  // --- Text ---------------------------------------------------------------------------
  const std::string& text() const { return m_text; }
  void setText(std::string text);
  AttributedString attributedText() const;
  void setAttributedText(AttributedString text);
  const Font& font() const { return m_font; }
  void setFont(const Font& font) { m_font = font; }
  const Color& textColor() const { return m_textColor; }
  void setTextColor(const Color& color) { m_textColor = color; }
  TextAlignment textAlignment() const { return m_alignment; }
  void setTextAlignment(TextAlignment alignment) { m_alignment = alignment; }
  TextRange selectedRange() const { return m_selection; }
  void setSelectedRange(TextRange range);
  const EdgeInsets& textContainerInset() const { return m_containerInset; }
  void setTextContainerInset(const EdgeInsets& insets) { m_containerInset = insets; }

  bool isEditable() const { return m_editable; }
  void setEditable(bool editable) { m_editable = editable; }
  bool isSelectable() const { return m_selectable; }
  void setSelectable(bool selectable) { m_selectable = selectable; }
  TextInputTraits& traits() { return m_traits; }
  const TextInputTraits& traits() const { return m_traits; }
  ReturnKeyType returnKeyType() const { return m_traits.returnKeyType; }
  void setReturnKeyType(ReturnKeyType type) { m_traits.returnKeyType = type; }
  KeyboardType keyboardType() const { return m_traits.keyboardType; }
  void setKeyboardType(KeyboardType type) { m_traits.keyboardType = type; }
  std::shared_ptr<View> inputView() const override { return m_inputView; }
  void setInputView(std::shared_ptr<View> view) { m_inputView = std::move(view); }
  std::shared_ptr<View> inputAccessoryView() const override { return m_accessoryView; }
  void setInputAccessoryView(std::shared_ptr<View> view) { m_accessoryView = std::move(view); }

  // --- Links ----------------------------------------------------------------------------
  // With Link set, a view that is not editable shows the web addresses of its text
  // ("http://…", "https://…") as links, and a tap on one opens it (after the
  // delegate's shouldInteractWithURL). An editable view detects nothing.
  DataDetectorTypes dataDetectorTypes() const { return m_detectors; }
  void setDataDetectorTypes(DataDetectorTypes types) { m_detectors = types; }
  // The links shown now (none while editable or without Link).
  std::vector<DetectedLink> detectedLinks() const;
  // The web addresses of a text: from "http://" or "https://" to the first character
  // that cannot be part of an address, without trailing punctuation.
  static std::vector<DetectedLink> detectLinks(std::string_view text);
  // The shown link under a point of the view's bounds, if any.
  std::optional<DetectedLink> linkAtPoint(const Point& point) const;
  // The text as drawn: the links coloured and underlined.
  AttributedString displayedAttributedText() const;

  // The delegate is also the scroll view's delegate.
  std::weak_ptr<TextViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate);

  // --- Editing --------------------------------------------------------------------------
  bool isEditing() const { return m_editing; }
  bool canBecomeFirstResponder() const override { return m_editable; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // --- The keyboard ------------------------------------------------------------------------
  // Typed (or committed) text; it takes the place of any composition in progress.
  bool insertText(const std::string& text);
  bool replaceText(TextRange range, const std::string& text);
  bool deleteBackward();

  // --- Composition ------------------------------------------------------------------------
  // What an input method is composing at the caret (pinyin before it becomes 汉字).
  // It is kept apart from text() until the method commits it through insertText(),
  // so delegates and length limits only ever see committed text; code that wants to
  // leave a composition alone asks hasMarkedText(). A composition lives only while
  // editing: it ends with editing and when the text is set in code.
  const std::string& markedText() const { return m_markedText; }
  bool hasMarkedText() const { return !m_markedText.empty(); }
  // The composition so far (the empty text ends it); false when not editing.
  bool setMarkedText(std::string text);
  void unmarkText() { m_markedText.clear(); }

  // The text's height at the view's width (inside the container insets).
  virtual Size contentSizeForText() const;
  std::vector<std::string> displayedTexts() const override;
  void touchesBegan(const Touch& touch) override { (void)touch; }
  void touchesEnded(const Touch& touch) override;

 protected:
  // A change the delegate accepted, just before it is applied (subclasses that keep
  // things at text positions move them here).
  virtual void willReplaceText(TextRange range, const std::string& replacement) {
    (void)range;
    (void)replacement;
  }
  // The text was set in code (setText, setAttributedText).
  virtual void didSetText() {}

 private:
  std::string m_text;
  std::optional<AttributedString> m_attributed;
  Font m_font = Font::system(12);
  Color m_textColor = Color::black();
  TextAlignment m_alignment = TextAlignment::Left;
  TextRange m_selection;
  EdgeInsets m_containerInset{8, 0, 8, 0};
  bool m_editable = true;
  bool m_selectable = true;
  TextInputTraits m_traits;
  std::shared_ptr<View> m_inputView;
  std::shared_ptr<View> m_accessoryView;
  std::weak_ptr<TextViewDelegate> m_delegate;
  bool m_editing = false;
  std::string m_markedText;
  DataDetectorTypes m_detectors = DataDetectorTypes::None;
};

}  // namespace kit
