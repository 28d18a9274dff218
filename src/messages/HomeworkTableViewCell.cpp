/*
 * Builds the rows for writing a message and the voice rows of a message's detail from one set of
 * views made on demand. A part accessor creates its view on the first call and returns the same
 * one later; the creat... methods then place and relabel parts for their row, so subjectType() is
 * a caption in one row, a placeholder in another and the word on a voice bubble in a third. Typing
 * runs through the text view events into resizeContent, and a changed height goes on to the
 * delegate. Button taps also end at the delegate, which is held weakly. A shared_ptr must own the
 * cell before its rows are built, because handlers take weak pointers to it.
 */
#include "messages/HomeworkTableViewCell.h"

#include <cstdio>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextInputMode.h"
#include "kit/ui/TextMeasure.h"
#include "ui/FontSizeUtil.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// Rows are laid out from the screen's width, not the cell's own bounds, so the frames don't depend
// on whether the cell has been sized yet.
double composerRowWidth() { return kit::Screen::mainBounds().size.width; }

// A colour string that can't be parsed becomes clear, so text in it would not show.
kit::Color composerRowColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::clear());
}

// The format must hold exactly one %ld, to match the long. A result over 63 bytes is cut; the
// longer format used here takes 21 bytes in UTF-8 besides the number.
std::string composerRowCount(const char* format, long count) {
  char text[64];
  std::snprintf(text, sizeof text, format, count);
  return text;
}

// Missing and empty text count as the same; testing this first also keeps an empty optional from
// being dereferenced.
bool composerRowEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace

// --- Measuring -------------------------------------------------------------------------------------

HomeworkTableViewCell::RecipientLayout HomeworkTableViewCell::recipientLayoutFor(double h) {
  // Names up to 40 high keep the standard row, whose rule at 39.5 is 0.5 thick and so ends at 40.
  // For h = 60 the label, placed at y 5, ends at 65 and the rule lies at 69.5.
  if (h <= 40) return {39.5, 30};
  return {h + 9.5, h};
}

kit::Size HomeworkTableViewCell::getStringheight(const kit::Font& font, const std::optional<std::string>& text) {
  // Missing names measure zero, which recipientLayoutFor turns into the standard row.
  if (!text) return {0, 0};
  return kit::measureText(*text, font, composerRowWidth() - 70, kit::LineBreak::WordWrap);
}

// The limit counts UTF-16 units, so a character stored as a surrogate pair, such as most emoji,
// uses up two. When a pair straddles the limit the result is one unit shorter than allowed. Text
// within the limit comes back unchanged.
std::string HomeworkTableViewCell::cutToContentLimit(const std::string& text) {
  std::u16string units = kit::text::toUtf16(text);
  if (units.size() <= kContentLimit) return text;
  std::size_t end = kContentLimit;
  // A pair whose halves would fall on both sides of the limit is left out whole.
  if (units[end - 1] >= 0xD800 && units[end - 1] <= 0xDBFF) --end;
  return kit::text::fromUtf16(std::u16string_view(units).substr(0, end));
}

// --- Parts -----------------------------------------------------------------------------------------

std::shared_ptr<kit::Label> HomeworkTableViewCell::recipientName() {
  // The caption is set only on creation. Rows that use this label for something else, such as the
  // voice duration, overwrite it, and the label keeps what was last set.
  if (!m_recipientName) {
    m_recipientName = std::make_shared<kit::Label>();
    m_recipientName->setFont(kit::Font::system(16));
    m_recipientName->setTextColor(kit::Color::black());
    m_recipientName->setText("选择家长:");
    contentView()->addSubview(m_recipientName);
  }
  return m_recipientName;
}

std::shared_ptr<kit::Label> HomeworkTableViewCell::subjectType() {
  // creatSubjectCellItem sets no text and relies on this default caption; the content and voice
  // rows replace it with their own.
  if (!m_subjectType) {
    m_subjectType = std::make_shared<kit::Label>();
    m_subjectType->setFont(kit::Font::system(16));
    m_subjectType->setTextColor(composerRowColour("#3e3e3e"));
    m_subjectType->setText("选择科目:");
    contentView()->addSubview(m_subjectType);
  }
  return m_subjectType;
}

std::shared_ptr<HomeworkTextView> HomeworkTableViewCell::homeworkContent() {
  if (!m_homeworkContent) {
    m_homeworkContent = std::make_shared<HomeworkTextView>();
    // The cell is the text view's delegate, so the editing events further down arrive here.
    m_homeworkContent->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(
        std::static_pointer_cast<HomeworkTableViewCell>(kit::shared_from(this))));
    m_homeworkContent->setFont(kit::Font::system(18));
    m_homeworkContent->setBackgroundColor(kit::Color::clear());
    // The Return key acts as Done: shouldChangeTextInRange takes its newline as the end of
    // editing.
    m_homeworkContent->setReturnKeyType(kit::ReturnKeyType::Done);
    m_homeworkContent->setBounces(false);
    m_homeworkContent->enableEditMenu();
    // Before creatHomeworkContentCellItem has run there is no panel; the text view then stays
    // without a parent until that method attaches it.
    if (m_contentPanel) m_contentPanel->addSubview(m_homeworkContent);
  }
  return m_homeworkContent;
}

std::shared_ptr<kit::Button> HomeworkTableViewCell::addRecipientBtn() {
  // No action is attached here, because the button has two roles: choosing recipients in one row
  // and playing the recording in creatDetailVoiceCellItem. Each row sets its own.
  if (!m_addRecipientBtn) {
    m_addRecipientBtn = std::make_shared<kit::Button>();
    m_addRecipientBtn->setImage(kit::Image::named("Add_Linkman_Image"));
    m_addRecipientBtn->setTitleColor(kit::Color::black());
    contentView()->addSubview(m_addRecipientBtn);
  }
  return m_addRecipientBtn;
}

std::shared_ptr<kit::Button> HomeworkTableViewCell::selectSubjectBtn() {
  // Also a button with two roles: it opens the subject choice, or serves as the delete cross on a
  // voice bubble. The row that uses it wires the tap.
  if (!m_selectSubjectBtn) {
    m_selectSubjectBtn = std::make_shared<kit::Button>();
    m_selectSubjectBtn->setTitleColor(kit::Color::black());
    contentView()->addSubview(m_selectSubjectBtn);
  }
  return m_selectSubjectBtn;
}

std::shared_ptr<kit::Label> HomeworkTableViewCell::selectedSubject() {
  // Right-aligned for the subject row; creatVoiceCellItem centres it and uses it for the sending
  // date.
  if (!m_selectedSubject) {
    m_selectedSubject = std::make_shared<kit::Label>();
    m_selectedSubject->setFont(kit::Font::system(14));
    m_selectedSubject->setTextColor(composerRowColour("#AAAAAA"));
    m_selectedSubject->setTextAlignment(kit::TextAlignment::Right);
    contentView()->addSubview(m_selectedSubject);
  }
  return m_selectedSubject;
}

std::shared_ptr<kit::Label> HomeworkTableViewCell::recipientPersonsName() {
  if (!m_recipientPersonsName) {
    m_recipientPersonsName = std::make_shared<kit::Label>();
    m_recipientPersonsName->setFont(kit::Font::system(14));
    m_recipientPersonsName->setTextColor(composerRowColour("#9F9F9F"));
    // Zero lifts the limit on lines, so long names can wrap over the height measured for them.
    m_recipientPersonsName->setNumberOfLines(0);
    m_recipientPersonsName->setLineBreakMode(kit::LineBreak::WordWrap);
    contentView()->addSubview(m_recipientPersonsName);
  }
  return m_recipientPersonsName;
}

std::shared_ptr<kit::ImageView> HomeworkTableViewCell::line() {
  // An image view without an image, used for its background colour alone; the row that shows it
  // makes it a hairline 0.5 high.
  if (!m_line) {
    m_line = std::make_shared<kit::ImageView>();
    m_line->setBackgroundColor(composerRowColour("#BCBCBC"));
    contentView()->addSubview(m_line);
  }
  return m_line;
}

std::shared_ptr<kit::ImageView> HomeworkTableViewCell::rightImage() {
  if (!m_rightImage) {
    m_rightImage = std::make_shared<kit::ImageView>(kit::Image::named("homework_send_select_person_image"));
    contentView()->addSubview(m_rightImage);
  }
  return m_rightImage;
}

// --- Rows ------------------------------------------------------------------------------------------

void HomeworkTableViewCell::creatRecipientPersonCellItem(const std::optional<std::string>& names,
                                                         bool fromOfficeMessage) {
  const double w = composerRowWidth();
  // Measured at size 14, the font recipientPersonsName() draws with. The two must change together,
  // or the row height no longer fits the names.
  const RecipientLayout layout = recipientLayoutFor(getStringheight(kit::Font::system(14), names).height);
  line()->setFrame(kit::Rect(0, layout.ruleY, w, 0.5));
  recipientName()->setFrame(kit::Rect(10, 5, 100, layout.labelHeight));
  // Only the office case sets a text; otherwise the label keeps the caption it already has.
  if (fromOfficeMessage) recipientName()->setText("选择收件人");
  auto add = addRecipientBtn();
  add->setFrame(kit::Rect(w - 70, 0, 70, 40));
  // Leaves a 20 by 20 picture near the right end of a 70 by 40 touch area: at w = 320 the button
  // starts at 250 and the picture covers 290 to 310.
  add->setImageEdgeInsets(kit::EdgeInsets{10, 40, 10, 10});
  // The row can be filled many times with the same button. Without this, handlers would pile up
  // and one tap would be reported several times.
  add->removeActions(kit::controlEvent::TouchUpInside);
  // Weak, because the cell owns the button that keeps this closure.
  std::weak_ptr<HomeworkTableViewCell> weak = std::static_pointer_cast<HomeworkTableViewCell>(kit::shared_from(this));
  add->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
    if (auto self = weak.lock()) self->addRecipientBtnAction(static_cast<kit::Button&>(sender));
  });
  recipientPersonsName()->setFrame(kit::Rect(110, 5, w - 170, layout.labelHeight));
  recipientPersonsName()->setText(composerRowEmpty(names) ? std::string() : *names);
}

// Fills the subject row. As in the recipient row, the tap handler is replaced on each fill instead
// of added.
void HomeworkTableViewCell::creatSubjectCellItem(const std::optional<std::string>& subjectName) {
  const double w = composerRowWidth();
  subjectType()->setFrame(kit::Rect(10, 0, 80, 40));
  auto button = selectSubjectBtn();
  button->setFrame(kit::Rect(100, 0, w - 90, 40));
  button->removeActions(kit::controlEvent::TouchUpInside);
  std::weak_ptr<HomeworkTableViewCell> weak = std::static_pointer_cast<HomeworkTableViewCell>(kit::shared_from(this));
  button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
    if (auto self = weak.lock()) self->selectSubjectBtnAction(static_cast<kit::Button&>(sender));
  });
  // At w = 320 the name covers 220 to 280, which leaves a gap of 20 before the arrow at 300.
  selectedSubject()->setFrame(kit::Rect(w - 100, 0, 60, 40));
  // A missing subject sets an empty text, so a reused cell does not keep the former name.
  selectedSubject()->setText(subjectName.value_or(""));
  line()->setFrame(kit::Rect(0, 39.5, w, 0.5));
  rightImage()->setFrame(kit::Rect(w - 20, 11, 10, 18));
}

// Order matters here: the panel has to exist before the text view and the counter are put in it,
// the text has to be set before it is measured, and the height is recorded last because
// textViewDidChange compares against it.
void HomeworkTableViewCell::creatHomeworkContentCellItem(const std::optional<std::string>& content, bool isReload,
                                                         bool isNeedShowKeyboard, bool isFromMode) {
  (void)isFromMode;
  const double w = composerRowWidth();
  if (!m_contentPanel) {
    // 140 is 110 for the text and 30 below it for the counter, the same split resizeContent keeps
    // as the text grows.
    m_contentPanel = std::make_shared<kit::View>(kit::Rect(0, 22, w, 140));
    m_contentPanel->setBackgroundColor(kit::Color::white(1));
    contentView()->addSubview(m_contentPanel);
  }
  auto text = homeworkContent();
  // Catches a text view that was asked for before the panel existed.
  if (text->superviewPtr() != m_contentPanel.get()) m_contentPanel->addSubview(text);
  text->setFrame(kit::Rect(0, 0, w, 110));
  // Missing or empty content leaves the text already in the view alone.
  if (!composerRowEmpty(content)) text->setText(*content);
  // The caption label doubles as the placeholder. It is a child of the cell's content view, not of
  // the panel, so its y of 22 lines up with the panel's top.
  auto placeholder = subjectType();
  placeholder->setFrame(kit::Rect(10, 22, 150, 40));
  placeholder->setTextColor(composerRowColour("#A8A8A8"));
  placeholder->setFont(kit::Font::system(15));
  placeholder->setBackgroundColor(kit::Color::clear());
  placeholder->setText(composerRowEmpty(content) ? kPlaceholder : "");
  if (!m_remainLengthLabel) {
    m_remainLengthLabel =
        std::make_shared<kit::Label>(kit::Rect(0, m_contentPanel->frame().size.height - 30, w - 10, 30));
    m_remainLengthLabel->setFont(kit::Font::system(12));
    m_remainLengthLabel->setTextColor(composerRowColour("#A8A8A8"));
    m_remainLengthLabel->setTextAlignment(kit::TextAlignment::Right);
    m_remainLengthLabel->setBackgroundColor(kit::Color::clear());
    // Shows the full limit at first; from then on resizeContent writes the count, and later fills
    // of the row don't reset it.
    m_remainLengthLabel->setText(composerRowCount("还能输入%ld个字", static_cast<long>(kContentLimit)));
    m_contentPanel->addSubview(m_remainLengthLabel);
  }
  // The frame was set back to 110 above, so only a reload fits it to the text again, along with
  // the panel and the counter.
  if (isReload) resizeContent(*text);
  if (isNeedShowKeyboard) {
    // Focus is asked for on a later turn of the main run loop, after the current fill has
    // finished. The weak pointer lets a text view that is gone by then be skipped.
    std::weak_ptr<HomeworkTextView> weakText = text;
    kit::RunLoop::main().post([weakText] {
      if (auto t = weakText.lock()) t->becomeFirstResponder();
    });
  }
  m_originTextViewHeight = text->frame().size.height;
}

// --- The content length rule -------------------------------------------------------------------------

void HomeworkTableViewCell::resizeContent(kit::TextView& textView) {
  // Read before anything else, because replacing the text below can move the caret.
  const kit::TextRange selection = textView.selectedRange();
  // During Chinese input the marked text is still provisional. Cutting it would disturb the
  // composition, so both the cut and the count wait until it is confirmed; the height is still
  // fitted meanwhile.
  const bool composing = kit::TextInputMode::currentPrimaryLanguage() == "zh-Hans" && textView.hasMarkedText();
  if (!composing) {
    std::string cut = cutToContentLimit(textView.text());
    // The cut text is a prefix, so equal byte sizes mean nothing was removed and the text need not
    // be set again.
    if (cut.size() != textView.text().size()) textView.setText(cut);
    // Both sides become long before the subtraction; an unsigned difference would wrap if the text
    // were the longer one.
    const long left = static_cast<long>(kContentLimit) - static_cast<long>(kit::text::length(textView.text()));
    if (m_remainLengthLabel) m_remainLengthLabel->setText(composerRowCount("您可以输入%ld个字", left));
  }
  const std::size_t length = kit::text::length(textView.text());
  kit::TextRange kept = selection;
  // Brings the old selection back inside the text. With 10 units left, a caret at 12 moves to 10,
  // and a selection at 8 of length 5 shrinks to 2. The location is corrected first, so the
  // subtraction on the next line can't go below zero.
  if (kept.location > length) kept = {length, 0};
  if (kept.end() > length) kept.length = length - kept.location;
  textView.setSelectedRange(kept);
  const kit::Size measured = FontSizeUtil::sizeOfString(textView.text(), textView.font(),
                                                        static_cast<long>(composerRowWidth()));
  // Text measured at 60 gives 90 and is raised to the floor of 110. Text measured at 100 gives
  // 130, so the panel becomes 160 high and the counter moves to y 130.
  double height = measured.height + 30;
  if (height < 110) height = 110;
  kit::Rect frame = textView.frame();
  frame.size.height = height;
  textView.setFrame(frame);
  if (m_contentPanel) {
    kit::Rect panel = m_contentPanel->frame();
    panel.size.height = height + 30;
    m_contentPanel->setFrame(panel);
    if (m_remainLengthLabel) {
      kit::Rect counter = m_remainLengthLabel->frame();
      counter.origin.y = panel.size.height - 30;
      m_remainLengthLabel->setFrame(counter);
    }
  }
}

// --- Text view events --------------------------------------------------------------------------------

bool HomeworkTableViewCell::textViewShouldBeginEditing(kit::TextView&) {
  // The caption label is the placeholder here. It goes as soon as editing starts, even while the
  // text is empty.
  subjectType()->setHidden(true);
  return true;
}

void HomeworkTableViewCell::textViewDidBeginEditing(kit::TextView& view) {
  if (auto d = delegate.lock()) d->textViewDidBeginEditingDelegate(view);
}

void HomeworkTableViewCell::textViewDidEndEditing(kit::TextView& view) {
  // The placeholder returns only if nothing was written.
  if (view.text().empty()) subjectType()->setHidden(false);
  if (auto d = delegate.lock()) d->textViewDidEndEditingDelegate(view);
}

bool HomeworkTableViewCell::shouldChangeTextInRange(kit::TextView& view, kit::TextRange range,
                                                    const std::string& replacement) {
  // The Done key arrives as a lone newline. It closes the keyboard, tells the listeners of
  // kRestoreNotification, and is kept out of the text. A longer paste that contains newlines
  // doesn't match and passes.
  if (replacement == "\n") {
    view.resignFirstResponder();
    kit::NotificationCenter::defaultCenter().post(kRestoreNotification);
    return false;
  }
  // Refuses just a single space typed exactly at the limit. Other input is let in here and cut
  // afterwards by resizeContent.
  if (replacement == " " && range.location == kContentLimit) return false;
  return true;
}

void HomeworkTableViewCell::textViewDidChange(kit::TextView& view) {
  // Has to come first: the comparison below looks at the frame this call sets.
  resizeContent(view);
  // The paste flag exists only on HomeworkTextView; for another kind of text view the cast gives
  // null and the change counts as typed.
  auto* text = dynamic_cast<HomeworkTextView*>(&view);
  const bool pasted = text && text->isPasted();
  // Typing within the same line yields the same height, so the delegate is told to reload only
  // when the text gains or loses space.
  if (view.frame().size.height != m_originTextViewHeight) {
    m_originTextViewHeight = view.frame().size.height;
    // The lower edge of the panel within the cell. A text height of 130 gives 22 + 160 = 182.
    const double bottom = m_contentPanel ? m_contentPanel->frame().origin.y + m_contentPanel->frame().size.height : 0;
    if (auto d = delegate.lock()) d->reloadTable(bottom, pasted, view.selectedRange());
    // pasted implies that text is not null, so it can be used in this branch. The view is scrolled
    // to the top and the flag is used up.
    if (pasted) {
      view.setContentOffset(kit::Point{0, 0});
      text->setIsPasted(false);
    } else {
      // Asks for the focus again after the delegate's reload, since reloading a table can end the
      // editing.
      view.becomeFirstResponder();
    }
  } else if (text) {
    // Clears the flag after a paste that left the height alone, or the next keystroke would pass
    // for a paste.
    text->setIsPasted(false);
  }
}

// --- Voice rows ---------------------------------------------------------------------------------

long HomeworkTableViewCell::integerValue(const std::optional<std::string>& text) {
  // Reads the number at the start of the text and stops at the first other character: " 12s" gives
  // 12, "-3" gives -3, and "abc" or missing text gives 0.
  if (!text) return 0;
  std::size_t i = 0;
  while (i < text->size() && ((*text)[i] == ' ' || (*text)[i] == '\t' || (*text)[i] == '\n')) ++i;
  bool negative = false;
  if (i < text->size() && ((*text)[i] == '-' || (*text)[i] == '+')) negative = (*text)[i++] == '-';
  long value = 0;
  for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
    // Checked before the next digit is added, so the result is at most 1000000009 and fits even a
    // 32-bit long.
    if (value > 100000000L) break;  // far beyond any voice note
    value = value * 10 + ((*text)[i] - '0');
  }
  return negative ? -value : value;
}

std::shared_ptr<kit::Button> HomeworkTableViewCell::saveModelBtn() {
  // This button has a single role, so its handler is attached once on creation and the rows need
  // not replace it.
  if (!m_saveModelBtn) {
    m_saveModelBtn = std::make_shared<kit::Button>();
    m_saveModelBtn->setBackgroundImage(kit::Image::named("Voice_BackgroundView_Short"));
    m_saveModelBtn->setTitle("保存为模板");
    m_saveModelBtn->titleLabel()->setFont(kit::Font::boldSystem(16));
    m_saveModelBtn->setTitleColor(kit::Color::white(1));
    std::weak_ptr<HomeworkTableViewCell> weak =
        std::static_pointer_cast<HomeworkTableViewCell>(kit::shared_from(this));
    m_saveModelBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->saveModelBtnAction(static_cast<kit::Button&>(sender));
    });
    contentView()->addSubview(m_saveModelBtn);
  }
  return m_saveModelBtn;
}

std::shared_ptr<kit::View> HomeworkTableViewCell::voiceView() {
  // The container of the voice bubble. Hiding it also hides the parts placed inside it.
  if (!m_voiceView) {
    m_voiceView = std::make_shared<kit::View>();
    m_voiceView->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_voiceView);
  }
  return m_voiceView;
}

std::shared_ptr<kit::ImageView> HomeworkTableViewCell::voiceBackgroundView() {
  // Asked for before the other bubble parts in the voice rows, so that it is added first and lies
  // behind them.
  if (!m_voiceBackgroundView) {
    m_voiceBackgroundView = std::make_shared<kit::ImageView>(kit::Image::named("Voice_BackgroundView_Long"));
    voiceView()->addSubview(m_voiceBackgroundView);
  }
  return m_voiceBackgroundView;
}

std::shared_ptr<kit::ImageView> HomeworkTableViewCell::voiceImage() {
  if (!m_voiceImage) {
    m_voiceImage = std::make_shared<kit::ImageView>(kit::Image::named("Voice_Image"));
    voiceView()->addSubview(m_voiceImage);
  }
  return m_voiceImage;
}

std::shared_ptr<PlayAudioButton> HomeworkTableViewCell::playAudioBtn() {
  // What to play is not set here; a row passes a file path through setDirection or an address
  // through setDirectionWithUrl.
  if (!m_playAudioBtn) {
    m_playAudioBtn = std::make_shared<PlayAudioButton>();
    m_playAudioBtn->m_delegate = std::static_pointer_cast<HomeworkTableViewCell>(kit::shared_from(this));
    m_playAudioBtn->setBackgroundColor(kit::Color::clear());
    voiceView()->addSubview(m_playAudioBtn);
  }
  return m_playAudioBtn;
}

std::shared_ptr<kit::Button> HomeworkTableViewCell::timingCancelBtnView() {
  // A clear button without title or picture: it serves as a touch area over the date and caption
  // of a timed message.
  if (!m_timingCancelBtn) {
    m_timingCancelBtn = std::make_shared<kit::Button>();
    m_timingCancelBtn->setBackgroundColor(kit::Color::clear());
    std::weak_ptr<HomeworkTableViewCell> weak =
        std::static_pointer_cast<HomeworkTableViewCell>(kit::shared_from(this));
    m_timingCancelBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->timingCancelBtn(static_cast<kit::Button&>(sender));
    });
    contentView()->addSubview(m_timingCancelBtn);
  }
  return m_timingCancelBtn;
}

// Turns a button into the delete cross. Earlier handlers go first, because selectSubjectBtn() may
// still carry the subject choice or a previous delete.
void HomeworkTableViewCell::wireDeleteVoice(kit::Button& button) {
  button.removeActions(kit::controlEvent::TouchUpInside);
  std::weak_ptr<HomeworkTableViewCell> weak = std::static_pointer_cast<HomeworkTableViewCell>(kit::shared_from(this));
  button.addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
    if (auto self = weak.lock()) self->deleteRecordVoiceBtnAction(static_cast<kit::Button&>(sender));
  });
}

void HomeworkTableViewCell::creatVoiceCellItem(double rowHeight, const std::optional<std::string>& timingDateStr,
                                               const std::optional<std::string>& voiceTimeLength,
                                               const std::string& audioFilePath) {
  const double w = composerRowWidth();
  // A missing, unreadable or zero duration counts as no recording; the bubble and the duration are
  // then hidden.
  const bool noVoice = integerValue(voiceTimeLength) < 1;
  auto bubble = voiceView();
  bubble->setFrame(kit::Rect(15, 14.5, 140, 30));
  bubble->setHidden(noVoice);
  voiceBackgroundView()->setFrame(bubble->bounds());
  playAudioBtn()->setDirection(false, kit::Rect(0, 0, 140, 30), audioFilePath);
  auto remove = selectSubjectBtn();
  // The accessor puts the button in the cell's content view. Moving it into the bubble makes its
  // frame relative to the bubble and hides it along with it; the check avoids adding it again on
  // each refill.
  if (remove->superviewPtr() != bubble.get()) bubble->addSubview(remove);
  remove->setFrame(kit::Rect(110, 5, 20, 20));
  remove->setImage(kit::Image::named("Voice_Cancel_Image"));
  wireDeleteVoice(*remove);
  auto word = subjectType();
  if (word->superviewPtr() != bubble.get()) bubble->addSubview(word);
  word->setFrame(kit::Rect(20, 0, 40, 30));
  word->setBackgroundColor(kit::Color::clear());
  word->setText("语音");
  auto duration = recipientName();
  duration->setFrame(kit::Rect(167, 23.5, 100, 12));
  duration->setBackgroundColor(kit::Color::clear());
  duration->setText(voiceTimeLength.value_or("") + "s");
  // The duration stands beside the bubble, not in it, so it has to be hidden separately.
  duration->setHidden(noVoice);
  // This column hangs from the row's lower edge. In a row 120 high the button covers y 66 to 110,
  // the caption 49 to 60 and the date 33 to 46.
  saveModelBtn()->setFrame(kit::Rect(w - 148, rowHeight - 54, 132, 44));
  saveModelBtn()->setHidden(false);
  auto caption = recipientPersonsName();
  caption->setFrame(kit::Rect(w - 148, rowHeight - 71, 132, 11));
  caption->setTextAlignment(kit::TextAlignment::Center);
  caption->setFont(kit::Font::system(12));
  caption->setTextColor(composerRowColour("#A8A8A8"));
  caption->setBackgroundColor(kit::Color::clear());
  caption->setText("定时发送");
  // The caption makes sense only together with a date, so it is hidden without one; the date label
  // just gets an empty text.
  caption->setHidden(composerRowEmpty(timingDateStr));
  auto date = selectedSubject();
  date->setFrame(kit::Rect(w - 148, rowHeight - 87, 132, 13));
  date->setTextAlignment(kit::TextAlignment::Center);
  date->setFont(kit::Font::system(15));
  date->setTextColor(composerRowColour("#454545"));
  date->setBackgroundColor(kit::Color::clear());
  date->setText(timingDateStr.value_or(""));
  // Starts level with the date and reaches past the caption, so a tap on either cancels the
  // timing.
  timingCancelBtnView()->setFrame(kit::Rect(w - 148, rowHeight - 87, 132, 40));
}

void HomeworkTableViewCell::creatDetailVoiceCellItemNow(const MessageDetailHomeAndSchoolDTO* detail,
                                                        const kit::IndexPath& indexPath) {
  (void)indexPath;
  // Without a detail or a voice attachment the row is left exactly as it was.
  if (!detail || detail->msgAttachmentVoice.empty()) return;
  // Only the first voice attachment is shown.
  const MessageDetailMsgAttachmentHomeAndSchoolDTO& voice = detail->msgAttachmentVoice.front();
  const long seconds = integerValue(voice.voiceTime);
  auto bubble = voiceView();
  bubble->setFrame(kit::Rect(20, 5, 140, 30));
  bubble->setHidden(seconds < 1);
  voiceBackgroundView()->setFrame(bubble->bounds());
  const kit::Rect buttonFrame = voiceBackgroundView()->frame();
  // The address is handed to the player button only when it differs from the last one; refilling
  // the row with the same voice just places the button again.
  if (m_detailVoiceUrl != voice.attachmentUrl) {
    m_detailVoiceUrl = voice.attachmentUrl;
    playAudioBtn()->setDirectionWithUrl(false, buttonFrame, voice.attachmentUrl);
  } else {
    playAudioBtn()->setFrame(buttonFrame);
  }
  auto word = subjectType();
  if (word->superviewPtr() != bubble.get()) bubble->addSubview(word);
  word->setFrame(kit::Rect(10, 0, 40, 30));
  word->setText("语音");
  auto duration = recipientName();
  duration->setFrame(kit::Rect(180, 0, 100, 40));
  // Built from the parsed number, so "07" is shown as "7s", whereas the other voice rows show the
  // given text as it is.
  duration->setText(std::to_string(seconds) + "s");
  duration->setHidden(seconds < 1);
}

void HomeworkTableViewCell::creatDetailVoiceCellItem(const std::optional<std::string>& voiceTime) {
  auto bubble = voiceView();
  bubble->setFrame(kit::Rect(20, 5, 140, 30));
  voiceBackgroundView()->setFrame(bubble->bounds());
  // Here the play button is the plain addRecipientBtn(), whose tap goes to the cell's delegate,
  // and not the PlayAudioButton that is given its own source.
  auto play = addRecipientBtn();
  if (play->superviewPtr() != bubble.get()) bubble->addSubview(play);
  play->setFrame(bubble->bounds());
  // Removes the add-person picture the accessor gave the button; the bubble's background shows
  // through instead.
  play->setImage(nullptr);
  play->setBackgroundColor(kit::Color::clear());
  // Drops a recipient-choice handler or an earlier play handler, so one tap asks for playback
  // once.
  play->removeActions(kit::controlEvent::TouchUpInside);
  std::weak_ptr<HomeworkTableViewCell> weak = std::static_pointer_cast<HomeworkTableViewCell>(kit::shared_from(this));
  play->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
    if (auto self = weak.lock()) self->palyRecordVoiceBtnAction(static_cast<kit::Button&>(sender));
  });
  auto remove = selectSubjectBtn();
  if (remove->superviewPtr() != bubble.get()) bubble->addSubview(remove);
  remove->setFrame(kit::Rect(110, 5, 20, 20));
  remove->setImage(kit::Image::named("Voice_Cancel_Image"));
  wireDeleteVoice(*remove);
  auto word = subjectType();
  if (word->superviewPtr() != bubble.get()) bubble->addSubview(word);
  word->setFrame(kit::Rect(10, 0, 40, 30));
  word->setText("语音");
  voiceImage()->setFrame(kit::Rect(50, 5, 20, 20));
  auto duration = recipientName();
  duration->setFrame(kit::Rect(180, 0, 100, 40));
  duration->setText(voiceTime.value_or("") + "s");
}

// --- Button actions ----------------------------------------------------------------------------------

void HomeworkTableViewCell::addRecipientBtnAction(kit::Button& button) {
  // The delegate is locked for the length of the call; if it is already gone the tap does nothing.
  // The five handlers below work the same way.
  if (auto d = delegate.lock()) d->addRecipientBtnActionDelegate(button);
}
void HomeworkTableViewCell::selectSubjectBtnAction(kit::Button& button) {
  if (auto d = delegate.lock()) d->selectSubjectBtnActionDelegate(button);
}
void HomeworkTableViewCell::saveModelBtnAction(kit::Button& button) {
  if (auto d = delegate.lock()) d->saveModelBtnActionDelegate(button);
}
void HomeworkTableViewCell::deleteRecordVoiceBtnAction(kit::Button& button) {
  if (auto d = delegate.lock()) d->deleteRecordVoiceBtnActionDelegate(button);
}
void HomeworkTableViewCell::palyRecordVoiceBtnAction(kit::Button& button) {
  if (auto d = delegate.lock()) d->palyRecordVoiceBtnActionDelegate(button);
}
// The tap handler, despite its name; the button itself comes from timingCancelBtnView().
void HomeworkTableViewCell::timingCancelBtn(kit::Button& button) {
  if (auto d = delegate.lock()) d->timingCancelBtnDelegate(button);
}

}  // namespace hl
