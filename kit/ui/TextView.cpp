/*
 * Holds a text with its selection and any unfinished composition, lets the keyboard change it
 * while the view is being edited, and finds and opens web addresses when the view is read-only.
 * Keyboard edits run through replaceText, which asks the delegate, changes the text, remeasures it
 * and then reports the change; text set in code skips those questions. Positions are UTF-16 units
 * while the stored string is UTF-8, so offsets are converted wherever the two meet. Links are
 * found anew from the stored text on each request, for drawing and tapping alike.
 */
#include "kit/ui/TextView.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"

namespace kit {

TextView::TextView() : TextView(Rect()) {}

TextView::TextView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::whiteColor()); }

// Drops the styled text and any composition and puts the caret at the end; an edit in progress
// goes on. textViewDidChange is not sent from here.
void TextView::setText(std::string text) {
  m_text = std::move(text);
  m_markedText.clear();
  m_attributed.reset();
  m_selection = {kit::text::length(m_text), 0};
  // Runs before the measuring below, so a subclass that overrides both hooks can first update what
  // its size depends on.
  didSetText();
  setContentSize(contentSizeForText());
}

AttributedString TextView::attributedText() const {
  // Styled text comes back with its own styles; only plain text takes the view's current font and
  // colour.
  if (m_attributed) return *m_attributed;
  TextAttributes base;
  base.font = m_font;
  base.foregroundColor = m_textColor;
  return AttributedString(m_text, base);
}

void TextView::setAttributedText(AttributedString text) {
  // Read before the move on the next line, after which `text` can no longer be relied on to hold
  // its string.
  m_text = text.string();
  m_attributed = std::move(text);
  m_markedText.clear();
  m_selection = {kit::text::length(m_text), 0};
  didSetText();
  setContentSize(contentSizeForText());
}

void TextView::setSelectedRange(TextRange range) {
  // Clamped before it is stored. The delegate is told even if the range is unchanged, while edits
  // write m_selection directly and do not pass here.
  m_selection = textedit::clamp(range, kit::text::length(m_text));
  if (auto d = m_delegate.lock()) d->textViewDidChangeSelection(*this);
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
  m_delegate = delegate;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

Size TextView::contentSizeForText() const {
  double width = bounds().width() - m_containerInset.left - m_containerInset.right;
  // The empty text measures (0, 0), so one line's height stands in for it. A width used up by the
  // insets becomes 0, which measureText takes as unbounded: one line per paragraph.
  Size text = m_text.empty() ? Size{0, lineHeight(m_font)} : measureText(m_text, m_font, width > 0 ? width : 0);
  return {bounds().width(), text.height + m_containerInset.top + m_containerInset.bottom};
}

// --- Editing ---------------------------------------------------------------------------------

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !isVisibleOnScreen()) return false;
  // The delegate and observers may release the last owner; this reference keeps the view alive to
  // the end of the method. The view must therefore be owned by a shared_ptr.
  auto keep = shared_from_this();
  if (auto d = m_delegate.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!takeFocus()) return false;
  // Set before the delegate hears of it, so textViewDidBeginEditing can already insert text, which
  // replaceText refuses outside editing.
  m_editing = true;
  m_selection = {kit::text::length(m_text), 0};
  if (auto d = m_delegate.lock()) d->textViewDidBeginEditing(*this);
  NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification, this);
  // The callbacks above may have ended editing again, in which case no input views are announced.
  if (isFirstResponder()) announceInputViews();
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = shared_from_this();
  if (auto d = m_delegate.lock(); d && !d->textViewShouldEndEditing(*this)) return false;
  Window* window = windowPtr();
  // Asked before the focus is given up, so the answer describes the state this call began in.
  // During a hand-over the keyboard is not hidden here.
  bool handingOver = window && window->isHandingOverFocus();
  if (!giveUpFocus()) return false;
  m_editing = false;
  m_markedText.clear();
  if (auto d = m_delegate.lock()) d->textViewDidEndEditing(*this);
  NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification, this);
  if (!handingOver) Keyboard::hide();
  return true;
}

void TextView::touchesEnded(const Touch& touch) {
  if (m_editable) {
    becomeFirstResponder();
    return;
  }
  const std::optional<DetectedLink> link = linkAtPoint(touch.locationIn(this));
  if (!link) return;
  auto keep = shared_from_this();
  if (auto d = m_delegate.lock(); d && !d->shouldInteractWithURL(*this, link->url, link->range)) return;
  Application::shared().openURL(link->url);
}

// --- Links -----------------------------------------------------------------------------------

namespace {

// What may follow the scheme of a web address (RFC 3986's unreserved, reserved and "%"),
// as a table: the finder asks once for every byte of every address.
constexpr std::array<bool, 256> kTextViewLinkCharacters = [] {
  // Bytes from 0x80 up stay false, so an address ends at the first byte of a Chinese character.
  std::array<bool, 256> table{};
  for (unsigned c = '0'; c <= '9'; ++c) table[c] = true;
  for (unsigned c = 'a'; c <= 'z'; ++c) table[c] = table[c - 'a' + 'A'] = true;
  for (char c : std::string_view("-._~:/?#[]@!$&'()*+,;=%")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// Punctuation that ends a sentence rather than an address.
bool textViewTrailingPunctuation(char c) {
  static constexpr std::string_view kTrailing = ".,;:!?)]'";
  return kTrailing.find(c) != std::string_view::npos;
}

// Whether `text` holds `lowerScheme` (lower-case letters) at `at`, in any case.
bool textViewSchemeAt(std::string_view text, std::size_t at, std::string_view lowerScheme) {
  if (at > text.size() || text.size() - at < lowerScheme.size()) return false;
  for (std::size_t i = 0; i < lowerScheme.size(); ++i) {
    // Setting bit 0x20 turns 'H' (0x48) into 'h' (0x68). As the scheme holds only lower-case
    // letters, no byte but the letter in either case can match.
    if ((static_cast<unsigned char>(text[at + i]) | 0x20) != static_cast<unsigned char>(lowerScheme[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<DetectedLink> TextView::detectLinks(std::string_view text) {
  std::vector<DetectedLink> links;
  // One pass: every address has a "://", which find() reaches fast; the scheme before
  // it decides. Occurrences of "://" lie at least three bytes apart, so the first one
  // with a scheme in front gives the first address.
  constexpr std::size_t kShortestScheme = 4;  // "http"
  std::size_t from = 0;
  // The UTF-16 length of the text's first `counted` bytes, counted on from link to
  // link: each link starts on an ASCII byte, which no sequence spans.
  std::size_t counted = 0, countedUnits = 0;
  for (std::size_t colon = text.find("://", from + kShortestScheme); colon != std::string_view::npos;
       colon = text.find("://", std::max(colon + 1, from + kShortestScheme))) {
    std::size_t start;
    if (colon >= from + 5 && textViewSchemeAt(text, colon - 5, "https")) {
      start = colon - 5;
    } else if (textViewSchemeAt(text, colon - 4, "http")) {
      start = colon - 4;
    } else {
      continue;
    }
    const std::size_t afterScheme = colon + 3;
    std::size_t end = afterScheme;
    while (end < text.size() && kTextViewLinkCharacters[static_cast<unsigned char>(text[end])]) ++end;
    while (end > afterScheme && textViewTrailingPunctuation(text[end - 1])) --end;
    if (end > afterScheme) {
      countedUnits += kit::text::length(text.substr(counted, start - counted));
      counted = start;
      // Address characters are ASCII: one UTF-16 unit each.
      links.push_back({{countedUnits, end - start}, std::string(text.substr(start, end - start))});
    }
    from = end;
  }
  return links;
}

std::vector<DetectedLink> TextView::detectedLinks() const {
  if (m_editable || m_detectors != DataDetectorTypes::Link) return {};
  return detectLinks(m_text);
}

std::optional<DetectedLink> TextView::linkAtPoint(const Point& point) const {
  // Looked up first, so that a text without links is never laid out for a tap.
  const std::vector<DetectedLink> links = detectedLinks();
  if (links.empty()) return std::nullopt;
  // Where the renderer lays the text out: 5 points in, below the top inset.
  const double width = bounds().width() - 10;
  const std::optional<std::size_t> byte =
      characterIndexAtPoint(m_text, m_font, width, Point{point.x - 5, point.y - 8});
  if (!byte) return std::nullopt;
  // The layout answers in bytes, link ranges are in UTF-16 units: after five Chinese characters,
  // byte 15 is index 5.
  const std::size_t index = kit::text::length(std::string_view(m_text).substr(0, *byte));
  for (const DetectedLink& link : links) {
    if (index >= link.range.location && index < link.range.end()) return link;
  }
  return std::nullopt;
}

AttributedString TextView::displayedAttributedText() const {
  // A copy: the link styles never reach the stored text.
  AttributedString shown = attributedText();
  for (const DetectedLink& link : detectedLinks()) {
    TextAttributes attributes;
    attributes.link = link.url;
    attributes.foregroundColor = Color::rgba(0.0, 0.4, 0.9);
    attributes.underline = true;
    shown.addAttributes(link.range, attributes);
  }
  return shown;
}

// --- The keyboard ----------------------------------------------------------------------------

bool TextView::replaceText(TextRange range, const std::string& replacement) {
  if (!m_editing) return false;
  auto keep = shared_from_this();
  // Clamped before the delegate is asked, so it judges a range that lies within the text.
  range = textedit::clamp(range, kit::text::length(m_text));
  if (auto d = m_delegate.lock(); d && !d->shouldChangeTextInRange(*this, range, replacement)) return false;
  // The text is still the old one here, so a subclass can relate the range to what it replaces.
  willReplaceText(range, replacement);
  m_text = textedit::replace(m_text, range, replacement);
  // An edit drops the string's own styles; attributedText then builds from the view's font and
  // colour.
  m_attributed.reset();
  // The caret goes behind the new text: "世" inserted at 2 in "你好" leaves it at 3.
  m_selection = {range.location + kit::text::length(replacement), 0};
  setContentSize(contentSizeForText());
  if (auto d = m_delegate.lock()) d->textViewDidChange(*this);
  NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, this);
  return true;
}

bool TextView::insertText(const std::string& value) {
  // Cleared before the delegate is asked, so its callbacks find no composition; it is gone even if
  // the delegate refuses the text.
  m_markedText.clear();
  return replaceText(m_selection, value);
}

bool TextView::setMarkedText(std::string text) {
  if (!m_editing) return false;
  m_markedText = std::move(text);
  return true;
}

bool TextView::deleteBackward() {
  // A selection is deleted as a whole, otherwise the character before the caret. An empty range
  // returns false without asking the delegate.
  TextRange range = m_selection.length > 0 ? m_selection : textedit::characterBefore(m_text, m_selection.location);
  if (range.length == 0) return false;
  return replaceText(range, "");
}

std::vector<std::string> TextView::displayedTexts() const {
  if (m_text.empty()) return {};
  return {m_text};
}

}  // namespace kit
