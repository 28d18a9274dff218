/*
 * Lets a teacher write to a class group, or a parent to the class's creator, with text, a picture
 * and a voice note sent in one go. The chosen class and the user's role fill a template record;
 * the picker and the recorder fill a picture and a voice slot. Sending points the messaging bridge
 * at the recipient's conversation, sends one message per filled part and stores each with its
 * outcome. The earlier conversation is put back when the screen disappears. Teachers also get tabs
 * and a history page read from the local store.
 */
#include "chat/AskQuestionViewController.h"

#include <cmath>
#include <filesystem>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "media/RecordTipView.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/FontSizeUtil.h"
#include "ui/LocalTimeUtil.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

// Empty, non-numeric and out-of-range texts give 0. std::stoll stops at the first character that
// is no digit, so "12a" gives 12.
std::int64_t groupSendChildId(const std::string& text) {
  try {
    return text.empty() ? 0 : std::stoll(text);
  } catch (const std::exception&) {
    return 0;
  }
}

void groupSendStyleTab(kit::Button& tab, bool selected) {
  tab.setBackgroundColor(selected ? kit::Color::rgb255(141, 199, 216) : kit::Color::rgb255(248, 247, 242));
  tab.setTitleColor(selected ? kit::Color::black() : kit::Color::white(0.5));
}

}  // namespace

// --- Creation and life cycle ---------------------------------------------------------------------

AskQuestionViewController::~AskQuestionViewController() {
  // The bridge is shared and outlives the screen. Releasing here as well covers a screen destroyed
  // without viewWillDisappear.
  IMServerManager::sharedInstance().releaseIMDelegate(this);
}

// Must run again whenever m_currentGroup changes, and only after m_teacher is known, because the
// role decides both the chat type and the recipient.
void AskQuestionViewController::fillRecord() {
  m_record.m_chatType = m_teacher ? ADTChatMessage::kChatGroup : ADTChatMessage::kChatSingle;
  m_record.m_groupId = m_currentGroup.m_strGroupId;
  m_record.m_childId = groupSendChildId(m_currentGroup.m_strChildId);
  // A parent writes to the class's creator, by the creator's chat id.
  const std::string to =
      m_teacher ? m_currentGroup.m_strGroupId : ADTChatMessage::chatIdForUser(m_currentGroup.m_strCreaterId);
  // For a teacher this is the group's own id; for a parent with creator "77" it is "1062_77".
  m_record.m_chatId = to;
  m_record.m_oppositeChaterId = to;
  m_record.m_isFromSelf = 1;
  m_record.m_strOppositeSideName = m_currentGroup.m_strCreaterName;
}

void AskQuestionViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  // The role has to be read before fillRecord and the layout below, which both depend on it.
  m_teacher = LoginUserUtil::isTeacher();
  fillRecord();
  const kit::Rect screen = kit::Screen::mainBounds();
  const double width = screen.width();
  const double height = screen.height();
  m_recordView = std::make_shared<RecordTipView>(kit::Rect(80, height / 2 - 100, width - 160, 100));

  double top = kBarHeight;
  if (m_teacher) {
    setTitle(kTitle);
    buildTeacherTabs(kBarHeight + 20);
    // The tabs start 20 below the bar and are 30 high, so the teacher's pages begin at kBarHeight
    // + 50. m_leftTab exists only after buildTeacherTabs.
    top = m_leftTab->frame().maxY();
  } else {
    buildClassButton();
  }

  m_pager = std::make_shared<kit::ScrollView>(kit::Rect(0, top, width, height - top));
  m_pager->setPagingEnabled(true);
  // Swiping is off, so the page can't drift away from the tab shown as selected; switchClicked
  // moves the offset instead.
  m_pager->setScrollEnabled(false);
  m_pager->setContentSize({2 * width, m_pager->frame().height()});
  view()->addSubview(m_pager);

  // Needs a screen already owned by a shared_ptr; in a constructor shared_from_this would throw.
  auto self = std::static_pointer_cast<AskQuestionViewController>(shared_from_this());
  m_compose = SendMsgView::create({0, 0, width, m_pager->frame().height()});
  m_compose->setM_delegate(std::static_pointer_cast<SendMsgViewDelegate>(self));
  m_pager->addSubview(m_compose);

  // From system version 7 on, the history page is 20 points shorter than the pager.
  const double pageHeight = m_pager->frame().height() - (kit::Device::systemVersionNumber() >= 7.0 ? 20 : 0);
  m_history = ChatMainView::createWithGroup({width, 0, width, pageHeight}, m_currentGroup);
  m_history->setBackgroundColor(kit::Color::clear());
  m_pager->addSubview(m_history);
}

void AskQuestionViewController::buildTeacherTabs(double top) {
  auto self = std::static_pointer_cast<AskQuestionViewController>(shared_from_this());
  std::weak_ptr<AskQuestionViewController> weak = self;
  auto tab = [&](double x, const char* title, bool selected) {
    auto button = std::make_shared<kit::Button>(kit::Rect(x, top, 120, 30));
    button->setTitle(title);
    groupSendStyleTab(*button, selected);
    // The screen owns the button, and the button owns this closure. A strong pointer here would
    // close a cycle and keep the screen alive.
    button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
      if (auto screen = weak.lock()) screen->switchClicked(static_cast<kit::Button&>(control));
    });
    view()->addSubview(button);
    return button;
  };
  m_leftTab = tab(40, kComposeTab, true);
  m_rightTab = tab(160, kHistoryTab, false);
}

void AskQuestionViewController::buildClassButton() {
  // Old views are taken out first, so a repeated call doesn't stack a second button and arrow on
  // the bar.
  if (m_classButton) m_classButton->removeFromSuperview();
  if (m_arrow) m_arrow->removeFromSuperview();
  const double width = kit::Screen::mainBounds().width();
  const kit::Size size = FontSizeUtil::sizeOfString(m_currentGroup.m_strGroupName, kit::Font::system(20), 200);
  // Centred across the screen and within a height of 64: on a width of 320 a name measuring 80 by
  // 24 lands at x 120, y 20, and the arrow follows at x 202.
  m_classButton = std::make_shared<kit::Button>(
      kit::Rect((width - size.width) / 2, (64 - size.height) / 2, size.width, size.height));
  m_classButton->setTitle(m_currentGroup.m_strGroupName);
  m_classButton->titleLabel()->setFont(kit::Font::system(20));
  m_classButton->setTitleColor(kit::Color::black());
  m_classButton->setBackgroundColor(kit::Color::clear());
  std::weak_ptr<AskQuestionViewController> weak =
      std::static_pointer_cast<AskQuestionViewController>(shared_from_this());
  m_classButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->chooseClass();
  });
  m_arrow = std::make_shared<kit::ImageView>(kit::Rect(m_classButton->frame().maxX() + 2, 15, 15, 13));
  m_arrow->setImage(kit::Image::named("class_arrow"));
  // The class button takes the place of the title, so the title text is blanked.
  if (titleLabel()) titleLabel()->setText("");
  navigationBG->addSubview(m_classButton);
  navigationBG->addSubview(m_arrow);
}

void AskQuestionViewController::viewWillAppear(bool animated) {
  TabbarBaseViewController::viewWillAppear(animated);
  // Recording levels come through the bridge.
  IMServerManager::sharedInstance().setIMDelegate(
      std::static_pointer_cast<AskQuestionViewController>(shared_from_this()));
}

void AskQuestionViewController::viewWillDisappear(bool animated) {
  TabbarBaseViewController::viewWillDisappear(animated);
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.releaseIMDelegate(this);
  // Set only if something was sent from here. Clearing it after the restore keeps a later
  // disappearance from putting back an outdated conversation.
  if (m_previousConversation) {
    bridge.setConversation(*m_previousConversation);
    m_previousConversation.reset();
  }
}

void AskQuestionViewController::touchesBegan(const kit::Touch& touch) {
  TabbarBaseViewController::touchesBegan(touch);
  if (m_compose) m_compose->hideKeyBoard();
}

// --- Tabs and the class choice ---------------------------------------------------------------------

void AskQuestionViewController::switchClicked(kit::Button& sender) {
  m_compose->hideKeyBoard();
  // The page is chosen by the button's title, so a tab whose title no longer equals kComposeTab
  // would open the history.
  const bool compose = sender.title() == kComposeTab;
  const double width = kit::Screen::mainBounds().width();
  std::weak_ptr<kit::ScrollView> pager = m_pager;
  kit::View::animate(0.3, [pager, compose, width] {
    if (auto shown = pager.lock()) shown->setContentOffset({compose ? 0 : width, 0});
  });
  if (!compose) {
    // Serves only as the search key for the query, with the group id in both id fields.
    ADTChatMessage group;
    group.m_chatId = m_currentGroup.m_strGroupId;
    group.m_groupId = m_currentGroup.m_strGroupId;
    // Read from the store at each switch, so messages stored since the last visit appear. A query
    // without a result shows an empty list.
    m_history->setSourceDataAndRefreshView(
        sqliteADO::queryAllMessagesWithChatMsg(group).value_or(std::vector<ADTChatMessage>{}));
  }
  if (m_leftTab) groupSendStyleTab(*m_leftTab, compose);
  if (m_rightTab) groupSendStyleTab(*m_rightTab, !compose);
}

void AskQuestionViewController::chooseClass() {
  std::vector<ADTIMGroup> groups = sqliteADO::queryAllGroupFromDB();
  auto sheet = std::make_shared<kit::ActionSheet>("");
  // Class buttons are added first, so a button's index is also its position in the list; with
  // three classes they are 0 to 2 and the closing button is 3.
  for (const ADTIMGroup& group : groups) sheet->addButtonWithTitle(group.m_strGroupName);
  sheet->setCancelButtonIndex(sheet->addButtonWithTitle("关闭"));
  std::weak_ptr<AskQuestionViewController> weak =
      std::static_pointer_cast<AskQuestionViewController>(shared_from_this());
  // The list moves into the closure, so the index still refers to the classes on the sheet even if
  // the group table changes while it is open.
  sheet->setCompletion([weak, groups = std::move(groups)](kit::ActionSheet& shown, int index) {
    auto screen = weak.lock();
    if (!screen || index == shown.cancelButtonIndex() || index < 0 ||
        static_cast<std::size_t>(index) >= groups.size()) {
      return;
    }
    screen->selectClass(groups[static_cast<std::size_t>(index)]);
  });
  sheet->showInView(view());
}

void AskQuestionViewController::selectClass(const ADTIMGroup& group) {
  if (m_classButton) m_classButton->setTitle(group.m_strGroupName);
  m_currentGroup = group;
  // Without this the next message would still go to the class chosen before.
  fillRecord();
}

// --- Sending -------------------------------------------------------------------------------------

bool AskQuestionViewController::sendOne(std::int32_t contentType, const std::string& text) {
  m_record.m_contentType = contentType;
  m_record.m_strTime = LocalTimeUtil::getCurrentTime();
  if (contentType == ADTChatMessage::kContentText) {
    m_record.m_messageStatus = ADTChatMessage::kStatusRead;
    m_record.m_strMessageBody = text;
  } else {
    m_record.m_messageStatus = ADTChatMessage::kStatusSending;
    std::string bucket;
    m_record.m_timeLabState = LocalTimeUtil::isShowTimeLabel(m_record.m_strTime, bucket) ? 0 : 1;
    m_record.m_strBelongToDuration = bucket;
    if (contentType == ADTChatMessage::kContentPicture) {
      m_record.m_strMediaPath = m_picture.value_or("");
      // The bridge gets the picture loaded from the saved file as well as its path.
      m_record.m_image = kit::Image::fromFile(m_record.m_strMediaPath);
    } else {
      m_record.m_strMediaPath = m_voice.value_or("");
      m_record.m_duration = m_seconds;
    }
  }
  // The outcome is written to this copy, not to the template.
  ADTChatMessage message = m_record;
  IMServerManager& bridge = IMServerManager::sharedInstance();
  const bool accepted = contentType == ADTChatMessage::kContentVoice ? bridge.sendRecordedVoice(message)
                                                                      : bridge.sendMessage(message);
  if (accepted) {
    message.m_messageStatus = ADTChatMessage::kStatusRead;
  } else {
    // Replaces the provisional status set above, so a refused message is stored as failed.
    message.m_messageStatus = ADTChatMessage::kStatusFailed;
  }
  // The picture is dropped before storing, and from the template too, or a voice note sent next
  // would carry it.
  message.m_image.reset();
  m_record.m_image.reset();
  sqliteADO::insertMessage(message);
  return accepted;
}

void AskQuestionViewController::OnSendAllMsg() {
  const std::string text = m_compose->contentOfWritten();
  // The input returns its placeholder as content when nothing was written, so that text counts as
  // empty.
  const bool hasText = !text.empty() && text != SendMsgView::kPlaceholder;
  if (!hasText && !m_picture && !m_voice) {
    PubllicMaskViewHelper::showTipViewWith(kNothing, view(), 1);
    return;
  }
  IMServerManager& bridge = IMServerManager::sharedInstance();
  // Remembered only at the first send. A second one before the screen disappears would otherwise
  // save this screen's own conversation as the one to restore.
  if (!m_previousConversation) m_previousConversation = bridge.conversation();
  bridge.createCoversation(m_record.m_chatId.value_or(""), m_record.m_chatType);
  bool allAccepted = true;
  // sendOne stands left of && here and below, so each part is still sent after an earlier one was
  // refused; the other order would skip it.
  if (hasText) allAccepted = sendOne(ADTChatMessage::kContentText, text) && allAccepted;
  if (m_picture) {
    allAccepted = sendOne(ADTChatMessage::kContentPicture, {}) && allAccepted;
    // The slot is emptied even after a refusal, so another tap doesn't send the same picture
    // twice.
    m_picture.reset();
  }
  if (m_voice) {
    allAccepted = sendOne(ADTChatMessage::kContentVoice, {}) && allAccepted;
    m_voice.reset();
  }
  // A message the bridge refused is stored as failed: the tip says so rather than
  // announcing a send that did not happen.
  PubllicMaskViewHelper::showTipViewWith(allAccepted ? kSent : kFailed, view(), 1);
  m_compose->clearInput();
  std::weak_ptr<AskQuestionViewController> weak =
      std::static_pointer_cast<AskQuestionViewController>(shared_from_this());
  kit::RunLoop::main().after(1.0, [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    // Within that second the user may have left or opened another screen; popping without this
    // check would close the wrong one.
    if (auto navigation = screen->navigationController(); navigation && navigation->topViewController() == screen) {
      navigation->popViewController(true);
    }
  });
}

// --- The picture slot ----------------------------------------------------------------------------

void AskQuestionViewController::OnSelectPic() {
  std::weak_ptr<AskQuestionViewController> weak =
      std::static_pointer_cast<AskQuestionViewController>(shared_from_this());
  auto alert = std::make_shared<kit::AlertView>(kPictureTitle, "", std::weak_ptr<kit::AlertViewDelegate>{}, "取消",
                                                std::vector<std::string>{"拍摄图片", "本机图片"});
  alert->setCompletion([weak](kit::AlertView&, int index) {
    auto screen = weak.lock();
    if (!screen) return;
    // Index 1 is the camera and 2 the library, in the order of the titles above; any other index
    // leaves the picture slot as it is.
    if (index == 1) LocalImageHelper::selectPhotoFromCamera(screen);
    if (index == 2) LocalImageHelper::selectPhotoFromLibray(screen);
  });
  alert->show();
}

void AskQuestionViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                              const MediaInfo& info) {
  picker.dismissViewController(false);
  LocalImageHelper::createUploadFileInDocument();  // the user's picture folder, once
  const std::optional<std::string> name = LocalImageHelper::saveImage(info.originalImage);
  // When saving fails, a picture chosen earlier stays in the slot.
  if (!name) return;
  // saveImage gives only the file's name; the slot needs the full path, since sendOne loads the
  // image from it.
  m_picture = kit::paths::join(LocalImageHelper::getStoredFilePath(true), *name);
  m_compose->updatePic(m_picture);
}

void AskQuestionViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

// --- The voice slot ------------------------------------------------------------------------------

void AskQuestionViewController::startRecord() {
  // The chat's own recorder has no 30 s limit: the note lasts until the finger lifts.
  view()->addSubview(m_recordView);
  IMServerManager::sharedInstance().StartRecord();
}

void AskQuestionViewController::setAudioRecprdingTipViewStateIn(bool isIn) {
  if (isIn) {
    m_recordView->setRedState();
  } else {
    m_recordView->setWhiteState();
  }
}

void AskQuestionViewController::cancenRecord() {
  // Only the running recording is dropped; a note recorded earlier stays in m_voice.
  removeRecordTip();
  IMServerManager::sharedInstance().cancelRecord();
}

void AskQuestionViewController::endRecordAndSend(const void* msg) {
  (void)msg;
  double seconds = 0;
  std::optional<std::string> file = IMServerManager::sharedInstance().finishRecord(&seconds);
  removeRecordTip();
  // A recording of 0.9 s is rejected, one of exactly 1.0 s is kept. On rejection the slot and its
  // earlier note are untouched.
  if (!file || seconds < 1.0) {
    std::error_code error;
    // The error_code overload reports a failed removal without throwing; the result is ignored.
    if (file) std::filesystem::remove(*file, error);
    const kit::Rect screen = kit::Screen::mainBounds();
    auto tooShort = std::make_shared<RoecordTimeTooShortTipView>(
        kit::Rect(80, screen.height() / 2 - 100, screen.width() - 160, 100));
    view()->addSubview(tooShort);
    std::weak_ptr<kit::View> weakTip = tooShort;
    // The weak pointer lets the tip go with its view if the screen closes within the second.
    kit::RunLoop::main().after(1.0, [weakTip] {
      if (auto tip = weakTip.lock()) tip->removeFromSuperview();
    });
    return;
  }
  // Rounded up to whole seconds: 3.2 s is shown and sent as 4.
  m_seconds = static_cast<std::int32_t>(std::ceil(seconds));
  m_voice = file;
  m_compose->updateAudio(m_voice, m_seconds);
}

void AskQuestionViewController::levelMeterChanged(float level) {
  std::weak_ptr<RecordTipView> tip = m_recordView;
  // Posted to the main loop, so the view isn't touched from the caller's context. The fraction is
  // cut before adding 1: level 2.7 gives index 3.
  kit::RunLoop::main().post([tip, level] {
    if (auto shown = tip.lock()) shown->setVolumeIndex(static_cast<long>(level) + 1);
  });
}

void AskQuestionViewController::removeRecordTip() {
  // The tip view is only detached, not destroyed, and startRecord adds the same one again.
  if (m_recordView) m_recordView->removeFromSuperview();
}

}  // namespace hl
