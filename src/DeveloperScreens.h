#pragma once
// The screen classes the simulator's developer menu lists (and scripts open by
// name), so that every screen can be opened and looked at, those that nothing in
// the app opens included. Included by the app's main and by the test that opens
// every screen looking for missing pictures: the kit's simulator holds the
// registry, the system's screens are named here. A screen that cannot be made
// without arguments is given a factory that passes the ones it needs (a page of the
// content server, an empty share, a blank conversation); a screen listed without
// one fails to compile. Main thread.
#include <memory>
#include <optional>
#include <type_traits>

#include "DeveloperRollCallEntry.h"
#include "account/ApplyTeacherViewController.h"
#include "account/InputCodeViewController.h"
#include "account/LoginViewController.h"
#include "account/PasswordSetViewController.h"
#include "account/RegisterSuccessCompletPerfectViewController.h"
#include "account/VerifyCodeViewController.h"
#include "app/AcceptSettingViewController.h"
#include "app/AdvPicViewController.h"
#include "app/ChangeSkinViewController.h"
#include "app/InformationViewController.h"
#include "app/IntegralRuleViewController.h"
#include "app/MainTabBarViewController.h"
#include "app/MyIntegralViewController.h"
#include "app/PushMoreViewController.h"
#include "app/SettingViewController.h"
#include "app/SideslipViewController.h"
#include "app/TeacherMainViewController.h"
#include "app/ZQNavigationController.h"
#include "appcentre/AuthorizationInfoViewController.h"
#include "appcentre/GroupApplicationAuthorizationViewController.h"
#include "appcentre/HomeSchoolPurchaseWebViewController.h"
#include "appcentre/InternalAppDetailViewController.h"
#include "appcentre/InternalApplicationDetailViewController.h"
#include "appcentre/InternalApplicationManageViewController.h"
#include "appcentre/InternalApplicationPurchaseViewController.h"
#include "appcentre/NewApplicationViewController.h"
#include "attendance/AttendanceDemoDay.h"
#include "attendance/AttendanceDetailViewController.h"
#include "attendance/AttendanceParentViewController.h"
#include "attendance/AttendanceViewController.h"
#include "attendance/AttendanceWidgetsViewController.h"
#include "attendance/HistoryRollcallViewController.h"
#include "attendance/LeaveManageViewController.h"
#include "attendance/PCheckInViewController.h"
#include "attendance/ParentLeaveViewController.h"
#include "attendance/RollCallViewController.h"
#include "attendance/TCheckInViewController.h"
#include "chat/AskQuestionViewController.h"
#include "chat/ChatMainViewController.h"
#include "chat/ChatWidgetsViewController.h"
#include "chat/SelectContactToChatViewController.h"
#include "classes/ClassCardViewController.h"
#include "classes/ClassCreateViewController.h"
#include "classes/ClassManagementViewController.h"
#include "classes/ClassNewMsgViewController.h"
#include "classes/CreateOwnChildViewController.h"
#include "classes/InvitationFriendViewController.h"
#include "classes/InvitationListViewController.h"
#include "classes/QRCodeViewController.h"
#include "classes/SchoolDetailViewController.h"
#include "classes/SearchClassViewController.h"
#include "classes/SearchSchoolViewController.h"
#include "classes/SendInvitationViewController.h"
#include "classes/TeacherClassDetailViewController.h"
#include "classes/waitAuditListViewController.h"
#include "community/TogetherViewController.h"
#include "community/TopicDetailViewController.h"
#include "community/TopicListViewController.h"
#include "contacts/EditUserDetailViewController.h"
#include "contacts/UserDetailCellGalleryViewController.h"
#include "feed/ClassAlbumViewController.h"
#include "feed/ClassMessageViewController.h"
#include "feed/ClassPlayVideoViewController.h"
#include "feed/ClassSpaceDetailViewController.h"
#include "feed/ClassSpaceViewController.h"
#include "feed/DrelClassDynamicDetailViewController.h"
#include "feed/DrelClassroomPlusPhotoShowDetailViewController.h"
#include "feed/RemovePicViewController.h"
#include "feed/SendMoodSelectClassViewController.h"
#include "feed/ShareToClassZoneViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/media/Mp4Writer.h"
#include "kit/sim/ScreenRegistry.h"
#include "media/ImageViewController.h"
#include "media/ScanRootViewController.h"
#include "media/ScanViewController.h"
#include "media/VoiceWidgetsViewController.h"
#include "messages/AddSendViewController.h"
#include "messages/HomeAndeSchoolViewController.h"
#include "messages/ManageModeViewController.h"
#include "messages/ParentHomeworkViewController.h"
#include "messages/ParentMessageViewController.h"
#include "messages/RecipientListViewController.h"
#include "messages/SendCommentViewController.h"
#include "messages/SendNotificationViewController.h"
#include "messages/SendOfficeMessageViewController.h"
#include "platform/HttpConnctionManager.h"
#include "scores/CheckCommentInfoViewController.h"
#include "scores/CheckEvaluateInfoView.h"
#include "scores/PScoreDetailViewController.h"
#include "scores/ScoreDetailViewController.h"
#include "scores/ScoreShowViewController.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/ActivityWebViewController.h"
#include "ui/DetailImageViewController.h"
#include "ui/GatherParentViewController.h"
#include "ui/LocalTimeUtil.h"
#include "ui/SidesViewWebViewController.h"
#include "ui/WebViewViewController.h"
#include "votes/ParentVoteViewController.h"
#include "votes/VoteDetailViewController.h"
#include "votes/VoteViewController.h"

namespace hl {

// The demo school's feed as the developer menu shows it: its second post (the
// spring outing, nine photos), its photos on the content server, and a short movie
// made on the spot for the player.
inline std::string developerFeedFile(int id, bool small) {
  const kit::Config& config = kit::Config::shared();
  return "http://127.0.0.1:" + std::to_string(config.integer("servers.content.port")) + "/feed/files/" +
         std::to_string(id) + (small ? "_small" : "") + ".png";
}

inline std::string developerFeedMovie() {
  const std::string path = kit::paths::join(kit::paths::tmp(), "developer-demo.mp4");
  kit::media::Mp4Writer writer;
  if (writer.open(path, {.width = 160, .height = 120, .framesPerSecond = 15})) {
    for (int i = 0; i < 45; ++i) {
      writer.writeVideoFrame(*kit::Bitmap::filled(160, 120, kit::Rgba{static_cast<std::uint8_t>(i * 5), 150, 230, 255}));
    }
    writer.finish();
  }
  return path;
}

// A page that shows the evaluation pages' plain button, which no screen places: framed,
// so that it can be seen.
class DeveloperEvaluateInfoButton : public BaseViewController {
 public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setTitle("CheckEvaluateInfoView");
    view()->setBackgroundColor(kit::Color::whiteColor());
    auto button = std::make_shared<CheckEvaluateInfoView>(kit::Rect(20, 84, 280, 44));
    button->setBorderWidth(1);
    button->setBorderColor(kit::Color::white(0.5));
    view()->addSubview(button);
  }
};

template <class Screen>
void addDeveloperScreen(const char* name) {
  static_assert(std::is_default_constructible_v<Screen> && !std::is_abstract_v<Screen>,
                "this screen needs arguments: register it with a factory");
  kit::sim::ScreenRegistry::shared().add(name, [] { return std::make_shared<Screen>(); });
}

template <class Screen, class Factory>
void addDeveloperScreen(const char* name, Factory factory) {
  kit::sim::ScreenRegistry::shared().add(name, [factory] { return std::shared_ptr<Screen>(factory()); });
}

// The first class the signed-in user manages, as a class card with its id, name and
// picture (the screens fetch the rest), or an empty card.
inline ClassDetailListDTO developerManagedClass() {
  ClassDetailListDTO card;
  auto managed = sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(std::nullopt, std::nullopt);
  if (managed.empty()) return card;
  card.classroomIDStr = managed.front().classroomIdStr;
  card.classroomNameStr = managed.front().classNameStr;
  card.classImageUrl = managed.front().classImageUrl;
  return card;
}

// The first class group the signed-in user has stored, or an empty group.
// The first class group that has members besides its teachers (a new class may have none
// yet), else the first class group.
inline ADTIMGroup developerClassGroup() {
  std::optional<ADTIMGroup> first;
  for (const ADTIMGroup& group : sqliteADO::queryAllGroupFromDB()) {
    if (group.isSelfCreateGroup) continue;
    if (!group.m_arrMember.empty()) return group;
    if (!first) first = group;
  }
  return first.value_or(ADTIMGroup{});
}

// The class the roll-call history opens with: for a parent the first stored class that
// names the user's child (a parent's history is the child's), for a teacher the
// first class group. Empty when no such class is stored.
inline ADTIMGroup developerHistoryGroup() {
  if (LoginUserUtil::isTeacher()) return developerClassGroup();
  for (const ADTIMGroup& group : sqliteADO::queryAllGroupFromDB()) {
    if (!group.isSelfCreateGroup && !group.m_strChildId.empty()) return group;
  }
  return {};
}

// The roll-call history of the first stored class. The store keeps the classes the
// class list gave; after a sign-in it holds only the self-made groups the tab bar
// copies, so without a class the history loads the class list first, stores it as
// the class page does and opens with the class found there.
class DeveloperRollCallHistory : public HistoryRollcallViewController {
 public:
  DeveloperRollCallHistory() : HistoryRollcallViewController(developerHistoryGroup()) {}

  void requestData(bool refresh) override {
    if (!group().m_strGroupId.empty()) {
      HistoryRollcallViewController::requestData(refresh);
      return;
    }
    std::weak_ptr<DeveloperRollCallHistory> weak = kit::shared_from(this);
    auto load = [weak, refresh] {
      auto self = weak.lock();
      if (!self) return;
      self->setGroup(developerHistoryGroup());
      self->HistoryRollcallViewController::requestData(refresh);
    };
    HttpConnctionManager::sharedInstance().getClassGroup(
        [load](const kit::Json& answer) {
          TeacherMainViewController::storeClassGroups(answer);
          load();
        },
        [load](const RequestOperationPtr&, const PlatformError&) { load(); });
  }
};

// The class-platform roll call of the first stored class group. Opened before any
// class page has stored the class groups, it loads and stores them as the class page
// does, then puts the roll call in its own place; a refused or failed load shows the
// connection error and leaves the (empty) roll call of no class.
class DeveloperRollCallLoader : public BaseViewController {
 public:
  static std::shared_ptr<RollCallViewController> rollCall() {
    const ADTIMGroup group = developerClassGroup();
    return std::make_shared<RollCallViewController>(
        TeacherClassDetailViewController::rollCallPages(sqliteADO::queryAllContactFromDBWith(group.m_strGroupId)),
        group);
  }

  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setTitle("点名学生");
    showWaitNotHideView();
    std::weak_ptr<DeveloperRollCallLoader> weak = kit::shared_from(this);
    auto open = [weak](bool loaded) {
      auto self = weak.lock();
      if (!self) return;
      self->removeAllWaitingView();
      if (!loaded) self->showError();
      auto navigation = self->navigationController();
      if (!navigation) return;
      auto stack = navigation->viewControllers();
      for (auto& controller : stack)
        if (controller.get() == self.get()) controller = rollCall();
      navigation->setViewControllers(std::move(stack), false);
    };
    HttpConnctionManager::sharedInstance().getClassGroup(
        [open](const kit::Json& answer) { open(TeacherMainViewController::storeClassGroups(answer)); },
        [open](const RequestOperationPtr&, const PlatformError&) { open(false); });
  }
};

inline void registerDeveloperScreens() {
  kit::sim::ScreenRegistry::shared().setContainer(
      [](std::shared_ptr<kit::ViewController> screen) { return std::make_shared<ZQNavigationController>(screen); });
  addDeveloperScreen<LoginViewController>("LoginViewController");
  // As the login screen's "忘记密码" opens it.
  addDeveloperScreen<VerifyCodeViewController>("VerifyCodeViewController",
                                               [] { return std::make_shared<VerifyCodeViewController>(true); });
  addDeveloperScreen<MainTabBarViewController>("MainTabBarViewController");
  addDeveloperScreen<SideslipViewController>("SideslipViewController");
  addDeveloperScreen<SettingViewController>("SettingViewController");
  addDeveloperScreen<PushMoreViewController>("PushMoreViewController");
  addDeveloperScreen<ChangeSkinViewController>("ChangeSkinViewController");
  addDeveloperScreen<MyIntegralViewController>("MyIntegralViewController");
  addDeveloperScreen<IntegralRuleViewController>("IntegralRuleViewController");
  addDeveloperScreen<AcceptSettingViewController>("AcceptSettingViewController");
  addDeveloperScreen<InputCodeViewController>("InputCodeViewController");
  addDeveloperScreen<PasswordSetViewController>("PasswordSetViewController");
  addDeveloperScreen<ApplyTeacherViewController>("ApplyTeacherViewController");
  addDeveloperScreen<RegisterSuccessCompletPerfectViewController>("RegisterSuccessCompletPerfectViewController");
  addDeveloperScreen<TeacherMainViewController>("TeacherMainViewController");
  addDeveloperScreen<InformationViewController>("InformationViewController");
  addDeveloperScreen<AdvPicViewController>("AdvPicViewController");
  addDeveloperScreen<ChatMainViewController>("ChatMainViewController",
                                             [] { return std::make_shared<ChatMainViewController>(ADTChatMessage{}); });
  addDeveloperScreen<ShareToClassZoneViewController>("ShareToClassZoneViewController", [] {
    return std::make_shared<ShareToClassZoneViewController>("ShareToClassZoneViewController", "",
                                                            ShareInformationDTO{});
  });
  // The web screens open the points rule page of the content server, as their rule
  // buttons do.
  // The application centre's pages with a demo application (the monthly one, the
  // free one and the company one of the stand-in's demo set).
  addDeveloperScreen<InternalApplicationPurchaseViewController>("InternalApplicationPurchaseViewController", [] {
    auto app = std::make_shared<InternalApplicationDTO>();
    app->encodeFromDictionary(kit::Json{{"id", "102"}, {"appId", "102"}, {"appName", "同步课堂"}, {"appType", "2"},
                                        {"appAuth", "1"}, {"price_type", "2"}, {"appPrice_me", "5"},
                                        {"appPrice", "10"}});
    return std::make_shared<InternalApplicationPurchaseViewController>(app);
  });
  addDeveloperScreen<AuthorizationInfoViewController>("AuthorizationInfoViewController", [] {
    auto app = std::make_shared<InternalApplicationDTO>();
    app->encodeFromDictionary(kit::Json{{"id", "104"}, {"appId", "104"}, {"appName", "家校日历"}, {"appPrice_me", "0"}});
    auto page = std::make_shared<AuthorizationInfoViewController>();
    page->setDto(app);
    return page;
  });
  addDeveloperScreen<GroupApplicationAuthorizationViewController>("GroupApplicationAuthorizationViewController", [] {
    auto page = std::make_shared<GroupApplicationAuthorizationViewController>(
        WebViewViewController::webBaseAddress() + "/html/ucenter/disclaimer.html", "", false);
    page->setAppName("校车通");
    return page;
  });
  addDeveloperScreen<WebViewViewController>("WebViewViewController", [] {
    auto page = std::make_shared<WebViewViewController>(WebViewViewController::ruleAddress(), "", false);
    page->setTitleText(std::string(WebViewViewController::kRuleTitle));
    return page;
  });
  addDeveloperScreen<ActivityWebViewController>("ActivityWebViewController", [] {
    ShareInformationDTO share;
    share.title = WebViewViewController::kRuleTitle;
    share.url = WebViewViewController::ruleAddress();
    share.type = "2";
    return std::make_shared<ActivityWebViewController>(share.url, "", false, share);
  });
  addDeveloperScreen<SidesViewWebViewController>("SidesViewWebViewController", [] {
    auto page = std::make_shared<SidesViewWebViewController>(WebViewViewController::ruleAddress());
    page->setTitleText(std::string(WebViewViewController::kRuleTitle));
    return page;
  });
  // The vote screens, as the notice screens open them, and the voters-against sample.
  addDeveloperScreen<VoteViewController>("VoteViewController");
  addDeveloperScreen<ParentVoteViewController>("ParentVoteViewController", [] {
    auto vote = std::make_shared<ParentVoteViewController>();
    std::vector<MessageDetailVoteJsonHomeAndSchoolDTO> options(2);
    options[0].voteOption = "A";
    options[0].voteContent = "同意";
    options[1].voteOption = "B";
    options[1].voteContent = "不同意";
    vote->setVoteOptionArr(options);
    return vote;
  });
  addDeveloperScreen<ParentVoteResultViewController>("ParentVoteResultViewController");
  addDeveloperScreen<VoteDetailViewController>("VoteDetailViewController");
  addDeveloperScreen<VoteForDisagreeViewController>("VoteForDisagreeViewController");
  // The stand-in's first demo topic on the content server.
  addDeveloperScreen<TopicDetailViewController>("TopicDetailViewController", [] {
    topicListDTO topic;
    topic.topicId = "801";
    topic.topicName = "孩子的阅读习惯";
    topic.topicDetailUrl = WebViewViewController::webBaseAddress() + "/topic/801/detail.html";
    topic.topicCommentsUrl = WebViewViewController::webBaseAddress() + "/topic/801/comments.html";
    ShareInformationDTO share;
    share.shareId = topic.topicId;
    share.title = topic.topicName;
    share.content = topic.topicName;
    share.url = topic.topicDetailUrl;
    share.type = "1";
    return TopicDetailViewController::initWithParameter(topic, share);
  });
  addDeveloperScreen<GatherParentViewController>("GatherParentViewController");
  addDeveloperScreen<DetailImageViewController>("DetailImageViewController");
  // The voice widgets that no screen shows, wired to the recorder.
  addDeveloperScreen<VoiceWidgetsViewController>("VoiceWidgetsViewController");
  // The chat's views that no chat shows: the emoji keyboard, the picture viewer,
  // the unused recording overlay and the answer row.
  addDeveloperScreen<ChatWidgetsViewController>("ChatWidgetsViewController");
  addDeveloperScreen<AttendanceWidgetsViewController>("AttendanceWidgetsViewController");
  addDeveloperScreen<PCheckInViewController>("PCheckInViewController");
  addDeveloperScreen<TCheckInViewController>("TCheckInViewController");
  // Until the home-school page and the composers open them: the template manager
  // and the recipient picker in each of its modes.
  addDeveloperScreen<ManageModeViewController>("ManageModeViewController");
  addDeveloperScreen<RecipientListViewController>("RecipientListViewController");
  addDeveloperScreen<RecipientListViewController>("RecipientListViewController (office)", [] {
    auto picker = std::make_shared<RecipientListViewController>();
    picker->isOfficeMessageRecipient = true;
    return picker;
  });
  addDeveloperScreen<RecipientListViewController>("RecipientListViewController (invitation)", [] {
    auto picker = std::make_shared<RecipientListViewController>();
    picker->isInvitationRecipient = true;
    return picker;
  });
  addDeveloperScreen<ScanRootViewController>("ScanRootViewController");
  addDeveloperScreen<ScanViewController>("ScanViewController");
  // Three pictures of our own, as a composer would hand over its picked photos.
  addDeveloperScreen<ImageViewController>("ImageViewController", [] {
    auto preview = std::make_shared<ImageViewController>();
    preview->setImages(std::make_shared<PickedImages>(
        PickedImages{kit::Image::named("guide_page_one_image@2x.jpg"), kit::Image::named("guide_page_two_image@2x.jpg"),
                     kit::Image::named("guide_page_three_image@2x.jpg")}));
    return preview;
  });
  // The class feed's screens on the demo school's feed.
  addDeveloperScreen<DrelClassDynamicDetailViewController>("DrelClassDynamicDetailViewController", [] {
    auto detail = std::make_shared<DrelClassDynamicDetailViewController>();
    detail->classTalk.talkID = 2;
    return detail;
  });
  addDeveloperScreen<DrelClassroomPlusPhotoShowDetailViewController>(
      "DrelClassroomPlusPhotoShowDetailViewController", [] {
        std::vector<PhotoShowElement> photos;
        for (int id = 1; id <= 9; ++id) photos.emplace_back(developerFeedFile(id, false));
        return DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumberForGeneral(photos, 0, false);
      });
  addDeveloperScreen<SendMoodSelectClassViewController>("SendMoodSelectClassViewController");
  addDeveloperScreen<RemovePicViewController>("RemovePicViewController", [] {
    return std::make_shared<RemovePicViewController>(kit::Image::named("guide_page_one_image@2x.jpg"), "0");
  });
  addDeveloperScreen<ClassPlayVideoViewController>("ClassPlayVideoViewController", [] {
    return std::make_shared<ClassPlayVideoViewController>("file://" + developerFeedMovie());
  });
  // The older class space: the page, a demo post's detail, the first managed
  // class's album, one demo photo's page and the empty class message page.
  addDeveloperScreen<ClassSpaceViewController>("ClassSpaceViewController");
  addDeveloperScreen<ClassSpaceDetailViewController>("ClassSpaceDetailViewController",
                                                     [] { return std::make_shared<ClassSpaceDetailViewController>("2"); });
  addDeveloperScreen<ClassAlbumViewController>("ClassAlbumViewController", [] {
    auto managed = sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(std::nullopt, std::nullopt);
    return std::make_shared<ClassAlbumViewController>(managed.empty() ? std::string()
                                                                      : managed.front().classroomIdStr.value_or(""));
  });
  addDeveloperScreen<ClassPhotoViewController>("ClassPhotoViewController", [] {
    CxPhotoInfo photo;
    photo.smallpath = developerFeedFile(1, true);
    photo.orgpath = developerFeedFile(1, false);
    photo.from = "王老师";
    photo.supportnum = "2";
    photo.replynum = "3";
    return std::make_shared<ClassPhotoViewController>(photo);
  });
  addDeveloperScreen<ClassMessageViewController>("ClassMessageViewController");
  addDeveloperScreen<SearchClassViewController>("SearchClassViewController");
  // Until the home-school page opens them: the four composers.
  addDeveloperScreen<HomeworkViewController>("HomeworkViewController");
  addDeveloperScreen<SendNotificationViewController>("SendNotificationViewController");
  addDeveloperScreen<SendCommentViewController>("SendCommentViewController");
  addDeveloperScreen<SendOfficeMessageViewController>("SendOfficeMessageViewController", [] {
    auto composer = std::make_shared<SendOfficeMessageViewController>();
    composer->isShowRecipientList = true;
    return composer;
  });
  // The home-school screens nothing opens: the send menu, the two sample lists, and
  // the teacher page's roll-call entry (its managed classes, then the day or month
  // roll call of the class chosen last).
  addDeveloperScreen<AddSendViewController>("AddSendViewController");
  addDeveloperScreen<ParentMessageViewController>("ParentMessageViewController");
  addDeveloperScreen<ParentHomeworkViewController>("ParentHomeworkViewController");
  addDeveloperScreen<DeveloperRollCallEntry>("HomeAndeSchoolViewController (roll call)");
  // The visit card of the first class the signed-in user manages.
  addDeveloperScreen<ClassCardViewController>("ClassCardViewController", [] {
    auto card = std::make_shared<ClassCardViewController>();
    auto managed = sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(std::nullopt, std::nullopt);
    if (!managed.empty()) card->classroomId = managed.front().classroomIdStr.value_or("");
    card->userName = LoginUserUtil::nameOfCurrentLoginer().value_or("");
    card->userID = LoginUserUtil::userId().value_or("");
    return card;
  });
  // Creating a class and choosing its school; managing the first managed class.
  addDeveloperScreen<SearchSchoolViewController>("SearchSchoolViewController");
  addDeveloperScreen<ClassCreateViewController>("ClassCreateViewController");
  // The student form: the teacher class list offers it to no one but teachers, who
  // get the class form instead.
  addDeveloperScreen<CreateOwnChildViewController>("CreateOwnChildViewController");
  addDeveloperScreen<ClassManagementViewController>("ClassManagementViewController", [] {
    auto management = std::make_shared<ClassManagementViewController>();
    management->setClassDetailListDto(developerManagedClass());
    return management;
  });
  // The applications waiting for approval: of all managed classes, of the first one,
  // and of the first stored class group on the class server.
  addDeveloperScreen<waitAuditListViewController>("waitAuditListViewController (all classes)", [] {
    auto approvals = std::make_shared<waitAuditListViewController>();
    approvals->setIsAllWaitAudit(true);
    return approvals;
  });
  addDeveloperScreen<waitAuditListViewController>("waitAuditListViewController (one class)", [] {
    auto approvals = std::make_shared<waitAuditListViewController>();
    approvals->setClassDetailDto(developerManagedClass());
    return approvals;
  });
  // The school of the first class the signed-in user manages or joined, as the
  // settings' school sheet would open it.
  addDeveloperScreen<SchoolDetailViewController>("SchoolDetailViewController", [] {
    auto classes = sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(std::nullopt, std::nullopt);
    if (classes.empty()) {
      classes = sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel(std::nullopt, std::nullopt);
    }
    kit::Json school = {{"schoolId", ""}, {"schoolName", ""}, {"type", "1"}};
    if (!classes.empty()) {
      school["schoolId"] = classes.front().schoolIdStr.value_or("");
      school["schoolName"] = classes.front().schoolNameStr.value_or("");
    }
    return std::make_shared<SchoolDetailViewController>(std::move(school));
  });
  addDeveloperScreen<ClassNewMsgViewController>("ClassNewMsgViewController", [] {
    return std::make_shared<ClassNewMsgViewController>(developerClassGroup());
  });
  // The chat's contact picker and group send for the first stored class group, as the
  // class page's "对话家长" and the picker's send button open them.
  addDeveloperScreen<SelectContactToChatViewController>("SelectContactToChatViewController", [] {
    return std::make_shared<SelectContactToChatViewController>(developerClassGroup());
  });
  // The same picker in comment mode, as the class page's "评点表现" opens it: a member
  // opens the evaluation screen.
  addDeveloperScreen<SelectContactToChatViewController>("SelectContactToChatViewController.comment", [] {
    return std::make_shared<SelectContactToChatViewController>(developerClassGroup(), true);
  });
  addDeveloperScreen<AskQuestionViewController>("AskQuestionViewController", [] {
    return std::make_shared<AskQuestionViewController>(developerClassGroup());
  });
  // The class invitation: the code and text of the stored classes.
  addDeveloperScreen<QRCodeViewController>("QRCodeViewController");
  // Inviting the people of the phone book.
  addDeveloperScreen<InvitationFriendViewController>("InvitationFriendViewController");
  // The invitation to install the client, and the invitations sent.
  addDeveloperScreen<SendInvitationViewController>("SendInvitationViewController");
  addDeveloperScreen<InvitationListViewController>("InvitationListViewController");
  // The profile editing (the own profile's "编辑" opens it with the fetched profile)
  // and the profile row cell's layouts that no screen uses.
  addDeveloperScreen<EditUserDetailViewController>("EditUserDetailViewController");
  addDeveloperScreen<UserDetailCellGalleryViewController>("UserDetailCellGalleryViewController");
  // The empty list screen of the score pages, which no screen opens.
  addDeveloperScreen<PScoreDetailViewController>("PScoreDetailViewController");
  // The teacher's score statistics, which no screen opens, for the signed-in teacher's
  // stored classes; and the class score list of the demo's first test (id 1, 数学, the
  // first stored class), which its rows open.
  addDeveloperScreen<ScoreShowViewController>("ScoreShowViewController");
  addDeveloperScreen<ScoreDetailViewController>("ScoreDetailViewController", [] {
    ScoreStatisticsDTO test;
    test.scoreId = "1";
    const auto classes = sqliteADO::queryUserAllClassListWithUserId(LoginUserUtil::remoteId());
    return std::make_shared<ScoreDetailViewController>(
        test, "2", classes.empty() ? std::string() : classes.front().classroomIdStr.value_or(""));
  });
  // The evaluation review's two-page mode, which no screen opens: today's evaluation,
  // all positive, of the first member with a child in the first stored class group,
  // whose history the second page pages through.
  addDeveloperScreen<CheckCommentInfoViewController>("CheckCommentInfoViewController", [] {
    const kit::Json record = {{"date", LocalTimeUtil::getCurrentTime()}, {"t1", 1}, {"t2", 1}, {"t3", 1}, {"t4", 1}};
    const ADTIMGroup group = developerClassGroup();
    for (const ADTIMContacter& member : sqliteADO::queryAllContactFromDBWith(group.m_strGroupId)) {
      if (!member.m_strChildId.empty()) return std::make_shared<CheckCommentInfoViewController>(record, false, member);
    }
    return std::make_shared<CheckCommentInfoViewController>(record, false);
  });
  addDeveloperScreen<DeveloperEvaluateInfoButton>("CheckEvaluateInfoView");
  // The content server's article pages: the home page of promoted services, a
  // promotion page (the first tile's) and the first demo article's page; and the
  // empty city topics.
  addDeveloperScreen<TogetherViewController>("TogetherViewController");
  addDeveloperScreen<TogetherDetailViewController>("TogetherDetailViewController", [] {
    auto [title, body] = TogetherViewController::tilePictures(0);
    return std::make_shared<TogetherDetailViewController>(title, body);
  });
  addDeveloperScreen<TogetherWebViewController>("TogetherWebViewController",
                                                [] { return std::make_shared<TogetherWebViewController>("71"); });
  addDeveloperScreen<TopicCityListViewController>("TopicCityListViewController");
  // The installed applications' management, as "管理" on the tab's bar opens it but
  // with three demo rows of its own, so that it shows rows without a walk of the
  // installed list: the deletion is local and the next walk brings the application back.
  addDeveloperScreen<InternalApplicationManageViewController>("InternalApplicationManageViewController", [] {
    auto page = std::make_shared<InternalApplicationManageViewController>();
    std::vector<std::shared_ptr<InternalApplicationDTO>> apps;
    for (const char* name : {"成长档案", "班级书架", "作业本"}) {
      auto app = std::make_shared<InternalApplicationDTO>();
      app->appName = name;
      app->appIntroduce = "示范小学的校园服务";
      apps.push_back(app);
    }
    page->setManageArr(std::move(apps));
    return page;
  });
  // The class-platform roll call and its history for the first stored class group
  // (the class page's "点名学生" and the tab bar's "选择学员" open them), and the
  // attendance screens nothing opens: the leave form, the approvals and the daily
  // detail of a demo day of 一年级一班.
  addDeveloperScreen<kit::ViewController>("RollCallViewController", []() -> std::shared_ptr<kit::ViewController> {
    if (developerClassGroup().m_strGroupId.empty()) return std::make_shared<DeveloperRollCallLoader>();
    return DeveloperRollCallLoader::rollCall();
  });
  addDeveloperScreen<HistoryRollcallViewController>("HistoryRollcallViewController",
                                                    [] { return std::make_shared<DeveloperRollCallHistory>(); });
  addDeveloperScreen<ParentLeaveViewController>("ParentLeaveViewController");
  addDeveloperScreen<LeaveManageViewController>("LeaveManageViewController");
  // The day-by-day attendance pages nothing opens: the teacher's, whose cards of a
  // day come from no command of the platform, shows the demo school's two first-grade
  // classes on every day it steps to; the parent's shows its day selector.
  addDeveloperScreen<AttendanceViewController>("AttendanceViewController", [] {
    auto page = std::make_shared<AttendanceViewController>();
    std::weak_ptr<AttendanceViewController> weak = page;
    page->onChangedDate = [weak](const std::string&) {
      auto shown = weak.lock();
      if (!shown) return;
      kit::Json second = attendanceDemoSummary();
      second["className"] = "一年级二班";
      second["classId"] = "2";
      second["displayKqCount"] = "2";
      second["displayKqDx"] = "2";
      second["displayKqCD"] = "0";
      second["displayKqWDx"] = "0";
      shown->arr = kit::Json::array({attendanceDemoSummary(), second});
      if (shown->tableView) shown->tableView->reloadData();
    };
    return page;
  });
  addDeveloperScreen<AttendanceParentViewController>("AttendanceParentViewController");
  addDeveloperScreen<AttendanceDetailViewController>("AttendanceDetailViewController", [] {
    return std::make_shared<AttendanceDetailViewController>(
        attendanceDemoStudents(), AttendanceListModel::initWithData(attendanceDemoSummary()), kit::Date::now());
  });
  // The application centre's pages that nothing opens, with a demo application (the
  // stand-in's monthly one), and its detail page, which the tab's rows open.
  addDeveloperScreen<InternalApplicationDetailViewController>("InternalApplicationDetailViewController", [] {
    return std::make_shared<InternalApplicationDetailViewController>("102", "2");
  });
  addDeveloperScreen<NewApplicationViewController>("NewApplicationViewController", [] {
    auto page = std::make_shared<NewApplicationViewController>();
    auto app = std::make_shared<InternalApplicationDTO>();
    app->encodeFromDictionary(kit::Json{{"id", "102"}, {"appId", "102"}, {"appName", "同步课堂"},
                                        {"appIntroduce", "示范小学的校园服务"}});
    page->setInternalAppDto(app);
    return page;
  });
  addDeveloperScreen<MyCoruseViewController>("MyCoruseViewController");
  addDeveloperScreen<HomeSchoolPurchaseWebViewController>("HomeSchoolPurchaseWebViewController", [] {
    // The parents' homework list (section 1, row 0) is behind its back button.
    auto page = std::make_shared<HomeSchoolPurchaseWebViewController>(
        WebViewViewController::webBaseAddress() + "/html/ucenter/disclaimer.html", LoginUserUtil::accessToken());
    page->indexPath = kit::IndexPath::forRow(0, 1);
    return page;
  });
  addDeveloperScreen<InternalAppDetailViewController>("InternalAppDetailViewController", [] {
    auto page = std::make_shared<InternalAppDetailViewController>();
    auto app = std::make_shared<InternalApplicationDTO>();
    app->encodeFromDictionary(kit::Json{{"id", "104"}, {"appId", "104"}, {"appName", "家校日历"}});
    page->setDto(app);
    return page;
  });
}

}  // namespace hl
