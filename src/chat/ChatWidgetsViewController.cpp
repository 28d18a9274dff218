/*
 * Puts several chat widgets on one screen: an input field, a button that opens a picture viewer, a
 * recording tip, an answer cell and an emoji keyboard. The keyboard reports a chosen emoji to this
 * controller, which inserts it into the field and then records it in the shared input buffer.
 * Field and buffer have to change together, so the buffer is written only after the insertion has
 * succeeded.
 */
#include "chat/ChatWidgetsViewController.h"

#include "chat/ExpanedImageView.h"
#include "chat/InputContentInChatViewManger.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace hl {

void ChatWidgetsViewController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(kit::Color::whiteColor());
  const double width = kit::Screen::mainBounds().width();
  // The button's action is kept inside this controller's own view, so a strong pointer there would
  // keep the controller alive for good. shared_from_this needs a controller already owned by a
  // shared_ptr.
  std::weak_ptr<ChatWidgetsViewController> weak =
      std::static_pointer_cast<ChatWidgetsViewController>(shared_from_this());

  m_field = std::make_shared<kit::RichTextInput>(kit::Rect{10, 74, width - 20, 40});
  m_field->setFont(kit::Font::system(18));
  m_field->setBackgroundColor(kit::Color::rgb255(238, 238, 238));
  root->addSubview(m_field);

  auto viewer = std::make_shared<kit::Button>(kit::Rect{10, 124, 140, 30});
  viewer->setTitle("ExpanedImageView");
  viewer->setTitleColor(kit::Color::rgb255(0, 121, 254));
  viewer->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->openViewer();
  });
  root->addSubview(viewer);

  auto tip = std::make_shared<IMRecordTipView>(kit::Rect{width - 150, 124, 140, 140});
  root->addSubview(tip);

  m_answer = ChatBaseTableViewCell::create<ChatAnswerAtTableViewCell>("ANSWER_CELL");
  m_answer->setFrame({0, 270, width, 70});
  ADTChatMessage answer;
  answer.m_strShiftedMsg = "ChatAnswerAtTableViewCell";
  answer.m_strTime = "2015-03-07 09:05:00";
  m_answer->setValueDataWithMsg(answer);
  root->addSubview(m_answer);

  // Placed 216 points above the bottom from the view's height at loading; it is not moved here if
  // that height changes later.
  m_keyboard = std::make_shared<SelectEmojiScrollerView>(
      kit::Rect{0, root->bounds().height() - 216, width, 216});
  m_keyboard->setDelegate(weak);
  root->addSubview(m_keyboard);
}

void ChatWidgetsViewController::selectedOriEmoji(const std::string& picture, const std::string& code, int index) {
  auto& buffer = InputContentInChatViewManger::sharedInstance();
  // The buffer can refuse an emoji, and then neither the field nor the buffer is touched.
  if (!buffer.canInsertEmoji(code)) return;
  if (!m_field->isFirstResponder()) m_field->becomeFirstResponder();
  if (!m_field->insertImage(kit::Image::named(picture), {18, 18})) return;
  // Read from the field after the insertion, so the buffer's text already includes the new emoji.
  buffer.setCurrentWordContent(m_field->text());
  ADTInsertEmojiCellNode node;
  node.m_oriEmo = picture;
  node.m_tranEmo = code;
  node.m_selectedEmojiIndex = index;
  // The length of the whole text after the insertion, not the cursor's position.
  node.m_insertIndex = static_cast<int>(kit::text::length(m_field->text()));
  buffer.insertEmojiNode(node);
}

void ChatWidgetsViewController::openViewer() {
  auto window = kit::Application::shared().keyWindow();
  // Without a key window there is nowhere to show the viewer, so the tap does nothing.
  if (!window) return;
  const kit::Rect screen = kit::Screen::mainBounds();
  // Leaves the top 20 points free: on a 320 × 568 screen the viewer is 320 × 548.
  auto shown = ExpanedImageView::create({0, 20, screen.width(), screen.height() - 20});
  window->addSubview(shown);
  shown->setImage(kit::Image::named("guide_page_one_image@2x.jpg"));
}

}  // namespace hl
