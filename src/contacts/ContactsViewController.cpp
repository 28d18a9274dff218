#include "contacts/ContactsViewController.h"

#include "chat/ADTChatMessage.h"
#include "chat/ADTIMGroup.h"
#include "chat/ChatMainViewController.h"
#include "classes/ClassCreateViewController.h"
#include "classes/SearchClassViewController.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

std::shared_ptr<kit::Button> contactsTabButton(const kit::Rect& frame, const char* title) {
  auto button = std::make_shared<kit::Button>(frame);
  button->setTitle(title);
  button->setTitleColor(kit::Color::whiteColor());
  button->setTitleColor(Expanded::colorWithHexString("#66CCFF").value_or(kit::Color::black()),
                        kit::controlState::Selected);
  button->titleLabel()->setFont(kit::Font::system(16));
  button->setBorderColor(kit::Color::whiteColor());
  button->setBorderWidth(1);
  return button;
}

std::string contactsLoginId() { return kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or(""); }

}  // namespace

ContactsViewController::ContactsViewController() = default;

ContactsViewController::~ContactsViewController() = default;

void ContactsViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const double w = kit::Screen::mainBounds().width();
  m_friendBtn = contactsTabButton(kit::Rect(w / 2 - 70, 27, 70, 30), "好友");
  m_classBtn = contactsTabButton(kit::Rect(w / 2, 27, 70, 30), "班级");
  m_friendBtn->setSelected(true);
  m_friendBtn->setBackgroundColor(kit::Color::whiteColor());
  std::weak_ptr<ContactsViewController> weak = shared_from(this);
  m_friendBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->friendBtnAction();
  });
  m_classBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->classBtnAction();
  });
  navigationBG->addSubview(m_friendBtn);
  navigationBG->addSubview(m_classBtn);
  m_titleLabel->setHidden(true);
  // The right bar button opens the class panel; it shows with the class tab, inside the
  // bar under the status bar (not where the base screen first puts it).
  m_rightBtn->setFrame(kit::Rect(w - 50, 20, 44, 44));
  m_rightBtn->setImage(kit::Image::named("settings"));
  m_rightBtn->setHidden(true);
}

void ContactsViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  initData();
}

// --- The tabs ----------------------------------------------------------------------------------------------

void ContactsViewController::classBtnAction() {
  m_isClassTab = true;
  m_classBtn->setSelected(true);
  m_classBtn->setBackgroundColor(kit::Color::whiteColor());
  m_friendBtn->setSelected(false);
  m_friendBtn->setBackgroundColor(kit::Color::clear());
  classView()->setHidden(false);
  m_rightBtn->setHidden(false);
  view()->endEditing(true);
  initData();
}

void ContactsViewController::friendBtnAction() {
  m_isClassTab = false;
  m_friendBtn->setSelected(true);
  m_friendBtn->setBackgroundColor(kit::Color::whiteColor());
  m_classBtn->setSelected(false);
  m_classBtn->setBackgroundColor(kit::Color::clear());
  classView()->setHidden(true);
  classSettingView()->setHidden(true);
  m_rightBtn->setHidden(true);
}

// --- The class tab -----------------------------------------------------------------------------------------

const std::shared_ptr<ClassView>& ContactsViewController::classView() {
  if (!m_classView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    m_classView = ClassView::initWithFrame(kit::Rect(0, 64, screen.width(), screen.height() - 64));
    m_classView->setHidden(true);
    m_classView->delegate = std::static_pointer_cast<ClassViewDelegate>(shared_from(this));
    view()->addSubview(m_classView);
  }
  return m_classView;
}

const std::shared_ptr<ClassSettingView>& ContactsViewController::classSettingView() {
  if (!m_classSettingView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    m_classSettingView = std::make_shared<ClassSettingView>();
    m_classSettingView->setFrame(
        kit::Rect(0, navigationBG->frame().y() + navigationBG->frame().height(), screen.width(), screen.height() - 64));
    m_classSettingView->setUserType(kit::UserDefaults::standard().stringForKey("userType").value_or(""));
    m_classSettingView->creatClassSettingViewItem();
    m_classSettingView->setBackgroundColor(kit::Color::rgba(1, 0, 0));
    m_classSettingView->setHidden(true);
    m_classSettingView->delegate = std::static_pointer_cast<ClassSettingViewDelegate>(shared_from(this));
    view()->addSubview(m_classSettingView);
  }
  return m_classSettingView;
}

void ContactsViewController::rightBtnAction() {
  classSettingView()->setHidden(false);
  view()->bringSubviewToFront(classSettingView().get());
}

void ContactsViewController::initData() { fetchClasses(false); }

void ContactsViewController::fetchClasses(bool fromPullDown) {
  if (!m_isClassTab) return;
  showWaitingView();
  auto self = shared_from(this);
  const auto finish = [self, fromPullDown] {
    self->removeWaitingView();
    // The pull-down's header ends with its fetch, answered or not.
    if (const auto& header = self->classView()->classListTableView()->_header()) {
      if (fromPullDown || header->isRefreshing()) header->endRefreshing();
    }
  };
  HttpConnctionManager::sharedInstance().getJoinedClassroomList(
      [self, finish](const kit::Json& answer) {
        if (envelope::retSucceeded(answer)) self->parseJoinedClassroomListReturnData(answer);
        finish();
      },
      [finish](const RequestOperationPtr&, const PlatformError&) { finish(); });
}

void ContactsViewController::parseJoinedClassroomListReturnData(const kit::Json& answer) {
  sqliteADO::deleteMymanageClassTable();
  sqliteADO::deleteMyjoinedClassTable();
  sqliteADO::deleteUserAllClassTable();
  const auto read = [&answer](const char* key, bool (*saveToOwnTable)(const MyClassListDTO&)) {
    std::vector<MyClassListDTO> classes;
    if (const kit::Json* list = DictArrayForKey(answer, key)) {
      for (const kit::Json& element : *list) {
        MyClassListDTO room;
        room.encodeFromDictionary(element);
        saveToOwnTable(room);
        sqliteADO::saveUserAllClassInfoToDB(room);
        classes.push_back(std::move(room));
      }
    }
    return classes;
  };
  auto managed = read("data", &sqliteADO::saveMyManageClassInfoToDB);
  auto joined = read("data2", &sqliteADO::saveMyJoinedClassInfoToDB);
  classView()->classListdataArr = {std::move(managed), std::move(joined)};
  classView()->classListTableView()->reloadData();
}

// --- The class tab's reports -------------------------------------------------------------------------------

void ContactsViewController::textFieldDidBeginEditingClassViewDelegate(kit::TextField& textField) {
  m_editingField = std::static_pointer_cast<kit::TextField>(textField.shared_from_this());
  hiddenKeyboardBtn()->setHidden(false);
  view()->bringSubviewToFront(hiddenKeyboardBtn().get());
}

void ContactsViewController::hiddenKeyboardBtnAction(kit::Button&) {
  hiddenKeyboardBtn()->setHidden(true);
  view()->endEditing(true);
}

std::optional<bool> ContactsViewController::textFieldShouldReturnClassViewDelegate(kit::TextField& textField) {
  searchClasses(textField.text());
  return true;
}

void ContactsViewController::searchBtnActionClassViewDelegate(kit::Button&, kit::TextField& searchTextField) {
  searchClasses(searchTextField.text());
}

void ContactsViewController::searchClasses(const std::string& text) {
  if (kit::text::length(text) > static_cast<std::size_t>(kMaxSearchLength)) {
    PubllicMaskViewHelper::showTipViewWith(std::string("搜索文字不能大于100"), view(), 1);
    return;
  }
  hiddenKeyboardBtn()->setHidden(true);
  view()->endEditing(true);
  const std::string me = contactsLoginId();
  auto managed = sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(text, me);
  auto joined = sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel(text, me);
  const bool none = managed.empty() && joined.empty();
  classView()->classListdataArr = {std::move(managed), std::move(joined)};
  classView()->classListTableView()->reloadData();
  if (none) PubllicMaskViewHelper::showTipViewWith(std::string("未搜索到班级"), view(), 1);
}

void ContactsViewController::tableViewClassViewDelegate(kit::TableView&, const kit::IndexPath& indexPath) {
  const auto& lists = classView()->classListdataArr;
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(lists.size())) return;
  const auto& rows = lists[indexPath.section];
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) return;
  const MyClassListDTO& room = rows[indexPath.row];
  if (room.classroomIdStr.value_or("").empty()) {
    PubllicMaskViewHelper::showTipViewWith(std::string("此班级没有开通聊天群组"), view(), 1);
    return;
  }
  ADTIMGroup group;
  group.m_strGroupId = room.taskid.value_or("");
  group.m_strGroupName = room.classNameStr.value_or("");
  group.m_strCount = room.classNumberStr.value_or("");
  group.m_strSchoolName = room.schoolNameStr.value_or("");
  group.m_strClassPicture = room.classImageUrl.value_or("");
  sqliteADO::saveGroupToDB(group);

  ADTChatMessage chat;
  chat.m_chatId = room.taskid.value_or("");
  chat.m_groupId = room.taskid.value_or("");
  chat.m_chatType = 1;
  chat.m_strOppositeSideName = room.classNameStr.value_or("");
  chat.m_oppositeChaterId = room.classroomIdStr.value_or("");
  chat.m_strGroupCount = room.classNumberStr.value_or("");
  chat.m_strGroupAvatar = room.classImageUrl.value_or("");
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ChatMainViewController>(chat), true);
  }
}

void ContactsViewController::requestDataClassViewDelegate(bool isRefresh) { fetchClasses(isRefresh); }

void ContactsViewController::waitauditListBtnActionClassViewDelegate(kit::Control*) {
  // The approvals list comes with its own work; nothing in the class tab sends this.
}

// --- The class panel ---------------------------------------------------------------------------------------

void ContactsViewController::creatClassBtnActionDelegate(kit::Button&) {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ClassCreateViewController>(), true);
  }
}

void ContactsViewController::searchClassBtnActionDelegate(kit::Button&) {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<SearchClassViewController>(), true);
  }
}

void ContactsViewController::backgroundBtnActionDelegate(kit::Button&) { classSettingView()->setHidden(true); }

}  // namespace hl
