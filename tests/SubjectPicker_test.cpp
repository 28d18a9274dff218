// The subject picker against the stand-in: it lists the platform's subjects each
// time it is shown, hands the tapped one to its composer and pops; a refusal keeps
// the list and shows the platform's text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlatformCommandsSupport.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "messages/SubjectSelectViewController.h"
#include "standin/CatalogueReplies.h"

namespace hl::commands_test {
namespace {

// Shows the subject picker over a plain composer page and checks what it lists, what it hands back
// and how it takes odd answers. The stub is the picker's delegate and records each chosen subject
// as "id:name", so one tap must leave exactly one entry. Tests push the picker, wait for its
// subjects or a tip, then read the table, the stub and the depth of the navigation stack. Some
// swap the platform's handler for the subject list, which takes effect at the next request.
struct SubjectPickerComposerStub : SubjectSelectViewControllerDelegate {
  std::vector<std::string> chosen;
  void setSubjectCall(const SubjectListDTO& subject) override {
    chosen.push_back(subject.subjectId + ":" + subject.subjectName);
  }
};

class SubjectPickerTest : public PlatformCommandsTest {
 protected:
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    composer = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(composer);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
  }
  void TearDown() override {
    kit::Application::shared().reset();
    PlatformCommandsTest::TearDown();
  }

  // Returns without waiting for the subject list, so callers wait on subjectArr or on a tip
  // themselves. The fixture holds the stub, which lets a test read the choices after the picker
  // has been popped.
  std::shared_ptr<SubjectSelectViewController> push() {
    auto picker = std::make_shared<SubjectSelectViewController>();
    picker->delegate = stub;
    navigation->pushViewController(picker, false);
    driver.settle();
    return picker;
  }

  std::vector<std::string> rowTexts(const std::shared_ptr<SubjectSelectViewController>& picker) {
    std::vector<std::string> out;
    auto table = picker->tableView();
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
      auto cell = table->cellForRowAtIndexPath(kit::IndexPath{0, row});
      // A missing cell becomes an empty text, so the result keeps one entry per row and a gap
      // shows up as a mismatch.
      out.push_back(cell ? cell->textLabel()->text() : "");
    }
    return out;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> composer;
  std::shared_ptr<kit::NavigationController> navigation;
  std::shared_ptr<SubjectPickerComposerStub> stub = std::make_shared<SubjectPickerComposerStub>();
  kit::UIDriver driver;
};

TEST_F(SubjectPickerTest, ListsTheSubjectsAndATapHandsOneBackAndPops) {
  auto picker = push();
  ASSERT_TRUE(driver.runUntil([&] { return !picker->subjectArr.empty(); }, 10.0));
  std::vector<std::string> expected;
  for (auto& s : platform.store().query("SELECT name FROM standin_hs_subjects ORDER BY id")) {
    expected.push_back(s.value("name", ""));
  }
  EXPECT_EQ(rowTexts(picker), expected);
  EXPECT_EQ(picker->tableView()->rectForRowAtIndexPath(kit::IndexPath{0, 1}).height(), 40);

  ASSERT_TRUE(driver.tapRow(picker->tableView(), kit::IndexPath{0, 1}));
  driver.settle();
  EXPECT_EQ(stub->chosen, (std::vector<std::string>{"2:数学"}));
  // One controller left means the picker has gone and the composer is on top; with the picker
  // shown there are two.
  EXPECT_EQ(driver.navigationStack().size(), 1u);
}

TEST_F(SubjectPickerTest, ARefusalKeepsTheListAndShowsTheMessage) {
  auto picker = push();
  ASSERT_TRUE(driver.runUntil([&] { return !picker->subjectArr.empty(); }, 10.0));
  const std::size_t shown = picker->subjectArr.size();

  // Swapped after the first list has arrived, so there are rows which the refusal could wrongly
  // clear.
  platform.registerCommand(standin::Service::Terminal, "getSubjectList",
                           [](const standin::CommandRequest&) { return standin::replies::refusal("科目暂不可用"); });
  platform.clearReceived();
  picker->viewWillAppear(false);  // shown again
  ASSERT_TRUE(driver.runUntil([&] { return driver.findByText("科目暂不可用") != nullptr; }, 10.0));
  EXPECT_EQ(picker->subjectArr.size(), shown);
  EXPECT_EQ(rowTexts(picker).size(), shown);
  EXPECT_TRUE(stub->chosen.empty());
  EXPECT_EQ(driver.navigationStack().size(), 2u);
}

TEST_F(SubjectPickerTest, TheResultCodeIsReadAsANumber) {
  struct Case {
    const char* name;
    kit::Json answer;
    bool listed;
  };
  // The refused answers carry the same rows as the accepted ones, so an empty list there shows
  // that ret decided, not a lack of data.
  const kit::Json rows = kit::Json::array({{{"id", "9"}, {"name", "音乐"}}});
  const Case cases[] = {
      {"ret 0 as a number", {{"ret", 0}, {"data", rows}}, true},
      {"ret 0.0", {{"ret", 0.0}, {"data", rows}}, true},
      {"ret as the text 0", {{"ret", "0"}, {"data", rows}}, true},
      {"no ret at all", {{"data", rows}}, true},
      {"ret 1", {{"ret", 1}, {"msg", "科目暂不可用"}, {"data", rows}}, false},
      {"ret as the text 1", {{"ret", "1"}, {"msg", "科目暂不可用"}, {"data", rows}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler holds its own copy of the answer because it stays registered after this turn of
    // the loop.
    platform.registerCommand(standin::Service::Terminal, "getSubjectList",
                             [answer = c.answer](const standin::CommandRequest&) { return standin::Reply(answer); });
    auto picker = push();
    if (c.listed) {
      ASSERT_TRUE(driver.runUntil([&] { return !picker->subjectArr.empty(); }, 10.0));
      EXPECT_EQ(rowTexts(picker), (std::vector<std::string>{"音乐"}));
    } else {
      ASSERT_TRUE(driver.runUntil([&] { return driver.findByText("科目暂不可用") != nullptr; }, 10.0));
      EXPECT_TRUE(picker->subjectArr.empty());
    }
    // Both refusals use the same text. Time moves on so that the tip of one case is not taken for
    // the tip of the next.
    navigation->popToRootViewController(false);
    driver.advance(2);
  }
}

TEST_F(SubjectPickerTest, AnAnswerWithoutDataGivesAnEmptyList) {
  auto picker = push();
  ASSERT_TRUE(driver.runUntil([&] { return !picker->subjectArr.empty(); }, 10.0));
  // A null answer leaves the list as it was, unlike the answers below, which have ret 0 but no
  // usable rows and empty it.
  picker->parseSubjectListData(nullptr);
  EXPECT_FALSE(picker->subjectArr.empty());
  // No data, an empty array, and a text where an array belongs.
  const kit::Json answers[] = {kit::Json{{"ret", 0}}, kit::Json{{"ret", 0}, {"data", kit::Json::array()}},
                               kit::Json{{"ret", 0}, {"data", "语文"}}};
  for (const kit::Json& a : answers) {
    picker->parseSubjectListData(&a);
    EXPECT_TRUE(picker->subjectArr.empty()) << a.dump();
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 0);
  }
}

}  // namespace
}  // namespace hl::commands_test
