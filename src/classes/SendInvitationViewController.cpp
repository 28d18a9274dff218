/*
 * Runs the invitation composer on top of the homework composer, replacing its type codes,
 * recipient picker, history list and keyboard layout. When the picker returns, the joined class
 * ids are stored and the invitation text is written into the form. Sending later reads those ids,
 * or the restored ones if the picker has not returned on this visit, and makes a class request
 * whose result is shown in a tip of its own.
 */
#include "classes/SendInvitationViewController.h"

#include "classes/InvitationListViewController.h"
#include "classes/InvitationFriendViewController.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "messages/ComposerAnswers.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"

namespace hl {

SendInvitationViewController::SendInvitationViewController() {
  // The base constructor has already run, so these values replace whatever it left in the same
  // fields.
  smsMessageTypeStr = "8";
  sendTypeStr = "YQ";
  isInvitation = true;
}

void SendInvitationViewController::viewDidLoad() {
  HomeworkViewController::viewDidLoad();
  setTitle(kTitle);
}

// --- Editing layout ----------------------------------------------------------------------------

double SendInvitationViewController::editingSpare() const {
  // With a table 460 high, stripSpare() 40 and content 200, the room is 460 - 40 - 200 - 100 =
  // 120. Content of 240 leaves 80, which is under the 90 at which the callers move the view up.
  return homeworkTableView->frame().height() - stripSpare() - homeworkContentHeight - 100;
}

void SendInvitationViewController::placeViewTop(double y) {
  // `y` is an absolute top, not a shift, so repeated calls do not add up. The left edge and the
  // size are kept.
  const kit::Rect frame = view()->frame();
  view()->setFrame(kit::Rect(frame.x(), y, frame.width(), frame.height()));
}

void SendInvitationViewController::textViewDidBeginEditingDelegate(kit::TextView&) {
  // With 90 or more to spare the view stays where it is.
  if (editingSpare() < 90) placeViewTop(kit::Device::systemVersionNumber() < 5.0 ? -120 : -150);
  hiddenKeyboardBtn()->setHidden(false);
}

void SendInvitationViewController::reloadTable(double height, bool isPaste, kit::TextRange range) {
  // An unchanged height ends the call before any state is written, so the flags and the text range
  // keep their earlier values and nothing is reloaded.
  if (height == homeworkContentHeight) return;
  isReload = true;
  isNeedShowKeyboard = !isPaste;
  // Must be stored before placeViewTop() below, because editingSpare() computes the room from this
  // field.
  homeworkContentHeight = height;
  textViewRange = range;
  // A paste puts the view back and reloads the whole table; typing goes on to move the view and
  // reload only two rows.
  if (isPaste) {
    restoreSelfViewFrame();
    homeworkTableView->reloadData();
    return;
  }
  placeViewTop(editingSpare() < 90 ? -100 : 0);
  homeworkTableView->reloadRowsAtIndexPaths({kit::IndexPath{0, 2}, kit::IndexPath{0, 4}},
                                            kit::TableViewRowAnimation::None);
}

// --- Recipients and the invitation text ---------------------------------------------------------

void SendInvitationViewController::addRecipientBtnActionDelegate(kit::Button&) {
  // The delegate and both flags are set before the push, so the picker is fully configured by the
  // time it is shown.
  auto picker = std::make_shared<RecipientListViewController>();
  picker->delegate = std::static_pointer_cast<RecipientListViewControllerDelegate>(
      std::static_pointer_cast<HomeworkViewController>(shared_from_this()));
  picker->isOfficeMessageRecipient = false;
  picker->isInvitationRecipient = true;
  if (auto navigation = navigationController()) navigation->pushViewController(picker, true);
}

std::string SendInvitationViewController::groupIdsOf(const std::vector<std::shared_ptr<FriendGroup>>& groups) {
  // Null groups are skipped, and a comma is added only once there is text before it: null, "3",
  // "7" gives "3,7". An empty list gives "".
  std::string ids;
  for (const auto& group : groups) {
    if (!group) continue;
    if (!ids.empty()) ids += ",";
    ids += group->group_id;
  }
  return ids;
}

std::string SendInvitationViewController::invitationText(const std::string& schoolName, const std::string& className,
                                                         const std::string& teacherName) {
  // The parts are joined without separators, so an empty school and class leave no gap: the text
  // then starts with "我是", the teacher's name and "老师".
  return "我是" + schoolName + className + teacherName +
         "老师，邀请您使用Pelmora客户端，家校沟通更智能，班级动态更丰富，在线学习更方便，快来加入我们吧！下载地址：" +
         InvitationFriendViewController::clientDownloadAddress();
}

void SendInvitationViewController::doneBtnActionDelegate(
    kit::Button& button, RecipientGroupPeople& selectFriendData, RecipientGroupPeople& friendsData,
    const std::vector<std::shared_ptr<FriendGroup>>& originalFriendsData) {
  // The base goes first, so the invitation text set below is what remains in the form, replacing
  // any text typed earlier. reloadForm() comes last to show it.
  HomeworkViewController::doneBtnActionDelegate(button, selectFriendData, friendsData, originalFriendsData);
  // Set even when the list is empty: an engaged "" tells invitationGroupIds() that the picker has
  // returned.
  m_groupIdStr = groupIdsOf(originalFriendsData);
  // Without a class in the list the text names no school or class.
  std::shared_ptr<FriendGroup> first;
  for (const auto& group : originalFriendsData) {
    if (group) {
      first = group;
      break;
    }
  }
  // The teacher's name from the login file's "userName", written from the same login
  // answer as the default of that name.
  homeworkContentStr = invitationText(first ? first->group_school_name : "", first ? first->group_name : "",
                                      LoginUserUtil::nameOfCurrentLoginer().value_or(""));
  reloadForm();
}

std::optional<std::string> SendInvitationViewController::invitationGroupIds() const {
  // A stored value wins even when it is "". A picker that returned without classes therefore leads
  // to no request, not to a fall back on the restored recipients.
  const std::string ids = m_groupIdStr ? *m_groupIdStr : classRoomIdsStr;
  if (ids.empty()) return std::nullopt;
  return ids;
}

// --- Sending -------------------------------------------------------------------------------------

void SendInvitationViewController::invitationMessage() {
  const std::optional<std::string> ids = invitationGroupIds();
  if (!ids) return;
  // The tip goes over the navigation controller's view, taken now: the message's road
  // clears the composer's tips and waiting views when its own answer comes, and the
  // composer leaves 1 s after a sent message, possibly before this answer comes.
  auto navigation = navigationController();
  // Held weakly, so a pending request does not keep the view alive; showInvitationTip() does
  // nothing once the view is gone.
  std::weak_ptr<kit::View> over = navigation ? navigation->view() : view();
  HttpConnctionManager::sharedInstance().invitationMessageGroupid(
      *ids,
      [over](const kit::Json& answer) {
        showInvitationTip(over.lock(), composer::answerSucceeded(answer) ? std::string(kInvitedTip)
                                                                         : composer::answerText(answer, "msg"));
      },
      [over](const RequestOperationPtr&, const PlatformError&) { showInvitationTip(over.lock(), kInviteFailedTip); });
}

void SendInvitationViewController::showInvitationTip(const std::shared_ptr<kit::View>& over, const std::string& text) {
  if (!over) return;
  auto hud = std::make_shared<kit::ProgressHUD>(over->bounds());
  over->addSubview(hud);
  hud->setMode(kit::HUDMode::Text);
  hud->setLabelText(text);
  hud->setMargin(10);
  hud->setYOffset(150);
  // Takes the tip out of `over` after hiding; otherwise each one would stay behind as a hidden
  // subview.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->show(true);
  hud->hide(true, 1.0);
}

std::shared_ptr<kit::ViewController> SendInvitationViewController::makeHistoryList() {
  return std::make_shared<InvitationListViewController>();
}

}  // namespace hl
