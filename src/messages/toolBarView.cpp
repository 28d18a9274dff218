/*
 * Builds a bar of equal item cells with a send cell at the right end, and turns touches on it into
 * delegate calls. Item taps and send go to m_delegate; the press-and-drag events of the second
 * item, which drive voice recording, go to m_voiceDelegate. Those voice events can be switched on
 * and off while the item's ordinary tap stays wired. Delegates are locked at each call, so an
 * event with no living delegate does nothing.
 */
#include "messages/toolBarView.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace hl {
namespace {

constexpr double kToolBarNameHeight = 13;
constexpr double kToolBarNameBottom = 16;   // the name's top is H − 16
constexpr double kToolBarButtonCut = 13;    // the button is H − 13 high
constexpr double kToolBarSendIconSide = 28;

std::shared_ptr<kit::Label> toolBarNameLabel(double width, double height, const std::string& text,
                                             const kit::Color& colour) {
  auto label = std::make_shared<kit::Label>(kit::Rect(0, height - kToolBarNameBottom, width, kToolBarNameHeight));
  label->setTextColor(colour);
  label->setFont(kit::Font::system(10));
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setText(text);
  return label;
}

// A bar button whose name, drawn in the strip under it, takes the button's touches:
// a finger on "定时" means the timing button as much as one on its picture.
class toolBarNamedButton : public kit::Button {
 public:
  using kit::Button::Button;
  // Extends the touch area down by the height cut from the button. In a bar 49 high the button is
  // 36 high, and 36 + 13 covers the full 49, name included.
  bool pointInside(kit::Point point) const override {
    kit::Rect area = bounds();
    area.size.height += kToolBarButtonCut;
    return area.contains(point);
  }
};

std::shared_ptr<kit::ImageView> toolBarFillImage(const kit::Rect& bounds, const char* name) {
  auto image = std::make_shared<kit::ImageView>(bounds);
  image->setImage(kit::Image::named(name));
  image->setContentMode(kit::ContentMode::ScaleToFill);
  return image;
}

}  // namespace

toolBarView::toolBarView() = default;
toolBarView::toolBarView(const kit::Rect& frame) : kit::View(frame) {}

// Lays out from the current bounds, item count, names and images, so these must be set first. It
// adds views without removing earlier ones; a second call would stack another set on top.
void toolBarView::creatToolBarViewItem() {
  const double barWidth = bounds().size.width;
  const double height = bounds().size.height;
  const double sendWidth = sendWidthFor(kit::Screen::mainBounds().size.width);
  const int n = m_number;
  // The items share what the send cell leaves: a bar 320 wide with a send cell of 60 and four
  // items gives 65 each. With no items the division is skipped and only the send cell is drawn.
  const double cellWidth = n > 0 ? (barWidth - sendWidth) / n : 0;
  // The bar owns the buttons through its subviews and the buttons own their actions, so a strong
  // pointer in an action would keep the bar alive for good.
  std::weak_ptr<toolBarView> weak = kit::shared_from(this);

  for (int i = 0; i < n; ++i) {
    auto cell = std::make_shared<kit::View>(kit::Rect(i * cellWidth, 0, cellWidth, height));
    cell->addSubview(toolBarFillImage(cell->bounds(), "sendSMSBg_2.png"));
    std::shared_ptr<kit::Button> button =
        std::make_shared<toolBarNamedButton>(kit::Rect(0, 0, cellWidth, height - kToolBarButtonCut));
    // The tag is the item's index from 0, and it is what the delegate receives on a tap.
    button->setTag(i);
    // The image and name lists may be shorter than the item count; an item past their end gets no
    // picture or an empty name.
    if (static_cast<std::size_t>(i) < m_images.size()) button->setImage(m_images[i]);
    if (static_cast<std::size_t>(i) < m_selectedImages.size() && m_selectedImages[i]) {
      button->setImage(m_selectedImages[i], kit::controlState::Selected);
    }
    button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->toolBarBtnAction(sender);
    });
    // Index 1 is the voice item, and its recording events are on from the start. With fewer than
    // two items m_toolBarBtn is not set here.
    if (i == 1) {
      m_toolBarBtn = button;
      enableTouchInAudioBtn();
    }
    cell->addSubview(button);
    cell->addSubview(toolBarNameLabel(cellWidth, height,
                                      static_cast<std::size_t>(i) < m_names.size() ? m_names[i] : std::string(),
                                      kit::Color::rgb255(0x5C, 0x5C, 0x5C)));
    addSubview(cell);
  }

  auto send = std::make_shared<kit::View>(kit::Rect(barWidth - sendWidth, 0, sendWidth, height));
  send->addSubview(toolBarFillImage(send->bounds(), "sendSMSBg.png"));
  send->addSubview(toolBarNameLabel(sendWidth, height, "发送", kit::Color::white(1)));
  auto icon = std::make_shared<kit::ImageView>(
      kit::Rect((sendWidth - kToolBarSendIconSide) / 2, 5, kToolBarSendIconSide, kToolBarSendIconSide));
  icon->setImage(kit::Image::named("sendSMS_btn.png"));
  send->addSubview(icon);
  m_sendButton = std::make_shared<kit::Button>(send->bounds());
  // Send fires as the finger lands, while the items wait for it to lift inside them.
  m_sendButton->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->sendSMS();
  });
  // Added last so that it lies over the icon and the name and the whole cell reacts.
  send->addSubview(m_sendButton);
  addSubview(send);
}

void toolBarView::toolBarBtnAction(kit::Control& button) {
  if (auto d = m_delegate.lock()) d->toolBarBtnActionDelegate(button.tag());
}

void toolBarView::sendSMS() {
  if (auto d = m_delegate.lock()) d->sendBtnClicked();
}

void toolBarView::startRecord() {
  if (auto d = m_voiceDelegate.lock()) d->startRecord();
}

// Called when the finger slides off the voice button: passes true, and showWhiteTipView passes
// false when it slides back on.
void toolBarView::showRedTipView() {
  if (auto d = m_voiceDelegate.lock()) d->setAudioRecprdingTipViewStateIn(true);
}

void toolBarView::showWhiteTipView() {
  if (auto d = m_voiceDelegate.lock()) d->setAudioRecprdingTipViewStateIn(false);
}

void toolBarView::cancelRecord() {
  if (auto d = m_voiceDelegate.lock()) d->cancenRecord();
}

void toolBarView::endRecord(kit::Button& button) {
  button.setHighlighted(!button.isHighlighted());
  if (auto d = m_voiceDelegate.lock()) d->endRecordAndSend(nullptr);
}

// Removes just the actions recorded in m_voiceActions. The tap action is not among them, so the
// item still reports index 1. Emptying the list is what lets enableTouchInAudioBtn wire again.
void toolBarView::disEnableTouchInAudioBtn() {
  if (!m_toolBarBtn) return;
  for (kit::Control::ActionId id : m_voiceActions) m_toolBarBtn->removeAction(id);
  m_voiceActions.clear();
}

void toolBarView::enableTouchInAudioBtn() {
  // A non-empty list means the events are already wired; adding them twice would call startRecord
  // twice for one press.
  if (!m_toolBarBtn || !m_voiceActions.empty()) return;
  std::weak_ptr<toolBarView> weak = kit::shared_from(this);
  // The reference captures serve only during this method; each stored action holds its own copies
  // of the weak pointer and the method pointer.
  auto wire = [&](unsigned event, void (toolBarView::*method)()) {
    m_voiceActions.push_back(m_toolBarBtn->addAction(event, [weak, method](kit::Control&) {
      if (auto self = weak.lock()) ((*self).*method)();
    }));
  };
  // Press, slide off and release outside gives startRecord, showRedTipView, cancelRecord. A
  // release inside is not wired here; it arrives as the item's ordinary tap.
  wire(kit::controlEvent::TouchDown, &toolBarView::startRecord);
  wire(kit::controlEvent::TouchDragEnter, &toolBarView::showWhiteTipView);
  wire(kit::controlEvent::TouchDragExit, &toolBarView::showRedTipView);
  wire(kit::controlEvent::TouchUpOutside, &toolBarView::cancelRecord);
}

}  // namespace hl
