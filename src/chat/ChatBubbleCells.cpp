/*
 * Sizes a bubble from its content, text or picture, and places it beside the avatar that the base
 * row has just positioned. Received bubbles start at a fixed 60 points from the left, while own
 * ones are computed back from the screen's right edge, so their left side moves with the content
 * and the failed icon and spinner are placed from it. The text and picture rows show the send
 * state when filled and again through setMessageStatus(), which relies on the frames of the last
 * fill. Gestures end in the weak delegate of each row type and are dropped once it is gone.
 */
#include "chat/ChatBubbleCells.h"

#include <filesystem>

#include "kit/foundation/Paths.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Image.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "store/LocalImageHelper.h"
#include "store/SafeFileName.h"
#include "ui/FontSizeUtil.h"
#include "ui/NSStringString.h"

namespace hl {

// --- Text ----------------------------------------------------------------------------------------

void ChatTextTableViewCell::build() {
  // Has to come first: it creates the avatar, icon and spinner that the fill uses, and the bubble
  // added afterwards lies in front of them.
  ChatBaseTableViewCell::build();
  m_bubble = std::make_shared<kit::ImageView>();
  m_bubble->setUserInteractionEnabled(true);
  m_text = std::make_shared<RichTextView>();
  m_text->setFont(kit::Font::system(16));
  m_text->setBackgroundColor(kit::Color::clear());
  m_text->setLineSpacing(0);
  std::weak_ptr<View> weak = weak_from_this();
  // The text view gets its own recognizer besides the row's from the base; both reach the same
  // override, so a press beside the bubble is reported as well. The pointer is weak because the
  // row owns the text view and, through it, this closure.
  m_text->addGestureRecognizer(std::make_shared<kit::LongPressGestureRecognizer>([weak](kit::GestureRecognizer& press) {
    if (auto cell = weak.lock()) std::static_pointer_cast<ChatTextTableViewCell>(cell)->handleLongPress(press);
  }));
  m_bubble->addSubview(m_text);
  addSubview(m_bubble);
}

kit::Size ChatTextTableViewCell::getSizeWithContent(const std::string& text) {
  kit::Size size = FontSizeUtil::sizeOfString(text, kit::Font::system(16), static_cast<long>(kTextWidth));
  // Short texts are widened so the bubble keeps a minimum body: a text measured 20 wide counts as
  // 60, and its bubble becomes 85 wide.
  if (size.width <= kMinTextWidth) size.width = kMinTextWidth;
  return size;
}

void ChatTextTableViewCell::setValueDataWithMsg(ADTChatMessage& msg) {
  m_text->setText({});
  ChatBaseTableViewCell::setValueDataWithMsg(msg);
  m_text->setText(msg.m_strShiftedMsg);
  const kit::Size s = getSizeWithContent(msg.m_strShiftedMsg);
  const double width = kit::Screen::mainBounds().width();
  const bool own = msg.m_isFromSelf == 1;
  // The received bubble's tail takes the first points of its left side: the text starts
  // past it, as far into the body as a sent text starts into its own. The text is laid
  // out as wide as it was measured, so its lines break where the measure broke them:
  // wider, a long word would take fewer lines than the bubble was made for and leave
  // an empty band below them.
  m_text->setFrame({own ? 8.0 : 8.0 + kReceivedBubbleTail, 5, s.width, s.height});
  if (!own) {
    m_bubble->setImage(bubbleImage(false, 13));
    // In a group chat the bubble starts below the sender's name, otherwise level with the avatar.
    const double top = msg.m_chatType == 1 ? nameBottom() : m_headView()->frame().y();
    m_bubble->setFrame({60, top, s.width + 25, s.height + 10});
    m_sendFailedIcon()->setHidden(true);
  } else {
    m_bubble->setImage(bubbleImage(true, 13));
    // The right edge is always width - 45, exactly where the own avatar begins. On a screen 320
    // wide a text of 100 gives x = 150 and a width of 125, ending at 275.
    m_bubble->setFrame({width - s.width - 70, m_headView()->frame().y(), s.width + 25, s.height + 10});
    const double left = m_bubble->frame().x();
    // The icon is 20 wide and starts 22 left of the bubble, which leaves a gap of 2.
    m_sendFailedIcon()->setFrame({left - 22, nameBottom() + 3, 20, 20});
    m_sendFailedIcon()->setHidden(msg.m_messageStatus != ADTChatMessage::kStatusFailed);
  }
  if (own && msg.m_messageStatus == ADTChatMessage::kStatusSending) {
    m_sendFailedIcon()->setHidden(true);
    showSpinnerAt({m_bubble->frame().x() - 22, nameBottom() + 5, 10, 10});
  } else {
    // Also needed for received messages, since a reused row may still be spinning for an earlier
    // own one.
    stopSpinner();
  }
}

void ChatTextTableViewCell::reSendSucceed() { m_sendFailedIcon()->setHidden(true); }

// Call it after a fill, because the spinner is placed from the bubble's current frame. The spinner
// is stopped first and restarted only for the sending state, so changes can come in any order.
// Nothing is written to the database here, unlike in sendFailed().
void ChatTextTableViewCell::setMessageStatus(int status) {
  m_message.m_messageStatus = status;
  if (m_message.m_isFromSelf != 1) return;
  stopSpinner();
  m_sendFailedIcon()->setHidden(status != ADTChatMessage::kStatusFailed);
  if (status == ADTChatMessage::kStatusSending) showSpinnerAt({m_bubble->frame().x() - 22, nameBottom() + 5, 10, 10});
}

// Replaces the base row's copy menu: the press goes to the delegate, which gets the row itself.
void ChatTextTableViewCell::handleLongPress(kit::GestureRecognizer& recognizer) {
  if (recognizer.state() != kit::GestureState::Began) return;
  if (auto delegate = m_textDelegate.lock()) delegate->ChatTextTableViewCellLongPressed(*this);
}

// --- Picture -------------------------------------------------------------------------------------

void ChatPictureTableViewCell::build() {
  ChatBaseTableViewCell::build();
  m_bubble = std::make_shared<kit::ImageView>();
  m_bubble->setUserInteractionEnabled(true);
  m_picture = ReceivedImageview::create({0, 0, 40, 40});
  m_picture->setDelegate(std::static_pointer_cast<ChatPictureTableViewCell>(shared_from_this()));
  m_picture->setUserInteractionEnabled(true);
  m_picture->setCornerRadius(5);
  m_picture->setClipsToBounds(true);
  m_picture->setBorderColor(kit::Color::clear());
  m_picture->setBorderWidth(1);
  m_bubble->addSubview(m_picture);
  addSubview(m_bubble);
}

void ChatPictureTableViewCell::setValueDataWithMsg(ADTChatMessage& msg) {
  ChatBaseTableViewCell::setValueDataWithMsg(msg);
  // A reused row never shows the previous message's picture.
  m_picture->setImage(nullptr);
  m_picture->m_origianPicturePath.clear();
  // Stays hidden until the file is known to exist, so a row without its picture shows no empty
  // bubble.
  m_bubble->setHidden(true);

  // A slash in the media path is what tells an uploaded picture's address from a bare local file
  // name.
  const bool remote = msg.m_strMediaPath.find('/') != std::string::npos;
  const std::string localPath = localPicturePath(msg);
  m_picture->m_strImageUrl = remote ? msg.m_strMediaPath : localPath;

  // The bubble takes its size from this image. If the file yields none, the placeholder's size is
  // used, and 0 by 0 if that is missing too.
  kit::ImagePtr measured = LocalImageHelper::getImageWithPath(localPath);
  if (!measured) measured = kit::Image::named(kFailImage);
  const kit::Size p = measured ? measured->size() : kit::Size{0, 0};

  const bool own = msg.m_isFromSelf == 1;
  std::error_code error;
  // The error_code overload reports a failed lookup as false instead of throwing. Leaving here
  // keeps the bubble hidden and skips the layout below.
  if (!std::filesystem::is_regular_file(localPath, error)) {
    stopSpinner();
    return;
  }
  m_bubble->setHidden(false);
  m_picture->setContentMode(kit::ContentMode::ScaleAspectFit);
  m_picture->setImage(kit::Image::fromFile(localPath));
  m_picture->m_origianPicturePath = localPath;
  m_picture->isLocationSnap = false;

  const double width = kit::Screen::mainBounds().width();
  if (!own) {
    m_bubble->setImage(bubbleImage(false, 17));
    const double top = msg.m_chatType == 1 ? nameBottom() : m_headView()->frame().y();
    // A picture of 100 by 80 gives a bubble of 108 by 81. The picture starts 7.5 in, which leaves
    // half a point at the right, top and bottom.
    m_bubble->setFrame({60, top, p.width + 8, p.height + 1});
    m_picture->setNewFrame({7.5, 0.5, p.width, p.height});
    m_sendFailedIcon()->setHidden(true);
    stopSpinner();
    return;
  }
  m_bubble->setImage(bubbleImage(true, 13));
  // The bubble ends at width - 55, 10 short of the avatar. For a picture of 100 by 80 it is 120 by
  // 90 and the view inside is 112 by 89, which leaves 7.5 free at the right, the mirror of a
  // received picture. The view is larger than the picture, so aspect fit scales it within.
  m_bubble->setFrame({width - p.width - 75, m_headView()->frame().y(), p.width + 20, p.height + 10});
  m_picture->setNewFrame({0.5, 0.5, p.width + 12, p.height + 9});
  const double left = m_bubble->frame().x();
  m_sendFailedIcon()->setFrame({left - 22, nameBottom() + 3, 20, 20});
  if (msg.m_messageStatus == ADTChatMessage::kStatusSending) {
    m_sendFailedIcon()->setHidden(true);
    showSpinnerAt({left - 22, nameBottom() + 35, 10, 10});
    // Returns before stopSpinner() below, which would end the spinner just started.
    return;
  }
  stopSpinner();
  if (msg.m_messageStatus == ADTChatMessage::kStatusFailed) m_sendFailedIcon()->setHidden(false);
  if (msg.m_messageStatus == ADTChatMessage::kStatusRead) m_sendFailedIcon()->setHidden(true);
}

// For media path "a/b.jpg" and body "p1.jpg" the file is p1.jpg in the upload folder; for media
// path "p2.jpg" it is p2.jpg. The name comes out of the message, so it goes through
// safePathComponent() before it is joined to the folder.
std::string ChatPictureTableViewCell::localPicturePath(const ADTChatMessage& msg) {
  const bool remote = msg.m_strMediaPath.find('/') != std::string::npos;
  const std::string fileName = files::safePathComponent(remote ? msg.m_strMessageBody : msg.m_strMediaPath);
  return kit::paths::join(kit::paths::join(kit::paths::documents(), "upload"), fileName);
}

void ChatPictureTableViewCell::reSendSucceed() { m_sendFailedIcon()->setHidden(true); }

void ChatPictureTableViewCell::setMessageStatus(int status) {
  stopSpinner();
  // The base row's clickFailedIcon() reads this status, so it has to change together with the
  // icon.
  m_message.m_messageStatus = status;
  if (status == ADTChatMessage::kStatusFailed) m_sendFailedIcon()->setHidden(false);
  if (status == ADTChatMessage::kStatusRead) m_sendFailedIcon()->setHidden(true);
}

// Both copies change together: the image view's address and the row's message. With a slash now in
// the media path, localPicturePath() for that message goes by the body instead. The picture on
// show is not reloaded.
void ChatPictureTableViewCell::updatePicUrl(const std::string& url) {
  m_picture->m_strImageUrl = url;
  m_message.m_strMediaPath = url;
}

// This and the three methods below pass the image view's events on to the row's own delegate,
// adding the row where the receiver needs to know which message is meant.
void ChatPictureTableViewCell::longPressedInReceivedImageview() {
  if (auto delegate = m_pictureDelegate.lock()) delegate->ChatPictureTableViewCellLongPressed(*this);
}

void ChatPictureTableViewCell::onSeeCurrentImageIdBigPic(const std::string& url) {
  if (auto delegate = m_pictureDelegate.lock()) delegate->onSeeCurrentImageIdBigPic(url);
}

void ChatPictureTableViewCell::hideKeyboard() {
  if (auto delegate = m_pictureDelegate.lock()) delegate->hideKeyBoard();
}

void ChatPictureTableViewCell::OnWatchFullScreenMap() {
  if (auto delegate = m_pictureDelegate.lock()) delegate->OnWatchFullScreenMap(*this);
}

// --- Answer (no screen makes it) -----------------------------------------------------------------

void ChatAnswerAtTableViewCell::build() {
  ChatBaseTableViewCell::build();
  m_bubble = std::make_shared<kit::ImageView>();
  m_bubble->setUserInteractionEnabled(true);
  m_label = std::make_shared<kit::Label>();
  // Must stay the font that getSizeWithContent() measures with, or the text no longer fits the
  // frame made for it.
  m_label->setFont(kit::Font::system(16));
  m_label->setNumberOfLines(0);
  m_bubble->addSubview(m_label);
  std::weak_ptr<View> weak = weak_from_this();
  m_bubble->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& tap) {
    if (tap.state() != kit::GestureState::Ended) return;
    if (auto cell = weak.lock()) std::static_pointer_cast<ChatAnswerAtTableViewCell>(cell)->bubbleTapped();
  }));
  addSubview(m_bubble);
}

void ChatAnswerAtTableViewCell::setValueDataWithMsg(ADTChatMessage& msg) {
  ChatBaseTableViewCell::setValueDataWithMsg(msg);
  const kit::Size s = ChatTextTableViewCell::getSizeWithContent(msg.m_strShiftedMsg);
  m_label->setText(msg.m_strShiftedMsg);
  // The label has 15 points above it, and the bubble's extra 30 in height leaves the same 15
  // below.
  m_label->setFrame({8, 15, s.width, s.height});
  if (msg.m_isFromSelf != 1) {
    m_bubble->setImage(bubbleImage(false, 17));
    const double top = msg.m_chatType == 1 ? nameBottom() : m_headView()->frame().y();
    m_bubble->setFrame({60, top, s.width + 10, s.height + 30});
  } else {
    m_bubble->setImage(bubbleImage(true, 13));
    m_bubble->setFrame({kit::Screen::mainBounds().width() - s.width - 70, m_headView()->frame().y(), s.width + 18,
                        s.height + 30});
  }
  m_sendFailedIcon()->setHidden(true);
}

// The id comes from the copy stored by the last fill; a message without one is reported with an
// empty string.
void ChatAnswerAtTableViewCell::bubbleTapped() {
  if (auto delegate = m_answerDelegate.lock()) delegate->onSeeInfo(m_message.m_msgid.value_or(""));
}

}  // namespace hl
