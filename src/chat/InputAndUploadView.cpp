/*
 * Builds the chat input bar in three layouts, the panel for choosing a photo or the camera, and a
 * recording tip overlay. Typed text is mirrored into the shared InputContentInChatViewManger, and
 * the send button reads from that buffer and not from the field. Button touches end in calls to
 * the delegate, with hold-to-talk mapped to starting, sending or cancelling a recording. The bar
 * and the panel must be made through their create functions, because build takes weak references
 * to the object and these work only once a shared_ptr owns it.
 */
#include "chat/InputAndUploadView.h"

#include <algorithm>

#include "chat/InputContentInChatViewManger.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "ui/NSStringString.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

const kit::Color kInputBarGrey = kit::Color::white(0.6);

// Cuts spaces, tabs and line breaks from both ends. For "  hi\n" the first kept index is 2 and the
// last is 3, so substr(2, 2) gives "hi"; blank text gives an empty string.
std::string inputBarTrimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// --- The bar -------------------------------------------------------------------------------------

std::shared_ptr<InputAndUploadView> InputAndUploadView::create(const kit::Rect& frame) {
  auto bar = std::make_shared<InputAndUploadView>(frame);
  bar->build(Layout::Chat);
  return bar;
}

std::shared_ptr<InputAndUploadView> InputAndUploadView::createInputTextAndAudio(const kit::Rect& frame) {
  auto bar = std::make_shared<InputAndUploadView>(frame);
  bar->build(Layout::InputTextAndAudio);
  return bar;
}

std::shared_ptr<InputAndUploadView> InputAndUploadView::createOnlyInputText(const kit::Rect& frame) {
  auto bar = std::make_shared<InputAndUploadView>(frame);
  bar->build(Layout::OnlyInputText);
  return bar;
}

InputAndUploadView::InputAndUploadView(const kit::Rect& frame) : kit::View(frame) {}

// Creates the subviews for one layout. Buttons that a layout lacks stay null, so the methods
// shared by the layouts test m_voice and m_picture before using them.
void InputAndUploadView::build(Layout layout) {
  const double width = kit::Screen::mainBounds().width();
  const double h = frame().height();
  setBackgroundColor(kit::Color::rgb255(235, 236, 238));
  setUserInteractionEnabled(true);
  setCornerRadius(0);
  setBorderWidth(0.5);
  setBorderColor(kInputBarGrey);
  // The closures below are stored in the bar's own subviews, so a strong reference would form a
  // cycle and keep the bar alive for good.
  std::weak_ptr<View> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<InputAndUploadView>(weak.lock()); };

  // The widths leave room for the send button. On a 320-point screen the chat window spans 80 to
  // 260 and the other two 42 to 260, so the send button takes 265 to 315 in each layout.
  kit::Rect window{80, 10, width - 140, 43};
  if (layout == Layout::InputTextAndAudio) window = {42, 10, width - 102, 43};
  if (layout == Layout::OnlyInputText) window = {4 + 30 + 8, 10, width - 102, 43};
  m_window = std::make_shared<ChatBgScrollerView>(window);
  m_window->setShowsVerticalScrollIndicator(false);
  m_window->setBackgroundColor(kit::Color::clear());
  m_window->setCornerRadius(5);
  m_window->setClipsToBounds(true);
  m_window->setBorderWidth(0.5);
  m_window->setBorderColor(kInputBarGrey);
  addSubview(m_window);

  // The field starts as a 20-point line (43 - 23) inside the window; updateLayout changes this
  // frame as the text grows.
  m_field = std::make_shared<kit::RichTextInput>(kit::Rect{3, 12.5, window.width() - 6, window.height() - 23});
  m_field->setBackgroundColor(kit::Color::rgb255(238, 238, 238));
  m_field->setTextColor(kit::Color::black());
  m_field->setFont(kit::Font::system(18));
  m_field->setEditable(true);
  m_field->setLineSpacing(1);
  m_field->setDelegate(std::static_pointer_cast<InputAndUploadView>(shared_from_this()));
  m_field->onTouchBegan = [self] {
    if (auto bar = self()) bar->fieldTouched();
  };
  m_window->addSubview(m_field);

  m_send = std::make_shared<kit::Button>(kit::Rect{window.maxX() + 5, window.y(), 50, 43});
  m_send->setBackgroundColor(kit::Color::clear());
  m_send->setBackgroundImage(kit::Image::named("wk_button_fs"));
  m_send->setTitle(layout == Layout::OnlyInputText ? "评论" : kSendTitle);
  m_send->titleLabel()->setFont(kit::Font::system(14));
  m_send->setTitleColor(kit::Color::rgb255(0, 121, 254));
  m_send->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    if (auto bar = self()) bar->sendBtnClicked();
  });
  addSubview(m_send);

  if (layout != Layout::OnlyInputText) {
    m_voice = std::make_shared<kit::Button>(kit::Rect{8, (h - 30) / 2, 30, 30});
    m_voice->setBackgroundColor(kit::Color::clear());
    m_voice->setBackgroundImage(kit::Image::named("ic_voice"));
    m_voice->setBackgroundImage(kit::Image::named("ic_menu"), kit::controlState::Selected);
    m_voice->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
      if (auto bar = self()) bar->audioBtnClicked();
    });
    addSubview(m_voice);
  }
  if (layout == Layout::Chat) {
    // The position is taken from the voice button, so that one must exist first. It ends at 38,
    // which puts this button at 42 to 72, just left of the window at 80.
    m_picture = std::make_shared<kit::Button>(kit::Rect{m_voice->frame().maxX() + 4, (h - 30) / 2, 30, 30});
    m_picture->setBackgroundImage(kit::Image::named("ic_more"));
    m_picture->setBackgroundImage(kit::Image::named("ic_more"), kit::controlState::Selected);
  } else if (layout == Layout::OnlyInputText) {
    m_picture = std::make_shared<kit::Button>(kit::Rect{4, (h - 30) / 2 - 5, 30, 30});
    m_picture->setBackgroundImage(kit::Image::named("more_face"));
  }
  if (m_picture) {
    m_picture->setBackgroundColor(kit::Color::clear());
    m_picture->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
      if (auto bar = self()) bar->picBtnClicked();
    });
    addSubview(m_picture);
  }

  // This button takes the window's place in voice mode. Shifted by 20, it reaches 15 points into
  // the send button, which is hidden in that mode.
  m_speak = std::make_shared<kit::Button>(kit::Rect{window.x() + 20, window.y(), window.width(), window.height()});
  m_speak->setBackgroundColor(kit::Color::clear());
  m_speak->setCornerRadius(4);
  m_speak->setBorderWidth(0.5);
  m_speak->setBorderColor(kInputBarGrey);
  m_speak->setHidden(true);
  auto speakLabel = std::make_shared<kit::Label>(m_speak->bounds());
  speakLabel->setText(kSpeakTitle);
  speakLabel->setBackgroundColor(kit::Color::clear());
  speakLabel->setTextAlignment(kit::TextAlignment::Center);
  speakLabel->setTextColor(kit::Color::black());
  speakLabel->setFont(kit::Font::system(14));
  // The label covers the whole button, so it must not take touches, or the hold actions would not
  // get them.
  speakLabel->setUserInteractionEnabled(false);
  m_speak->addSubview(speakLabel);
  addSubview(m_speak);
  addHoldToTalkActions();
}

bool InputAndUploadView::audioBtnState() const { return m_voice && m_voice->isSelected(); }

// Sets the voice mode from outside. Unlike audioBtnClicked it does not tell the delegate, so a
// delegate can call it without being called back.
void InputAndUploadView::setAudioBtnState(bool selected) {
  if (m_voice) m_voice->setSelected(selected);
  m_speak->setHidden(!selected);
  m_field->setHidden(selected);
  m_send->setHidden(selected);
}

bool InputAndUploadView::pictureBtnState() const { return m_picture && m_picture->isSelected(); }

void InputAndUploadView::setPicBtnSeletedStatus(bool selected) {
  if (m_picture) m_picture->setSelected(selected);
}

// Swaps the text controls for the hold-to-talk button or back, without changing the voice button's
// selected state.
void InputAndUploadView::setSendBtnIsHidden(bool hidden) {
  m_send->setHidden(hidden);
  m_window->setHidden(hidden);
  m_field->setHidden(hidden);
  m_speak->setHidden(!hidden);
}

void InputAndUploadView::addHoldToTalkActions() {
  // A non-empty list means the actions are already attached; without this test a second enable
  // would start and send each recording twice.
  if (!m_holdActions.empty()) return;
  std::weak_ptr<View> weak = weak_from_this();
  auto wire = [&](unsigned event, std::function<void(InputAndUploadView&, kit::Control&)> action) {
    // The returned ids are kept because removing an action later needs them.
    m_holdActions.push_back(m_speak->addAction(event, [weak, action](kit::Control& control) {
      if (auto bar = std::static_pointer_cast<InputAndUploadView>(weak.lock())) action(*bar, control);
    }));
  };
  // One press starts recording on touch down and ends in one of two ways: released inside it is
  // sent, released outside it is cancelled. Dragging out and back in between only switches the
  // tip.
  wire(kit::controlEvent::TouchDown, [](InputAndUploadView& bar, kit::Control&) {
    if (auto d = bar.m_delegate()) d->startRecord();
  });
  wire(kit::controlEvent::TouchDragExit, [](InputAndUploadView& bar, kit::Control&) {
    // True means the finger has left the button, where letting go would cancel.
    if (auto d = bar.m_delegate()) d->setAudioRecprdingTipViewStateIn(true);
  });
  wire(kit::controlEvent::TouchDragEnter, [](InputAndUploadView& bar, kit::Control&) {
    if (auto d = bar.m_delegate()) d->setAudioRecprdingTipViewStateIn(false);
  });
  wire(kit::controlEvent::TouchUpInside, [](InputAndUploadView& bar, kit::Control& control) {
    control.setHighlighted(!control.isHighlighted());
    if (auto d = bar.m_delegate()) d->endRecordAndSend(nullptr);
  });
  wire(kit::controlEvent::TouchUpOutside, [](InputAndUploadView& bar, kit::Control&) {
    if (auto d = bar.m_delegate()) d->cancenRecord();
  });
}

void InputAndUploadView::disEnableTouchInAudioBtn() {
  for (auto id : m_holdActions) m_speak->removeAction(id);
  // Clearing the ids matters as much as removing the actions: addHoldToTalkActions does nothing
  // while the list is not empty.
  m_holdActions.clear();
}

void InputAndUploadView::enablelickTouchInAudioBtn() { addHoldToTalkActions(); }

void InputAndUploadView::hideKeyboard() { m_field->resignFirstResponder(); }

void InputAndUploadView::showKeyboard() { m_field->becomeFirstResponder(); }

void InputAndUploadView::setInputText(const std::string& text) { m_field->setText(text); }

// The window is resized first because the field is derived from it: 240 - 6 = 234 wide and 43 - 3
// = 40 high.
void InputAndUploadView::setDymanicInputType() {
  m_window->setFrame({20, 10, 240, 43});
  m_field->setFrame({3, 1.5, m_window->frame().width() - 6, m_window->frame().height() - 3});
  if (m_voice) m_voice->setHidden(true);
  if (m_picture) m_picture->setHidden(true);
}

// Runs only from the voice button's own action, so m_voice is set here. The views are switched
// before the delegate is told the new state.
void InputAndUploadView::audioBtnClicked() {
  const bool selected = !m_voice->isSelected();
  m_voice->setSelected(selected);
  m_speak->setHidden(!selected);
  m_send->setHidden(selected);
  m_field->setHidden(selected);
  m_window->setHidden(selected);
  if (auto d = m_delegate()) d->setUploadAudioBtnWithState(selected);
}

// Flips the button and passes the new state on. It is reached only through the picture button's
// action, so m_picture needs no null test.
void InputAndUploadView::picBtnClicked() {
  const bool selected = !m_picture->isSelected();
  m_picture->setSelected(selected);
  m_window->setHidden(false);
  m_field->setHidden(false);
  if (auto d = m_delegate()) d->setUploadPicBtnWithState(selected);
}

void InputAndUploadView::sendBtnClicked() {
  auto& buffer = InputContentInChatViewManger::sharedInstance();
  // This trimmed copy is taken before the buffer is cleared further down; an unset buffer counts
  // as empty text.
  const std::string text = inputBarTrimmed(buffer.getFinalSendString().value_or(""));
  if (auto d = m_delegate(); d && d->takesComments()) {
    if (text.empty()) {
      // A blank comment shows the tip 50 points above the bar for a second and returns early, so
      // the field and the buffer keep what was typed.
      PubllicMaskViewHelper::showTipViewWith(std::string(kEmptyTip), frame().y() - 50, 1);
      return;
    }
    d->uploadComment(text);
    m_field->setText({});
  }
  m_field->setCaretAtLastTouch();
  buffer.clearInputConten();
  // The layout comes last so that it measures the field and the emoji count after they have been
  // cleared.
  updateLayout();
}

// Counts the non-zero bytes of the UTF-16 units, so text in wider scripts weighs more. "a"
// (0x0061) counts 1 and "中" (0x4E2D) counts 2, while a unit with a zero low byte such as 0x4E00
// counts 1.
int InputAndUploadView::convertToLength(const std::string& text) {
  int units = 0;
  for (char16_t c : kit::text::toUtf16(text)) units += ((c & 0xFF) != 0) + ((c >> 8) != 0);
  return units;
}

// Fits the field and the scroll area to the content. Above kGrowthUnits, counting text and emojis
// together, the field grows and scrolls; otherwise it returns to its one-line place.
void InputAndUploadView::updateLayout() {
  const kit::Size window = m_window->frame().size;
  const kit::Size fits = m_field->sizeThatFits(window);
  // The window height is the lower bound, so with a 43-point window this is at least 68.
  const double grown = std::max(fits.height, window.height) + 25;
  const int units = convertToLength(m_field->text()) + InputContentInChatViewManger::sharedInstance().lengthOfEmoji();
  kit::Rect field = m_field->frame();
  if (units > kGrowthUnits) {
    // The field moves up once only: from 12.5 it goes to 1.5, and on the next call 1.5 - 11 is
    // negative, so it stays there.
    if (field.y() - 11 >= 0) field.origin.y -= 11;
    field.size.height = grown;
    m_field->setFrame(field);
    m_window->setContentSize({field.width(), grown + 5});
    // Must follow setContentSize, since the caret may lie in the part of the content that was just
    // added.
    m_window->scrollRectToVisible(m_field->caretRect(), true);
  } else {
    // Sets the whole frame again, which also undoes the upward shift made while the text was long.
    m_field->setFrame({3, 12.5, window.width - 6, window.height - 11});
    m_window->setContentSize({m_field->frame().width(), grown});
  }
}

bool InputAndUploadView::shouldChangeTextInRange(kit::TextView& view, kit::TextRange range,
                                                 const std::string& replacement) {
  auto& buffer = InputContentInChatViewManger::sharedInstance();
  // An empty replacement is a deletion. The buffer has to drop the emojis in the range and move
  // its insert index along, or it would no longer match the field; deletions are allowed at any
  // length.
  if (replacement.empty()) {
    buffer.deleteEmojisWith(static_cast<int>(range.location), static_cast<int>(range.length));
    buffer.refreshInsertIndexOfEmodeWith(static_cast<int>(range.location), static_cast<int>(range.length));
    return true;
  }
  return buffer.lengthOfEmoji() + static_cast<int>(kit::text::length(view.text())) <= kMaxLength;
}

void InputAndUploadView::textViewDidChange(kit::TextView& view) {
  // Send reads the buffer, so each change of the field has to be copied there.
  InputContentInChatViewManger::sharedInstance().setCurrentWordContent(view.text());
  updateLayout();
}

// Brings the normal keyboard back when the field is touched. If the emoji input is showing, the
// field first gives up focus and the delegate's flag is cleared; then the custom input view is
// dropped before focus is taken again.
void InputAndUploadView::fieldTouched() {
  if (auto d = m_delegate(); d && d->isInputEmjiing()) {
    m_field->resignFirstResponder();
    d->setInputFlagToNo();
  }
  m_field->setInputView(nullptr);
  m_field->becomeFirstResponder();
}

// --- The file panel ------------------------------------------------------------------------------

std::shared_ptr<ButtonInSelectFileView> ButtonInSelectFileView::create(const kit::Rect& frame,
                                                                       const std::string& imageName) {
  auto button = std::make_shared<ButtonInSelectFileView>(frame);
  button->m_image = std::make_shared<kit::ImageView>(kit::Rect{5, 5, 43, 43});
  button->m_image->setImage(kit::Image::named(imageName));
  button->m_image->setUserInteractionEnabled(true);
  // The image belongs to the button and holds this recognizer, so the closure keeps only a weak
  // reference to avoid a cycle.
  std::weak_ptr<View> weak = button->weak_from_this();
  button->m_image->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& tap) {
    // The recognizer may report other states too; acting on the end alone gives one call for each
    // tap.
    if (tap.state() != kit::GestureState::Ended) return;
    if (auto self = weak.lock()) std::static_pointer_cast<ButtonInSelectFileView>(self)->imageTapped();
  }));
  button->addSubview(button->m_image);
  // A touch on the button outside the image only flips its selected state; the delegate hears of
  // taps on the image alone.
  button->addAction(kit::controlEvent::TouchUpInside, [](kit::Control& control) {
    control.setSelected(!control.isSelected());
  });
  return button;
}

ButtonInSelectFileView::ButtonInSelectFileView(const kit::Rect& frame) : kit::Button(frame) {
  setUserInteractionEnabled(true);
  setBackgroundColor(kit::Color::clear());
  // Without the image the button simply has no highlighted background, as stretchable must not be
  // called on null.
  if (auto highlight = kit::Image::named("ic_cache_pic")) {
    setBackgroundImage(highlight->stretchable(2, 2), kit::controlState::Highlighted);
  }
}

void ButtonInSelectFileView::imageTapped() {
  if (m_delegate) m_delegate->clickedBtn(*this);
}

std::shared_ptr<SelectFileView> SelectFileView::create(const kit::Rect& frame) {
  auto panel = std::make_shared<SelectFileView>(frame);
  panel->build();
  return panel;
}

SelectFileView::SelectFileView(const kit::Rect& frame) : kit::View(frame) {}

void SelectFileView::build() {
  setBackgroundColor(kit::Color::whiteColor());
  const double width = kit::Screen::mainBounds().width();
  // Two 50-point buttons leave three equal gaps. At a width of 320 each gap is about 73.3, with
  // the photo button at 73.3 and the camera at 196.7.
  const double space = (width - 100) / 3;
  auto make = [&](const kit::Rect& frame, const char* image, int tag, const char* title) {
    auto button = ButtonInSelectFileView::create(frame, image);
    button->setTag(tag);
    button->setDelegate(this);
    // The title starts at 53, below the 50-point button, so it would vanish if the button clipped
    // its subviews.
    auto label = std::make_shared<kit::Label>(kit::Rect{0, 53, frame.width(), 20});
    label->setText(title);
    label->setBackgroundColor(kit::Color::clear());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTextColor(kit::Color::black());
    label->setFont(kit::Font::system(14));
    button->addSubview(label);
    addSubview(button);
    return button;
  };
  m_photos = make({space, 5, 50, 50}, "photos", 2, "照片");
  m_camera = make({width - space - 50, 5, 50, 50}, "camera", 1, "拍照");
}

// Flashes the button by flipping its selected state and flipping it back after 0.1 seconds, then
// runs the action at 0.3 seconds, when the flash is over.
void SelectFileView::clickedBtn(ButtonInSelectFileView& button) {
  button.setSelected(!button.isSelected());
  std::weak_ptr<View> weakButton = button.weak_from_this();
  kit::RunLoop::main().after(0.1, [weakButton] {
    if (auto b = std::static_pointer_cast<kit::Button>(weakButton.lock())) b->setSelected(!b->isSelected());
  });
  std::weak_ptr<View> weak = weak_from_this();
  // The tag is copied so that the delayed action does not depend on the button still being there;
  // if the panel itself is gone, nothing runs.
  const int tag = button.tag();
  kit::RunLoop::main().after(0.3, [weak, tag] {
    if (auto self = std::static_pointer_cast<SelectFileView>(weak.lock())) self->runAction(tag);
  });
}

void SelectFileView::runAction(int tag) {
  // The delegate is looked up when the delay ends, so one that has been released in the meantime
  // is skipped.
  auto delegate = m_delegate.lock();
  if (!delegate) return;
  // build gives out only the tags 1 and 2; the cases 0 and 3 serve buttons carrying those tags,
  // and other values are ignored.
  switch (tag) {
    case 0: delegate->selectEmotionBtn(); break;
    case 1: delegate->selectTakePhotoBtn(); break;
    case 2: delegate->selectPhotoBtn(); break;
    case 3: delegate->selectLocationBtn(); break;
    default: break;
  }
}

// --- The unused overlay --------------------------------------------------------------------------

IMRecordTipView::IMRecordTipView(const kit::Rect& frame) : kit::ImageView(frame) {
  setImage(kit::Image::named("record_bg"));
  setAlpha(0.7);
  m_icon = std::make_shared<kit::ImageView>(kit::Rect{(frame.width() - 72) / 2, 25, 72, 120});
  m_text = std::make_shared<kit::Label>(kit::Rect{0, frame.height() - 30, frame.width(), 20});
  m_text->setTextColor(kit::Color::whiteColor());
  m_text->setFont(kit::Font::system(15));
  m_text->setTextAlignment(kit::TextAlignment::Center);
  m_text->setBackgroundColor(kit::Color::clear());
  addSubview(m_icon);
  addSubview(m_text);
  // Must come after both subviews exist, because it sets the icon and the text on them.
  setWhiteState();
}

// Sets icon, text and colour together, as setWhiteState does, so each state fully replaces the
// other in any order of calls.
void IMRecordTipView::setRedState() {
  m_icon->setImage(kit::Image::named("voicesearch_nonetwork"));
  m_text->setText(kRedText);
  m_text->setTextColor(kit::Color::rgba(1, 0, 0));
}

void IMRecordTipView::setWhiteState() {
  m_icon->setImage(kit::Image::named("record_animate_1"));
  m_text->setText(kWhiteText);
  m_text->setTextColor(kit::Color::whiteColor());
}

// Changes the icon alone and leaves the text as it is. The index becomes part of the image name: 1
// gives "record_animate_1", the picture setWhiteState also shows.
void IMRecordTipView::setVolumeIndex(long index) {
  m_icon->setImage(kit::Image::named("record_animate_" + std::to_string(index)));
}

}  // namespace hl
