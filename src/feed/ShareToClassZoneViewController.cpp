/*
 * Shares one item, or one chat picture, into the user's chosen classes. The constructor used
 * decides the mode; viewDidLoad then reads the classes from the store, builds the views and fills
 * them for that mode. Typing goes through textViewDidChange into shareContent, and the class
 * chooser reports back through its delegate method into classroomList, classroomIds and the class
 * line. The publish button sends those members rather than the views' texts, so they must stay in
 * step with what is shown. An item share ends in the request's answer, a chat picture in one of
 * two notices.
 */
#include "feed/ShareToClassZoneViewController.h"

#include <utility>

#include "feed/SendMoodViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/HttpConnctionManager.h"
#include "store/sqliteADO.h"
#include "ui/LumoImageView.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

// shareTypeInSendShare stays 0 and m_currentMsg stays empty here, so viewDidLoad and
// sendShareBtnAction take the item path.
ShareToClassZoneViewController::ShareToClassZoneViewController(const std::string& nibName, const std::string& bundle,
                                                               ShareInformationDTO shareSendInfo)
    : m_shareSendInfo(std::move(shareSendInfo)) {
  (void)nibName;
  (void)bundle;
}

// m_shareSendInfo keeps its empty defaults in this mode; the picture and the words come from the
// message instead.
ShareToClassZoneViewController::ShareToClassZoneViewController(const std::string& nibName, const std::string& bundle,
                                                               ADTChatMessage message, std::int32_t shareType,
                                                               kit::ImagePtr sendImage)
    : shareTypeInSendShare(shareType), sendPicImage(std::move(sendImage)) {
  (void)nibName;
  (void)bundle;
  // Read before the message is moved into m_currentMsg on the next line; afterwards the
  // parameter's text may be gone.
  locationInfoStr = message.locationInfoStr.value_or("");
  m_currentMsg = std::move(message);
  // The screen is not owned by a shared_ptr yet: the handlers find it through the
  // pointer, removed with the screen.
  for (const char* name : {kShareToClassroomGroupSuccess, kSharePicFailed}) {
    observeForLifetime(name, [this](const kit::Notification&) { sendSharePicAndContentSuccess(); });
  }
}

void ShareToClassZoneViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(Expanded::colorWithHexString("#F2F2F2").value_or(kit::Color::whiteColor()));
  setTitle("分享");
  const double width = kit::Screen::mainBounds().width();
  m_rightBtn->setFrame(kit::Rect(width - 60, 20, 60, 44));
  m_rightBtn->setTitle("发布");
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  // The button comes with the base screen. Actions it already carries are dropped, so that a touch
  // runs the share alone.
  m_rightBtn->removeActions(kit::controlEvent::AllEvents);
  // The screen holds its buttons and the buttons hold their actions. A strong pointer in an action
  // would close that circle and keep the screen alive, so each action locks a weak one and does
  // nothing once the screen is gone.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_rightBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto self = std::dynamic_pointer_cast<ShareToClassZoneViewController>(weak.lock())) self->sendShareBtnAction();
  });

  // Every class of the user, all chosen.
  SharedClassList list;
  const std::string userId = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("");
  // Each record is moved out of the query's temporary result into a shared object. Copies of the
  // list therefore point to the same records, and unSelected = false marks a class as chosen.
  for (MyClassListDTO& record : sqliteADO::queryUserAllClassListWithUserId(userId)) {
    record.unSelected = false;
    list.push_back(std::make_shared<MyClassListDTO>(std::move(record)));
  }

  shareImage = std::make_shared<LumoImageView>(kit::Rect(10, 74, 60, 60));
  shareImage->setImageURL(m_shareSendInfo.picurl);
  view()->addSubview(shareImage);
  shareTitleLabel = std::make_shared<kit::Label>(kit::Rect(80, 74, width - 90, 60));
  shareTitleLabel->setText(m_shareSendInfo.title);
  view()->addSubview(shareTitleLabel);
  // The white panel behind the words and their counter.
  inputShareContentBGV = std::make_shared<kit::View>(kit::Rect(0, 139, width, 132));
  inputShareContentBGV->setBackgroundColor(kit::Color::whiteColor());
  view()->addSubview(inputShareContentBGV);
  shareContentInputText = std::make_shared<kit::TextView>(kit::Rect(10, 144, width - 20, 100));
  shareContentInputText->setDelegate(std::dynamic_pointer_cast<kit::TextViewDelegate>(kit::shared_from(this)));
  // The words in the feed composer's reading size.
  shareContentInputText->setFont(kit::Font::system(16));
  view()->addSubview(shareContentInputText);
  inputTextNumberRemindLabel = std::make_shared<kit::Label>(kit::Rect(width - 170, 246, 160, 20));
  inputTextNumberRemindLabel->setFont(kit::Font::system(14));
  inputTextNumberRemindLabel->setTextAlignment(kit::TextAlignment::Right);
  // Nothing is typed yet, so the whole allowance is shown; textViewDidChange replaces this text at
  // each edit.
  inputTextNumberRemindLabel->setText(SendMoodViewController::counterText(250));
  view()->addSubview(inputTextNumberRemindLabel);
  bottomBGV = std::make_shared<kit::View>(kit::Rect(0, 276, width, 36));
  view()->addSubview(bottomBGV);
  shareToClassroomLabel = std::make_shared<kit::Label>(kit::Rect(10, 0, width - 20, 36));
  bottomBGV->addSubview(shareToClassroomLabel);
  shareToClassroomBtn = std::make_shared<kit::Button>(kit::Rect(0, 0, width, 36));
  shareToClassroomBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = std::dynamic_pointer_cast<ShareToClassZoneViewController>(weak.lock())) {
      self->shareToClassroomBtnAction();
    }
  });
  bottomBGV->addSubview(shareToClassroomBtn);

  if (shareTypeInSendShare == 1 && m_currentMsg) {
    // A group chat's picture is not shared back into that group's own class (the
    // class list of the store carries no chat group: the group's class is looked up).
    if (m_currentMsg->m_chatType == 1) {
      const std::string chat = m_currentMsg->m_chatId.value_or("");
      const auto own = sqliteADO::queryUserAllClassListWithTaskId(chat);
      // A record with a taskid is judged by that alone, one without by its class id. For chat
      // "77", taskid "77" goes and taskid "78" stays; a record without a taskid goes only when its
      // classroomIdStr equals that of the class found for "77". When no such class is found, the
      // records without a taskid stay.
      std::erase_if(list, [&](const std::shared_ptr<MyClassListDTO>& record) {
        if (record->taskid) return *record->taskid == chat;
        return own && own->classroomIdStr && record->classroomIdStr == own->classroomIdStr;
      });
    }
    shareTitleLabel->setHidden(true);
    if (!locationInfoStr.empty()) {
      shareContentInputText->setText(locationInfoStr);
      // The length check reads shareContent, not the input view, so the place has to be stored
      // here as well as shown.
      shareContent = locationInfoStr;
    }
    // Replaces the address set above from m_shareSendInfo, which is empty in this mode.
    shareImage->setImageURL(m_currentMsg->m_strSmallPicUrl);
    bottomBGV->setHidden(true);
  }
  // The summary must be taken before the move, which leaves list without its records. It also
  // comes after the group's own class was removed, so that class appears in neither the ids nor
  // the names.
  setClassroomIDsStr(list);
  classroomList = std::move(list);
}

void ShareToClassZoneViewController::sendSharePicAndContentSuccess() {
  auto keep = kit::shared_from(this);  // the pop may let go of the screen
  removeAllWaitingView();
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// Keeps ids and names in step by taking both from one summary. The list itself is not stored, so
// callers set classroomList themselves. The label exists only after viewDidLoad, hence the check.
void ShareToClassZoneViewController::setClassroomIDsStr(const SharedClassList& list) {
  const ClassroomSummary summary = classroomSummary(list);
  classroomIds = summary.ids;
  classroomNames = summary.names;
  if (shareToClassroomLabel) shareToClassroomLabel->setText(classroomNames);
}

// The chooser starts from the current choice and hands its result to the delegate method below,
// which needs this screen set as delegate before the push.
void ShareToClassZoneViewController::shareToClassroomBtnAction() {
  auto chooser = std::make_shared<DrelSelectClassroomViewController>("DrelSelectClassroomViewController", "",
                                                                     classroomList);
  chooser->delegate = std::dynamic_pointer_cast<DrelSelectClassroomViewControllerDelegate>(kit::shared_from(this));
  if (auto navigation = navigationController()) navigation->pushViewController(chooser, true);
}

// The chooser's answer replaces the whole list; the ids to send and the class line are then
// rebuilt from it.
void ShareToClassZoneViewController::selectBtnActionSelectClassroomTableViewCellDelegateToSendMoodView(
    const SharedClassList& list) {
  classroomList = list;
  setClassroomIDsStr(classroomList);
}

void ShareToClassZoneViewController::touchesBegan(const kit::Touch& touch) {
  BaseViewController::touchesBegan(touch);
  view()->endEditing(true);
}

void ShareToClassZoneViewController::textViewDidChange(kit::TextView& input) {
  std::string text = input.text();
  inputTextNumberRemindLabel->setText(
      SendMoodViewController::counterText(SendMoodViewController::charactersLeft(text)));
  // Length is counted in UTF-16 units, so an emoji such as 😀 takes two. The input is rewritten
  // only when the text is over the limit, and the cut copy goes to both the view and shareContent,
  // so what is sent matches what is seen.
  if (kit::text::toUtf16(text).size() > SendMoodViewController::kMaxLength) {
    text = SendMoodViewController::cutToLimit(text);
    input.setText(text);
  }
  shareContent = text;
}

void ShareToClassZoneViewController::textViewDidEndEditing(kit::TextView& input) {
  if (input.text().empty()) input.setTextColor(kit::Color::white(1.0 / 3.0));
}

void ShareToClassZoneViewController::sendShareBtnAction() {
  // Checked again because shareContent can be filled without the cut in textViewDidChange:
  // viewDidLoad copies the message's place in at full length, and the field is public.
  if (kit::text::toUtf16(shareContent).size() > SendMoodViewController::kMaxLength) {
    PubllicMaskViewHelper::showTipViewWith(std::string("输入内容不能超过250个字"), view(), 1);
    return;
  }
  // Shown before the mode is looked at, since both modes wait. In the chat-picture mode
  // sendSharePicAndContentSuccess takes it away, otherwise the handlers below do.
  showWaitingView();
  if (shareTypeInSendShare == 1) return;  // the chat-picture mode waits for its notices
  const ShareInformationDTO& item = m_shareSendInfo;
  // The handlers hold the screen strongly, so its view and members are still there when the answer
  // arrives, even if the user has left. The navigation controller may be gone by then and is
  // checked.
  auto self = kit::shared_from(this);
  HttpConnctionManager::sharedInstance().shareToClass(
      item.shareId, item.studentId, item.picurl, item.title, item.sub_title, shareContent, item.url, classroomIds,
      item.type,
      [self](const kit::Json& answer) {
        // Any other ret leaves the screen open with its words and classes, so the user can try
        // again after reading the tip.
        if (DictStringForKey(answer, "ret") == "0") {
          kit::NotificationCenter::defaultCenter().post(kSendShareSuccess);
          if (auto navigation = self->navigationController()) navigation->popViewController(true);
        }
        self->removeAllWaitingView();  // first: the tip is a HUD of the same view
        PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
      },
      [self](auto&&...) {
        // Whatever arguments the failure brings are ignored. The screen stays open, with the words
        // and the choice kept.
        self->removeAllWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string("请求失败"), self->view(), 1);
      });
}

}  // namespace hl
