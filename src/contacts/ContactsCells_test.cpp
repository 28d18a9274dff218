// The address book's entry row and the group header of grouped person lists: which
// entry a row shows, the record layout nothing calls, and the header's arrow angles
// for recipient groups and class groups, open and closed, before and after a tap.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "classes/ClassroomGroupDTO.h"
#include "contacts/ContactsTableViewCell.h"
#include "contacts/FriendGroup.h"
#include "contacts/HeadView.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TableView.h"

namespace hl {
namespace {

double contactsCellAngle(const kit::AffineTransform& t) { return std::atan2(t.b, t.a); }

TEST(ContactsTableViewCellTest, EachRowShowsItsEntryAndEveryLaterRowIsTheClassBook) {
  struct Case {
    int row;
    const char* name;
    const char* image;
  };
  const Case cases[] = {{0, "好友确认", "friendsConfirm"},
                        {1, "校园通讯录", "schoolContactcon"},
                        {2, "班级通讯录", "classescontacticon"},
                        {7, "班级通讯录", "classescontacticon"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ContactsTableViewCell cell(kit::TableViewCellStyle::Default, "spe");
    EXPECT_TRUE(cell.notifyflag()->isHidden());
    EXPECT_EQ(cell.notifyflag()->frame().width(), 9);
    EXPECT_EQ(cell.notifyflag()->frame().y(), 25);
    cell.creatContactsCellItem(nullptr, kit::IndexPath::forRow(c.row, 0));
    cell.creatContactsCellItem(nullptr, kit::IndexPath::forRow(c.row, 0));  // a reused row
    EXPECT_EQ(cell.m_nameLab()->text(), c.name);
    EXPECT_EQ(cell.m_icon()->image(), kit::Image::named(c.image));
    EXPECT_EQ(cell.m_icon()->frame(), (kit::Rect{10, 13, 40, 40}));
    int separators = 0;
    for (const auto& v : cell.contentView()->subviews()) separators += v == cell.separator() ? 1 : 0;
    EXPECT_EQ(separators, 1);
    EXPECT_EQ(cell.separator()->frame().height(), 0.5);
  }
}

TEST(ContactsTableViewCellTest, TheRecordLayoutShowsASchoolAPersonOrTheInvitation) {
  ContactsTableViewCell cell(kit::TableViewCellStyle::Default, "spe");
  ADT_JoinedClassInfo school;
  school.m_strClassName = "示范小学";
  school.m_strAvatar = "/a.png";
  cell.setCurrentData(school);
  EXPECT_EQ(cell.m_nameLab()->text(), "示范小学");
  ADT_JoinedFriendInfo person;
  person.m_strNickName = "王老师";
  cell.setCurrentData(person);
  EXPECT_EQ(cell.m_nameLab()->text(), "王老师");
  cell.setCurrentData(std::monostate());
  EXPECT_EQ(cell.m_nameLab()->text(), "邀请朋友");
  EXPECT_EQ(cell.m_icon()->image(), kit::Image::named("find_more_friend"));
}

struct ContactsHeaderDelegate : HeadViewDelegate {
  int clicks = 0;
  void clickHeadView() override { ++clicks; }
};

class ContactsHeaderTest : public kit::KeyWindowTest {};

TEST_F(ContactsHeaderTest, TheArrowAnglesFollowTheGroupOpenClosedAndForClassGroups) {
  const double quarter = std::numbers::pi / 2;
  struct Case {
    const char* name;
    bool classGroup;
    bool openAtFirst;
    double arrowShown;      // when put into its table
    double accessoryShown;  // on first use
    double arrowAfterTap;
    double accessoryAfterTap;
  };
  const Case cases[] = {
      {"friend group, closed", false, false, 0, 0, quarter, 0},
      {"friend group, open", false, true, quarter, 0, 0, 0},
      {"class group, closed", true, false, 0, 0, quarter, std::numbers::pi},
      {"class group, open", true, true, quarter, quarter, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::TableView table;
    auto header = HeadView::headViewWithTableView(table);
    header->setFrame(kit::Rect(0, 100, 320, 40));
    auto friends = std::make_shared<FriendGroup>();
    auto room = std::make_shared<ClassroomGroupDTO>();
    room->className = "一年级一班";
    if (c.classGroup) {
      room->opened = c.openAtFirst;
      header->setClassroomGroup(room);
      EXPECT_EQ(header->nameLabel()->text(), "一年级一班");
    } else {
      friends->setOpened(c.openAtFirst);
      header->setFriendGroup(friends);
    }
    header->arrowView()->setTransform(kit::AffineTransform());  // what a reused view might hold
    window->addSubview(header);
    EXPECT_NEAR(contactsCellAngle(header->arrowView()->transform()), c.arrowShown, 1e-9);
    EXPECT_NEAR(contactsCellAngle(header->accessoryArrowImageView()->transform()), c.accessoryShown, 1e-9);
    EXPECT_EQ(header->accessoryArrowImageView()->image(), kit::Image::named("arrow_next_image"));
    header->headBtnClick();  // no delegate: the flag flips all the same
    EXPECT_EQ(c.classGroup ? room->isOpened() : friends->isOpened(), !c.openAtFirst);
    EXPECT_NEAR(contactsCellAngle(header->arrowView()->transform()), c.arrowAfterTap, 1e-9);
    EXPECT_NEAR(std::abs(contactsCellAngle(header->accessoryArrowImageView()->transform())), c.accessoryAfterTap,
                1e-9);
    header->removeFromSuperview();
  }
}

// The class address book puts its accessory arrow at the right edge; the header's
// own arrow stays at the left, so the two never lie on one spot.
TEST_F(ContactsHeaderTest, TheOwnArrowSitsAtTheLeftApartFromTheAccessoryArrow) {
  kit::TableView table;
  auto header = HeadView::headViewWithTableView(table);
  header->setFrame(kit::Rect(0, 100, 320, 40));
  auto room = std::make_shared<ClassroomGroupDTO>();
  room->className = "一年级一班";
  room->opened = true;
  header->setClassroomGroup(room);
  header->accessoryArrowImageView()->setFrame(kit::Rect(320 - 30, 10, 20, 20));
  window->addSubview(header);
  header->layoutSubviews();
  const kit::Rect own = header->arrowView()->frame();
  EXPECT_NEAR(own.midX(), 10 + header->arrowView()->bounds().width() / 2, 1e-9)
      << "turned about its centre, 10 points from the left";
  EXPECT_LT(own.maxX(), header->nameLabel()->frame().x());
  EXPECT_LT(own.maxX(), header->accessoryArrowImageView()->frame().minX());
  EXPECT_NEAR(contactsCellAngle(header->arrowView()->transform()), std::numbers::pi / 2, 1e-9);
  int arrows = 0;
  for (const auto& view : kit::UIDriver(header).findAllOf<kit::ImageView>()) {
    arrows += view->image() == kit::Image::named("buddy_header_arrow") ? 1 : 0;
  }
  EXPECT_EQ(arrows, 1);
}

TEST_F(ContactsHeaderTest, AHeaderWithoutANameStillFlipsAndTellsItsDelegate) {
  kit::TableView table;
  auto header = HeadView::headViewWithTableView(table);
  header->setFrame(kit::Rect(0, 100, 320, 40));
  window->addSubview(header);
  auto room = std::make_shared<ClassroomGroupDTO>();
  header->setClassroomGroup(room);
  EXPECT_EQ(header->nameLabel()->text(), "");
  auto stub = std::make_shared<ContactsHeaderDelegate>();
  header->setDelegate(stub);
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(header->bgButton()));
  EXPECT_TRUE(room->isOpened());
  EXPECT_EQ(stub->clicks, 1);
}

}  // namespace
}  // namespace hl
