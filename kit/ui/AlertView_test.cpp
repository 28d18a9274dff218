/*
 * These tests show alerts and action sheets over a key window, press their buttons through a
 * UIDriver, and compare what the delegate and the completion heard with an expected list. The
 * fixture resets the run loop and the application before each test, because shown alerts and
 * sheets sit in lists shared by the process. Delegates only record their calls, so one vector
 * comparison checks order, index and count together.
 */
#include "kit/ui/AlertView.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

class AlertViewTest : public ::testing::Test {
 protected:
  // The window is made after the resets, since Application::reset() empties the window list and
  // clears the key window.
  void SetUp() override {
    RunLoop::main().reset();
    Application::shared().reset();
    window = std::make_shared<Window>();
    window->makeKeyAndVisible();
  }
  void TearDown() override { Application::shared().reset(); }

  std::shared_ptr<Window> window;
  UIDriver driver;
};

// Each callback appends its name and index, so a missing, repeated or misplaced call changes the
// log.
struct AlertRecorder : AlertViewDelegate {
  std::vector<std::string> log;
  void clickedButtonAtIndex(AlertView&, int i) override { log.push_back("clicked " + std::to_string(i)); }
  void willDismissWithButtonIndex(AlertView&, int i) override { log.push_back("willDismiss " + std::to_string(i)); }
  void didDismissWithButtonIndex(AlertView&, int i) override { log.push_back("didDismiss " + std::to_string(i)); }
};

TEST_F(AlertViewTest, ButtonsAreNumberedCancelFirstAndATapTellsTheDelegate) {
  auto recorder = std::make_shared<AlertRecorder>();
  auto alert = std::make_shared<AlertView>("提示", "确定删除吗？", recorder, "取消", std::vector<std::string>{"确定"});
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
  // -1 is no button of this alert, so the later check for 1 also proves that the completion ran.
  int completed = -1;
  alert->setCompletion([&](AlertView&, int i) { completed = i; });
  alert->show();
  EXPECT_EQ(driver.topAlert(), alert);
  EXPECT_NE(driver.findByText("确定删除吗？"), nullptr);
  EXPECT_EQ(Application::shared().keyWindow(), window);  // the app's window stays key

  EXPECT_TRUE(driver.tapAlertButton("确定"));
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"clicked 1", "willDismiss 1", "didDismiss 1"}));
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(driver.alerts().empty());
  EXPECT_FALSE(alert->isVisible());
}

// An empty cancel title adds no button: cancelButtonIndex() is then -1, and a tap on "取消" finds
// nothing and leaves the alert up.
TEST_F(AlertViewTest, AlertWithoutDelegateOrCancelStaysUntilTapped) {
  auto alert = std::make_shared<AlertView>("当前账户已在其它设备登录", "请重新登录", std::weak_ptr<AlertViewDelegate>(),
                                           "", std::vector<std::string>{"好"});
  alert->show();
  alert.reset();  // the list of shown alerts keeps it
  driver.advance(10);
  // ASSERT rather than EXPECT, because the next line dereferences topAlert().
  ASSERT_EQ(driver.alerts().size(), 1u);
  EXPECT_EQ(driver.topAlert()->cancelButtonIndex(), -1);
  EXPECT_FALSE(driver.tapAlertButton("取消"));
  EXPECT_TRUE(driver.tapAlertButton("好"));
  EXPECT_TRUE(driver.alerts().empty());
}

TEST_F(AlertViewTest, DismissInCodeDoesNotReportAClick) {
  auto recorder = std::make_shared<AlertRecorder>();
  auto alert = std::make_shared<AlertView>("t", "m", recorder, "OK");
  alert->show();
  // Index 0 is "OK", the cancel button. Closing in code gives the two dismiss calls without
  // "clicked 0".
  alert->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"willDismiss 0", "didDismiss 0"}));
}

TEST_F(AlertViewTest, InputStyleGivesEditableFields) {
  auto alert = std::make_shared<AlertView>("登录", "", std::weak_ptr<AlertViewDelegate>(), "取消",
                                           std::vector<std::string>{"好"});
  alert->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
  alert->show();
  // This style has two fields, 0 for the login and 1 for the password, so index 2 gives null.
  ASSERT_NE(alert->textFieldAtIndex(1), nullptr);
  EXPECT_TRUE(alert->textFieldAtIndex(1)->isSecureTextEntry());
  EXPECT_EQ(alert->textFieldAtIndex(2), nullptr);
  EXPECT_TRUE(driver.typeText(alert->textFieldAtIndex(0), "张三"));
  EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "张三");
}

TEST_F(AlertViewTest, ActionSheetOrdersDestructiveOthersCancelAndCancelsOnOutsideTap) {
  struct Sheet : ActionSheetDelegate {
    std::vector<int> clicked;
    void clickedButtonAtIndex(ActionSheet&, int i) override { clicked.push_back(i); }
  };
  auto delegate = std::make_shared<Sheet>();
  auto sheet =
      std::make_shared<ActionSheet>("选择", delegate, "取消", "删除", std::vector<std::string>{"拍照", "相册"});
  // Numbering follows the order on the sheet: "删除" 0, "拍照" 1, "相册" 2, "取消" 3.
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->buttonTitleAtIndex(2), "相册");
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  sheet->showInView(window);
  EXPECT_TRUE(driver.tapSheetButton("相册"));
  EXPECT_EQ(delegate->clicked, (std::vector<int>{2}));

  // The same sheet is shown a second time and the delegate's list is not cleared, so the 2 from
  // the first round stays in front.
  sheet->showInView(window);
  auto sheetWindow = sheet->sheetWindow();
  // A tap outside the sheet counts as the cancel button, which adds 3 and closes the sheet.
  sheetWindow->sendTap({160, 20});  // above the sheet
  EXPECT_EQ(delegate->clicked, (std::vector<int>{2, 3}));
  EXPECT_TRUE(driver.actionSheets().empty());
}

}  // namespace
}  // namespace kit
