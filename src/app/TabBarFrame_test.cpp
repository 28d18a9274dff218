// The main tab bar's own bar, buttons and badges, the side menu's tables and the
// group list, on a store of each test's own.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"
#include "app/MainTabBarViewController.h"
#include "app/SideslipView.h"
#include "app/TabbarButtonsBGView.h"
#include "app/TipButton.h"
#include "app/VORBadgeButton.h"
#include "app/VORDataTool.h"
#include "app/ZQNavigationController.h"
#include "chat/ADTChatMessage.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "platform/HttpConnctionManager.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

class TabBarFrameTest : public testing::AppStoreTest {
 protected:
  void SetUp() override {
    AppStoreTest::SetUp();
    signIn("501");
    VORDataTool::sharedVORDataTool().reloadPushList();
  }
  void TearDown() override {
    kit::Application::shared().reset();
    kit::RunLoop::main().reset();
    AppStoreTest::TearDown();
    VORDataTool::sharedVORDataTool().reloadPushList();
  }

  static void setSelectType(const std::string& type) {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("account", "13900000099");
    defaults.setString("KEY_CURRENT_USER_TYPE_13900000099", type);
  }

  static std::shared_ptr<TabbarButtonsBGView> makeBar() {
    std::vector<std::string> titles, images, selected;
    for (int i = 0; i < 4; ++i) {
      titles.push_back(MainTabBarViewController::tabTitle(i, "1"));
      images.push_back(MainTabBarViewController::tabImage(i, "1"));
      selected.push_back(MainTabBarViewController::tabSelectedImage(i, "1"));
    }
    return TabbarButtonsBGView::make(kit::Rect(0, 519, 320, 49), titles, images, selected, 4);
  }

  static void storeUnread(int count) {
    for (int i = 0; i < count; ++i) {
      ADTChatMessage message;
      message.m_idInDB = std::to_string(100 + i);
      message.m_chatId = "1062_3";
      message.m_contentType = ADTChatMessage::kContentText;
      message.m_messageStatus = ADTChatMessage::kStatusUnread;
      ASSERT_TRUE(sqliteADO::insertMessage(message));
    }
  }
};

TEST_F(TabBarFrameTest, TheBarHasFourButtonsOnlyForTeachersAndParents) {
  struct Case {
    const char* type;
    std::size_t buttons;
    const char* background;
  };
  const Case cases[] = {{"1", 4, "FFFFFF"}, {"2", 4, "F8F8F8"}, {"3", 0, ""}, {"", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    setSelectType(c.type);
    auto bar = makeBar();
    ASSERT_EQ(bar->m_arrBGButton().size(), c.buttons);
    for (std::size_t i = 0; i < c.buttons; ++i) {
      auto button = bar->m_arrBGButton()[i];
      EXPECT_EQ(button->frame(), kit::Rect(80.0 * static_cast<double>(i), 0, 80, 49));
      EXPECT_EQ(button->tag(), static_cast<int>(i));
      EXPECT_EQ(button->backgroundColor(), *Expanded::colorWithHexString(c.background));
      EXPECT_EQ(button->titleLab()->frame(), kit::Rect(0, 30, 80, 19));
      EXPECT_EQ(button->tabTipView()->frame(), kit::Rect(27.5, 5, 25, 25));
    }
    if (c.buttons) {
      EXPECT_EQ(bar->m_isExistedUnreadMsgView()->frame(), kit::Rect(52.5, 5, 18, 18));
      EXPECT_EQ(bar->m_isExistedUnreadMsgView()->superview(), bar);
    } else {
      EXPECT_EQ(bar->m_isExistedUnreadMsgView()->superview(), nullptr);
    }
    // Parents get the remind dot inside the home-school button.
    const bool parent = std::string(c.type) == "2";
    EXPECT_EQ(bar->remindImage()->superview() == (parent ? bar->m_arrBGButton()[1] : nullptr), true);
    if (parent) {
      EXPECT_EQ(bar->remindImage()->frame(), kit::Rect(40, 5, 10, 10));
    }
    EXPECT_TRUE(bar->m_isExistedUnreadMsgView()->isHidden());
  }
}

TEST_F(TabBarFrameTest, SelectingHighlightsOneButtonAndAnIndexBeyondTheLastNone) {
  setSelectType("1");
  auto bar = makeBar();
  bar->refreshWithCurrentSelected(2);
  for (int i = 0; i < 4; ++i) {
    auto button = bar->m_arrBGButton()[static_cast<std::size_t>(i)];
    EXPECT_EQ(button->isSelected(), i == 2);
    EXPECT_EQ(button->titleLab()->textColor(), *Expanded::colorWithHexString(i == 2 ? "#60CDF6" : "#808080"));
  }
  EXPECT_EQ(bar->m_arrBGButton()[2]->tabTipView()->image(), kit::Image::named("classroom_plus_image"));
  bar->refreshWithCurrentSelected(4);
  for (auto& button : bar->m_arrBGButton()) EXPECT_FALSE(button->isSelected());
}

TEST_F(TabBarFrameTest, TheDotsFollowThePushMarksByRole) {
  VORDataTool& marks = VORDataTool::sharedVORDataTool();
  marks.checkBPushInput({{"type", "3"}, {"sub_type", "2"}, {"src_id", "1"}});
  marks.checkBPushInput({{"type", "2"}, {"sub_type", "1"}, {"src_id", "2"}});
  kit::RunLoop::main().drain();
  struct Case {
    const char* type;
    bool homeSchoolDot;
  };
  for (const Case& c : {Case{"1", false}, Case{"2", true}}) {
    SCOPED_TRACE(c.type);
    setSelectType(c.type);
    auto bar = makeBar();
    EXPECT_TRUE(bar->m_arrBGButton()[0]->badgeButton()->isHidden());
    EXPECT_EQ(!bar->m_arrBGButton()[1]->badgeButton()->isHidden(), c.homeSchoolDot);
    EXPECT_FALSE(bar->m_arrBGButton()[2]->badgeButton()->isHidden());
    EXPECT_EQ(bar->m_arrBGButton()[2]->badgeButton()->frame(), kit::Rect(52, 5, 8, 8));
    EXPECT_TRUE(bar->m_arrBGButton()[3]->badgeButton()->isHidden());
  }
}

TEST_F(TabBarFrameTest, TheBadgeHidesWithoutAValueAndKeepsItsOrigin) {
  VORBadgeButton badge(kit::Rect(10, 20, 30, 30));
  EXPECT_TRUE(badge.isHidden());
  EXPECT_FALSE(badge.isUserInteractionEnabled());
  badge.setBadgeValue(" ");
  EXPECT_FALSE(badge.isHidden());
  EXPECT_EQ(badge.frame(), kit::Rect(10, 20, 8, 8));
  badge.setBadgeValue(std::nullopt);
  EXPECT_TRUE(badge.isHidden());
}

TEST_F(TabBarFrameTest, TipButtonsCountTheirKind) {
  storeUnread(3);
  TipButton chat(TipButton::ForTabbar{}, kit::Rect(0, 0, 80, 49), TipButton::kChatKind);
  EXPECT_EQ(chat.m_numBg()->frame(), kit::Rect(60, 0, 20, 20));
  EXPECT_EQ(chat.m_numBg()->superview(), nullptr);
  EXPECT_EQ(chat.unreadNum(), 3);
  EXPECT_FALSE(chat.m_num()->isHidden());
  EXPECT_EQ(chat.m_num()->text(), "3");

  // The tab buttons' kind neither counts nor listens.
  TipButton tab(TipButton::ForTabbar{}, kit::Rect(0, 0, 80, 49), 9);
  EXPECT_EQ(tab.m_num()->text(), "");

  auto placed = std::make_shared<TipButton>(kit::Rect(0, 0, 80, 49), TipButton::kChatKind);
  EXPECT_EQ(placed->m_numBg()->superview(), placed);
  EXPECT_EQ(placed->m_numBg()->frame(), kit::Rect(70, 0, 20, 20));
  storeUnread(0);
  placed->UpadateChatUnreadMsg(0);
  EXPECT_TRUE(placed->m_numBg()->isHidden());
  kit::NotificationCenter::defaultCenter().post(TipButton::kRefreshChatNum);
  kit::RunLoop::main().drain();
  EXPECT_FALSE(placed->m_numBg()->isHidden());
  EXPECT_EQ(placed->m_num()->text(), "3");
}

TEST_F(TabBarFrameTest, TheMedalFollowsRoleAndLevel) {
  struct Case {
    const char* type;
    kit::Json level;
    const char* image;
    const char* text;
  };
  const Case cases[] = {
      {"1", 4, "goldMedal", "金牌教师"},
      {"1", "5", "silverMedal", "银牌教师"},
      {"1", "2", "", ""},
      {"1", nullptr, "", ""},
      {"2", 2, "silverMedal", "银牌家长"},
      {"2", "3", "bronzeMedal", "铜牌家长"},
      {"2", 0, "goldMedal", "金牌家长"},
      {"2", nullptr, "goldMedal", "金牌家长"},
      {"2", "7", "goldMedal", "金牌家长"},
      {"2", "x", "goldMedal", "金牌家长"},
      {"3", 4, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.level.dump());
    const auto medal = SideslipView::medalFor(c.type, c.level);
    EXPECT_EQ(medal.image, c.image);
    EXPECT_EQ(medal.text, c.text);
  }
}

TEST_F(TabBarFrameTest, TheMenuRowsAndIconsFollowTheRole) {
  // Each row shows its own icon, for both roles: the settings row the gear, the
  // recommend row the recommendation.
  const std::vector<std::string> icons = {"wallet", "left_menu_mygroup", "settings", "tuijiangeipengyou"};
  for (const char* type : {"1", "2"}) {
    SCOPED_TRACE(type);
    setSelectType(type);
    auto menu = SideslipView::make(kit::Rect(0, 0, 320, 568), "赵老师");
    EXPECT_EQ(menu->cellName, SideslipView::rowTitles());
    ASSERT_EQ(menu->numberOfRowsInSection(*menu->tableView, 0), 4);
    for (int row = 0; row < 4; ++row) {
      auto cell = std::dynamic_pointer_cast<SideslipTableViewCell>(
          menu->cellForRowAtIndexPath(*menu->tableView, kit::IndexPath::forRow(row, 0)));
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->cellName()->text(), SideslipView::rowTitles()[static_cast<std::size_t>(row)]);
      EXPECT_EQ(cell->cellImage()->image(), kit::Image::named(icons[static_cast<std::size_t>(row)])) << row;
    }
  }
  setSelectType("1");
  auto teacher = SideslipView::make(kit::Rect(0, 0, 320, 568), "赵老师");
  EXPECT_EQ(teacher->tableView->frame(), kit::Rect(0, 0, 320, 528));

  setSelectType("9");
  auto other = SideslipView::make(kit::Rect(0, 0, 320, 568), "某人");
  EXPECT_EQ(other->numberOfRowsInSection(*other->tableView, 0), 0);
  other->viewForHeaderInSection(*other->tableView, 0);
  EXPECT_EQ(other->medalLabel(), nullptr);
  EXPECT_EQ(other->headerName()->text(), "某人");
}

TEST_F(TabBarFrameTest, AGroupListReplacesTheStoredSelfMadeGroupsWithValidIdsOnly) {
  ADTIMGroup old;
  old.m_strGroupId = "10629";
  old.m_strGroupName = "旧群";
  old.isSelfCreateGroup = true;
  ASSERT_TRUE(sqliteADO::saveGroupToDB(old));
  // A class chat group and its members, stored from the class lists.
  ADTIMGroup classGroup;
  classGroup.m_strGroupId = "31";
  classGroup.m_strGroupName = "一年级一班";
  ASSERT_TRUE(sqliteADO::saveGroupToDB(classGroup));
  ASSERT_TRUE(sqliteADO::saveContactToDB(
      kit::Json::array({{{"id", "501"}, {"childName", "李明"}, {"type", "3"}, {"childid", "7"}},
                        {{"id", "502"}, {"childName", "王老师"}, {"type", "1"}, {"childid", ""}}}),
      31));

  MainTabBarViewController::parseGroupList(kit::Json::array({
      {{"groupId", "12"}, {"groupName", "一班"}},
      {{"groupId", 13}},
      {{"groupId", "12; DROP TABLE x"}, {"groupName", "坏"}},
      {{"groupId", -4}, {"groupName", "负"}},
      "junk",
  }));
  EXPECT_FALSE(sqliteADO::queryGroupWith("10629"));
  auto first = sqliteADO::queryGroupWith("106212");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->m_strGroupName, "一班");
  EXPECT_TRUE(first->isSelfCreateGroup);
  auto second = sqliteADO::queryGroupWith("106213");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->m_strGroupName, "");
  EXPECT_FALSE(sqliteADO::queryGroupWith("1062-4"));

  auto kept = sqliteADO::queryGroupWith("31");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->m_strGroupName, "一年级一班");
  EXPECT_FALSE(kept->isSelfCreateGroup);
  EXPECT_EQ(sqliteADO::queryAllContactFromDBWith("31").size(), 2u);
}

TEST_F(TabBarFrameTest, TheKeptListsStartEmptyAndTheUnusedViewsAndListsUnset) {
  setSelectType("1");
  auto tabs = std::make_shared<MainTabBarViewController>();
  tabs->view();
  for (const kit::Json* list :
       {&tabs->classListdataArr, &tabs->friendListArr, &tabs->schoolFriendListArr, &tabs->classroomMemberList}) {
    EXPECT_TRUE(list->is_array());
    EXPECT_TRUE(list->empty());
  }
  EXPECT_TRUE(tabs->m_arrSchool.is_null());
  EXPECT_TRUE(tabs->m_arrFriend.is_null());
  EXPECT_FALSE(tabs->sideslipTapGes);
  EXPECT_FALSE(tabs->leftView);
}

// The frame itself takes an expired session back to the login screen, whatever
// the screen inside it does.
TEST_F(TabBarFrameTest, AnExpiredSessionPopsTheWindowToItsRoot) {
  setSelectType("1");
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  auto root = std::make_shared<kit::ViewController>();
  auto navigation = std::make_shared<ZQNavigationController>(root);
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  auto tabs = std::make_shared<MainTabBarViewController>();
  navigation->pushViewController(tabs, false);
  ASSERT_EQ(navigation->viewControllers().size(), 2u);

  kit::NotificationCenter::defaultCenter().post(TOKEN_OUTDATE);
  kit::ViewController::finishPendingTransitions();
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace hl
