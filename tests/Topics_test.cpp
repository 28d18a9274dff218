// The comment bar's variants, the signed page request, and the topic page with its
// comments page against the stand-in, which keeps topics and their comments and
// shows a topic's pages only to a valid signed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "community/TopicDetailViewController.h"
#include "classes/MyClassListDTO.h"
#include "community/WriteCommentView.h"
#include "feed/ShareToClassZoneViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/FormEncoding.h"
#include "kit/services/ShareService.h"
#include "kit/foundation/Text.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/foundation/Config.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/valueCheck.h"
#include "standin/TopicCommands.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"
#include "ui/RemindUnDataView.h"
#include "ui/UIColorExpanded.h"
#include "ui/WebViewViewController.h"

namespace hl::catalogue_test {
namespace {

constexpr const char* kTopicsParent = "1002";  // 李明家长, class 1

// Records what the bar tells its screen.
class CommentBarRecorder : public WriteCommentViewDelegate {
 public:
  // Each reported count is appended, so an empty vector means no success has been heard.
  // ThePlainBarSendsTheTopicCommentItself waits on that, and then compares the whole vector so
  // that a second report would fail it.
  void commentSendSuccess(const std::string& commentNum) override { counts.push_back(commentNum); }
  void allCommentBtnActionWriteCommentViewDelegate(kit::Button&) override { ++allComments; }
  void shareBtnActionWriteCommentViewDelegate(kit::Button&) override { ++shares; }
  std::vector<std::string> counts;
  int allComments = 0;
  int shares = 0;
};

// Keeps a comment bar on top of the keys, as the pages that hold one do.
class TopicsBarLift {
 public:
  // Both observers are registered under this object's address and their callbacks capture it raw.
  // The object must therefore stay where it was built until its destructor has removed them.
  explicit TopicsBarLift(std::shared_ptr<kit::View> bar) : m_bar(std::move(bar)) {
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::Keyboard::WillShowNotification,
                       [this](const kit::Notification& n) { place(kit::Keyboard::frameEnd(n).height()); });
    center.addObserver(this, kit::Keyboard::WillHideNotification, [this](const kit::Notification&) { place(0); });
  }
  // One call with the same key the constructor used. Left registered, the callbacks would run on a
  // destroyed object at the next keyboard notification.
  ~TopicsBarLift() { kit::NotificationCenter::defaultCenter().removeObserver(this); }
  // The registered callbacks point at the original object, so a copy would hear no notifications
  // and could not take over for it.
  TopicsBarLift(const TopicsBarLift&) = delete;
  TopicsBarLift& operator=(const TopicsBarLift&) = delete;

 private:
  // Sets y from the screen's foot instead of shifting the present frame, so repeated notifications
  // do not add up. On a 568-point screen a 60-point bar stands at 508 with keys at 0, and at 308
  // with keys 200 points high.
  void place(double keys) {
    kit::Rect frame = m_bar->frame();
    frame.origin.y = kit::Screen::mainBounds().height() - frame.height() - keys;
    m_bar->setFrame(frame);
  }
  std::shared_ptr<kit::View> m_bar;
};

class TopicsTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    kit::Application::shared().reset();
    kit::ShareService::shared().reset();
    hosts = kit::Config::shared().value("platform.hosts");
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    home = std::make_shared<BaseViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
    signIn(kTopicsParent, "2");
  }

  // Puts back the settings a test may have changed, then detaches and drops the screens. Requests
  // still out are finished and the main loop is drained, so a late answer does not land in the
  // next test. The base is torn down last, mirroring SetUp.
  void TearDown() override {
    kit::Config::shared().set("platform.hosts", hosts);
    kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", false);
    window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
    platform.clearFaults();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Keyboard::reset();
    kit::ShareService::shared().reset();
    window.reset();
    CommandTableTest::TearDown();
  }

  void signIn(const std::string& userId, const std::string& userType) {
    session = platform.store().createSession(userId);
    kit::UserDefaults::standard().setString("KEY_REMOTEID", userId);
    // Clears the outdated-token mark, so one set under an earlier session does not carry over to
    // the new one.
    kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.userType = userType;
    login.token = session.token;
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
  }

  // A topic of the stand-in as the topic list would hand it over.
  std::pair<topicListDTO, ShareInformationDTO> standinTopic(const std::string& id) {
    topicListDTO topic;
    topic.topicId = id;
    topic.topicName = "孩子的阅读习惯";
    topic.topicDetailUrl = standin::topics::detailUrl(id);
    topic.topicCommentsUrl = standin::topics::commentsUrl(id);
    ShareInformationDTO share;
    share.shareId = id;
    share.studentId = "1";
    share.title = topic.topicName;
    share.content = "话题：" + topic.topicName;
    // The share carries the same address as the page, which lets the share tests compare the
    // menu's url and the SMS text with `share.url`. The type "1" set below is the value later
    // expected in the shareToClass request.
    share.url = topic.topicDetailUrl;
    share.type = "1";
    return {topic, share};
  }

  // Settles once so that the load can begin, then runs the loop until the web view stops loading,
  // for at most 10 seconds. EXPECT is used because gtest's ASSERT macros need a function returning
  // void; after a timeout the page is still returned and the test continues.
  std::shared_ptr<TopicDetailViewController> openTopic(std::shared_ptr<TopicDetailViewController> page) {
    navigation->pushViewController(page, false);
    driver.settle();
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return !page->topicConentView()->isLoading(); }, 10.0));
    return page;
  }

  // Compares whole texts, so a HUD that merely contains the tip does not count.
  bool shows(const std::string& tip) const {
    const auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), tip) != texts.end();
  }

  // Counts HUDs that are waiting views and are not already on their way out. A spinner that is
  // fading therefore counts as gone, and a text tip is not counted at all.
  int spinners() const {
    int count = 0;
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  }

  std::vector<standin::ReceivedRequest> requestsTo(const std::string& part) const {
    std::vector<standin::ReceivedRequest> out;
    for (const auto& r : platform.received()) {
      if (r.path.find(part) != std::string::npos || r.command == part) out.push_back(r);
    }
    return out;
  }

  // Types `text` and presses return in the page's comment bar.
  void typeAndReturn(TopicDetailViewController& page, const std::string& text) {
    // The line break is typed separately and stands for the return key, which sends the comment on
    // this page. Whether sending succeeds is left to the caller, and a failing ASSERT here ends
    // only this helper.
    auto input = page.commentView()->inputTextView();
    ASSERT_TRUE(driver.typeText(input, text));
    ASSERT_TRUE(driver.typeText(input, "\n"));
  }

  kit::Json hosts;
  std::shared_ptr<kit::Window> window;
  std::shared_ptr<BaseViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// --- The comment bar -----------------------------------------------------------------------------

TEST_F(TopicsTest, TheBarsThreeVariantsLayOutTheirOwnControls) {
  const double W = kit::Screen::mainBounds().width();
  const kit::Rect frame(0, 508, W, 60);
  // The expected layout of one variant: the input's frame and which of the two optional buttons it
  // is built with.
  struct Case {
    const char* name;
    std::shared_ptr<WriteCommentView> bar;
    kit::Rect input;
    bool send;
    bool allComments;
  };
  // On a 320-point width the photo input runs from 10 to 310 and the topic input from 70 to 310.
  // The plain one ends at 245, leaving 5 points before the send button, which starts at 250.
  const Case cases[] = {
      {"photo", WriteCommentView::initWithFrameForPhoto(frame), kit::Rect(10, 10, W - 20, 40), false, false},
      {"topic", WriteCommentView::initWithFrameForTopic(frame), kit::Rect(70, 10, W - 80, 40), false, true},
      {"plain", WriteCommentView::initWithFrame(frame), kit::Rect(10, 10, W - 85, 40), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.bar->inputTextView()->frame(), c.input);
    EXPECT_EQ(c.bar->inputTextView()->returnKeyType(), kit::ReturnKeyType::Send);
    EXPECT_EQ(c.bar->writeCommentLabel()->superview().get(), c.bar->inputTextView().get()) << "the placeholder is in the input";
    EXPECT_EQ(c.bar->writeCommentLabel()->text(), "写评论");
    EXPECT_EQ(c.bar->hasSendBtn(), c.send);
    EXPECT_EQ(c.bar->hasAllCommentBtn(), c.allComments);
    // Must be asked before `shareBtn()` is called: that call makes the button and adds it to the
    // bar, as the next checks show, and after it `hasShareBtn()` is true.
    EXPECT_FALSE(c.bar->hasShareBtn()) << "no variant places the share button";
    auto share = c.bar->shareBtn();
    EXPECT_TRUE(c.bar->hasShareBtn());
    EXPECT_EQ(share->superview().get(), c.bar.get());
    EXPECT_EQ(share->frame().width(), 0) << "no variant gives it a place";
    // With no delegate the buttons do nothing and every change is allowed. The share
    // button is placed as a screen that asks for it would place it.
    home->view()->addSubview(c.bar);
    share->setFrame(kit::Rect(W - 50, 10, 40, 40));
    ASSERT_TRUE(driver.tap(share));
    if (c.allComments) {
      ASSERT_TRUE(driver.tap(c.bar->allCommentBtn()));
    }
    // With no delegate to stop it, the line break goes into the text. On the topic page the same
    // key sends the comment and the text stays without a break.
    ASSERT_TRUE(driver.typeText(c.bar->inputTextView(), "\n"));
    EXPECT_EQ(c.bar->inputTextView()->text(), "\n") << "the return key is let in";
    // Takes this variant away so that the next one is alone on the home screen when it is tapped.
    c.bar->removeFromSuperview();
  }
  auto topic = WriteCommentView::initWithFrameForTopic(frame);
  // The button ends at 5 + 65 = 70, exactly where the topic variant's input begins.
  EXPECT_EQ(topic->allCommentBtn()->frame(), kit::Rect(5, 0, 65, 60));
  auto plain = WriteCommentView::initWithFrame(frame);
  EXPECT_EQ(plain->sendBtn()->frame(), kit::Rect(W - 70, 10, 60, 40));
  EXPECT_EQ(plain->sendBtn()->title(), "发送");

  // A delegate hears the buttons.
  auto recorder = std::make_shared<CommentBarRecorder>();
  topic->setDelegate(recorder);
  home->view()->addSubview(topic);
  topic->shareBtn()->setFrame(kit::Rect(W - 50, 10, 40, 40));
  ASSERT_TRUE(driver.tap(topic->allCommentBtn()));
  ASSERT_TRUE(driver.tap(topic->shareBtn()));
  // Exactly one each: the delegate was set on a new bar, so the taps made in the loop above do not
  // reach this recorder.
  EXPECT_EQ(recorder->allComments, 1);
  EXPECT_EQ(recorder->shares, 1);
}

// One bar goes through three rounds of editing. The placeholder hides when editing starts and
// returns at its end only if the text is really empty; two spaces count as text and keep it
// hidden.
TEST_F(TopicsTest, ThePlaceholderComesBackOnlyWhenTheInputIsEmpty) {
  struct Case {
    const char* typed;
    bool shown;
  };
  auto bar = WriteCommentView::initWithFrameForTopic(kit::Rect(0, 508, 320, 60));
  home->view()->addSubview(bar);
  // The bar sits at the screen's foot, where the keyboard would cover it. The lift moves it above
  // the keys while the test types.
  const TopicsBarLift lift(bar);
  // Another field on the screen: focusing it ends the bar's editing.
  auto other = std::make_shared<kit::TextField>(kit::Rect(20, 100, 280, 30));
  other->setPlaceholder("别处");
  home->view()->addSubview(other);
  for (const Case& c : {Case{"", true}, Case{"  ", false}, Case{"好", false}}) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    ASSERT_TRUE(driver.tap(bar->inputTextView()));
    EXPECT_TRUE(bar->writeCommentLabel()->isHidden()) << "hidden while editing";
    // What the last case typed is taken out with the delete key.
    const auto typedBefore = kit::text::toUtf16(bar->inputTextView()->text()).size();
    // The length is counted in UTF-16 units, not bytes: "好" is one unit but three bytes in UTF-8.
    // The third round finds the two spaces of the second and presses delete twice; the first two
    // rounds find nothing.
    if (typedBefore > 0) {
      ASSERT_TRUE(driver.deleteBackward(bar->inputTextView(), static_cast<int>(typedBefore)));
    }
    ASSERT_EQ(bar->inputTextView()->text(), "");
    if (*c.typed) {
      ASSERT_TRUE(driver.typeText(bar->inputTextView(), c.typed));
    }
    ASSERT_TRUE(driver.tap(other));
    ASSERT_FALSE(bar->inputTextView()->isFirstResponder());
    // Read only after the other field has taken the focus, since the placeholder is hidden
    // throughout editing whatever the text is.
    EXPECT_EQ(!bar->writeCommentLabel()->isHidden(), c.shown);
  }
}

TEST_F(TopicsTest, TheAllCommentsTitleColourFollowsTheRoleWhenMade) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  defaults.setString("account", "topics-test");
  for (const char* role : {"1", "2"}) {
    SCOPED_TRACE(role);
    // The role is stored under a key ending in the account name, so "account" has to be set first.
    // A new bar is built after each write, because the colour is looked at as the bar is made.
    defaults.setString("KEY_CURRENT_USER_TYPE_topics-test", role);
    auto bar = WriteCommentView::initWithFrameForTopic(kit::Rect(0, 0, 320, 60));
    const std::string expected = std::string(role) == "1" ? "#69D25C" : "#60CDF6";
    EXPECT_EQ(bar->allCommentBtn()->titleColor(), *Expanded::colorWithHexString(expected));
  }
  defaults.removeObjectForKey("KEY_CURRENT_USER_TYPE_topics-test");
}

// The plain variant's own "发送": the text as typed, the count to the delegate on
// success, the text kept on a refusal or a failure.
TEST_F(TopicsTest, ThePlainBarSendsTheTopicCommentItself) {
  auto bar = WriteCommentView::initWithFrame(kit::Rect(0, 508, 320, 60));
  auto recorder = std::make_shared<CommentBarRecorder>();
  bar->setParentVc(home);
  bar->setDelegate(recorder);
  bar->setTopicId("801");
  home->view()->addSubview(bar);
  const TopicsBarLift lift(bar);

  ASSERT_TRUE(driver.tap(bar->sendBtn()));
  EXPECT_TRUE(shows("评论不可为空"));
  // Lets the tip run out, so that a later search for a tip cannot find this one.
  driver.advance(1.5);

  // Earlier comments may already be stored for this topic, so the checks at the end are relative
  // to this count.
  const std::size_t before = standin::topics::commentsOf(platform.store(), "801").size();
  struct Case {
    const char* name;
    int fault;  // 0 none, 1 refuse, 2 transport
    std::string tip;
  };
  // The two failures come before the success. Each must leave the typed text in the input, and the
  // last round then shows that the same bar still sends. A tip is expected only from the failing
  // rounds.
  for (const Case& c : {Case{"refused", 1, "暂时不能评论"}, Case{"transport failure", 2, BaseViewController::kConnectionErrorText},
                        Case{"taken", 0, ""}}) {
    SCOPED_TRACE(c.name);
    platform.clearFaults();
    if (c.fault == 1) {
      platform.injectFault(standin::Service::Terminal, "sendTopicComment", standin::CommandFault::refuse(1, c.tip));
    }
    if (c.fault == 2) {
      platform.injectFault(standin::Service::Terminal, "sendTopicComment", standin::CommandFault::fail());
    }
    // The words typed (what a failed send kept is taken out first).
    auto input = bar->inputTextView();
    ASSERT_TRUE(driver.tap(input));
    const auto kept = kit::text::toUtf16(input->text()).size();
    // A failed round leaves "很 好", which is three UTF-16 units, so the next round presses delete
    // three times before typing it again. Without this the texts would join up.
    if (kept > 0) {
      ASSERT_TRUE(driver.deleteBackward(input, static_cast<int>(kept)));
    }
    ASSERT_TRUE(driver.typeText(input, "很 好"));
    ASSERT_TRUE(driver.tap(bar->sendBtn()));
    // A failure is recognised by its tip and a success by the recorder's first entry. Both arrive
    // after the tap, so the loop is run until one shows, for up to 10 seconds.
    if (c.fault) {
      ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows(c.tip); }, 10.0));
      EXPECT_EQ(bar->inputTextView()->text(), "很 好");
    } else {
      ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !recorder->counts.empty(); }, 10.0));
      EXPECT_EQ(bar->inputTextView()->text(), "");
    }
    driver.advance(1.5);
    EXPECT_EQ(spinners(), 0);
  }
  platform.clearFaults();
  const auto stored = standin::topics::commentsOf(platform.store(), "801");
  // Three sends but one new comment: the refused and the broken one must store nothing. If four
  // comments were there before, five are now, and the delegate must have heard exactly one "5".
  ASSERT_EQ(stored.size(), before + 1);
  EXPECT_EQ(stored.back(), "很 好") << "the plain bar keeps the text as typed";
  EXPECT_EQ(recorder->counts, std::vector<std::string>{std::to_string(before + 1)});
}

// --- The stand-in's comment refusals ------------------------------------------------------------

TEST_F(TopicsTest, TheStandInRefusesAnEmptyCommentAnUnknownTopicAndATourist) {
  auto tourist = platform.store().query("SELECT userId FROM standin_login_profiles WHERE orgin = '1' LIMIT 1");
  ASSERT_FALSE(tourist.empty());
  struct Case {
    const char* name;
    std::string user;
    std::string topic;
    std::string content;
    const char* msg;
  };
  // Each row breaks one condition and keeps the others good, so the message shows which check
  // answered. "801x" makes sure that the whole id has to be a number: reading only its leading
  // digits would find topic 801 and store the comment.
  const Case cases[] = {
      {"an empty comment", kTopicsParent, "801", "", standin::kTopicEmptyComment},
      {"an unknown topic", kTopicsParent, "999999", "说得好", standin::kTopicUnknown},
      {"a topic id that is no number", kTopicsParent, "801x", "说得好", standin::kTopicUnknown},
      {"a tourist", tourist.front().value("userId", ""), "801", "说得好", standin::kTopicTouristRefused},
  };
  const std::size_t before = standin::topics::commentsOf(platform.store(), "801").size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Signs in again for each row, because the refusal of the last one depends on who sends, not
    // on the form.
    signIn(c.user, "2");
    Calls calls;
    HttpConnctionManager::sharedInstance().sendTopicComment(c.topic, c.content, "-1", calls.success(),
                                                            calls.failure());
    ASSERT_TRUE(wait(calls));
    // A refusal is still an answer, so it comes through the success callback with a non-zero
    // `ret`. The default of 0 in the next check makes an answer without `ret` fail.
    ASSERT_EQ(calls.successes, 1);
    EXPECT_NE(calls.answer.value("ret", 0), 0);
    EXPECT_EQ(calls.answer.value("msg", ""), c.msg);
    EXPECT_FALSE(calls.answer.contains("commentNum"));
  }
  EXPECT_EQ(standin::topics::commentsOf(platform.store(), "801").size(), before) << "nothing refused is stored";
  // The same form from a member with a text is taken.
  signIn(kTopicsParent, "2");
  Calls taken;
  HttpConnctionManager::sharedInstance().sendTopicComment("801", "说得好", "-1", taken.success(), taken.failure());
  ASSERT_TRUE(wait(taken));
  // Here the default is -1, so a missing `ret` cannot pass for an accepted comment.
  EXPECT_EQ(taken.answer.value("ret", -1), 0);
  EXPECT_EQ(standin::topics::commentsOf(platform.store(), "801").size(), before + 1);
}

// --- The signed page request ------------------------------------------------------------------

TEST_F(TopicsTest, TheSignedBodyEscapesEachValueAndGoesOnlyToPlatformHosts) {
  struct Case {
    const char* userId;
    const char* userType;
  };
  const std::string url = standin::topics::detailUrl("801");
  // The second user's id and type hold characters with a meaning of their own in a form, such as
  // &, = and +. They must come back unchanged after escaping, parsing and decrypting.
  for (const Case& c : {Case{"1002", "2"}, Case{"a&b=c+d/e ~", "1 (x)"}}) {
    SCOPED_TRACE(c.userId);
    signIn(c.userId, c.userType);
    kit::net::HttpRequest request = WebViewViewController::signedPageRequest(url);
    EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(request.headers.empty()) << "the page sets no header";
    const std::string& body = request.body;
    // `rfind` with position 0 can only match at the very start, so this is a prefix test. The body
    // has a fixed order: extend, origin, sig.
    ASSERT_EQ(body.rfind("extend=", 0), 0u) << body;
    const std::size_t origin = body.find("&origin=activitys&sig=");
    ASSERT_NE(origin, std::string::npos) << body;
    // Only letters, digits, - _ . * and the marks % & = may occur. A space must therefore be
    // written as a percent escape and not as +, and ~ must be escaped too.
    for (char c2 : body) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c2)) || std::string("-_.*%&=").find(c2) != std::string::npos)
          << "unescaped '" << c2 << "' in " << body;
    }
    auto form = kit::net::parseQueryString(body);
    // Exactly three pairs: an unescaped & inside a value would have split it into more. The order
    // is kept, so index 0 is extend, 1 is origin and 2 is sig.
    ASSERT_EQ(form.size(), 3u);
    auto identity = DES3Util::decryptWithKey(form[0].second, CipherSettings::keyC());
    ASSERT_TRUE(identity);
    // The decrypted identity starts with the user id and the type, each followed by a comma; the
    // first case begins "1002,2,". What follows is not checked here.
    EXPECT_EQ(identity->rfind(std::string(c.userId) + "," + c.userType + ",", 0), 0u) << *identity;
    // Signs the parsed values again and compares. This holds only if the signature was made over
    // the values before they were escaped, which is also how a receiver sees them after parsing.
    const kit::Json signedForm = valueCheck::addAdsSigdic(kit::Json{{"extend", form[0].second}, {"origin", "activitys"}});
    EXPECT_EQ(signedForm["sig"], form[2].second);
  }

  kit::Config::shared().set("platform.hosts", kit::Json{"school.example"});
  kit::net::HttpRequest elsewhere = WebViewViewController::signedPageRequest(url);
  EXPECT_NE(elsewhere.method, "POST");
  EXPECT_TRUE(elsewhere.body.empty()) << "no extend or sig for another host";
}

// --- The topic page against the stand-in ----------------------------------------------------------

TEST_F(TopicsTest, TheTopicPageShowsTheSignedPageAndSendsASpacelessComment) {
  // Follows one comment through its whole way: the signed page loads, a blank text is refused on
  // the spot, a real one is stored without its spaces, and it then appears in the topic list's
  // count and on the comments page.
  auto [topic, share] = standinTopic("801");
  auto page = openTopic(TopicDetailViewController::initWithParameter(topic, share));
  EXPECT_EQ(page->titleLabel()->text(), "正文");
  EXPECT_NE(page->topicConentView()->pageText().find(standin::kTopicSignedText), std::string::npos)
      << page->topicConentView()->pageText();
  EXPECT_EQ(page->commentView()->frame(), kit::Rect(0, 568 - 60, 320, 60));
  auto detail = requestsTo("/topic/801/detail.html");
  // One request only: the page is fetched with the signed POST straight away, not first with a
  // plain GET.
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(detail[0].method, "POST");

  // Spaces alone: nothing sent, no line break enters the input.
  platform.clearReceived();
  typeAndReturn(*page, "   ");
  EXPECT_TRUE(shows("评论不可为空"));
  EXPECT_EQ(page->commentView()->inputTextView()->text(), "   ");
  EXPECT_TRUE(requestsTo("sendTopicComment").empty());
  // Three deletes for three spaces. Had the return key put a line break in, one character would be
  // left over and the next check would fail.
  ASSERT_TRUE(driver.deleteBackward(page->commentView()->inputTextView(), 3));
  EXPECT_EQ(page->commentView()->inputTextView()->text(), "");
  driver.advance(1.5);

  const std::size_t before = standin::topics::commentsOf(platform.store(), "801").size();
  typeAndReturn(*page, "很 好 的 话题");
  // The page empties its input once the comment has been accepted, so the empty text serves as the
  // sign that the answer has come.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return page->commentView()->inputTextView()->text().empty(); }, 10.0));
  const auto stored = standin::topics::commentsOf(platform.store(), "801");
  ASSERT_EQ(stored.size(), before + 1);
  // The page takes the spaces out before sending: "很 好 的 话题" arrives as "很好的话题". The plain bar,
  // tested above, sends them along.
  EXPECT_EQ(stored.back(), "很好的话题");
  auto sent = requestsTo("sendTopicComment");
  // The received list was cleared before the blank attempt, so this single request also shows that
  // the attempt sent nothing.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("commentId"), std::optional<std::string>("-1"));
  EXPECT_EQ(sent[0].field("id"), std::optional<std::string>("801"));
  driver.advance(1.5);
  EXPECT_EQ(spinners(), 0);

  // The count in the stand-in's answer follows the stored comments.
  Calls list;
  HttpConnctionManager::sharedInstance().getTopicList("1", list.success(), list.failure());
  ASSERT_TRUE(wait(list));
  // Stays false when topic 801 is missing from the list, so an empty or failed answer cannot pass.
  // The count is compared as text, the form in which the row carries it.
  bool counted = false;
  for (const auto& row : list.answer.value("data", kit::Json::array())) {
    topicListDTO listed;
    listed.encodeFromDictionary(row);
    if (listed.topicId == "801") counted = listed.topicCommentNum == std::to_string(before + 1);
  }
  EXPECT_TRUE(counted) << list.answer.dump();

  // "全部评论" lists it, on a page that also confirms the signature.
  ASSERT_TRUE(driver.tap(page->commentView()->allCommentBtn()));
  // Gives the push time to finish before the top screen is looked at.
  driver.advance(1.0);
  auto comments = std::dynamic_pointer_cast<TopicCommentListViewController>(navigation->topViewController());
  ASSERT_TRUE(comments);
  EXPECT_EQ(comments->titleLabel()->text(), "评论");
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !comments->topicCommentListView()->isLoading(); }, 10.0));
  const std::string text = comments->topicCommentListView()->pageText();
  EXPECT_NE(text.find("很好的话题"), std::string::npos) << text;
  EXPECT_NE(text.find(standin::kTopicSignedText), std::string::npos) << text;
}

// The comment's waiting view is the base's: it goes after half a second while the
// answer is still out; the answer then empties the input.
TEST_F(TopicsTest, TheCommentsWaitingViewHidesByItselfWhileTheAnswerIsOut) {
  signIn(kTopicsParent, "2");
  auto [topic, share] = standinTopic("801");
  auto page = openTopic(TopicDetailViewController::initWithParameter(topic, share));
  // Holds back only the comment's request, and only from now on, so the topic page has already
  // loaded normally.
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "sendTopicComment"; });
  typeAndReturn(*page, "等一下的看法");
  ASSERT_TRUE(platform.waitForHeld(1));
  driver.settle();
  EXPECT_EQ(spinners(), 1);
  driver.advance(0.6);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return spinners() == 0; }, 10.0));
  // Checked after the spinner has gone: the request is still held, which proves that time and not
  // the answer removed it.
  EXPECT_EQ(platform.heldCount(), 1u);
  // The rule is lifted before the release, so nothing sent afterwards is caught again.
  platform.holdRequests(nullptr);
  platform.releaseAllHeld();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return page->commentView()->inputTextView()->text().empty(); }, 10.0));
  EXPECT_EQ(spinners(), 0);
}

// A comment the server refuses, or that never reaches it, stays in the input; every
// path ends the spinner and leaves the page usable.
TEST_F(TopicsTest, AFailedCommentKeepsTheTypedTextAndEndsTheSpinner) {
  struct Case {
    const char* name;
    int fault;  // 1 refuse, 2 transport, 3 expired session, 4 a tourist (the stand-in refuses)
    std::string tip;
  };
  for (const Case& c : {Case{"refused", 1, "话题已关闭"}, Case{"transport failure", 2, "请求失败"},
                        Case{"expired session", 3, "请求失败"}, Case{"tourist", 4, standin::kTopicTouristRefused}}) {
    SCOPED_TRACE(c.name);
    // Signs in anew for each round, since the round before may have left an expired session or a
    // tourist behind.
    signIn(kTopicsParent, "2");
    if (c.fault == 4) {
      auto tourist = platform.store().query("SELECT userId FROM standin_login_profiles WHERE orgin = '1' LIMIT 1");
      ASSERT_FALSE(tourist.empty());
      signIn(tourist.front().value("userId", ""), "2");
    }
    platform.clearFaults();
    navigation->popToRootViewController(false);
    auto [topic, share] = standinTopic("801");
    auto page = openTopic(TopicDetailViewController::initWithParameter(topic, share));
    if (c.fault == 1) {
      platform.injectFault(standin::Service::Terminal, "sendTopicComment", standin::CommandFault::refuse(1, c.tip));
    }
    if (c.fault == 2) platform.injectFault(standin::Service::Terminal, "sendTopicComment", standin::CommandFault::fail());
    // Expired only after the page has opened, so the page itself still loads with a valid session
    // and the comment is the first thing to fail.
    if (c.fault == 3) platform.store().expireSession(session.token);
    typeAndReturn(*page, "我 的 看法");
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows(c.tip); }, 10.0));
    EXPECT_EQ(spinners(), 0);
    // For an expired session only the tip and the ended spinner are checked. The other rounds also
    // check the kept text, then put the keyboard down and go back to the home screen.
    if (c.fault != 3) {
      EXPECT_EQ(page->commentView()->inputTextView()->text(), "我 的 看法") << "the text is kept";
      driver.advance(1.5);  // the tip goes
      ASSERT_TRUE(driver.tapEmptySpot(page->view()));
      EXPECT_FALSE(kit::Keyboard::isVisible());
      ASSERT_TRUE(driver.tap(page->backBtn()));
      driver.advance(1.0);
      EXPECT_EQ(navigation->topViewController(), home);
    } else {
      driver.advance(3.0);
    }
    platform.clearFaults();
    // Ends what is still on its way and lets the tips run out, so that the next round's search for
    // its tip starts from a clear screen. Two rounds expect the same words.
    kit::testing::finishRequestsInFlight();
    driver.advance(1.5);
  }
}

TEST_F(TopicsTest, TheBarRisesWithTheKeyboardAndComesBack) {
  // The system version goes back to the suite's however the test ends.
  struct KeptVersion {
    kit::Json value = kit::Config::shared().value("device.systemVersion");
    // The destructor also runs when an ASSERT returns early. If no version was configured, "8.0"
    // is written so that "6.1" does not stay behind.
    ~KeptVersion() { kit::Config::shared().set("device.systemVersion", value.is_null() ? kit::Json("8.0") : value); }
  } kept;
  // Before iOS 7 everything on the bottom edge stands 20 points higher.
  struct Case {
    const char* system;
    double lift;
  } cases[] = {{"8.0", 0}, {"6.1", 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    // Set before the page is built, so the page lays itself out under this version.
    kit::Config::shared().set("device.systemVersion", c.system);
    navigation->popToRootViewController(false);
    driver.settle();
    auto [topic, share] = standinTopic("801");
    auto page = openTopic(TopicDetailViewController::initWithParameter(topic, share));
    auto bar = page->commentView();
    // 568 - 60 gives 508 on 8.0, and 20 less, 488, on 6.1. The web view must end exactly there,
    // with no gap and no overlap.
    EXPECT_EQ(bar->frame().minY(), 568 - 60 - c.lift);
    EXPECT_EQ(page->topicConentView()->frame().maxY(), bar->frame().minY());
    ASSERT_TRUE(driver.tap(bar->inputTextView()));
    driver.advance(0.5);
    // The 20 points are kept on top of the keyboard's height, so the bar moves by the same
    // distance on both versions.
    EXPECT_EQ(bar->frame().minY(), 568 - kit::Keyboard::kHeight - 60 - c.lift) << "above the keyboard's end frame";
    EXPECT_FALSE(page->hiddenKeyboardBtn()->isHidden());
    // A tap elsewhere only puts the keyboard down.
    // (The button's centre lies under the raised bar before iOS 7: the finger goes
    // higher up the page.)
    const kit::Point above{160, 150};
    // Makes sure the finger really meets the keyboard button at this point. Otherwise the tap
    // could land on another view and the checks after it would prove nothing.
    ASSERT_EQ(window->hitTest(page->hiddenKeyboardBtn()->convertToWindow(above)), page->hiddenKeyboardBtn());
    ASSERT_TRUE(driver.tapAt(page->hiddenKeyboardBtn(), above));
    driver.advance(0.5);
    EXPECT_FALSE(bar->inputTextView()->isFirstResponder());
    EXPECT_EQ(bar->frame().minY(), 568 - 60 - c.lift);
    EXPECT_TRUE(page->hiddenKeyboardBtn()->isHidden());

    // The comments page ends at the screen's foot, 20 points higher before iOS 7.
    auto comments = std::make_shared<TopicCommentListViewController>(topic);
    navigation->pushViewController(comments, false);
    driver.settle();
    // No comment bar here, so the list reaches down to 568 on 8.0 and to 548 on 6.1.
    EXPECT_EQ(comments->topicCommentListView()->frame().maxY(), 568 - c.lift);
  }
}

TEST_F(TopicsTest, DraggingThePageEndsTheCommentInputsEditing) {
  auto [topic, share] = standinTopic("801");
  auto page = openTopic(TopicDetailViewController::initWithParameter(topic, share));
  auto bar = page->commentView();
  auto scroll = page->topicConentView()->scrollView();
  ASSERT_TRUE(scroll);
  EXPECT_GT(scroll->contentSize().height, 0) << "the page is laid out in the scroll view";

  // Typing goes on while nothing scrolls; a finger dragged over the page puts the
  // keyboard down (while it is up, the screen's keyboard button lies over the page
  // and takes the finger).
  ASSERT_TRUE(driver.tap(bar->inputTextView()));
  driver.advance(0.5);
  ASSERT_TRUE(bar->inputTextView()->isFirstResponder());
  // The bounds' origin follows the scroll position, so adding 150 to minY gives a point 150 below
  // the visible top however far the page is scrolled. It is converted because `dragAt` takes
  // window points.
  const kit::Point from = scroll->convertToWindow({scroll->bounds().midX(), scroll->bounds().minY() + 150});
  // Dragged by position and not through the scroll view, because the keyboard button lies on top
  // and receives the touch. The finger moves up 40 points in two steps.
  ASSERT_TRUE(driver.dragAt({from, {from.x, from.y - 20}, {from.x, from.y - 40}}));
  driver.advance(0.5);
  EXPECT_FALSE(bar->inputTextView()->isFirstResponder());
  EXPECT_EQ(bar->frame().minY(), 568 - 60) << "the bar is back at the bottom";
  // With the keyboard down, the page itself follows the finger.
  EXPECT_TRUE(driver.drag(scroll, kit::Point{0, -40}));
}

TEST_F(TopicsTest, ATouristGetsTheTouristTipOnAllComments) {
  kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", true);
  auto [topic, share] = standinTopic("801");
  auto page = openTopic(TopicDetailViewController::initWithParameter(topic, share));
  ASSERT_TRUE(driver.tap(page->commentView()->allCommentBtn()));
  EXPECT_TRUE(shows(TopicDetailViewController::kTouristTip));
  EXPECT_EQ(navigation->topViewController(), page);
  // The share button stays open to tourists.
  driver.advance(1.5);
  // The earlier tip has had time to go, and the same flag is still set, so the menu opens for a
  // tourist as well.
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  EXPECT_EQ(kit::ShareService::shared().menusShown(), 1u);
  EXPECT_EQ(driver.actionSheets().size(), 1u);
}

TEST_F(TopicsTest, ClassesPlusSharesIntoTheClassAndTheSuccessShowsOnce) {
  // 李明家长's one class, as the sign-in keeps it.
  sqliteADO::deleteUserAllClassTable();
  MyClassListDTO own;
  own.classroomIdStr = "1";
  own.classNameStr = "一年级一班";
  own.classImageUrl = "";
  own.classLevelStr = "1";
  own.classNumberStr = "1";
  own.schoolIdStr = "1";
  own.schoolNameStr = "示范小学";
  own.taskid = "";
  ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(own));
  // Empties the class table again even when a later ASSERT leaves the test early, so the class
  // does not show up in other tests.
  struct ClassesCleanup {
    ~ClassesCleanup() { sqliteADO::deleteUserAllClassTable(); }
  } cleanup;
  auto [topic, share] = standinTopic("801");
  auto page = openTopic(TopicDetailViewController::initWithParameter(topic, share));
  EXPECT_EQ(page->m_rightBtn->title(), "分享");
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  kit::ShareService& sdk = kit::ShareService::shared();
  ASSERT_TRUE(sdk.currentMenu());
  // The menu must carry the share passed to the page, not values put together again from the
  // topic.
  EXPECT_EQ(sdk.currentMenu()->content.content, share.content);
  EXPECT_EQ(sdk.currentMenu()->content.url, share.url);
  ASSERT_EQ(driver.actionSheets().size(), 1u) << "the menu is drawn";
  for (const char* title : {"微信好友", "微信朋友圈", "短信", "班级+", "取消"})
    EXPECT_NE(driver.findByText(title), nullptr) << title;
  ASSERT_TRUE(driver.tapSheetButton("班级+"));
  driver.advance(1.0);
  auto classes = std::dynamic_pointer_cast<ShareToClassZoneViewController>(navigation->topViewController());
  ASSERT_TRUE(classes);
  // The class screen fills in its ids by itself. Sending is delayed until they are there, because
  // the request's classIds are expected to hold them.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !classes->classroomIds.empty(); }, 10.0));
  EXPECT_EQ(classes->classroomIds, "1");
  platform.clearReceived();
  ASSERT_TRUE(driver.tap(classes->m_rightBtn));
  // The class screen closes itself after the share succeeds, so the return to the topic page is
  // the sign that the answer has arrived.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return navigation->topViewController() == page; }, 10.0));
  driver.settle();
  // Once on the topic page (the class share screen shows the server's own text on
  // its way out).
  const auto tips = kit::UIDriver(page->view()).hudTexts();
  // The driver above is made on the page's own view, so only its HUDs are counted. Exactly one is
  // wanted: a page that reacted twice to the success would show the tip twice.
  EXPECT_EQ(std::count(tips.begin(), tips.end(), std::string("分享成功")), 1);
  auto sent = requestsTo("shareToClass");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("type"), std::optional<std::string>("1"));
  EXPECT_EQ(sent[0].field("classIds"), std::optional<std::string>("1"));

  // "短信" carries the page's address; the composer's "取消" leaves it.
  driver.advance(1.5);
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  ASSERT_TRUE(driver.tapSheetButton("短信"));
  driver.settle();
  // Presented over the navigation controller, the page's presentation context.
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(navigation->presentedViewController());
  ASSERT_TRUE(composer) << "the SMS composer is presented";
  EXPECT_NE(driver.findByText("新信息"), nullptr);
  EXPECT_EQ(composer->body(), std::string(ShareMenu::kSmsBodyPrefix) + share.url);
  ASSERT_TRUE(driver.tap(composer->cancelButton()));
  driver.advance(1.0);
  // Cancelling closes the composer only; the topic page stays on top and no alert follows.
  EXPECT_EQ(navigation->presentedViewController(), nullptr);
  EXPECT_EQ(navigation->topViewController(), page);
  EXPECT_TRUE(driver.alerts().empty());
}

// Opens the sheet three times on the same page: the third-party choice must leave the page alone,
// the class choice must open the class screen, and a tourist must get the tip with no sheet.
TEST_F(TopicsTest, TheShareWaysSheetActsOnItsFirstChoiceOnly) {
  auto [topic, share] = standinTopic("801");
  auto page = openTopic(TopicDetailViewController::initWithParameter(topic, share));
  page->shareBtnAction();
  ASSERT_TRUE(driver.tapSheetButton("分享到第三方"));
  driver.advance(1.0);
  EXPECT_EQ(navigation->topViewController(), page) << "the second choice does nothing";
  page->shareBtnAction();
  ASSERT_TRUE(driver.tapSheetButton("分享到班级+"));
  driver.advance(1.0);
  EXPECT_TRUE(std::dynamic_pointer_cast<ShareToClassZoneViewController>(navigation->topViewController()));
  navigation->popToViewController(page, false);
  driver.settle();

  // Set while the page is already open, so the page has to look at the flag at each press and not
  // just once when it is made.
  kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", true);
  page->shareBtnAction();
  EXPECT_TRUE(shows(TopicDetailViewController::kTouristTip));
  EXPECT_TRUE(driver.actionSheets().empty());
}

// The share-ways sheet gives "分享到班级+" as its destructive choice: first, drawn red,
// while "分享到第三方" keeps the plain colour.
TEST_F(TopicsTest, TheShareWaysSheetDrawsItsClassChoiceRed) {
  auto [topic, share] = standinTopic("801");
  auto page = openTopic(TopicDetailViewController::initWithParameter(topic, share));
  page->shareBtnAction();
  driver.settle();
  auto sheets = driver.actionSheets();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]->buttonTitleAtIndex(sheets[0]->destructiveButtonIndex()), "分享到班级+");
  // Finds a button on screen by its exact title and gives null when there is none. The ASSERT
  // below checks both results before their colours and frames are read.
  auto sheetButton = [&](const std::string& title) {
    return std::dynamic_pointer_cast<kit::Button>(driver.find([&](kit::View& view) {
      auto* button = dynamic_cast<kit::Button*>(&view);
      return button && button->title() == title;
    }));
  };
  auto classes = sheetButton("分享到班级+");
  auto others = sheetButton("分享到第三方");
  ASSERT_TRUE(classes && others);
  EXPECT_EQ(classes->titleColor(), kit::ActionSheet::destructiveTitleColor());
  EXPECT_NE(others->titleColor(), kit::ActionSheet::destructiveTitleColor());
  // A smaller y lies higher on the screen.
  EXPECT_LT(classes->frame().minY(), others->frame().minY()) << "the destructive choice comes first";
  ASSERT_TRUE(driver.tapSheetButton("取消"));
}

TEST_F(TopicsTest, AFeedTopicHasNoShareButtonAndIgnoresShareSuccess) {
  auto [topic, share] = standinTopic("801");
  auto page = openTopic(TopicDetailViewController::initWithParameterForClassroomPlus(topic, share));
  // The button is there and can be tapped, but without the share title; the tap must open neither
  // a menu nor a sheet.
  EXPECT_NE(page->m_rightBtn->title(), "分享");
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  EXPECT_EQ(kit::ShareService::shared().menusShown(), 0u);
  EXPECT_TRUE(driver.actionSheets().empty());
  // Posts the class screen's success notification directly, without any share. A page opened for
  // the feed must not answer it with the tip.
  kit::NotificationCenter::defaultCenter().post(ShareToClassZoneViewController::kSendShareSuccess);
  driver.settle();
  EXPECT_FALSE(shows("分享成功"));

  // The same button of the same topic opened from the topic list shares it.
  navigation->popToRootViewController(false);
  driver.settle();
  auto shared = openTopic(TopicDetailViewController::initWithParameter(topic, share));
  EXPECT_EQ(shared->m_rightBtn->title(), "分享");
  ASSERT_TRUE(driver.tap(shared->m_rightBtn));
  EXPECT_EQ(kit::ShareService::shared().menusShown(), 1u);
  EXPECT_EQ(driver.actionSheets().size(), 1u) << "the menu is drawn";
}

TEST_F(TopicsTest, ATopicOnAnotherHostLoadsWithoutTheSignedBody) {
  kit::Config::shared().set("platform.hosts", kit::Json{"school.example"});
  auto [topic, share] = standinTopic("801");
  auto page = openTopic(TopicDetailViewController::initWithParameter(topic, share));
  auto detail = requestsTo("/topic/801/detail.html");
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(detail[0].method, "GET");
  EXPECT_FALSE(detail[0].field("extend"));
  EXPECT_FALSE(detail[0].field("sig"));
  EXPECT_NE(page->topicConentView()->pageText().find(standin::kTopicUnsignedText), std::string::npos);
}

TEST_F(TopicsTest, APageWithoutATopicLoadsNothingAndSendsNothing) {
  // Built without a topic or a share, so there is no address to load, and the reminder view is
  // shown in place of a page.
  auto page = std::make_shared<TopicDetailViewController>();
  navigation->pushViewController(page, false);
  driver.settle();
  EXPECT_FALSE(page->remindUnDataView()->isHidden());
  EXPECT_TRUE(requestsTo("/topic/").empty());
  // A text that is not blank, so the check for empty comments cannot be the reason why nothing is
  // sent.
  typeAndReturn(*page, "没有话题");
  driver.advance(1.0);
  // Absence is checked only after time has passed and outstanding requests have ended; looked at
  // sooner, a late request would go unnoticed.
  kit::testing::finishRequestsInFlight();
  EXPECT_TRUE(requestsTo("sendTopicComment").empty());
  EXPECT_EQ(spinners(), 0);
}

}  // namespace
}  // namespace hl::catalogue_test
