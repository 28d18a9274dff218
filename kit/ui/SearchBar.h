#pragma once
// A search field: a rounded text field on a grey strip, whose return key is the
// search button, and, when shown, a "取消" button at the strip's right end. The bar
// tells its delegate when editing begins and ends, when the text changes and when
// the search or the cancel button is pressed. Main thread only; the delegate is
// held weakly.
#include <memory>
#include <string>

#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

namespace kit {

class Button;
class SearchBar;

class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar& bar) {
    (void)bar;
    return true;
  }
  virtual void searchBarTextDidBeginEditing(SearchBar& bar) { (void)bar; }
  virtual void searchBarTextDidEndEditing(SearchBar& bar) { (void)bar; }
  virtual void textDidChange(SearchBar& bar, const std::string& searchText) {
    (void)bar;
    (void)searchText;
  }
  virtual void searchBarSearchButtonClicked(SearchBar& bar) { (void)bar; }
  // The cancel button was tapped. A delegate that does not take it gets the bar's own
  // answer: the text is cleared and editing ends, so "取消" always does what it says.
  virtual void searchBarCancelButtonClicked(SearchBar& bar);
};

class SearchBar : public View {
 public:
  SearchBar();
  explicit SearchBar(const Rect& frame);
  ~SearchBar() override;

  const std::string& text() const { return m_field->text(); }
  void setText(std::string text) { m_field->setText(std::move(text)); }
  const std::string& placeholder() const { return m_field->placeholder(); }
  void setPlaceholder(std::string placeholder) { m_field->setPlaceholder(std::move(placeholder)); }
  KeyboardType keyboardType() const { return m_field->keyboardType(); }
  void setKeyboardType(KeyboardType type) { m_field->setKeyboardType(type); }
  ReturnKeyType returnKeyType() const { return m_field->returnKeyType(); }
  void setReturnKeyType(ReturnKeyType type) { m_field->setReturnKeyType(type); }

  // "取消" beside the field; the field gives it room.
  bool showsCancelButton() const { return m_showsCancelButton; }
  void setShowsCancelButton(bool shows, bool animated = false);
  // Null while the button is not shown.
  std::shared_ptr<Button> cancelButton() const { return m_showsCancelButton ? m_cancelButton : nullptr; }
  static constexpr const char* kCancelTitle = "取消";

  std::weak_ptr<SearchBarDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { m_delegate = std::move(delegate); }

  // The field that takes the typing (the driver types into it).
  const std::shared_ptr<TextField>& searchField() const { return m_field; }

  bool canBecomeFirstResponder() const override { return true; }
  bool becomeFirstResponder() override { return m_field->becomeFirstResponder(); }
  bool resignFirstResponder() override { return m_field->resignFirstResponder(); }

  void layoutSubviews() override;

 private:
  class FieldDelegate;
  void build();
  void cancelButtonTapped();

  std::shared_ptr<TextField> m_field;
  std::shared_ptr<FieldDelegate> m_fieldDelegate;
  std::shared_ptr<Button> m_cancelButton;  // made when first shown
  bool m_showsCancelButton = false;
  std::weak_ptr<SearchBarDelegate> m_delegate;
};

}  // namespace kit
