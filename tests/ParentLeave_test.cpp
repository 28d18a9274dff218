// The parent's leave request end to end over loopback: the form from the developer
// menu sends today to today with the reason as typed, the stand-in keeps the leave
// and the teacher's daily roll call of that day shows the child on leave; the
// stand-in's refusals (reversed days, another family's child) keep the form open
// with their text; blanks are refused before anything is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "attendance/PCheckInViewController.h"
#include "attendance/ParentLeaveViewController.h"
#include "kit/foundation/Date.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "standin/Directory.h"
#include "tests/PlatformCommandsSupport.h"

namespace hl::commands_test {
namespace {

class ParentLeaveTest : public PlatformCommandsTest {
 protected:
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    signIn(kParentId, false);
    kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", "1");  // 李明
    platform.store().execute("DELETE FROM standin_leaves");
    kit::Application::shared().reset();
    m_window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    m_window->makeKeyAndVisible();
    m_home = std::make_shared<kit::ViewController>();
    m_navigation = std::make_shared<kit::NavigationController>(m_home);
    m_navigation->setNavigationBarHidden(true);
    m_window->setRootViewController(m_navigation);
    m_driver.settle();
  }

  void TearDown() override {
    if (m_window) m_window->setRootViewController(nullptr);
    m_navigation.reset();
    m_home.reset();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    m_window.reset();
    platform.store().execute("DELETE FROM standin_leaves");
    kit::UserDefaults::standard().removeObjectForKey("KEY_CURRENT_CHILERENID");
    PlatformCommandsTest::TearDown();
  }

  std::shared_ptr<ParentLeaveViewController> openForm() {
    auto form = std::make_shared<ParentLeaveViewController>();
    m_navigation->pushViewController(form, false);
    m_driver.settle();
    return form;
  }

  bool tipShows(const std::string& text) {
    return m_driver.waitFor([&] {
      auto texts = m_driver.hudTexts();
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    });
  }

  std::size_t leaves() { return platform.store().query("SELECT id FROM standin_leaves").size(); }

  std::shared_ptr<kit::Window> m_window;
  std::shared_ptr<kit::ViewController> m_home;
  std::shared_ptr<kit::NavigationController> m_navigation;
  kit::UIDriver m_driver;
};

TEST_F(ParentLeaveTest, TodayToTodayIsStoredConfirmedAndShowsTheChildOnLeaveInTheClassDay) {
  auto form = openForm();
  ASSERT_TRUE(m_driver.typeText(form->leaveReasonTextView(), "发烧 请假"));
  platform.clearReceived();
  ASSERT_TRUE(m_driver.tap(form->m_rightBtn));
  ASSERT_TRUE(m_driver.waitFor([&] { return m_driver.topAlert() != nullptr; }));
  EXPECT_EQ(m_driver.topAlert()->message(), ParentLeaveViewController::kSucceeded);
  const std::string today = kit::DateFormatter("yyyyMMdd").format(kit::Date::now());
  ASSERT_EQ(platform.received().size(), 1u);
  const auto r = platform.received()[0];
  EXPECT_EQ(r.field("studentid"), std::optional<std::string>("1"));
  EXPECT_EQ(r.field("classid"), std::optional<std::string>(""));
  EXPECT_EQ(r.field("fromDate"), std::optional<std::string>(today));
  EXPECT_EQ(r.field("toDate"), std::optional<std::string>(today));
  EXPECT_EQ(r.field("reason"), std::optional<std::string>("发烧 请假"));
  ASSERT_TRUE(m_driver.tapAlertButton("确定"));
  m_driver.advance(0.5);
  EXPECT_EQ(m_navigation->topViewController(), m_home);

  // The teacher's daily roll call of that day: 李明 is on leave with the reason, the
  // others are present; the next day he is not on leave.
  std::string liMing;
  for (const auto& pupil : standin::directory::classRoster(platform.store(), "1")) {
    if (pupil.name == "李明") liMing = pupil.id;
  }
  ASSERT_FALSE(liMing.empty());
  const auto rollCall = [&](const std::string& day) {
    signIn(kTeacherId, true);
    const Calls calls = send([&](auto& m, auto s, auto f) { m.getKaoqinMembers("1", day, s, f); });
    EXPECT_EQ(calls.ret(), 0) << calls.msg();
    std::map<std::string, std::pair<std::string, std::string>> states;  // id: state, reason
    for (const kit::Json& member : calls.answer.value("data", kit::Json::array()))
      states[member.value("id", "")] = {member.value("state", ""), member.value("reason", "")};
    return states;
  };
  auto states = rollCall(today);
  ASSERT_GT(states.size(), 1u);
  EXPECT_EQ(states[liMing], (std::pair<std::string, std::string>("2", "发烧 请假")));
  for (const auto& [id, state] : states) {
    if (id != liMing) {
      EXPECT_EQ(state.first, "1") << id;
    }
  }
  EXPECT_EQ(rollCall("99991231")[liMing].first, "1");

  // The parent takes the leave back for that day: the roll call shows him present.
  signIn(kParentId, false);
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.cancelQingjia("1", "1", today, s, f); }).ret(), 0);
  EXPECT_EQ(rollCall(today)[liMing], (std::pair<std::string, std::string>("1", "")));
}

TEST_F(ParentLeaveTest, RefusalsKeepTheFormAndBlanksSendNothing) {
  auto form = openForm();
  // Blanks only: nothing is sent.
  ASSERT_TRUE(m_driver.typeText(form->leaveReasonTextView(), "   "));
  platform.clearReceived();
  ASSERT_TRUE(m_driver.tap(form->m_rightBtn));
  EXPECT_TRUE(tipShows(ParentLeaveViewController::kEmptyReason));
  EXPECT_TRUE(platform.received().empty());
  m_driver.advance(1.5);

  // The last day before the first: sent as the form has it, refused by the stand-in.
  form->leaveReasonTextView()->setText("看牙");
  form->leaveBeginTimeShowLabel->setText("2099-01-02");
  form->leaveEndTimeShowLabel->setText("2099-01-01");
  ASSERT_TRUE(m_driver.tap(form->m_rightBtn));
  EXPECT_TRUE(tipShows("结束日期早于开始日期"));
  EXPECT_EQ(m_navigation->topViewController(), form);
  EXPECT_EQ(form->leaveReasonTextView()->text(), "看牙");
  EXPECT_EQ(leaves(), 0u);
  m_driver.advance(1.5);

  // Without a current child nothing is sent.
  kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", "-100");
  platform.clearReceived();
  ASSERT_TRUE(m_driver.tap(form->m_rightBtn));
  EXPECT_TRUE(tipShows(ParentLeaveViewController::kNoChild));
  EXPECT_TRUE(platform.received().empty());
  EXPECT_EQ(m_navigation->topViewController(), form);

  // Through the command layer: another family's child, a reason too long.
  const std::string today = kit::DateFormatter("yyyyMMdd").format(kit::Date::now());
  auto other = platform.store().query("SELECT id FROM standin_children WHERE parentId <> ? LIMIT 1", {kParentId});
  const std::string otherChild = other.empty() ? "999999" : std::to_string(other.front().value("id", 0LL));
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.createQingjia(otherChild, "", today, today, "病假", s, f); }).msg(),
            "只能为自己的孩子请假");
  EXPECT_EQ(send([&](auto& m, auto s, auto f) {
              m.createQingjia("1", "", today, today, std::string(41, 'x'), s, f);
            }).ret(),
            1);
  EXPECT_EQ(leaves(), 0u);
}

// The parent reaches the form by "请假" on the card check-in page; back returns there.
TEST_F(ParentLeaveTest, TheCheckInPagesLeaveButtonOpensTheForm) {
  auto checkIn = std::make_shared<PCheckInViewController>();
  m_navigation->pushViewController(checkIn, false);
  m_driver.settle();
  ASSERT_TRUE(checkIn->m_rightBtn);
  EXPECT_EQ(checkIn->m_rightBtn->title(), PCheckInViewController::kLeaveTitle);
  ASSERT_TRUE(m_driver.tap(checkIn->m_rightBtn));
  m_driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto form = std::dynamic_pointer_cast<ParentLeaveViewController>(m_navigation->topViewController());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->titleLabel()->text(), ParentLeaveViewController::kTitle);
  ASSERT_TRUE(m_driver.tap(form->backBtn()));
  m_driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(m_navigation->topViewController(), checkIn);
  kit::testing::finishRequestsInFlight();
}

}  // namespace
}  // namespace hl::commands_test
