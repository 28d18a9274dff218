// The class invitation screen end to end over loopback: the demo teacher's stored
// classes, the code of each class as the stand-in draws it (saved to the album and
// read back with zbarimg), switching class, and the join-request page with the token
// posted and every class sent.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/AppDelegate.h"
#include "app/AppLaunchTestSupport.h"
#include "app/MainTabBarViewController.h"
#include "app/SideslipView.h"
#include "app/SideslipViewController.h"
#include "app/ZQNavigationController.h"
#include "classes/AddNewClassViewController.h"
#include "classes/ClassCreateViewController.h"
#include "classes/ClassListTableViewCell.h"
#include "classes/ClassNewMsgViewController.h"
#include "classes/SearchSchoolViewController.h"
#include "classes/InvitationFriendViewController.h"
#include "classes/QRCodeViewController.h"
#include "kit/services/AddressBook.h"
#include "kit/ui/MessageComposeViewController.h"
#include "contacts/ContactsViewController.h"
#include "account/LoginViewController.h"
#include "classes/ClassView.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/PhotoAlbum.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/sim/ScriptRunner.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/TableView.h"
#include "platform/HttpConnctionManager.h"
#include "platform/ZUVEncrypt.h"
#include "standin/CatalogueReplies.h"
#include "standin/ClassCommands.h"
#include "standin/ScoreCommands.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "standin/Platform.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"
#include "ui/WebViewViewController.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl {
namespace {

namespace invitation_dir = standin::directory;

// The text of the one code in a picture file, as zbarimg reads it.
std::string invitationDecodedCode(const std::string& path) {
  // With --raw zbarimg prints just the data, without the symbology prefix, so the result can be
  // compared with a class id directly. Error output is dropped: a picture without a code gives an
  // empty string, the same answer as a pipe that can't be opened.
  std::string command = "zbarimg --raw -q '" + path + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // The pipe is read to its end before it is closed, so text longer than the buffer arrives in
  // several pieces and is joined in out.
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  // zbarimg ends the text with a newline, which the loop above strips; "12\n" would otherwise
  // never equal the id "12".
  return out;
}

// Paths of the album's entries in name order. The error_code overload turns a directory that can't
// be opened into an empty list instead of an exception, so a count taken before the first save is
// simply 0.
std::vector<std::string> invitationAlbumFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(kit::image::photoAlbumDirectory(), ec)) {
    files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class ClassInvitationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin::testPlatform();
    HttpConnctionManager::sharedInstance();
  }

  void SetUp() override {
    // Remembered before the switch, so that TearDown can put the process back on the home it had.
    m_previousHome = kit::paths::home();
    m_home = (std::filesystem::temp_directory_path() / "hl-invitation-XXXXXX").string();
    // mkdtemp writes the real name over the six X's, which is why it gets the string's own buffer;
    // afterwards m_home holds the path of the directory created.
    ASSERT_NE(mkdtemp(m_home.data()), nullptr);
    kit::paths::setHome(m_home);
    // Requests left from earlier work are finished before the run loop and the platform are reset,
    // so that none of them arrives in the middle of the new test.
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
    platform().reset();
    // Dropped after the home has changed, so a manager created later in the test starts out under
    // the new home.
    SqliteDataManager::resetSharedInstance();
    hl::testing::resetAppServices();
    prepareSecondClass();
  }

  // The demo teacher's second class: 一年级二班 of another teacher, which he joined.
  static void prepareSecondClass() {
    auto& store = platform().store();
    // An unknown account gives an empty id, not an error, so both accounts must already be in the
    // store here.
    auto userIdOf = [&](const std::string& account) {
      auto user = invitation_dir::userByAccount(store, account);
      return user ? user->value("userId", "") : std::string();
    };
    const std::string wang = userIdOf(invitation_dir::kDemoTeacherAccount);
    const std::string zhao = userIdOf(standin::accounts::kTeacherAccount);
    // The class is looked up by name first: this runs before each test, and a class still in the
    // store is reused instead of getting a twin of the same name.
    auto rows = store.query("SELECT id FROM standin_classrooms WHERE name = '一年级二班'");
    const std::string second = rows.empty() ? invitation_dir::createClassroom(store, zhao, "一年级二班", "1", "示范小学一年级二班")
                                            : invitation_dir::text(rows.front(), "id");
    // The membership goes in as 'joined', so no approval is needed. OR IGNORE lets a row that is
    // already there pass without an error.
    store.execute(
        "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type) VALUES (?, ?, 'joined', '1')",
        {second, wang});
  }

  void TearDown() override {
    // Held replies go out first, because the app can't become idle while it still waits for one of
    // them.
    platform().releaseAllHeld();
    // A test that stopped before signIn has no app, hence the null check.
    if (m_delegate) waitForAppIdle();
    hl::testing::resetAppServices();
    kit::RunLoop::main().reset();
    SqliteDataManager::resetSharedInstance();
    // The process leaves the temporary home before that directory is deleted. The removal takes an
    // error_code so that a failure there doesn't throw out of TearDown.
    kit::paths::setHome(m_previousHome);
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
  }

  static standin::Platform& platform() { return standin::testPlatform(); }

  std::shared_ptr<ZQNavigationController> navigation() const { return hl::testing::launchedNavigation(*m_delegate); }
  std::shared_ptr<SideslipViewController> frame() const { return hl::testing::launchedFrame(*m_delegate); }
  std::shared_ptr<MainTabBarViewController> tabs() const { return hl::testing::launchedTabs(*m_delegate); }

  bool waitFor(const std::function<bool()>& condition) { return m_driver.waitFor(condition); }

  bool waitForAppIdle() { return hl::testing::waitForAppIdle(m_driver); }

  void signInDemoTeacher() { signIn(invitation_dir::kDemoTeacherAccount, invitation_dir::kDemoPassword, true); }

  void signIn(const std::string& account, const std::string& password, bool teacher) {
    // Both flags are stored before the app starts, so that the launch leads to the login screen,
    // which is fetched below straight after the first settle.
    kit::UserDefaults::standard().setString("firstLaunch", "1");
    kit::UserDefaults::standard().setString("showGuidance", "1");
    m_delegate = startApplication(kit::Json::object());
    kit::RunLoop::main().drain();
    m_driver.settle();
    auto login = hl::testing::launchedLoginScreen(*m_delegate);
    auto role = teacher ? login->teacherLoginSelectBtn() : login->parentLoginSelectBtn();
    // A role that is already selected is left alone, so the helper works whichever role the screen
    // starts with.
    if (!role->isSelected()) {
      ASSERT_TRUE(m_driver.tap(role));
    }
    ASSERT_TRUE(m_driver.typeText(login->m_nameInput(), account));
    ASSERT_TRUE(m_driver.typeText(login->m_classIdInput(), password));
    // A tap on an empty spot puts the keyboard away before the login button is tapped.
    ASSERT_TRUE(m_driver.tapEmptySpot(login->view()));
    ASSERT_TRUE(m_driver.tap(login->loginBtn()));
    // The frame and the tabs may not exist yet while the login runs, so each pointer is tested
    // before its visibility is asked.
    ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible() && tabs() && tabs()->isVisible(); }));
    ASSERT_TRUE(waitForAppIdle());
  }

  // The app closed as a test ends, to sign in another user.
  // A phone of its own (a new home): nothing of the last user is remembered.
  void restartApp() {
    platform().releaseAllHeld();
    // The wait needs the running app, so it comes before the services, the run loop and the
    // delegate are taken down.
    ASSERT_TRUE(waitForAppIdle());
    hl::testing::resetAppServices();
    kit::RunLoop::main().reset();
    SqliteDataManager::resetSharedInstance();
    m_delegate.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
    // The template is written afresh because mkdtemp replaced the X's in the old string. TearDown
    // later removes this new directory, and m_previousHome keeps the home from before the test.
    m_home = (std::filesystem::temp_directory_path() / "hl-invitation-XXXXXX").string();
    ASSERT_NE(mkdtemp(m_home.data()), nullptr);
    kit::paths::setHome(m_home);
  }

  // The class tab refreshes the stored classes.
  void refreshStoredClasses() {
    // The way leads through the side menu: the selected tab's back button opens it, and its row 0
    // brings up the contacts screen. That screen stays on top when the helper ends, and tests rely
    // on it.
    auto page = std::dynamic_pointer_cast<BaseViewController>(tabs()->selectedViewController());
    ASSERT_TRUE(page && m_driver.tap(page->backBtn()));
    m_driver.advance(0.5);
    ASSERT_TRUE(m_driver.tapRow(frame()->leftView->tableView, kit::IndexPath::forRow(0, 0)));
    m_driver.advance(0.5);
    auto contacts = std::dynamic_pointer_cast<ContactsViewController>(navigation()->topViewController());
    ASSERT_NE(contacts, nullptr);
    ASSERT_TRUE(m_driver.tapText("班级"));
    ASSERT_TRUE(waitFor([&] { return contacts->classView()->classListdataArr.size() == 2; }));
    ASSERT_TRUE(waitForAppIdle());
    m_driver.advance(1);
  }

  // Saves the code shown and reads the new album file back.
  std::string saveAndDecode() {
    // Counted before the tap, so that the picture just saved can be told from earlier ones.
    const std::size_t before = invitationAlbumFiles().size();
    // The checks here are EXPECT_ ones because the helper returns a string, and an ASSERT_ can
    // only leave a function that returns void.
    EXPECT_TRUE(m_driver.tapText(QRCodeViewController::kSaveTitle));
    EXPECT_TRUE(waitFor([&] {
      for (const auto& alert : m_driver.alerts()) {
        if (alert->message() == QRCodeViewController::kSavedMessage) return true;
      }
      return false;
    }));
    EXPECT_TRUE(m_driver.tapAlertButton(QRCodeViewController::kOkTitle));
    m_driver.advance(0.5);
    const auto files = invitationAlbumFiles();
    // Exactly one new file must have appeared. Otherwise the result is empty, which matches no
    // class id, and the caller's comparison fails.
    if (files.size() != before + 1) return "";
    // The last file by name is taken as the new one, so this depends on album names that sort in
    // the order of saving.
    return invitationDecodedCode(files.back());
  }

  std::string m_previousHome, m_home;
  // Null until signIn starts the app, and null again between restartApp and the next signIn.
  std::shared_ptr<AppDelegate> m_delegate;
  kit::UIDriver m_driver;
};

TEST_F(ClassInvitationTest, EachClassesCodeDecodesToItsIdAndTheJoinRequestPageCoversAllClasses) {
  signInDemoTeacher();
  refreshStoredClasses();
  const auto stored = sqliteADO::queryUserAllClassListWithUserId(
      kit::UserDefaults::standard().stringForKey("KEY_REMOTEID"));
  ASSERT_GE(stored.size(), 2u);
  std::string allIds;
  // Joined with commas in stored order and with none at the end: ids 12 and 15 give "12,15". The
  // screen and the request must both give exactly this string, so the order counts too.
  for (const auto& room : stored) allIds += (allIds.empty() ? "" : ",") + room.classroomIdStr.value_or("");

  auto screen = std::make_shared<QRCodeViewController>();
  navigation()->pushViewController(screen, false);
  m_driver.settle();
  ASSERT_TRUE(waitFor([&] { return screen->isCodeLoaded(); }));
  EXPECT_EQ(screen->classroomIds(), allIds);
  EXPECT_EQ(screen->nameLbl()->text(), stored[0].classNameStr.value_or(""));
  EXPECT_FALSE(screen->copyBtn()->isHidden());
  EXPECT_EQ(screen->downloadLbl()->text().rfind("http://", 0), 0u);
  // With nothing chosen yet, the screen shows the first stored class.
  EXPECT_EQ(saveAndDecode(), stored[0].classroomIdStr.value_or(""));

  // Another class: its name and code; the page still covers all classes.
  ASSERT_TRUE(m_driver.tap(screen->switchBtn()));
  EXPECT_FALSE(screen->tableviewview()->isHidden());
  // Rows of the switch list follow the stored order, so row 1 is stored[1]. The tap also hides the
  // list again.
  ASSERT_TRUE(m_driver.tapRow(screen->switchTableview(), kit::IndexPath::forRow(1, 0)));
  EXPECT_TRUE(screen->tableviewview()->isHidden());
  EXPECT_EQ(screen->nameLbl()->text(), stored[1].classNameStr.value_or(""));
  // The other class has a code of its own, so loading is awaited again; saving earlier could catch
  // the wrong picture.
  ASSERT_TRUE(waitFor([&] { return screen->isCodeLoaded(); }));
  EXPECT_EQ(saveAndDecode(), stored[1].classroomIdStr.value_or(""));
  EXPECT_EQ(screen->classroomIds(), allIds);

  // Cleared just before the tap, so that the request found below is the one this tap sent.
  platform().clearReceived();
  ASSERT_TRUE(m_driver.tap(screen->inviteBtn()));
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<WebViewViewController>(navigation()->topViewController()) != nullptr; }));
  auto web = std::dynamic_pointer_cast<WebViewViewController>(navigation()->topViewController());
  std::string classids, token;
  for (const auto& r : platform().received()) {
    if (r.command == "reginfoForApply") classids = r.field("classids").value_or("");
  }
  EXPECT_EQ(classids, allIds);
  // Asserted, not merely expected, because the next line dereferences the optional.
  ASSERT_TRUE(web->appToken().has_value());
  token = *web->appToken();
  EXPECT_FALSE(token.empty());
  // The same token must appear twice: in the address as a query value, and below in the posted
  // form as appToken.
  EXPECT_NE(web->actionUrl().find("/apply/review.html?token=" + token), std::string::npos);
  const auto request = web->pageRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, "appToken=" + token);
  ASSERT_TRUE(waitForAppIdle());
}

// The phone book as the stand-in receives it, refused access, the invited number's
// disabled row, the SMS to a number and the way back to the contacts screen.
TEST_F(ClassInvitationTest, ThePhoneBookIsSentAsJsonAndItsRowsInviteBySms) {
  signInDemoTeacher();
  refreshStoredClasses();
  const std::string mobile = kit::AddressBook::kMobileLabel;
  // Four cases: a mobile number with dashes, a person with just a home number, one with two mobile
  // numbers, and a nameless one with brackets. In the expected JSON further down the home number
  // is left out, the second mobile number wins, and the missing name becomes an empty string.
  kit::AddressBook::shared().setPeople({
      {"A", "B", {{mobile, "139-0000-0091"}}},
      {std::nullopt, "李", {{kit::AddressBook::kHomeLabel, "010-1234"}}},
      {"两个", "号码", {{mobile, "13900000092"}, {mobile, "+86 139-0000-0093"}}},
      {std::nullopt, std::nullopt, {{mobile, "(139) 0000-0094"}}},
  });
  kit::AddressBook::shared().setAccessGranted(true);
  const auto teacher = invitation_dir::userByAccount(platform().store(), invitation_dir::kDemoTeacherAccount);
  ASSERT_TRUE(teacher.has_value());
  const std::string wang = teacher->value("userId", "");
  // Stored as plain digits, the form "139-0000-0091" takes once its dashes are gone; this is what
  // marks the first person as already invited.
  platform().store().execute("INSERT OR IGNORE INTO standin_phone_invitations (userId, phone) VALUES (?, ?)",
                             {wang, std::string("13900000091")});
  platform().clearReceived();

  auto contacts = navigation()->topViewController();
  // An extra screen between the contacts and the invitation screen. Without it, a plain step back
  // would also land on the contacts, and the last check of this test would prove nothing.
  auto between = std::make_shared<BaseViewController>();
  navigation()->pushViewController(between, false);
  auto screen = std::make_shared<InvitationFriendViewController>();
  screen->setIsNewCreatClass(true);
  navigation()->pushViewController(screen, false);
  m_driver.settle();
  // Four people are sent but three rows are shown: 李, who has no mobile number, gets none. That is
  // why row 1 below is 两个号码, not 李.
  ASSERT_TRUE(waitFor([&] { return screen->invitationFriendList().size() == 3; }));
  std::string userlist;
  for (const auto& r : platform().received()) {
    if (r.command == "getFriendList") userlist = r.field("userlist").value_or("");
  }
  EXPECT_EQ(userlist.find('\n'), std::string::npos);
  // Both sides are parsed, so key order and spacing don't matter. Parsing with exceptions turned
  // off makes a malformed list fail the comparison instead of throwing.
  EXPECT_EQ(kit::Json::parse(userlist, nullptr, false), kit::Json::parse(R"([
    {"userName": "AB", "userPhone": "13900000091"},
    {"userName": "李"},
    {"userName": "两个号码", "userPhone": "+86 13900000093"},
    {"userName": "", "userPhone": "(13900000094"}])"));
  ASSERT_TRUE(waitForAppIdle());
  m_driver.advance(1);

  // The invited number's row is disabled; another row's "邀请" opens the SMS.
  const auto& rows = screen->invitationFriendList();
  // Type "3" goes with the invitation stored above, and the cell shows it as a disabled button.
  EXPECT_EQ(rows[0].friendType, "3");
  auto invited = std::dynamic_pointer_cast<ClassListTableViewCell>(
      screen->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_NE(invited, nullptr);
  EXPECT_FALSE(invited->cellBtn()->isEnabled());
  EXPECT_EQ(invited->cellBtn()->title(), "已邀请");
  auto open = std::dynamic_pointer_cast<ClassListTableViewCell>(
      screen->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0)));
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->cellBtn()->isEnabled());
  ASSERT_TRUE(m_driver.tap(open->cellBtn()));
  m_driver.advance(1);
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(navigation()->presentedViewController());
  ASSERT_NE(composer, nullptr);
  // The number goes to the composer just as it was sent to the platform, with "+86 " kept and the
  // dashes removed.
  EXPECT_EQ(composer->recipients(), std::vector<std::string>{"+86 13900000093"});
  EXPECT_NE(composer->body().find(InvitationFriendViewController::clientDownloadAddress()), std::string::npos);
  EXPECT_TRUE(m_driver.findByText(kit::MessageComposeViewController::kTitle));
  // Its bar is tinted black: "取消" is drawn black.
  EXPECT_EQ(composer->navigationBarTintColor(), kit::Color::black());
  EXPECT_EQ(composer->cancelButton()->titleColor(), kit::Color::black());
  ASSERT_TRUE(m_driver.tap(composer->cancelButton()));
  m_driver.advance(1);
  EXPECT_EQ(navigation()->presentedViewController(), nullptr);

  // Refused access: an empty book.
  kit::AddressBook::shared().setAccessGranted(false);
  platform().clearReceived();
  // The pull makes the screen read the phone book and send it again, now without access.
  ASSERT_TRUE(m_driver.drag(screen->tableView(), {0, 120}));  // a pull down
  ASSERT_TRUE(waitFor([&] {
    for (const auto& r : platform().received()) {
      if (r.command == "getFriendList") return true;
    }
    return false;
  }));
  // The wait above guarantees at least one such request, so this loop can't pass for lack of
  // anything to check.
  for (const auto& r : platform().received()) {
    if (r.command == "getFriendList") {
      EXPECT_EQ(r.field("userlist"), "[]");
    }
  }
  ASSERT_TRUE(waitForAppIdle());

  // Back returns to the contacts screen in one step.
  ASSERT_TRUE(m_driver.tap(screen->backBtn()));
  m_driver.advance(1);
  // Compared with the screen remembered at the start, so it must be the same object and not a new
  // contacts screen.
  EXPECT_EQ(navigation()->topViewController(), contacts);
  // The address book is shared by the process; the people and the refused access set here must not
  // reach later tests.
  kit::AddressBook::shared().reset();
}

// A class the teacher creates: its code on screen (as the scripted mode's `shoot`
// draws it) and saved to the album reads back as its id; a parent joins by number
// with that text as the scan screen hands it over, the teacher approves him on the
// class server, and he is a member. A join-request page outside the platform's
// hosts opens without the token.
TEST_F(ClassInvitationTest, ANewClassesCodeReadsAsItsIdAndAParentJoinsWithWhatItSays) {
  const std::string className = "一年级七班";
  const char* parentAccount = "13900000078";
  // This reference is used to the end of the test, across both restartApp calls, which leave the
  // platform alone.
  auto& store = platform().store();
  if (!invitation_dir::userByAccount(store, parentAccount)) {
    // The account is stored with the MD5 of the password, while signIn types the plain one.
    invitation_dir::createUser(store, parentAccount, ZUVEncrypt::ZUVmd5(standin::accounts::kPassword),
                               invitation_dir::kParentType, "吴新家长");
  }
  const std::string parent = invitation_dir::userByAccount(store, parentAccount)->value("userId", "");
  // Any class of this name is removed first, members before the class. A leftover would upset the
  // count of two in refreshStoredClasses if the teacher belonged to it, and the check for a single
  // row after the creation.
  for (const auto& row : store.query("SELECT id FROM standin_classrooms WHERE name = ?", {className})) {
    store.execute("DELETE FROM standin_class_members WHERE classroomId = ?", {invitation_dir::text(row, "id")});
    store.execute("DELETE FROM standin_classrooms WHERE id = ?", {std::stoll(invitation_dir::text(row, "id"))});
  }

  // The teacher creates the class in 示范小学 and pulls his classes again.
  signInDemoTeacher();
  refreshStoredClasses();
  auto contacts = std::dynamic_pointer_cast<ContactsViewController>(navigation()->topViewController());
  ASSERT_NE(contacts, nullptr);
  auto create = std::make_shared<ClassCreateViewController>();
  navigation()->pushViewController(create, false);
  m_driver.settle();
  ASSERT_TRUE(m_driver.typeText(create->classCreate(), className));
  ASSERT_TRUE(m_driver.tapEmptySpot(create->view()));
  ASSERT_TRUE(m_driver.tap(create->selectSchoolBtn()));
  m_driver.advance(0.5);
  auto chooser = std::dynamic_pointer_cast<SearchSchoolViewController>(navigation()->topViewController());
  ASSERT_NE(chooser, nullptr);
  const auto& provinces = chooser->cityNameArr();
  // The position in the list is the row on the wheel. The list must contain 北京, or the result is
  // one past the last row.
  const int beijing = static_cast<int>(std::find(provinces.begin(), provinces.end(), "北京") - provinces.begin());
  ASSERT_TRUE(m_driver.tap(chooser->selectRegionBtn()));  // the wheels come up
  ASSERT_TRUE(m_driver.pickRow(chooser->regionPickerView(), beijing, 0));
  ASSERT_TRUE(m_driver.typeText(chooser->searchTextField(), "示范"));
  ASSERT_TRUE(m_driver.tap(chooser->searchBtn()));
  ASSERT_TRUE(waitFor([&] { return !chooser->interestClassList().empty(); }));
  ASSERT_TRUE(waitForAppIdle());
  // The search text is just part of the name, so the first hit is checked before row 0 is tapped.
  ASSERT_EQ(chooser->interestClassList().front().schoolName.value_or(""), "示范小学");
  ASSERT_TRUE(m_driver.tapRow(chooser->tableView(), kit::IndexPath::forRow(0, 0)));
  m_driver.advance(0.5);
  ASSERT_TRUE(m_driver.tap(create->confirmBtn()));
  ASSERT_TRUE(waitFor([&] {
    return std::dynamic_pointer_cast<creatSuccessViewController>(navigation()->topViewController()) != nullptr;
  }));
  ASSERT_TRUE(waitForAppIdle());
  auto rows = store.query("SELECT id FROM standin_classrooms WHERE name = ?", {className});
  ASSERT_EQ(rows.size(), 1u);
  const std::string created = invitation_dir::text(rows.front(), "id");
  // Joining waits for the teacher's approval.
  store.execute("UPDATE standin_classrooms SET autoApprove = '0' WHERE id = ?", {std::stoll(created)});
  auto success = std::dynamic_pointer_cast<creatSuccessViewController>(navigation()->topViewController());
  ASSERT_TRUE(m_driver.tap(success->backBtn()));
  m_driver.advance(1.0);
  // Back from the success screen skips the creation screen and ends on the contacts screen that
  // was there before.
  ASSERT_EQ(navigation()->topViewController(), contacts);
  // The phone's database doesn't know the new class yet; the pull fetches the list again before it
  // is read below.
  ASSERT_TRUE(m_driver.drag(contacts->classView()->classListTableView(), {0, 120}));  // a pull down
  ASSERT_TRUE(waitForAppIdle());
  m_driver.advance(1);
  const auto stored = sqliteADO::queryUserAllClassListWithUserId(
      kit::UserDefaults::standard().stringForKey("KEY_REMOTEID"));
  // -1 means not found. The index also serves as the row in the switch list, which follows the
  // stored order.
  int createdRow = -1;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i].classroomIdStr.value_or("") == created) createdRow = static_cast<int>(i);
  }
  ASSERT_GE(createdRow, 0) << "the new class is stored";

  // Its code, on the screen and in the album.
  auto screen = std::make_shared<QRCodeViewController>();
  navigation()->pushViewController(screen, false);
  m_driver.settle();
  ASSERT_TRUE(waitFor([&] { return screen->isCodeLoaded(); }));
  ASSERT_TRUE(waitForAppIdle());
  // Row 0 is shown as soon as the screen opens, so switching is needed just for a later row.
  if (createdRow != 0) {
    ASSERT_TRUE(m_driver.tap(screen->switchBtn()));
    ASSERT_TRUE(m_driver.tapRow(screen->switchTableview(), kit::IndexPath::forRow(createdRow, 0)));
    ASSERT_TRUE(waitFor([&] { return screen->isCodeLoaded(); }));
    ASSERT_TRUE(waitForAppIdle());
  }
  m_driver.advance(1);
  EXPECT_EQ(screen->nameLbl()->text(), className);
  // The shots go below the temporary home and are deleted with it, so each one must be decoded
  // before restartApp.
  kit::sim::ScriptRunner runner(m_home + "/shots");
  const kit::sim::ScriptResult shot = runner.run("shoot class-code\n");
  ASSERT_TRUE(shot.ok) << shot.failure;
  ASSERT_EQ(shot.shots.size(), 1u);
  const std::string onScreen = invitationDecodedCode(shot.shots.front());
  EXPECT_EQ(onScreen, created);
  EXPECT_EQ(saveAndDecode(), created);

  // A join-request page elsewhere: no token in its address or its form.
  platform().registerCommand(standin::Service::Terminal, "reginfoForApply", [](const standin::CommandRequest&) {
    // The reply carries a token on purpose: the checks below show that the app drops it for this
    // host, not that there was none to send.
    return standin::replies::success({{"url", "http://join.example.invalid/review.html"}, {"token", "tkn-secret"}});
  });
  ASSERT_TRUE(m_driver.tap(screen->inviteBtn()));
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<WebViewViewController>(navigation()->topViewController()) != nullptr; }));
  auto web = std::dynamic_pointer_cast<WebViewViewController>(navigation()->topViewController());
  EXPECT_EQ(web->actionUrl(), "http://join.example.invalid/review.html");
  // Both a missing and an empty token are accepted.
  EXPECT_FALSE(web->appToken().has_value() && !web->appToken()->empty());
  EXPECT_EQ(web->pageRequest().body.find("tkn-secret"), std::string::npos);
  standin::installScoreCommands(platform());
  ASSERT_TRUE(waitForAppIdle());
  // The comparisons above let the test go on after a mismatch; without any text from the code, the
  // joining part would have nothing to enter, so it stops here.
  ASSERT_FALSE(onScreen.empty());

  // The parent joins with the text the code holds.
  restartApp();
  signIn(parentAccount, standin::accounts::kPassword, false);
  // The form takes the scanned text in its constructor and fills the class number with it, so just
  // the child's name is typed.
  auto join = std::make_shared<AddNewClassViewController>(onScreen);
  navigation()->pushViewController(join, false);
  m_driver.settle();
  EXPECT_EQ(join->m_classIdInput()->text(), created);
  ASSERT_TRUE(m_driver.typeText(join->m_nameInput(), "吴小新"));
  ASSERT_TRUE(m_driver.tapEmptySpot(join->view()));
  ASSERT_TRUE(m_driver.tap(join->joinBtn()));
  // The state is "waiting" and not "joined" because autoApprove was set to '0' for this class.
  ASSERT_TRUE(waitFor([&] { return invitation_dir::memberState(store, created, parent) == "waiting"; }));
  ASSERT_TRUE(waitForAppIdle());
  // The form leaves by itself after kBackDelay; the extra half second lets that finish before the
  // app is closed.
  m_driver.advance(AddNewClassViewController::kBackDelay + 0.5);

  // The teacher approves him on the class server.
  restartApp();
  signInDemoTeacher();
  // The group id alone is filled in, which is enough for the screen to fetch the applications for
  // this class.
  ADTIMGroup group;
  group.m_strGroupId = created;
  auto applications = std::make_shared<ClassNewMsgViewController>(group);
  navigation()->pushViewController(applications, false);
  m_driver.settle();
  ASSERT_TRUE(waitFor([&] { return !applications->m_arrMsg().empty(); }));
  ASSERT_TRUE(waitForAppIdle());
  m_driver.advance(1.5);
  // Tapping the application raises an alert, and its "同意" button sends the approval.
  ASSERT_TRUE(m_driver.tapRow(applications->tableView(), kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(m_driver.tapAlertButton("同意"));
  EXPECT_TRUE(waitFor([&] { return invitation_dir::memberState(store, created, parent) == "joined"; }));
  ASSERT_TRUE(waitForAppIdle());

  // The test removes its class from the shared store, members first, so that the teacher is back
  // to two classes for any later refreshStoredClasses.
  store.execute("DELETE FROM standin_class_members WHERE classroomId = ?", {created});
  store.execute("DELETE FROM standin_classrooms WHERE id = ?", {std::stoll(created)});
}

// A child's name stored with a class is offered on the join form: a tap puts it in
// place of what the name field held, and the class number is asked next.
TEST_F(ClassInvitationTest, AStoredChildsNameTappedOnTheJoinFormReplacesTheTypedName) {
  signIn(standin::accounts::kParentAccount, standin::accounts::kPassword, false);
  ADTIMGroup stored;
  stored.m_strGroupId = "1069901";
  stored.m_strGroupName = "名字班";
  stored.m_strChildName = "小明";
  ASSERT_TRUE(sqliteADO::saveGroupToDB(stored));
  // No scanned text, so the class number starts empty; the alert at the end depends on that.
  auto join = std::make_shared<AddNewClassViewController>(std::string());
  navigation()->pushViewController(join, false);
  m_driver.settle();
  ASSERT_TRUE(m_driver.typeText(join->m_nameInput(), "旧名"));
  ASSERT_TRUE(m_driver.tapEmptySpot(join->view()));  // the keyboard goes away
  ASSERT_TRUE(m_driver.tapText("小明"));
  // The whole text must be the tapped name; appending would give "旧名小明".
  EXPECT_EQ(join->m_nameInput()->text(), "小明");
  ASSERT_TRUE(m_driver.tap(join->joinBtn()));
  // One alert, and it is about the class number: the name taken from the tap was accepted.
  ASSERT_EQ(m_driver.alerts().size(), 1u);
  EXPECT_EQ(m_driver.topAlert()->title(), AddNewClassViewController::kNoClassIdAlert);
  ASSERT_TRUE(m_driver.tapAlertButton("好"));
}

}  // namespace
}  // namespace hl
