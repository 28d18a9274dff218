/*
 * Joins a text field and an optional cancel button into one strip and passes what happens in them
 * to a weakly held delegate. Editing and the return key arrive through FieldDelegate, text changes
 * through an action on the field, and the cancel tap through cancelButtonTapped. Both constructors
 * run build, which makes the field the other methods rely on.
 */
#include "kit/ui/SearchBar.h"

#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"

namespace kit {
namespace {

constexpr double kSearchBarCancelWidth = 52;  // the cancel button's room at the right

}  // namespace

void SearchBarDelegate::searchBarCancelButtonClicked(SearchBar& bar) {
  bar.setText({});
  bar.resignFirstResponder();
}

// Passes the field's editing to the bar's delegate. Owned by the bar, which
// outlives it; the field holds it weakly.
class SearchBar::FieldDelegate : public TextFieldDelegate {
 public:
  explicit FieldDelegate(SearchBar& bar) : m_bar(bar) {}

  bool textFieldShouldBeginEditing(TextField&) override {
    auto d = m_bar.m_delegate.lock();
    // Without a delegate, editing is allowed.
    return !d || d->searchBarShouldBeginEditing(m_bar);
  }
  void textFieldDidBeginEditing(TextField&) override {
    if (auto d = m_bar.m_delegate.lock()) d->searchBarTextDidBeginEditing(m_bar);
  }
  void textFieldDidEndEditing(TextField&) override {
    if (auto d = m_bar.m_delegate.lock()) d->searchBarTextDidEndEditing(m_bar);
  }
  bool textFieldShouldReturn(TextField&) override {
    if (auto d = m_bar.m_delegate.lock()) d->searchBarSearchButtonClicked(m_bar);
    return true;
  }

 private:
  SearchBar& m_bar;
};

SearchBar::SearchBar() { build(); }
SearchBar::SearchBar(const Rect& frame) : View(frame) { build(); }
SearchBar::~SearchBar() {
  // The field may outlive the bar (a caller keeps it): it must not call back.
  m_field->removeActions(controlEvent::EditingChanged);
  m_field->setDelegate({});
}

void SearchBar::build() {
  setBackgroundColor(Color::rgb255(0xC9, 0xC9, 0xCE));
  m_field = std::make_shared<TextField>();
  m_field->setBorderStyle(TextBorderStyle::RoundedRect);
  m_field->setBackgroundColor(Color::whiteColor());
  m_field->setClearButtonMode(TextFieldViewMode::WhileEditing);
  m_fieldDelegate = std::make_shared<FieldDelegate>(*this);
  m_field->setDelegate(m_fieldDelegate);
  // The captured pointer is valid only while the bar lives, which is why the destructor removes
  // this action.
  m_field->addAction(controlEvent::EditingChanged, [this](Control&) {
    if (auto d = m_delegate.lock()) d->textDidChange(*this, m_field->text());
  });
  addSubview(m_field);
  layoutSubviews();
}

void SearchBar::setShowsCancelButton(bool shows, bool animated) {
  (void)animated;
  if (shows == m_showsCancelButton) return;
  m_showsCancelButton = shows;
  // Made once, on the first showing; hiding keeps the button for the next time.
  if (shows && !m_cancelButton) {
    m_cancelButton = std::make_shared<Button>(ButtonType::System);
    m_cancelButton->setTitle(kCancelTitle);
    m_cancelButton->titleLabel()->setFont(Font::system(16));
    // The bar owns the button, so it outlives the button's actions.
    m_cancelButton->addAction(controlEvent::TouchUpInside, [this](Control&) { cancelButtonTapped(); });
    addSubview(m_cancelButton);
  }
  if (m_cancelButton) m_cancelButton->setHidden(!shows);
  // Laid out at once because the field's width depends on whether the button shows.
  layoutSubviews();
}

void SearchBar::cancelButtonTapped() {
  if (auto d = m_delegate.lock()) {
    d->searchBarCancelButtonClicked(*this);
  } else {
    // With no delegate, a temporary one supplies the default answer: clear the text and end
    // editing.
    SearchBarDelegate().searchBarCancelButtonClicked(*this);
  }
}

void SearchBar::layoutSubviews() {
  View::layoutSubviews();
  const Rect b = bounds();
  const double room = m_showsCancelButton ? kSearchBarCancelWidth : 0;
  // In a bar 320 wide with the button shown, the field gets 320 - 16 - 52 = 252 points from x = 8,
  // and the button spans 260 to 312. A bar too narrow for both gives the field 0, not a negative
  // width.
  const double fieldWidth = b.width() > 16 + room ? b.width() - 16 - room : 0;
  m_field->setFrame(Rect(8, 8, fieldWidth, b.height() > 16 ? b.height() - 16 : 0));
  if (m_cancelButton) m_cancelButton->setFrame(Rect(8 + fieldWidth, 0, room, b.height()));
}

}  // namespace kit
