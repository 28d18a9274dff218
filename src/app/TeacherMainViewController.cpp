#include "app/TeacherMainViewController.h"

#include <charconv>
#include <optional>
#include <utility>

#include "app/SettingViewController.h"
#include "app/TeacherMainTableViewCell.h"
#include "classes/TeacherClassDetailViewController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "platform/Description.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

// A value of an answer dictionary as text; "" when missing or null.
std::string teacherMainTextOf(const kit::Json& dictionary, const char* key) {
  if (!dictionary.is_object()) return "";
  auto it = dictionary.find(key);
  if (it == dictionary.end() || it->is_null()) return "";
  return description::text(*it);
}

// A whole number read from the start of a text, as the platform's intValue did
// (0 when there is none).
long long teacherMainLeadingInteger(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  long long value = 0;
  std::from_chars(text.data() + at + (at < text.size() && text[at] == '+' ? 1 : 0), text.data() + text.size(), value);
  return value;
}

// A class id that can name the group's members: a decimal number within 32 bits.
std::optional<std::int32_t> classId(const kit::Json& element) {
  const std::string text = teacherMainTextOf(element, "id");
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Whether the answer carries the class list: `data` is a list and neither `ret` nor
// `result` says the request was refused.
bool isClassList(const kit::Json& answer) {
  if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_array()) return false;
  if (answer.contains("ret") && teacherMainLeadingInteger(teacherMainTextOf(answer, "ret")) != 0) return false;
  if (answer.contains("result") && teacherMainLeadingInteger(teacherMainTextOf(answer, "result")) != 1) return false;
  return true;
}

// One element of the class list as a chat group; pictures live under the class
// server's address.
ADTIMGroup groupFrom(const kit::Json& element, const std::string& pictures) {
  ADTIMGroup group;
  group.m_strGroupId = teacherMainTextOf(element, "id");
  group.m_strClassDesc = teacherMainTextOf(element, "clazzDesc");
  group.m_strTotalCourses = teacherMainTextOf(element, "clazzKeshi");
  group.m_strGroupName = teacherMainTextOf(element, "clazzName");
  group.m_strCreaterTime = teacherMainTextOf(element, "createDate");
  group.m_strState = std::to_string(static_cast<int>(teacherMainLeadingInteger(teacherMainTextOf(element, "state"))));
  group.m_strClassPicture = pictures + teacherMainTextOf(element, "clazzPicture");
  const kit::Json creater = element.value("creater", kit::Json::object());
  group.m_strCreaterId = teacherMainTextOf(creater, "id");
  group.m_strCreaterName = teacherMainTextOf(creater, "nickName");
  group.m_strCreaterType = teacherMainTextOf(creater, "type");
  const kit::Json child = element.value("myChild", kit::Json::object());
  group.m_strChildAge = teacherMainTextOf(child, "age");
  group.m_strChildGrade = teacherMainTextOf(child, "grade");
  group.m_strChildId = teacherMainTextOf(child, "childid");
  group.m_strChildName = teacherMainTextOf(child, "childName");
  group.m_strChildSex = teacherMainTextOf(child, "ismale");
  group.m_strSchoolName = teacherMainTextOf(child, "school");
  group.m_strChildPicture = pictures + teacherMainTextOf(child, "childPicture");
  return group;
}

}  // namespace

// --- Creation and life cycle ---------------------------------------------------------------

TeacherMainViewController::TeacherMainViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Plain, true, false,
                                      !LoginUserUtil::isTeacher()) {}

void TeacherMainViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = kit::shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  tableView()->registerCell(kCellIdentifier,
                            [] { return std::make_shared<TeacherMainTableViewCell>(kCellIdentifier); });

  hideBtns();
  setTitle(kTitle);
  titleLabel()->setTextColor(kit::Color::black());
  view()->setBackgroundColor(kit::Color::rgb255(248, 248, 240));

  m_rightBtn->setBackgroundImage(kit::Image::named("setup"));
  // Places in the navigation bar, which lies under the 20-point status strip of the
  // bar view.
  m_rightBtn->setFrame(kit::Rect(276, 20 + 10, 24, 24));

  if (LoginUserUtil::isTeacher()) {
    m_createClassBtn = std::make_shared<kit::Button>(kit::Rect(20, 20 + 10, 24, 24), kit::ButtonType::Custom);
    m_createClassBtn->setBackgroundImage(kit::Image::named("createClass"));
    std::weak_ptr<TeacherMainViewController> weak = self;
    m_createClassBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto page = weak.lock()) page->createClassBtnClicked();
    });
    navigationBG->addSubview(m_createClassBtn);
  }
}

void TeacherMainViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  IMServerManager::sharedInstance().setIMDelegate(
      std::static_pointer_cast<IMServerManagerDelegate>(kit::shared_from(this)));
  if (const auto& header = tableView()->_header()) header->beginRefreshing();
}

void TeacherMainViewController::viewDidAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewDidAppear(animated);
  // The base drops every observation of the screen when it goes, so the page
  // observes again each time it comes on screen.
  std::weak_ptr<TeacherMainViewController> weak = kit::shared_from(this);
  kit::NotificationCenter::defaultCenter().addObserver(this, KEY_REFRESH_CLASS, [weak](const kit::Notification&) {
    auto page = weak.lock();
    if (!page) return;
    page->m_arrClassGroup.clear();
    page->tableView()->reloadData();
    if (const auto& header = page->tableView()->_header()) header->beginRefreshing();
  });
}

void TeacherMainViewController::viewWillDisappear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillDisappear(animated);
  IMServerManager& bridge = IMServerManager::sharedInstance();
  // Another screen may already have taken the bridge; only the page's own hold ends.
  if (bridge.imDelegate().get() == static_cast<IMServerManagerDelegate*>(this)) bridge.setIMDelegate({});
}

// --- The list ----------------------------------------------------------------------------------

void TeacherMainViewController::requestData(bool firstPage) {
  (void)firstPage;
  auto self = kit::shared_from(this);
  HttpConnctionManager::sharedInstance().getClassGroup(
      [self](const kit::Json& answer) { self->didReceiveClassGroups(answer); },
      [self](const RequestOperationPtr&, const PlatformError&) { self->endRefreshLater(); });
}

bool TeacherMainViewController::storeClassGroups(const kit::Json& answer) {
  if (!isClassList(answer)) return false;
  sqliteADO::clearContactTable();
  const std::string pictures = HttpConnctionManager::sharedInstance().classServerAddress();
  for (const kit::Json& element : answer["data"]) {
    if (!element.is_object()) continue;
    const std::optional<std::int32_t> id = classId(element);
    if (!id) continue;
    if (element.contains("member")) sqliteADO::saveContactToDB(element["member"], *id);
    sqliteADO::saveGroupToDB(groupFrom(element, pictures));
  }
  return true;
}

void TeacherMainViewController::didReceiveClassGroups(const kit::Json& answer) {
  if (!storeClassGroups(answer)) {
    // A refusal leaves the stored classes as they were.
    const std::string msg = teacherMainTextOf(answer, "msg");
    if (!msg.empty()) PubllicMaskViewHelper::showTipViewWith(msg, view(), 1);
    endRefreshLater();
    return;
  }
  m_arrClassGroup = sqliteADO::queryAllGroupFromDB();
  endRefreshLater();
}

void TeacherMainViewController::endRefreshLater() {
  std::weak_ptr<TeacherMainViewController> weak = kit::shared_from(this);
  kit::RunLoop::main().after(kEndRefreshDelay, [weak] {
    if (auto page = weak.lock()) page->reloadDeals();
  });
}

int TeacherMainViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(m_arrClassGroup.size());
}

std::shared_ptr<kit::TableViewCell> TeacherMainViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                     const kit::IndexPath& indexPath) {
  auto cell =
      std::dynamic_pointer_cast<TeacherMainTableViewCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  if (!cell) cell = std::make_shared<TeacherMainTableViewCell>(kCellIdentifier);
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row < m_arrClassGroup.size()) cell->setCellData(m_arrClassGroup[row]);
  return cell;
}

double TeacherMainViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return TeacherMainTableViewCell::kRowHeight;
}

void TeacherMainViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= m_arrClassGroup.size()) return;
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<TeacherClassDetailViewController>(m_arrClassGroup[row]), true);
  }
}

// --- Bar buttons -----------------------------------------------------------------------------

void TeacherMainViewController::settingBtnClicked() {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<SettingViewController>(), true);
  }
}

void TeacherMainViewController::createClassBtnClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto self = kit::shared_from(this);
  if (LoginUserUtil::isTeacher()) {
    auto form = std::make_shared<CreateClassViewController>();
    form->setM_Delegate(std::static_pointer_cast<CreateClassViewControllerDelegate>(self));
    navigation->pushViewController(form, true);
  } else {
    auto form = std::make_shared<CreateOwnChildViewController>();
    form->setM_Delegate(std::static_pointer_cast<CreateOwnChildViewControllerDelegate>(self));
    navigation->pushViewController(form, true);
  }
}

// --- Refreshes from elsewhere ------------------------------------------------------------------

void TeacherMainViewController::onReceivedNewMessageCallback(const ADTChatMessage&) { reloadTableOnMain(); }

void TeacherMainViewController::onReceivedNewMessagesCallback(const std::vector<ADTChatMessage>& messages) {
  if (!messages.empty()) reloadTableOnMain();
}

void TeacherMainViewController::OnRefreshSettingView() { reloadTableOnMain(); }

void TeacherMainViewController::reloadTableOnMain() {
  std::weak_ptr<TeacherMainViewController> weak = kit::shared_from(this);
  kit::dispatch::main([weak] {
    if (auto page = weak.lock()) page->tableView()->reloadData();
  });
}

}  // namespace hl
