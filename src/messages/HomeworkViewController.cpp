/*
 * Runs the message composer: a five-row form for recipients, subject, text, photos and voice, and
 * the send that follows. Callbacks from the rows, the pickers and the recorder store their result
 * in fields and then rebuild the rows from those fields, mostly through reloadForm. A confirmed
 * alert starts runSend, which checks the fields, uploads the photos one after another, then the
 * recording, and then posts the message, each step started by the answer to the one before. A send
 * ends in sendFailed, which leaves the form for another try, or in sendMessageSuccess, which
 * closes the screen.
 */
#include "messages/HomeworkViewController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "kit/audio/AudioSession.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/image/Images.h"
#include "kit/services/AnalyticsService.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"
#include "media/ImageViewController.h"
#include "media/RecordTipView.h"
#include "messages/ComposerAnswers.h"
#include "messages/HomeworkListViewController.h"
#include "platform/HttpConnctionManager.h"
#include "store/LocalImageHelper.h"
#include "store/sqliteADO.h"
#include "ui/NSStringString.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

kit::Color composerHexColor(std::string_view hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::clear());
}

double composerScreenWidth() { return kit::Screen::mainBounds().width(); }
double composerScreenHeight() { return kit::Screen::mainBounds().height(); }

// "," between items, none before the first.
void composerAppend(std::string& list, const std::string& item) {
  if (!list.empty()) list += ",";
  list += item;
}

// Reads raw bytes, without line-end conversion. Nothing comes back when the file cannot be opened,
// while an empty file gives an empty string, which callers take as readable.
std::optional<std::string> composerReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// --- Screen life ---------------------------------------------------------------------------

HomeworkViewController::HomeworkViewController() = default;

HomeworkViewController::~HomeworkViewController() {
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  // A recording the form kept and never sent is of no use to anyone any more.
  if (!m_voiceSent) forgetVoiceFile();
}

void HomeworkViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  cancelOwnRecording();
}

void HomeworkViewController::willMoveToParentViewController(kit::ViewController* parent) {
  BaseViewController::willMoveToParentViewController(parent);
  // A null parent means the screen is being taken out of its container, for instance when it is
  // popped. Being covered by a pushed picker does not get past this line, so a finished recording
  // survives a visit to the recipient list.
  if (parent) return;
  cancelOwnRecording();
  if (!m_voiceSent) forgetVoiceFile();
}

// The recorder is shared, so a recording is cancelled just when this screen is its delegate; one
// that belongs to another object goes on. m_recordFingerDown is cleared first and without
// condition, because that also stops a microphone answer still pending in startRecord from
// beginning a recording on a screen that is no longer shown.
void HomeworkViewController::cancelOwnRecording() {
  m_recordFingerDown = false;
  RecorderManager& recorder = RecorderManager::sharedManager();
  if (!recorder.isRecording()) return;
  auto delegate = recorder.delegate();
  if (!delegate || delegate.get() != static_cast<RecordingDelegate*>(this)) return;
  removeTipView();
  recorder.cancelRecording();
}

// Drops the path along with the file, so that a later send does not look for a recording that is
// gone. Without a path it does nothing, which lets the destructor call it again after
// willMoveToParentViewController.
void HomeworkViewController::forgetVoiceFile() {
  if (audioFilePath && !audioFilePath->empty()) LocalImageHelper::deleteCurrentFile(*audioFilePath);
  audioFilePath.reset();
}

void HomeworkViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const double width = composerScreenWidth(), height = composerScreenHeight();
  // Before system 7 the view starts below the 20-point status bar although the screen height
  // includes it, so what hangs on the bottom edge moves up by 20. With a height of 568 the bar
  // starts at 519 on newer systems and at 499 on older ones.
  const bool before7 = kit::Device::systemVersionNumber() < 7.0;
  hiddenKeyboardBtn()->setFrame(view()->frame());
  view()->setBackgroundColor(composerHexColor("#EFFAFE"));

  auto self = std::static_pointer_cast<HomeworkViewController>(shared_from_this());
  toolBar = std::make_shared<toolBarView>(kit::Rect(0, height - 49 - (before7 ? 20 : 0), width, 49));
  toolBar->setBackgroundColor(composerHexColor("F8F8F8"));
  configureToolBar(*toolBar);
  toolBar->setDelegate(std::static_pointer_cast<toolBarViewDelegate>(self));
  toolBar->setVoiceDelegate(std::static_pointer_cast<InputAndUploadViewDelegate>(self));
  toolBar->creatToolBarViewItem();
  view()->addSubview(toolBar);

  // The composers' narrow back button drops the base button's image insets, which
  // are wider than it and would leave its arrow no room: the arrow picture is as
  // large as the button, lowered to the title's line.
  backBtn()->setImage(kit::Image::named("sms_back.png"));
  backBtn()->setFrame(kit::Rect(15, 0, 30, 60));
  backBtn()->setImageEdgeInsets(kit::EdgeInsets{12, 0, -12, 0});
  m_rightBtn->setFrame(kit::Rect(width - 78, 20, 70, 44));
  m_rightBtn->setTitle(kHistoryTitle);
  m_rightBtn->titleLabel()->setFont(kit::Font::system(16));
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setBackgroundColor(kit::Color::clear());

  imageContentView = std::make_shared<ImageContentView>(kit::Rect(10, 0, width - 20, stripSpare() + 20));
  imageContentView->setDelegate(std::static_pointer_cast<ImageContentViewDelegate>(self));

  homeworkTableView = std::make_shared<kit::TableView>(
      kit::Rect(0, 64, width, height - 64 - 49 - (before7 ? 20 : 0)), kit::TableViewStyle::Plain);
  homeworkTableView->setBackgroundColor(bgColor);
  homeworkTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  homeworkTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  homeworkTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  view()->addSubview(homeworkTableView);
  hiddenKeyboardBtn()->setFrame(kit::Rect(0, 0, width, homeworkTableView->frame().height()));
  homeworkTableView->addSubview(hiddenKeyboardBtn());

  // Starts from the recipients and subject of the last successful send of this type, which
  // messageAnswered stored. Missing values become empty strings, the state that the checks in
  // runSend look for.
  if (keepsSendInfo()) {
    homeAndSchoolSendInfoDto = sqliteADO::queryHomeAndSchoolSendInfo(sendTypeStr);
    classRoomIdsStr = homeAndSchoolSendInfoDto.classroomIds.value_or("");
    userIdsStr = homeAndSchoolSendInfoDto.userIds.value_or("");
    recipientPerson = homeAndSchoolSendInfoDto.userNames.value_or("");
    subjectName = homeAndSchoolSendInfoDto.subjectiveName.value_or("");
    subjectId = homeAndSchoolSendInfoDto.subjectiveId.value_or("");
  }

  // For the screen's life: the return key still restores the view after the picker
  // or the templates were on screen.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  observeForLifetime(kRestoreNotification, [weak](const kit::Notification&) {
    if (auto screen = std::static_pointer_cast<HomeworkViewController>(weak.lock())) screen->restoreSelfViewFrame();
  });
}

void HomeworkViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Back from the preview, the list it shared with this screen replaces the strip's pictures. The
  // list is dropped after one use; otherwise a later return, say from the recipient picker, would
  // put old pictures back over newer ones.
  if (m_previewImages) {
    imageContentView->setImageArr(*m_previewImages);
    m_previewImages.reset();
  }
  if (imageContentView) imageContentView->reloadImageContentViewFrame();
}

void HomeworkViewController::configureToolBar(toolBarView& bar) {
  // The order is tied to toolBarBtnActionDelegate, which works by index: 0 photos, 1 voice, 2
  // templates, 3 timed send. Pictures, names, that switch and its event names have to change
  // together.
  bar.setToolBarBtnNumber(4);
  bar.setToolBarBtnImageArr({kit::Image::named("Add_Photo_Image"), kit::Image::named("Add_Send_Voice_Image"),
                             kit::Image::named("Add_Model_Image"), kit::Image::named("Send_Timing_Image")});
  bar.setToolBarBtnNames({"图片", "语音", "模板", "定时"});
}

// The strip's array can also hold the picture that serves as the add button, told apart by its
// name. Counting, uploading and previewing go through here so that this picture is neither counted
// nor sent. Before the view is loaded the result is empty.
std::vector<kit::ImagePtr> HomeworkViewController::photos() const {
  std::vector<kit::ImagePtr> out;
  if (!imageContentView) return out;
  for (const auto& image : imageContentView->imageArr()) {
    if (image && image->name() != ImageContentView::kAddPhotoImageName) out.push_back(image);
  }
  return out;
}

double HomeworkViewController::stripSpare() const { return (composerScreenWidth() - 30) * 0.25 * 0.76; }

kit::Size HomeworkViewController::recipientTextSize() const {
  return HomeworkTableViewCell::getStringheight(kit::Font::system(14), recipientPerson);
}

// --- Table ----------------------------------------------------------------------------------

int HomeworkViewController::numberOfRowsInSection(kit::TableView&, int) { return 5; }

double HomeworkViewController::heightForHeaderInSection(kit::TableView&, int) { return 1e-7; }

double HomeworkViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  switch (indexPath.row) {
    case 0: {
      const double h = recipientTextSize().height;
      return h > 40 ? h + recipientRowExtra() : 40;
    }
    case 1:
      // Without a subject the row stays, with height 0, so the row numbers used in reloadTable and
      // cellForRowAtIndexPath hold for both kinds of composer.
      return showsSubjectRow() ? 40 : 0;
    case 2:
      return homeworkContentHeight;
    case 3:
      return imageContentView ? imageContentView->frame().height() : 0;
    default:
      // The last row takes what is left. With a table of 455, a strip value of 55.1 and a text row
      // of 120, that is 279.9 less voiceRowReserve(). A long text can push the sum below zero,
      // hence the floor of 140; the form may then be longer than the table and scroll.
      return std::max(140.0, table.frame().height() - stripSpare() - homeworkContentHeight - voiceRowReserve());
  }
}

std::shared_ptr<kit::TableViewCell> HomeworkViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                  const kit::IndexPath& indexPath) {
  auto self = std::static_pointer_cast<HomeworkTableViewCellDelegate>(
      std::static_pointer_cast<HomeworkViewController>(shared_from_this()));
  auto make = [&](const char* identifier) {
    auto cell = std::dynamic_pointer_cast<HomeworkTableViewCell>(table.dequeueReusableCell(identifier));
    if (!cell) cell = std::make_shared<HomeworkTableViewCell>(kit::TableViewCellStyle::Default, identifier);
    cell->delegate = self;
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    return cell;
  };
  switch (indexPath.row) {
    case 0: {
      auto cell = make("recipientPersonCell");
      cell->creatRecipientPersonCellItem(recipientPerson, isOfficeComposer());
      cell->contentView()->setBackgroundColor(kit::Color::whiteColor());
      cell->addRecipientBtn()->setHidden(!showsAddRecipientButton());
      return cell;
    }
    case 1: {
      auto cell = make("subjectCell");
      if (showsSubjectRow()) {
        cell->creatSubjectCellItem(subjectName);
        cell->contentView()->setBackgroundColor(kit::Color::whiteColor());
      } else if (kit::Device::systemVersionNumber() >= 7.0) {
        cell->setBackgroundColor(composerHexColor("#F5F5F5"));
      } else {
        // Older systems draw the zero-high row from its content view.
        cell->contentView()->setBackgroundColor(kit::Color::whiteColor());
      }
      return cell;
    }
    case 2: {
      // This cell is kept by the screen instead of going through the reuse queue: homeworkContent
      // points to its text view and typing reloads this row, so a different cell would lose the
      // view being edited.
      if (!homeworkContentCell) {
        homeworkContentCell =
            std::make_shared<HomeworkTableViewCell>(kit::TableViewCellStyle::Default, "homeworkContentCell");
        homeworkContentCell->delegate = self;
        homeworkContentCell->setSelectionStyle(kit::CellSelectionStyle::None);
      }
      homeworkContentCell->creatHomeworkContentCellItem(homeworkContentStr, isReload, isNeedShowKeyboard, isFromMode);
      homeworkContent = homeworkContentCell->homeworkContent();
      // The caret goes back after the cell has been given its text, and just when a height change
      // during typing asked for the keyboard; reloadTable stored the range for this.
      if (isNeedShowKeyboard && homeworkContent) homeworkContent->setSelectedRange(textViewRange);
      // Both flags ask for one rebuild. Left set, the next pass over this row would again ask the
      // cell to reload its text and raise the keyboard.
      isReload = false;
      isNeedShowKeyboard = false;
      homeworkContentCell->setBackgroundColor(bgColor);
      return homeworkContentCell;
    }
    case 3: {
      auto cell = make("photoCell");
      cell->creatPhotoCellItem();
      if (isOfficeComposer()) {
        kit::Rect frame = imageContentView->frame();
        imageContentView->setFrame(kit::Rect(10, frame.y(), composerScreenWidth() - 20, frame.height()));
      }
      cell->contentView()->addSubview(imageContentView);
      cell->setBackgroundColor(bgColor);
      return cell;
    }
    default: {
      auto cell = make("voiceCell");
      cell->creatVoiceCellItem(heightForRowAtIndexPath(table, indexPath), timingDateStr, std::to_string(m_duration),
                               audioFilePath.value_or(""));
      cell->setBackgroundColor(bgColor);
      return cell;
    }
  }
}

void HomeworkViewController::scrollViewWillBeginDragging(kit::ScrollView&) {
  if (auto window = kit::Application::shared().keyWindow()) window->endEditing(true);
  setViewY(0);
  if (m_timingDatePicker) m_timingDatePicker->setHidden(true);
}

// isReload tells the text row that it is being rebuilt from homeworkContentStr, and the keyboard
// flag is cleared so that a change made elsewhere does not raise the keyboard. Before the view is
// loaded there is no table, and the fields simply wait for the first load.
void HomeworkViewController::reloadForm() {
  isReload = true;
  isNeedShowKeyboard = false;
  if (homeworkTableView) homeworkTableView->reloadData();
}

void HomeworkViewController::setViewY(double y) {
  kit::Rect frame = view()->frame();
  view()->setFrame(kit::Rect(frame.x(), y, frame.width(), frame.height()));
}

// Besides lowering the keyboard this saves the text: giving up the focus ends the editing, and
// textViewDidEndEditingDelegate then copies the text into homeworkContentStr. Typing alone does
// not update that field here, so sending and leaving call this before they look at it.
void HomeworkViewController::endTextEditing() {
  if (homeworkContent) homeworkContent->resignFirstResponder();
}

// --- Rows' callbacks -------------------------------------------------------------------------

void HomeworkViewController::reloadTable(double height, bool isPaste, kit::TextRange range) {
  // An unchanged height returns before anything is stored or reloaded, so typing within a line
  // costs no rebuild; a new line that moves the height from, say, 120 to 142 goes on.
  if (height == homeworkContentHeight) return;
  isReload = true;
  isNeedShowKeyboard = !isPaste;
  textViewRange = range;
  homeworkContentHeight = height;
  if (isPaste) {
    setViewY(0);
    homeworkTableView->reloadData();
    return;
  }
  // What remains for the last row decides the shift. With a table of 455, a strip value of 55.1
  // and a reserve of 0, a text row of 300 leaves 99.9 and the view stays; one of 320 leaves 79.9,
  // so the view moves up by 100 to make room for the keyboard.
  const double free = homeworkTableView->frame().height() - stripSpare() - height - voiceRowReserve();
  setViewY(free < 90 ? -100 : 0);
  homeworkTableView->reloadRowsAtIndexPaths({kit::IndexPath{0, 2}, kit::IndexPath{0, 4}},
                                            kit::TableViewRowAnimation::None);
}

void HomeworkViewController::addRecipientBtnActionDelegate(kit::Button&) {
  auto picker = std::make_shared<RecipientListViewController>();
  picker->delegate = std::static_pointer_cast<RecipientListViewControllerDelegate>(
      std::static_pointer_cast<HomeworkViewController>(shared_from_this()));
  picker->isOfficeMessageRecipient = isOfficeComposer();
  if (auto navigation = navigationController()) navigation->pushViewController(picker, true);
}

void HomeworkViewController::selectSubjectBtnActionDelegate(kit::Button&) {
  auto picker = std::make_shared<SubjectSelectViewController>();
  picker->delegate = std::static_pointer_cast<SubjectSelectViewControllerDelegate>(
      std::static_pointer_cast<HomeworkViewController>(shared_from_this()));
  if (auto navigation = navigationController()) navigation->pushViewController(picker, true);
}

void HomeworkViewController::saveModelBtnActionDelegate(kit::Button&) {
  if (!saveModelView) {
    saveModelView = std::make_shared<ApplyReasonView>();
    saveModelView->delegate = std::static_pointer_cast<ApplyReasonViewDelegate>(
        std::static_pointer_cast<HomeworkViewController>(shared_from_this()));
    saveModelView->setHidden(true);
    saveModelView->setShadowColor(kit::Color::black());
    saveModelView->setShadowOffset(kit::Size{1, 1});
    saveModelView->setShadowRadius(5);
    saveModelView->setShadowOpacity(1);
    view()->addSubview(saveModelView);
  }
  saveModelView->setFrame(view()->frame());
  saveModelView->setHidden(false);
  saveModelView->creatSaveModelViewItem();
}

void HomeworkViewController::deleteRecordVoiceBtnActionDelegate(kit::Button&) {
  // The length goes with the file: it is shown in the voice row and sent with the message, so a
  // length left behind would describe a recording that no longer exists.
  m_duration = 0;
  forgetVoiceFile();
  reloadForm();
}

void HomeworkViewController::textViewDidEndEditingDelegate(kit::TextView& textView) {
  homeworkContentStr = textView.text();
  homeworkTableView->setContentOffset(kit::Point(0, 0));
}

void HomeworkViewController::textViewDidBeginEditingDelegate(kit::TextView&) {
  const double free = homeworkTableView->frame().height() - stripSpare() - homeworkContentHeight - voiceRowReserve();
  // When less than 90 points remain below the text row, the form is scrolled by 90; the end of
  // editing scrolls it back. The button shown next takes the tap that closes the keyboard.
  if (free < 90) homeworkTableView->setContentOffset(kit::Point(0, 90));
  hiddenKeyboardBtn()->setHidden(false);
}

void HomeworkViewController::timingCancelBtnDelegate(kit::Button&) {
  showAlert("提示信息", "是否确定取消定时", kTimingAlertTag, "取消", {"确定"});
}

// --- Recipients, subject and templates --------------------------------------------------------

void HomeworkViewController::setSubjectCall(const SubjectListDTO& subject) {
  subjectName = subject.subjectName;
  subjectId = subject.subjectId;
  reloadForm();
}

// Turns the picker's choice into two id lists and one line for display. A group chosen as a whole
// goes out by its group id, a partly chosen one as the ids of its people. The order of
// originalFriendsData decides the order of names and ids, and the previous recipients are
// replaced, also when nothing was chosen.
void HomeworkViewController::doneBtnActionDelegate(kit::Button&, RecipientGroupPeople& selectFriendData,
                                                   RecipientGroupPeople& friendsData,
                                                   const std::vector<std::shared_ptr<FriendGroup>>& originalFriendsData) {
  std::string groupNames, groupIds, personNames, personIds;
  for (const auto& group : originalFriendsData) {
    if (!group) continue;
    // The picker keeps its choices by group id, not by group name: two classes of one
    // name stay two recipients, each with its own people.
    auto chosenAt = selectFriendData.find(group->group_id);
    auto allAt = friendsData.find(group->group_id);
    const std::size_t chosen = chosenAt == selectFriendData.end() ? 0 : chosenAt->second.size();
    const std::size_t all = allAt == friendsData.end() ? 0 : allAt->second.size();
    // Of a group of 30, 3 chosen people add 3 names and 3 user ids, while 30 chosen add just the
    // group's name and id. When both counts are 0, isSelectAll() decides, which covers a group
    // that has no members in friendsData.
    if (chosen != all) {
      if (chosenAt == selectFriendData.end()) continue;  // none of a group with members
      for (const auto& person : chosenAt->second) {
        if (!person) continue;
        composerAppend(personNames, person->name);
        composerAppend(personIds, person->userId);
      }
    } else if (chosen != 0 || group->isSelectAll()) {
      composerAppend(groupNames, group->group_name);
      composerAppend(groupIds, group->group_id);
    }
  }
  // Groups come first, people after: groups A and B with one person C show as "A,B,C". The ids
  // stay apart because the request takes classrooms and users as separate fields.
  recipientPerson = groupNames;
  if (!personNames.empty()) composerAppend(recipientPerson, personNames);
  classRoomIdsStr = groupIds;
  userIdsStr = personIds;
  reloadForm();
}

void HomeworkViewController::onReturnSelectedHomeworkModel(const std::string& templateText) {
  homeworkContentStr = templateText;
  const kit::Size size =
      kit::measureText(templateText, kit::Font::system(18), composerScreenWidth());
  // The row grows for a long template but does not shrink for a short one. With a row of 120 the
  // limit is 68: a text 100 high makes the row 160, one 60 high leaves it at 120.
  if (size.height > homeworkContentHeight - 52) homeworkContentHeight = size.height + 60;
  isFromMode = true;
  reloadForm();
}

void HomeworkViewController::tableViewdidSelectRowAtIndexPathChooseModeViewDelegate(const std::string& templateText) {
  homeworkContentStr = templateText;
  isFromMode = true;
  reloadForm();
}

void HomeworkViewController::sureBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>&,
                                                                  kit::TextView& textViewContent) {
  saveModelView->setHidden(true);
  const std::string title = textViewContent.text();
  // The title is measured after removeBlankSpace but saved as typed, so blanks do not count toward
  // the 10. The message text is measured as it stands.
  const std::size_t titleLength = kit::text::length(string::removeBlankSpace(title));
  if (titleLength < 1 || titleLength > 10) {
    showMsg(kTemplateTitleTip);
    return;
  }
  const std::size_t textLength = kit::text::length(homeworkContentStr);
  if (textLength < 1 || textLength > kContentLimit) {
    showMsg(kTemplateTextTip);
    return;
  }
  auto self = std::static_pointer_cast<HomeworkViewController>(shared_from_this());
  // The closures hold the screen, so it lives until the answer arrives even if the user has left
  // it. Saving a template is apart from sending and does not touch m_sending.
  HttpConnctionManager::sharedInstance().templateSave(
      title, homeworkContentStr, templateType(),
      [self](const kit::Json& answer) {
        self->showMsg(composer::answerSucceeded(answer) ? std::string(kTemplateSavedTip) : composer::answerText(answer, "msg"));
      },
      [self](const RequestOperationPtr&, const PlatformError&) { self->showMsg(kRequestFailedTip); });
}

void HomeworkViewController::cancelBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>&) {
  saveModelView->setHidden(true);
}

// --- Bar, leaving and the keyboard -------------------------------------------------------------

void HomeworkViewController::toolBarBtnActionDelegate(int index) {
  static constexpr const char* kEvents[] = {"HomeworkPicClick", "HomeworkAudioClick", "HomeworkModuleClick",
                                            "HomeworkTimingClick"};
  if (index < 0 || index > 3) return;
  if (logsToolBarEvents()) kit::AnalyticsService::shared().event(kEvents[index]);
  switch (index) {
    case 0:
      addPhotoBtn();
      break;
    case 1:
      // Recording begins in startRecord; this button action ends it and keeps the result, with the
      // same steps as endRecordAndSend.
      m_recordFingerDown = false;
      removeTipView();
      RecorderManager::sharedManager().stopRecording();
      break;
    case 2: {
      auto chooser = std::make_shared<ChooseModeViewController>(templateType());
      auto self = std::static_pointer_cast<HomeworkViewController>(shared_from_this());
      chooser->delegate = std::static_pointer_cast<ChooseModeViewControllerDelegate>(self);
      chooser->homeworkDelegate = std::static_pointer_cast<HomeworkDelegate>(self);
      if (auto navigation = navigationController()) navigation->pushViewController(chooser, true);
      break;
    }
    default:
      // The cover button is shown with the picker so that a tap on the form puts the picker away
      // again through hiddenKeyboardBtnAction.
      timingDatePicker()->setHidden(false);
      hiddenKeyboardBtn()->setHidden(false);
      break;
  }
}

void HomeworkViewController::sendBtnClicked() {
  endTextEditing();
  showAlert("提示消息", "是否确认发送", kSendAlertTag, "取消", {"确认"});
}

// Photos or a recording alone count as work too: leaving without asking would throw
// them away unseen.
bool HomeworkViewController::hasUnsentWork() const {
  // imageStr and voiceStr keep the paths uploaded by a send that failed later, until runSend
  // clears them, so leaving still asks after such a failure.
  return !homeworkContentStr.empty() || !imageStr.empty() || !voiceStr.empty() || !photos().empty() ||
         (audioFilePath && !audioFilePath->empty() && m_duration > 0);
}

void HomeworkViewController::backBtnToClicked() {
  endTextEditing();
  if (hasUnsentWork()) {
    showAlert("消息提示", "你正在编辑消息,确认退出吗", kLeaveAlertTag, "取消", {"确认"});
    return;
  }
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void HomeworkViewController::settingBtnClicked() {
  if (auto navigation = navigationController()) navigation->pushViewController(makeHistoryList(), true);
}

std::shared_ptr<kit::ViewController> HomeworkViewController::makeHistoryList() {
  return std::make_shared<HomeworkListViewController>();
}

void HomeworkViewController::restoreSelfViewFrame() { setViewY(0); }

void HomeworkViewController::hiddenKeyboardBtnAction(kit::Button&) {
  if (m_timingDatePicker) m_timingDatePicker->setHidden(true);
  endTextEditing();
  hiddenKeyboardBtn()->setHidden(true);
  setViewY(0);
}

void HomeworkViewController::showAlert(const std::string& title, const std::string& message, int tag,
                                       const std::string& cancel, std::vector<std::string> others) {
  // No delegate is given; the completion closure reports the press instead. It holds the screen
  // while the alert is up and passes on the tag, by which alertClickedButtonAtIndex knows which
  // question was answered.
  auto alert = std::make_shared<kit::AlertView>(title, message, std::weak_ptr<kit::AlertViewDelegate>(), cancel,
                                                std::move(others));
  alert->setTag(tag);
  auto self = std::static_pointer_cast<HomeworkViewController>(shared_from_this());
  alert->setCompletion([self](kit::AlertView& shown, int index) { self->alertClickedButtonAtIndex(shown.tag(), index); });
  alert->show();
}

void HomeworkViewController::alertClickedButtonAtIndex(int tag, int buttonIndex) {
  switch (tag) {
    case kSendAlertTag:
      // A confirm (or cancel) while a road runs must not start a second one or
      // enable the history button under it.
      if (m_sending) return;
      if (buttonIndex == 0) {
        m_rightBtn->setEnabled(true);
        return;
      }
      runSend();
      return;
    case kLeaveAlertTag:
      if (buttonIndex == 1) {
        if (auto navigation = navigationController()) navigation->popViewController(true);
      }
      return;
    case kTimingAlertTag:
      if (buttonIndex == 1) {
        // Both forms of the time go: timingDateStr is what the row shows, timingStr what the
        // request carries. Clearing one alone would show no time and still send it, or the
        // reverse.
        timingDateStr.clear();
        timingStr.clear();
        reloadForm();
      }
      return;
    default:
      return;
  }
}

// --- Photos -----------------------------------------------------------------------------------

void HomeworkViewController::addPhotoBtn() {
  auto sheet = std::make_shared<kit::ActionSheet>("选择添加图片方式", std::weak_ptr<kit::ActionSheetDelegate>(), "取消",
                                                  "", std::vector<std::string>{"拍照", "相册"});
  sheet->setTag(kPhotoSheetTag);
  auto self = std::static_pointer_cast<HomeworkViewController>(shared_from_this());
  sheet->setCompletion([self](kit::ActionSheet& shown, int index) { self->actionSheetClickedButtonAtIndex(shown.tag(), index); });
  auto window = kit::Application::shared().keyWindow();
  sheet->showInView(window ? std::static_pointer_cast<kit::View>(window) : view());
}

void HomeworkViewController::addPhotoBtnActionImageContentViewDelegate(kit::Button&) { addPhotoBtn(); }

// The sheet's numbering differs from that of the alerts, where 0 cancels: here 0 is the camera and
// 1 the album, and the cancel button falls through without effect.
void HomeworkViewController::actionSheetClickedButtonAtIndex(int tag, int buttonIndex) {
  if (tag != kPhotoSheetTag) return;
  if (buttonIndex == 0) {
    // Eight photos is the limit: with 7 the camera opens and can bring the eighth, with 8 the
    // alert appears. The album tests its own total later, in didFinishPickingItems.
    if (photos().size() > 7) {
      showAlert("提示", "照片已满,请删除照片后再添加", 0, "确定", {});
    } else {
      changeImageByCamera();
    }
  } else if (buttonIndex == 1) {
    selectPhotoFromAlbum();
  }
}

void HomeworkViewController::changeImageByCamera() {
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(kit::ImagePickerController::SourceType::Camera);
  picker->setAllowsEditing(true);
  picker->setCameraCaptureMode(kit::ImagePickerController::CameraCaptureMode::Photo);
  picker->setShowsCameraControls(true);
  picker->setNavigationBarHidden(false);
  picker->setCameraDevice(kit::ImagePickerController::CameraDevice::Rear);
  picker->setDelegate(std::static_pointer_cast<kit::ImagePickerControllerDelegate>(
      std::static_pointer_cast<HomeworkViewController>(shared_from_this())));
  presentViewController(picker, true);
}

void HomeworkViewController::selectPhotoFromAlbum() {
  auto picker = std::make_shared<kit::AlbumPickerController>();
  picker->setMaximumNumberOfSelection(100);
  picker->setMediaTypes({kit::kMediaTypeImage, kit::kMediaTypeMovie});
  picker->setDelegate(std::static_pointer_cast<kit::AlbumPickerControllerDelegate>(
      std::static_pointer_cast<HomeworkViewController>(shared_from_this())));
  presentViewController(picker, true);
}

// The strip keeps a JPEG copy made at quality 0.5, not the original, and uploadBytesFor later
// works from that copy. A picture that cannot be encoded gives null and is left out by
// applyPickedPictures.
kit::ImagePtr HomeworkViewController::stripPictureFrom(const kit::ImagePtr& picked) {
  auto bytes = imageCompression(picked, 0.5);
  return bytes ? kit::image::imageFromData(*bytes) : nullptr;
}

// Two picture rows need twice the strip value plus some room. On a 320-point screen that is 2 *
// 55.1 + 27 = 137.2 at full width for the camera, and 2 * 55.1 + 30 = 140.2 with 10-point margins
// for the album.
kit::Rect HomeworkViewController::twoRowStripFrame(bool fromCamera) const {
  const double width = composerScreenWidth();
  return fromCamera ? kit::Rect(0, 0, width, 2 * stripSpare() + 27) : kit::Rect(10, 0, width - 20, 2 * stripSpare() + 30);
}

void HomeworkViewController::applyPickedPictures(const std::vector<kit::ImagePtr>& pictures, bool fromCamera) {
  std::vector<kit::ImagePtr> all = imageContentView->imageArr();
  for (const auto& picture : pictures) {
    if (auto prepared = stripPictureFrom(picture)) all.push_back(prepared);
  }
  // The count is taken before the array is moved away, and covers what the strip holds, the add
  // picture included if it is there. The frame has to be final before reloadForm, because row 3
  // reads its height from it.
  const bool twoRows = all.size() >= 4;
  imageContentView->setImageArr(std::move(all));
  if (twoRows) imageContentView->setFrame(twoRowStripFrame(fromCamera));
  imageContentView->reloadImageContentViewFrame();
  reloadForm();
}

void HomeworkViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) {
  useLightStatusBar();
  picker.dismissViewController(true);
  kit::ImagePtr picture = info.editedImage ? info.editedImage : info.originalImage;
  if (picture) applyPickedPictures({picture}, true);
}

void HomeworkViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  useLightStatusBar();
  picker.dismissViewController(true);
}

void HomeworkViewController::didFinishPickingItems(kit::AlbumPickerController& picker, const std::vector<Item>& items) {
  useLightStatusBar();
  // Old and new photos together may make 8: 5 kept and 3 chosen pass, 5 and 4 make 9 and are
  // refused. On refusal the picker is not dismissed, so the choice can be corrected.
  if (!items.empty() && photos().size() + items.size() < 9) {
    picker.dismissViewController(true);
    std::vector<kit::ImagePtr> pictures;
    for (const auto& item : items) {
      const bool media = item.mediaType == kit::kMediaTypeImage || item.mediaType == kit::kMediaTypeMovie;
      if (media && item.fullResolutionImage) pictures.push_back(item.fullResolutionImage);
    }
    applyPickedPictures(pictures, false);
    return;
  }
  showAlert("提示", items.empty() ? "请选择照片" : "最多选择8张图片", 0, "确定", {});
}

void HomeworkViewController::albumPickerControllerDidCancel(kit::AlbumPickerController& picker) {
  useLightStatusBar();
  picker.dismissViewController(true);
}

void HomeworkViewController::selectedImage(const kit::ImagePtr& image, const std::vector<kit::ImagePtr>&) {
  if (image && image->name() == ImageContentView::kAddPhotoImageName) {
    selectPhotoFromAlbum();
    return;
  }
  // The preview works on this same list and viewWillAppear reads it back, so whatever the preview
  // changes in it reaches the form.
  m_previewImages = std::make_shared<std::vector<kit::ImagePtr>>(photos());
  auto at = std::find(m_previewImages->begin(), m_previewImages->end(), image);
  auto preview = std::make_shared<ImageViewController>();
  preview->setImages(m_previewImages);
  preview->setSelectedIndex(static_cast<int>(at == m_previewImages->end() ? 0 : at - m_previewImages->begin()));
  presentViewController(preview, false);
}

std::optional<std::string> HomeworkViewController::imageCompression(const kit::ImagePtr& image,
                                                                    double compressionProportion) {
  if (!image) return std::nullopt;
  return kit::image::jpegRepresentation(*image, compressionProportion);
}

kit::ImagePtr HomeworkViewController::scaleFromImage(const kit::ImagePtr& image, kit::Size size) {
  if (!image) return nullptr;
  return kit::image::redraw(*image, size, 1.0);
}

void HomeworkViewController::useLightStatusBar() {
  // The pickers leave the bar dark; the composer's navigation bar wants it light.
  if (kit::Device::systemVersionNumber() >= 7.0) {
    kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::LightContent);
  }
}

float HomeworkViewController::uploadQualityFor(std::size_t fullQualityBytes) {
  // Without a size there is nothing to divide by, so full quality is kept. Otherwise the quality
  // is the limit over the size: twice the limit gives 0.5, half the limit gives 2, cut to 1. JPEG
  // size does not follow quality evenly, so this is an estimate and not a promise to meet the
  // limit.
  if (fullQualityBytes == 0) return 1.0f;
  const auto quality = static_cast<float>(kPhotoUploadBytes / static_cast<double>(fullQualityBytes));
  return std::min(quality, 1.0f);
}

// --- Voice ------------------------------------------------------------------------------------

void HomeworkViewController::startRecord() {
  // The common last step of both ways below. The delegate is set before recording starts, so that
  // the recorder's reports reach this screen and cancelOwnRecording knows the recording as its
  // own.
  auto begin = [](HomeworkViewController& self) {
    self.removeTipView();
    const double width = composerScreenWidth(), height = composerScreenHeight();
    self.recordTipView = std::make_shared<RecordTipView>(kit::Rect(80, height / 2 - 100, width - 160, 100));
    self.view()->addSubview(self.recordTipView);
    RecorderManager& recorder = RecorderManager::sharedManager();
    recorder.setDelegate(
        std::static_pointer_cast<RecordingDelegate>(std::static_pointer_cast<HomeworkViewController>(self.shared_from_this())));
    recorder.startRecording();
  };
  m_recordFingerDown = true;
  // Each press gets a number, since the permission answer can come late. If press 1 is lifted and
  // press 2 begins, the answer to press 1 finds m_recordPress at 2 and does nothing; the one for
  // press 2 may start the recording.
  const std::uint64_t press = ++m_recordPress;
  // Systems before 7 have no microphone permission to ask for: record at once.
  if (kit::Device::systemVersionNumber() < 7.0) {
    begin(*this);
    return;
  }
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::audio::AudioSession::shared().requestRecordPermission([weak, press, begin](bool granted) {
    // The answer is passed to the main thread, where the views and the press fields are used, and
    // the screen is looked up there, as it may have gone meanwhile.
    kit::dispatch::main([weak, granted, press, begin] {
      auto self = std::static_pointer_cast<HomeworkViewController>(weak.lock());
      if (!self) return;
      // The finger lifted (or another press came) before the answer: a recording now
      // would have nobody to stop it.
      if (!self->m_recordFingerDown || self->m_recordPress != press) return;
      if (!granted) {
        self->showAlert("无法录音", "请在“设置-隐私-麦克风”选项中允许xx访问你的麦克风", 0, "确定", {});
        return;
      }
      begin(*self);
    });
  });
}

void HomeworkViewController::setAudioRecprdingTipViewStateIn(bool isIn) {
  if (!recordTipView) return;
  if (isIn) {
    recordTipView->setRedState();
  } else {
    recordTipView->setWhiteState();
  }
}

void HomeworkViewController::cancenRecord() {
  m_recordFingerDown = false;
  removeTipView();
  RecorderManager::sharedManager().cancelRecording();
}

// Despite its name this sends nothing: it stops the recording, recordingFinishedWithFileName puts
// the file into the form, and the file goes out with the next confirmed send. cancenRecord takes
// the same steps but cancels the recorder instead.
void HomeworkViewController::endRecordAndSend(const void*) {
  m_recordFingerDown = false;
  removeTipView();
  RecorderManager::sharedManager().stopRecording();
}

void HomeworkViewController::removeTipView() {
  if (recordTipView) recordTipView->removeFromSuperview();
  recordTipView.reset();
}

void HomeworkViewController::showLackOfTimeTipView() {
  const double width = composerScreenWidth(), height = composerScreenHeight();
  auto tip = std::make_shared<RoecordTimeTooShortTipView>(kit::Rect(80, height / 2 - 100, width - 160, 100));
  view()->addSubview(tip);
  kit::RunLoop::main().after(1.0, [tip] { tip->removeFromSuperview(); });
}

void HomeworkViewController::levelMeterChanged(float levelMeter) {
  // Scaled by 10 and rounded up, so a faint sound still moves the meter: 0.42 gives 5, 0 gives 0.
  if (recordTipView) recordTipView->setVolumeIndex(static_cast<long>(std::ceil(levelMeter * 10)));
}

void HomeworkViewController::recordingFinishedWithFileName(const std::string& fileName, double time) {
  // The voice button takes recordings again, also after a time-out.
  if (toolBar) toolBar->enableTouchInAudioBtn();
  // A recording below the minimum is deleted at once, and the form's own path and length are left
  // as they were.
  if (time < kMinVoiceSeconds) {
    LocalImageHelper::deleteCurrentFile(fileName);
    showLackOfTimeTipView();
    return;
  }
  // The new recording replaces the one the form had.
  if (audioFilePath != fileName) forgetVoiceFile();
  audioFilePath = fileName;
  // Capped first, then rounded up to whole seconds: 12.2 counts as 13, and a recording that ran
  // slightly over is taken as kMaxVoiceSeconds.
  m_duration = static_cast<long>(std::ceil(std::min(time, kMaxVoiceSeconds)));
  reloadForm();
}

void HomeworkViewController::recordingTimeout(const std::string&) {
  removeTipView();
  RecorderManager::sharedManager().stopRecording();
  if (toolBar) toolBar->disEnableTouchInAudioBtn();
}

void HomeworkViewController::recordingFailed(const std::string&) {
  if (toolBar) toolBar->enableTouchInAudioBtn();
  showMsg(kRecordFailedTip);
}

// --- Timed send ---------------------------------------------------------------------------------

std::shared_ptr<kit::DatePicker> HomeworkViewController::timingDatePicker() {
  // Built on first use and then kept, so the picked time survives hiding and showing. The frame
  // ends at height - 265 + 216 = height - 49, the top edge of the bar on system 7 and later.
  if (!m_timingDatePicker) {
    const double width = composerScreenWidth(), height = composerScreenHeight();
    m_timingDatePicker = std::make_shared<kit::DatePicker>(kit::Rect(0, height - 265, width, 216));
    m_timingDatePicker->setBackgroundColor(composerHexColor("#BCBCBC"));
    const kit::Date now = kit::Date::now();
    m_timingDatePicker->setDate(now);
    m_timingDatePicker->setMinimumDate(now);
    m_timingDatePicker->setDatePickerMode(kit::DatePicker::Mode::DateAndTime);
    m_timingDatePicker->setHidden(true);
    // Weak, because the screen holds the picker and the picker holds this closure; a strong
    // pointer would keep both alive.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    m_timingDatePicker->addAction(kit::controlEvent::ValueChanged, [weak](kit::Control& sender) {
      if (auto self = std::static_pointer_cast<HomeworkViewController>(weak.lock())) {
        self->timingDatePickerAction(static_cast<kit::DatePicker&>(sender));
      }
    });
    view()->addSubview(m_timingDatePicker);
  }
  return m_timingDatePicker;
}

std::shared_ptr<kit::Toolbar> HomeworkViewController::timingToolBar() {
  auto bar = std::make_shared<kit::Toolbar>();
  bar->setBarStyle(kit::BarStyle::Default);
  bar->sizeToFit();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto cancel = std::make_shared<kit::BarButtonItem>(
      "取消", kit::BarButtonStyle::Bordered, [weak](kit::BarButtonItem& item) {
        if (auto self = std::static_pointer_cast<HomeworkViewController>(weak.lock())) self->cancelBarBtnAction(item);
      });
  auto done = std::make_shared<kit::BarButtonItem>(
      "完成", kit::BarButtonStyle::Bordered, [weak](kit::BarButtonItem& item) {
        if (auto self = std::static_pointer_cast<HomeworkViewController>(weak.lock())) self->doneBarBtnAction(item);
      });
  bar->setItems({cancel, kit::BarButtonItem::flexibleSpace(), done});
  return bar;
}

void HomeworkViewController::timingDatePickerAction(kit::DatePicker& picker) {
  // The first form leaves out the year and is for the row; the second has it and goes with the
  // request. Both are set when the picker's value changes, so opening the picker alone sets no
  // time.
  timingDateStr = kit::DateFormatter("MM-dd HH:mm").format(picker.date());
  timingStr = kit::DateFormatter("yyyy-MM-dd HH:mm").format(picker.date());
  reloadForm();
}

// --- The send road ------------------------------------------------------------------------------

void HomeworkViewController::runSend() {
  // The checks run in a fixed order and the first that fails gives the tip: length, recipients,
  // text, subject. The limit counts the text as typed, while the emptiness test uses the copy
  // without blanks, so a text of spaces is refused. The subject is required for type "14" alone.
  const std::string tested = string::removeBlankSpace(homeworkContentStr);
  const char* tip = nullptr;
  if (kit::text::length(homeworkContentStr) > static_cast<std::size_t>(kContentLimit)) {
    tip = kTooLongTip;
  } else if (userIdsStr.empty() && classRoomIdsStr.empty()) {
    tip = kNoRecipientTip;
  } else if (tested.empty()) {
    tip = kNoContentTip;
  } else if (smsMessageTypeStr == "14" && subjectId.empty()) {
    tip = kNoSubjectTip;
  }
  if (tip) {
    showMsg(tip);
    m_rightBtn->setEnabled(true);
    return;
  }
  // Set before the first step, because a step can fail at once: sendFailed would then clear the
  // flag, and setting it afterwards would block later confirms for the life of the screen.
  m_sending = true;
  m_rightBtn->setEnabled(false);
  endTextEditing();
  m_uploadQueue = photos();
  // Paths from an earlier failed attempt are dropped. composerAppend adds to imageStr, so keeping
  // them would attach the same photos twice.
  imageStr.clear();
  voiceStr.clear();
  if (!m_uploadQueue.empty()) {
    // The composer's waiting views stay until the send ends, taking the touches: the
    // form is read again at each step, so it must not change halfway through a send.
    showWaitNotHideView();
    sendHomeAndSchoolPhotoRequest(0);
  } else if (audioFilePath && !audioFilePath->empty()) {
    postSendMessageVoiceRequest();
  } else {
    postSendMessageRequest();
  }
  sendStarted();
}

void HomeworkViewController::sendStarted() {
  if (isInvitation) invitationMessage();
  if (logsSendEvent()) kit::AnalyticsService::shared().event("NotifySendClick");
}

std::optional<std::string> HomeworkViewController::uploadBytesFor(const kit::ImagePtr& photo) {
  // This encoding at full quality serves to learn the size. If uploadQualityFor asks for less, the
  // picture is encoded a second time at that quality; otherwise these bytes are sent.
  auto best = imageCompression(photo, 1.0);
  if (!best) return std::nullopt;
  const float quality = uploadQualityFor(best->size());
  return quality >= 1.0f ? best : imageCompression(photo, quality);
}

// Sends the photo at the given place in the queue, and its answer starts the next one. Because a
// finished photo is taken off the front, the place stays 0 throughout. One photo failing ends the
// whole send, so a message does not go out with part of its pictures.
void HomeworkViewController::sendHomeAndSchoolPhotoRequest(std::size_t number) {
  if (number >= m_uploadQueue.size()) {
    removeWaitingView();
    return;
  }
  auto bytes = uploadBytesFor(m_uploadQueue[number]);
  if (!bytes) {
    sendFailed(kRequestFailedTip);
    return;
  }
  auto self = std::static_pointer_cast<HomeworkViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().sendMessageAttachment(
      bytes,
      [self, number](const kit::Json& answer) {
        if (!composer::answerSucceeded(answer)) {
          self->sendFailed(composer::answerText(answer, "msg"));
          return;
        }
        // An answer without the stored path would send the message without its photo.
        if (composer::answerText(answer, "path").empty()) {
          self->sendFailed(kRequestFailedTip);
          return;
        }
        // The photo leaves the queue before parseImageReturnData runs, since that method takes an
        // empty queue as the sign that the photos are done. With two photos, the first answer
        // leaves one, so the path is stored and the next request starts here; the second leaves
        // none, and parseImageReturnData starts the voice or message step.
        self->m_uploadQueue.erase(self->m_uploadQueue.begin());
        self->parseImageReturnData(answer);
        if (!self->m_uploadQueue.empty()) self->sendHomeAndSchoolPhotoRequest(number);
      },
      [self](const RequestOperationPtr&, const PlatformError&) { self->sendFailed(kRequestFailedTip); });
}

void HomeworkViewController::parseImageReturnData(const kit::Json& answer) {
  composerAppend(imageStr, composer::answerText(answer, "path"));
  if (!m_uploadQueue.empty()) return;
  if (audioFilePath && !audioFilePath->empty()) {
    postSendMessageVoiceRequest();
  } else {
    postSendMessageRequest();
  }
}

void HomeworkViewController::postSendMessageVoiceRequest() {
  // The file is read when its turn comes, after the photos, so it must still be on disk then; if
  // it cannot be opened the send ends, even with photos already uploaded.
  auto bytes = composerReadFile(audioFilePath.value_or(""));
  if (!bytes) {
    sendFailed(kRequestFailedTip);
    return;
  }
  if (waitsDuringVoiceUpload()) showWaitNotHideView();
  auto self = std::static_pointer_cast<HomeworkViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().sendVoiceMessageAttachment(
      bytes,
      [self](const kit::Json& answer) {
        // Takes down the waiting view of the photo step too; if the send goes on,
        // postSendMessageRequest puts up its own.
        self->removeAllWaitingView();
        if (!composer::answerSucceeded(answer)) {
          self->sendFailed(composer::answerText(answer, "msg"));
        } else if (composer::answerText(answer, "path").empty()) {
          self->sendFailed(kRequestFailedTip);
        } else {
          self->parseVoiceReturnData(answer);
        }
      },
      [self](const RequestOperationPtr&, const PlatformError&) { self->sendFailed(kRequestFailedTip); });
}

void HomeworkViewController::parseVoiceReturnData(const kit::Json& answer) {
  voiceStr = composer::answerText(answer, "path");
  postSendMessageRequest();
}

void HomeworkViewController::postSendMessageRequest() {
  // The record is filled before the request but stored in messageAnswered, so a failed send does
  // not replace the remembered recipients. Both name fields get the same display line, and
  // viewDidLoad reads it back from userNames.
  homeAndSchoolSendInfoDto.userIds = userIdsStr;
  homeAndSchoolSendInfoDto.userNames = recipientPerson;
  homeAndSchoolSendInfoDto.classroomIds = classRoomIdsStr;
  homeAndSchoolSendInfoDto.classroomNames = recipientPerson;
  homeAndSchoolSendInfoDto.userGroupTypes = "";
  homeAndSchoolSendInfoDto.groupTypes = "";
  homeAndSchoolSendInfoDto.groupTypeIds = "";
  homeAndSchoolSendInfoDto.sendType = sendTypeStr;
  homeAndSchoolSendInfoDto.subjectiveId = subjectId;
  homeAndSchoolSendInfoDto.subjectiveName = subjectName;
  showWaitNotHideView();
  auto self = std::static_pointer_cast<HomeworkViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().sendMessage(
      smsMessageTypeStr, classRoomIdsStr, userIdsStr, subjectId, homeworkContentStr, imageStr, voiceStr, timingStr,
      std::to_string(m_duration), voteJsonStr, [self](const kit::Json& answer) { self->messageAnswered(answer); },
      [self](const RequestOperationPtr&, const PlatformError&) { self->messageFailed(); });
}

void HomeworkViewController::messageAnswered(const kit::Json& answer) {
  removeAllWaitingView();
  if (!composer::answerSucceeded(answer)) {
    sendFailed(composer::answerText(answer, "msg"));
    return;
  }
  showMsg(kSentTip);
  // Has to be set before the screen closes: willMoveToParentViewController and the destructor
  // delete the recording unless this says it was sent.
  m_voiceSent = audioFilePath.has_value();
  if (keepsSendInfo()) {
    // The old record for this send type is deleted before the new one is saved, so that the next
    // composer of the type finds the latest choice.
    sqliteADO::deleteHomeAndSchoolSendInfoTable(homeAndSchoolSendInfoDto.sendType.value_or(sendTypeStr));
    sqliteADO::saveHomeAndSchoolSendInfo(homeAndSchoolSendInfoDto);
  }
  auto self = std::static_pointer_cast<HomeworkViewController>(shared_from_this());
  // The pause of one second leaves the tip readable before the screen closes. m_sending stays set
  // during it, so no second send can start in that time.
  kit::RunLoop::main().after(1.0, [self] { self->sendMessageSuccess(); });
}

void HomeworkViewController::messageFailed() { sendFailed(kRequestFailedTip); }

// The common way out for a failed step. The form's fields keep their contents, so the user can
// confirm again; that attempt starts from the first photo, because runSend builds the queue and
// the paths anew.
void HomeworkViewController::sendFailed(const std::string& tip) {
  m_sending = false;
  m_uploadQueue.clear();
  removeAllWaitingView();
  showMsg(tip);
  m_rightBtn->setEnabled(true);
}

void HomeworkViewController::sendMessageSuccess() {
  m_sending = false;
  m_rightBtn->setEnabled(true);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
