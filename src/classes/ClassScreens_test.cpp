// The class screens' own rules without a server: the class tab's search bar and
// sections, the profile's states by isJoin, the member list without a class, and a
// short first result page that ends the paging.
#include <gtest/gtest.h>

#include <algorithm>

#include "classes/AddClassTableViewCell.h"
#include "classes/AddFriendInClassViewController.h"
#include "classes/AddNewClassViewController.h"
#include "classes/ClassView.h"
#include "classes/NewClassDetailViewController.h"
#include "classes/SearchClassViewController.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/TextField.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/RemindUnDataView.h"

namespace hl {
namespace {

// Writes each callback down as a short text, in the order heard. One comparison of `heard` then
// checks which callbacks came, with what arguments, in what order, and that no others came.
class ClassViewHost : public ClassViewDelegate {
 public:
  std::vector<std::string> heard;
  void requestDataClassViewDelegate(bool isRefresh) override {
    heard.push_back(isRefresh ? "refresh:YES" : "refresh:NO");
  }
  void tableViewClassViewDelegate(kit::TableView&, const kit::IndexPath& indexPath) override {
    heard.push_back("row:" + std::to_string(indexPath.section) + "," + std::to_string(indexPath.row));
  }
};

// Clears a field as a person does, a character at a time, and types `text` into it.
bool classScreensRetype(kit::UIDriver& driver, const std::shared_ptr<kit::TextField>& field, const std::string& text) {
  if (!driver.typeText(field, "")) return false;
  // The limit of 200 keeps a field that ignores deletion from hanging the test; a text still left
  // after it makes the helper return false.
  for (int i = 0; i < 200 && !field->text().empty(); ++i) driver.deleteBackward(field);
  return field->text().empty() && driver.typeText(field, text);
}

// Expected frames are computed from `w`, so they don't depend on one particular screen width.
class ClassScreensUnitTest : public kit::KeyWindowTest {
 protected:
  const double w = kit::Screen::mainBounds().width();
};

// A room filled through the same dictionary path as a server answer. Its class number "3" is what
// a row shows as the head count.
MyClassListDTO classScreensRoom(const char* name) {
  MyClassListDTO room;
  room.encodeFromDictionary({{"className", name}, {"classNumber", "3"}, {"schoolName", "示范小学"}});
  return room;
}

// Walks one class tab through three shapes of `classListdataArr`. The outer list gives the
// sections: with two inner lists, index 0 holds the managed classes and index 1 the joined ones.
// An empty section stays in the count but loses its header, so index paths keep their meaning
// whichever list is empty.
TEST_F(ClassScreensUnitTest, TheClassTabWithoutALoginTypeHasNoSearchButtonAndHidesEmptySections) {
  auto view = ClassView::initWithFrame(kit::Rect(0, 64, w, 504));
  window->addSubview(view);
  auto host = std::make_shared<ClassViewHost>();
  view->delegate = host;
  EXPECT_EQ(view->searchBtn(), nullptr);
  // The box spans 5 to 40 from the top and the table starts at 45, taking the remaining 459 of the
  // height of 504.
  EXPECT_EQ(view->searchBox()->frame(), (kit::Rect{10, 5, w - 100, 35}));
  EXPECT_EQ(view->searchTextField()->placeholder(), "搜索");
  auto table = view->classListTableView();
  EXPECT_EQ(table->frame(), (kit::Rect{0, 45, w, 504 - 45}));

  // Both lists empty: two sections, no header takes room.
  view->classListdataArr = {{}, {}};
  // The lists are assigned straight to the view, so the table has to be told to reload before its
  // contents are checked; each later assignment does the same.
  table->reloadData();
  EXPECT_EQ(view->numberOfSectionsInTableView(*table), 2);
  // The bound accepts zero as well as a tiny positive height, neither of which leaves visible room
  // for a header.
  EXPECT_LT(view->heightForHeaderInSection(*table, 0), 0.001);
  EXPECT_LT(view->heightForHeaderInSection(*table, 1), 0.001);
  kit::UIDriver driver(view);
  EXPECT_EQ(driver.findByText(ClassView::kManagedHeader), nullptr);

  // Only joined classes: only the joined header.
  view->classListdataArr = {{}, {classScreensRoom("一班")}};
  table->reloadData();
  // The view is laid out before its table, and both before the search by text, which can find only
  // headers and rows that exist by then.
  view->layoutIfNeeded();
  table->layoutIfNeeded();
  EXPECT_EQ(driver.findByText(ClassView::kManagedHeader), nullptr);
  EXPECT_NE(driver.findByText(ClassView::kJoinedHeader), nullptr);
  EXPECT_EQ(view->heightForRowAtIndexPath(*table, kit::IndexPath::forRow(0, 1)), 70);

  // A single list is headed as managed.
  view->classListdataArr = {{classScreensRoom("二班")}};
  table->reloadData();
  table->layoutIfNeeded();
  EXPECT_NE(driver.findByText(ClassView::kManagedHeader), nullptr);
  // The row's title is the class name, three spaces, then the class number followed by "人".
  EXPECT_NE(driver.findByText("二班   3人"), nullptr);
  ASSERT_TRUE(driver.tapRow(table, kit::IndexPath::forRow(0, 0)));

  // The pull-down is handed to the host with YES.
  ASSERT_TRUE(driver.drag(table, {0, 120}));
  // The tap came first and the pull second, and nothing else may have been heard, the earlier
  // reloads included.
  EXPECT_EQ(host->heard, (std::vector<std::string>{"row:0,0", "refresh:YES"}));
}

// Follows one answer through everything that depends on `isJoin`: the state, the apply button in
// the footer, the quit button in the bar and the name card in row 1. At most one of the two
// buttons is available in a state, and in the neither state there is none.
TEST_F(ClassScreensUnitTest, TheProfilesStateFollowsIsJoin) {
  struct Case {
    std::optional<const char*> isJoin;
    int state;
    bool applyButton, quitButton;
    double row1Height;
  };
  // Only "1" and "2" select a state of their own. "0", an empty text and a missing key all end as
  // neither, so an unknown answer offers no action.
  const Case cases[] = {
      {"1", NewClassDetailViewController::kMember, false, true, 45},
      {"2", NewClassDetailViewController::kNotMember, true, false, 0},
      {"0", NewClassDetailViewController::kNeither, false, false, 0},
      {"", NewClassDetailViewController::kNeither, false, false, 0},
      {std::nullopt, NewClassDetailViewController::kNeither, false, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.isJoin.value_or("missing"));
    auto profile = std::make_shared<NewClassDetailViewController>();
    profile->view();
    // Before any answer: member layout, button hidden, row 1 already 45 high.
    EXPECT_EQ(profile->isJoinedClassNow(), NewClassDetailViewController::kMember);
    EXPECT_TRUE(profile->rightBtn()->isHidden());
    kit::Json data = {{"classroomName", "一年级一班"}, {"mycard", "王老师"}};
    // For the missing case the key is left out altogether, which keeps it apart from the empty
    // text.
    if (k.isJoin) data["isJoin"] = *k.isJoin;
    profile->parseClassDetailReturnData({{"ret", 0}, {"data", data}});
    auto& table = *profile->tableView();
    EXPECT_EQ(profile->isJoinedClassNow(), k.state);
    // The footer is asked for by hand before `applyButton` is read: this profile stands in no
    // window, so the test can't count on the table having asked for it.
    profile->viewForFooterInSection(table, 0);
    EXPECT_EQ(profile->applyButton() != nullptr, k.applyButton);
    EXPECT_EQ(!profile->rightBtn()->isHidden(), k.quitButton);
    // Row 1 is still counted and built for those who are no members; height 0 and a hidden name
    // take it out of sight. The numbers of the rows below it therefore stay the same in every
    // state.
    EXPECT_EQ(profile->heightForRowAtIndexPath(table, kit::IndexPath::forRow(1, 0)), k.row1Height);
    auto row1 = std::dynamic_pointer_cast<NewClassDetailTableViewCell>(
        profile->cellForRowAtIndexPath(table, kit::IndexPath::forRow(1, 0)));
    EXPECT_EQ(row1->cellName()->isHidden(), k.state != NewClassDetailViewController::kMember);
    if (k.state == NewClassDetailViewController::kMember) {
      EXPECT_EQ(row1->cellName()->text(), "我的班级名片");
      EXPECT_EQ(row1->cellContent()->text(), "王老师");
    }
  }
}

// A school handed to the profile becomes the school row of the loaded class; before
// a load there is no class to change.
TEST_F(ClassScreensUnitTest, AChosenSchoolBecomesTheProfilesSchoolRow) {
  auto profile = std::make_shared<NewClassDetailViewController>();
  profile->view();
  SchoolListDTO school;
  school.encodeFromDictionary({{"schoolId", "9"}, {"schoolName", "实验中学"}});
  profile->confirmSelectSchoolDelegate(school);
  EXPECT_EQ(profile->dto(), nullptr);
  // The school chosen before the load is not remembered: the row shows the school of the answer
  // until a school is confirmed again.
  profile->parseClassDetailReturnData({{"ret", 0}, {"data", {{"classroomName", "一班"}, {"schoolName", "示范小学"}}}});
  auto& table = *profile->tableView();
  // Asks for the row anew on each call, so it reads the class as it is now and not a cell filled
  // before the change.
  auto schoolRow = [&] {
    return std::dynamic_pointer_cast<NewClassDetailTableViewCell>(
        profile->cellForRowAtIndexPath(table, kit::IndexPath::forRow(4, 0)));
  };
  EXPECT_EQ(schoolRow()->cellContent()->text(), "示范小学");
  profile->confirmSelectSchoolDelegate(school);
  EXPECT_EQ(profile->dto()->schoolNameStr, "实验中学");
  EXPECT_EQ(schoolRow()->cellContent()->text(), "实验中学");
}

// Avatars stand 42 apart, 32 wide with a gap of 10, from x = 10. Index 2 is at 10 + 42 × 2 = 94
// and index 19 at 808. All twenty get a view; the row does not stop at the screen's edge. The
// count text comes from `memCount` and not from the list, hence a bare "人" here.
TEST_F(ClassScreensUnitTest, TheMembersRowLaysOutEveryAvatarAndItsCount) {
  auto profile = std::make_shared<NewClassDetailViewController>();
  profile->view();
  kit::Json members = kit::Json::array();
  for (int i = 0; i < 20; ++i) members.push_back({{"userId", std::to_string(i)}, {"avatar", ""}});
  profile->parseClassDetailReturnData({{"ret", 0}, {"data", {{"isJoin", "1"}, {"memberInfoList", members}}}});
  auto row2 = std::dynamic_pointer_cast<NewClassDetailTableViewCell>(
      profile->cellForRowAtIndexPath(*profile->tableView(), kit::IndexPath::forRow(2, 0)));
  ASSERT_EQ(row2->memberAvatars().size(), 20u);
  EXPECT_EQ(row2->memberAvatars()[0]->frame(), (kit::Rect{10, 40, 32, 32}));
  EXPECT_EQ(row2->memberAvatars()[2]->frame().x(), 94);
  EXPECT_EQ(row2->memberAvatars()[19]->frame().x(), 10 + 42 * 19);
  EXPECT_EQ(row2->cellContent()->text(), "人");  // no memCount
  // The same cell filled for another row shows none of them.
  profile->tableView()->reloadData();
  auto reused = std::make_shared<NewClassDetailTableViewCell>(kit::TableViewCellStyle::Default, "x");
  ClassDetailListDTO card;
  reused->creatCastrationNewClassDetailUnManageTableViewCellItem(card, kit::IndexPath::forRow(2, 0));
  // The index path picks the content, so the cell filled for row 4 must carry that row's heading.
  reused->creatCastrationNewClassDetailUnManageTableViewCellItem(card, kit::IndexPath::forRow(4, 0));
  EXPECT_TRUE(reused->memberAvatars().empty());
  EXPECT_EQ(reused->cellName()->text(), "所属学校");
}

// The controller is given a state but no class. Showing it starts the load, which has to end by
// itself: the header must not be left spinning, and the no-data view appears over zero rows.
TEST_F(ClassScreensUnitTest, TheMemberListWithoutAClassSendsNothingAndShowsItHasNothing) {
  auto members = std::make_shared<AddFriendInClassViewController>();
  members->setClassState(0);
  window->setRootViewController(members);
  kit::UIDriver driver(window);
  driver.settle();  // the list loads as it is shown
  EXPECT_FALSE(members->tableView()->_header()->isRefreshing());
  EXPECT_TRUE(members->addFriendList().empty());
  EXPECT_FALSE(members->remindUnDataView()->isHidden());
  EXPECT_EQ(members->numberOfRowsInSection(*members->tableView(), 0), 0);
}

// Ten results make a full page. Nine mean that the server has no more, so the end is reached and
// the footer hidden; exactly ten leave the end open, since a further page may follow.
TEST_F(ClassScreensUnitTest, AFirstResultPageShorterThanAPageEndsThePaging) {
  auto results = std::make_shared<ClassSearchResultViewController>();
  // The test keeps its own pointer to the list it hands over, so it can check the size after the
  // pull-up.
  auto list = std::make_shared<ClassDetailList>(9);
  results->setSearchResultList(list);
  results->setSearchContent("一班");
  window->setRootViewController(results);
  kit::UIDriver driver(window);
  driver.settle();
  EXPECT_TRUE(results->reachedEnd());
  EXPECT_TRUE(results->tableView()->_footer()->isHidden());
  // A finger's pull-up at the foot asks nothing more.
  auto table = results->tableView();
  table->layoutIfNeeded();
  // The offset is held at 0 or more, because content shorter than the table would otherwise give a
  // target above the top.
  ASSERT_TRUE(driver.scrollTo(table, {0, std::max(0.0, table->maximumContentOffset().y)}));
  ASSERT_TRUE(driver.drag(table, {0, -100}));
  driver.settle();
  EXPECT_FALSE(table->_footer()->isRefreshing());
  // Still nine: the pull-up has neither added nor removed a result.
  EXPECT_EQ(list->size(), 9u);

  auto full = std::make_shared<ClassSearchResultViewController>();
  full->setSearchResultList(std::make_shared<ClassDetailList>(10));
  full->view();
  EXPECT_FALSE(full->reachedEnd());
  EXPECT_FALSE(full->tableView()->_footer()->isHidden());

  // An empty result shows the no-data view.
  auto none = std::make_shared<ClassSearchResultViewController>();
  none->setSearchResultList(std::make_shared<ClassDetailList>());
  none->view();
  // Called by hand because this controller is in no window, and the checks of the no-data view
  // follow the appearance.
  none->viewDidAppear(false);
  EXPECT_TRUE(none->tableView()->isHidden());
  EXPECT_FALSE(none->remindUnDataView()->isHidden());
}

// Names fill each row from the left before the next one starts, and the last row is left short,
// not padded: four names give a row of three and a row of one, seven give 3, 3 and 1. No names
// give no rows, which is why the form's table can take no room.
TEST(JoinClassRows, StoredChildNamesAreCutIntoRowsOfThreeInOrder) {
  using Rows = std::vector<std::vector<std::string>>;
  const struct {
    std::vector<std::string> names;
    Rows rows;
  } cases[] = {
      {{}, {}},
      {{"甲"}, {{"甲"}}},
      {{"甲", "乙", "丙"}, {{"甲", "乙", "丙"}}},
      {{"甲", "乙", "丙", "丁"}, {{"甲", "乙", "丙"}, {"丁"}}},
      {{"1", "2", "3", "4", "5", "6", "7"}, {{"1", "2", "3"}, {"4", "5", "6"}, {"7"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddNewClassViewController::rowsOfThree(c.names), c.rows) << c.names.size();
  }
}

// Collects the names handed over, in order; an unnamed button that still reported would leave an
// entry too.
class JoinClassNameHost : public AddClassTableViewCellDelegate {
 public:
  std::vector<std::string> picked;
  void OnSelectChildName(const std::string& name) override { picked.push_back(name); }
};

// A row has three buttons whatever the number of names. Those beyond the names stay in place with
// an empty title, and a tap on them must not reach the delegate, or an empty name would be taken
// as a choice.
TEST_F(ClassScreensUnitTest, AChildNameRowHandsOnlyNamedButtonsToItsDelegate) {
  auto cell = std::make_shared<AddClassTableViewCell>(kit::TableViewCellStyle::Default,
                                                      AddClassTableViewCell::kReuseIdentifier);
  cell->setFrame(kit::Rect(0, 0, 280, 50));
  window->addSubview(cell);
  auto host = std::make_shared<JoinClassNameHost>();
  cell->setM_delegate(host);
  cell->setCellValue({"丁"});
  EXPECT_EQ(cell->m_firstChildBtn()->frame(), (kit::Rect{20, 0, 70, 50}));
  EXPECT_EQ(cell->m_thirdChildBtn()->frame(), (kit::Rect{200, 0, 70, 50}));
  kit::UIDriver driver(window);
  // The taps themselves must succeed, so the empty `picked` shows that the cell kept silent and
  // not that the button was missed.
  ASSERT_TRUE(driver.tap(cell->m_secondChildBtn()));
  ASSERT_TRUE(driver.tap(cell->m_thirdChildBtn()));
  EXPECT_TRUE(host->picked.empty());
  ASSERT_TRUE(driver.tap(cell->m_firstChildBtn()));
  EXPECT_EQ(host->picked, std::vector<std::string>{"丁"});
  // A row filled again with fewer names empties the rest.
  cell->setCellValue({"甲", "乙", "丙"});
  // Refilling from three names to one must wipe the old second title, since a row left with "乙"
  // would offer a child who is not in it.
  cell->setCellValue({"戊"});
  EXPECT_EQ(cell->m_secondChildBtn()->title(), "");
}

// The two checks behind the join button run in a fixed order and stop at the first that fails: the
// child's name, then the class number. The scanned text arrives through the constructor and lands
// in the class field, while the name field starts empty and focused.
TEST_F(ClassScreensUnitTest, TheJoinFormAsksForTheChildNameFirstThenTheClassNumber) {
  // A scanned text that is no number stands unchanged.
  const std::string scanned = "https://example.org/c?id=7&x=1";
  auto screen = std::make_shared<AddNewClassViewController>(scanned);
  auto navigation = std::make_shared<kit::NavigationController>(screen);
  window->setRootViewController(navigation);
  kit::UIDriver driver(window);
  driver.settle();
  EXPECT_EQ(screen->title(), "加入班级");
  EXPECT_EQ(screen->m_classIdInput()->text(), scanned);
  EXPECT_TRUE(screen->m_nameInput()->isFirstResponder());
  EXPECT_EQ(screen->m_nameInput()->text(), "");
  // Names are typed as they are: no checking or correcting of spelling.
  for (const auto& field : {screen->m_nameInput(), screen->m_classIdInput()}) {
    EXPECT_EQ(field->traits().autocorrectionType, kit::AutocorrectionType::No);
    EXPECT_EQ(field->traits().spellCheckingType, kit::SpellCheckingType::No);
  }
  // No stored child names: no choices and no room taken.
  EXPECT_EQ(screen->m_tableView()->frame().height(), 0);
  EXPECT_EQ(screen->numberOfRowsInSection(*screen->m_tableView(), 0), 0);

  // Both fields empty: only the child-name alert.
  ASSERT_TRUE(classScreensRetype(driver, screen->m_classIdInput(), ""));
  // Both fields fail their check, yet only one alert may stand, and it is the one about the name.
  ASSERT_TRUE(driver.tap(screen->joinBtn()));
  ASSERT_EQ(driver.alerts().size(), 1u);
  EXPECT_EQ(driver.topAlert()->title(), AddNewClassViewController::kNoChildNameAlert);
  ASSERT_EQ(driver.topAlert()->numberOfButtons(), 1);
  EXPECT_EQ(driver.topAlert()->buttonTitleAtIndex(0), "好");
  // The alert has to be closed before the next tap; otherwise it would count toward the single
  // alert expected there.
  ASSERT_TRUE(driver.tapAlertButton("好"));

  // With a child's name the class number is asked next.
  ASSERT_TRUE(classScreensRetype(driver, screen->m_nameInput(), "小明"));
  ASSERT_TRUE(driver.tap(screen->joinBtn()));
  ASSERT_EQ(driver.alerts().size(), 1u);
  EXPECT_EQ(driver.topAlert()->title(), AddNewClassViewController::kNoClassIdAlert);
  ASSERT_TRUE(driver.tapAlertButton("好"));
  // An incomplete form speaks through alerts alone; no HUD text may have been shown.
  EXPECT_TRUE(driver.hudTexts().empty());
}

}  // namespace
}  // namespace hl
