/*
 * Lays out the composing page and its picture slot, then carries events both ways. Going out, a
 * tap on the picture button reaches the slot, which reports to the page, and the page hands this
 * and the voice slot's reports on to its own delegate. Coming in, updatePic and updateAudio post
 * their values to the main run loop, where the slots take them over. Pages are made through
 * create(), since build() registers the page as its parts' delegate and needs a shared owner for
 * that.
 */
#include "chat/SendMsgView.h"

#include "kit/foundation/RunLoop.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl {

// --- The picture slot ----------------------------------------------------------------------------

CircleUploadPicView::CircleUploadPicView(const kit::Rect& frame) : kit::View(frame) {
  m_button = std::make_shared<kit::Button>(kit::Rect(20, 10, 40, 40));
  m_button->setImage(kit::Image::named("camera"));
  addSubview(m_button);
}

// The path is kept whether or not its file gives an image; clickBtn chooses its branch by this
// path, not by the image on the button.
void CircleUploadPicView::updatePath(const std::optional<std::string>& path) {
  m_picture = path;
  kit::ImagePtr shown = path ? kit::Image::fromFile(*path) : nullptr;
  m_button->setImage(shown ? shown : kit::Image::named("camera"));
}

void CircleUploadPicView::clickBtn() {
  if (!m_picture) {
    if (auto delegate = m_delegate.lock()) delegate->OnSelectPic();
    return;
  }
  // Held weakly, so an alert left open does not keep a removed slot alive.
  std::weak_ptr<kit::View> weak = weak_from_this();
  auto alert = std::make_shared<kit::AlertView>(kDeleteTitle, "", std::weak_ptr<kit::AlertViewDelegate>{}, "取消",
                                                std::vector<std::string>{"删除"});
  alert->setCompletion([weak](kit::AlertView&, int index) {
    auto slot = std::static_pointer_cast<CircleUploadPicView>(weak.lock());
    // Index 1 is "删除", the single title after "取消"; any other index leaves the picture in place.
    if (!slot || index != 1) return;
    // The slot is emptied before the delegate hears of it, so a delegate that looks at the slot
    // already finds no path.
    slot->updatePath(std::nullopt);
    if (auto delegate = slot->m_delegate.lock()) delegate->OnDeleteCurrentPicPath();
  });
  alert->show();
}

// --- The composing page --------------------------------------------------------------------------

std::shared_ptr<SendMsgView> SendMsgView::create(const kit::Rect& frame) {
  auto view = std::make_shared<SendMsgView>(frame);
  // Kept out of the constructor because shared_from_this() works only once a shared_ptr owns the
  // page.
  view->build();
  return view;
}

SendMsgView::SendMsgView(const kit::Rect& frame) : kit::View(frame) {}

void SendMsgView::build() {
  auto self = std::static_pointer_cast<SendMsgView>(shared_from_this());
  // The box follows the screen, not the page, so it is as tall on every page that
  // holds it.
  const kit::Rect screen = kit::Screen::mainBounds();
  const double width = screen.width();
  const double height = screen.height();
  // On a 320 by 568 screen the box is 300 by 368 at (10, 10). The text view is then 210 by 268 at
  // (50, 35) inside it and ends at y 303, where the picture slot and the voice slot begin; the
  // send button starts below the box at y 378.
  auto background = std::make_shared<kit::ImageView>(kit::Rect(10, 10, width - 20, height - 200));
  background->setImage(kit::Image::named("inputBg"));
  background->setUserInteractionEnabled(true);
  addSubview(background);

  const kit::Rect box = background->bounds();
  m_text = std::make_shared<kit::TextView>(kit::Rect(50, 35, box.width() - 90, box.height() - 100));
  // The placeholder is ordinary text in the view, so contentOfWritten() returns it until editing
  // begins.
  m_text->setText(kPlaceholder);
  m_text->setReturnKeyType(kit::ReturnKeyType::Done);
  m_text->setEditable(true);
  m_text->setBackgroundColor(kit::Color::clear());
  m_text->setFont(kit::Font::system(18));
  m_text->setTextColor(kit::Color::white(0.5));
  m_text->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(self));
  background->addSubview(m_text);

  const kit::Rect text = m_text->frame();
  m_picture = std::make_shared<CircleUploadPicView>(kit::Rect(50, text.maxY(), text.width() / 2, 60));
  m_picture->setM_delegate(std::static_pointer_cast<CircleUploadPicViewDelegate>(self));
  // The slot owns the button and the button owns this action; a strong pointer here would close a
  // cycle and the slot would never be freed.
  std::weak_ptr<CircleUploadPicView> slot = m_picture;
  m_picture->button()->addAction(kit::controlEvent::TouchUpInside, [slot](kit::Control&) {
    if (auto picture = slot.lock()) picture->clickBtn();
  });
  background->addSubview(m_picture);
  auto line = std::make_shared<kit::View>(kit::Rect(m_picture->frame().maxX() - 5, m_picture->frame().y(), 1, 58));
  line->setBackgroundColor(kit::Color::white(0.5));
  background->addSubview(line);
  m_voice = std::make_shared<CircleUploadAudioView>(
      kit::Rect(text.width() / 2 + 50, text.maxY(), text.maxY() - 15, 60));
  m_voice->setDelegate(std::static_pointer_cast<CircleUploadAudioViewDelegate>(self));
  background->addSubview(m_voice);

  m_send = std::make_shared<kit::Button>(kit::Rect(30, background->frame().maxY(), 260, 60));
  m_send->setBackgroundImage(kit::Image::named("Bgetsend"));
  // Weak for the same reason: the page owns the send button.
  std::weak_ptr<SendMsgView> weak = self;
  m_send->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    auto page = weak.lock();
    if (!page) return;
    if (auto delegate = page->m_delegate.lock()) delegate->OnSendAllMsg();
  });
  addSubview(m_send);
}

std::string SendMsgView::contentOfWritten() const { return m_text->text(); }

void SendMsgView::updatePic(const std::optional<std::string>& path) {
  std::weak_ptr<SendMsgView> weak = std::static_pointer_cast<SendMsgView>(shared_from_this());
  // The path is captured by value because the caller's string may be gone when the block runs. The
  // slot changes in that later block, not when this call returns.
  kit::RunLoop::main().post([weak, path] {
    if (auto page = weak.lock()) page->m_picture->updatePath(path);
  });
}

void SendMsgView::updateAudio(const std::optional<std::string>& path, std::int32_t seconds) {
  std::weak_ptr<SendMsgView> weak = std::static_pointer_cast<SendMsgView>(shared_from_this());
  kit::RunLoop::main().post([weak, path, seconds] {
    auto page = weak.lock();
    if (!page) return;
    page->m_voice->setAudioDuration(seconds);
    page->m_voice->setAudioPath(path);
    // Called last, once both the duration and the path are in place; clearInput keeps to this too.
    page->m_voice->refresh();
  });
}

// Works at once, unlike the two posted updates, so an update still waiting in the run loop is
// applied after the clearing.
void SendMsgView::clearInput() {
  // The box becomes truly empty; the placeholder does not come back, and contentOfWritten()
  // returns an empty string.
  m_text->setText("");
  m_picture->updatePath(std::nullopt);
  m_voice->setAudioPath(std::nullopt);
  m_voice->setAudioDuration(0);
  m_voice->refresh();
}

void SendMsgView::hideKeyBoard() { m_text->resignFirstResponder(); }

void SendMsgView::textViewDidBeginEditing(kit::TextView& view) {
  // A plain comparison of texts: anything else already written is kept when editing starts again.
  if (view.text() == kPlaceholder) view.setText("");
}

bool SendMsgView::shouldChangeTextInRange(kit::TextView& view, kit::TextRange range, const std::string& replacement) {
  (void)range;
  // A line break closes the keyboard and stays in the text.
  if (replacement == "\n") view.resignFirstResponder();
  return true;
}

// From here down the page relays its parts' reports unchanged; with the delegate gone they are
// dropped.
void SendMsgView::OnDeleteCurrentPicPath() {
  if (auto delegate = m_delegate.lock()) delegate->OnDeleteCurrentPicPath();
}
void SendMsgView::OnSelectPic() {
  if (auto delegate = m_delegate.lock()) delegate->OnSelectPic();
}
void SendMsgView::startRecord() {
  if (auto delegate = m_delegate.lock()) delegate->startRecord();
}
void SendMsgView::cancenRecord() {
  if (auto delegate = m_delegate.lock()) delegate->cancenRecord();
}
void SendMsgView::endRecordAndSend(const void* msg) {
  if (auto delegate = m_delegate.lock()) delegate->endRecordAndSend(msg);
}
void SendMsgView::deleteFilePath() {
  if (auto delegate = m_delegate.lock()) delegate->deleteFilePath();
}
void SendMsgView::setAudioRecprdingTipViewStateIn(bool state) {
  if (auto delegate = m_delegate.lock()) delegate->setAudioRecprdingTipViewStateIn(state);
}

}  // namespace hl
