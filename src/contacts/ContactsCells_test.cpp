// The address book's entry row and the group header of grouped person lists: which
// entry a row shows, the record layout nothing calls, and the header's arrow angles
// for recipient groups and class groups, open and closed, before and after a tap,
// and the class address book's accessory arrow as drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "classes/ClassroomGroupDTO.h"
#include "contacts/ClassroomAddressListViewController.h"
#include "contacts/ContactsTableViewCell.h"
#include "contacts/FriendGroup.h"
#include "contacts/HeadView.h"
#include "kit/render/Renderer.h"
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
    ASSERT_TRUE(kit::UIDriver(window).tap(header->bgButton()));  // no delegate: the flag flips all the same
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

// The class address book's accessory arrow, drawn: the pixels it changes in its
// header (against the header drawn without it) lie inside the frame the book gives
// it and form the arrow's picture turned as the header says — a half turn in the
// tapped header, a quarter turn in the header of the class now open.
class ContactsAccessoryArrowTest : public kit::KeyWindowTest {
 protected:
  static constexpr int kScale = 2;

  // The alpha of the arrow's picture drawn in `frame`'s size, turned `quarters`
  // quarter turns clockwise, as a side × side grid.
  static std::vector<int> turnedArrowAlpha(const kit::Rect& frame, int quarters) {
    kit::ImageView unturned(kit::Rect(0, 0, frame.width(), frame.height()));
    unturned.setImage(kit::Image::named("arrow_next_image"));
    kit::render::Renderer renderer;
    kit::render::Options options;
    options.scale = kScale;
    const kit::render::Picture picture = renderer.drawView(unturned, options);
    const int side = picture.width();
    std::vector<int> alpha(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // A clockwise quarter turn takes the pixel (x, y) to (side-1-y, x); walk back.
        int sx = x, sy = y;
        for (int q = 0; q < quarters; ++q) {
          const int px = sy, py = side - 1 - sx;
          sx = px;
          sy = py;
        }
        alpha[static_cast<std::size_t>(y * side + x)] = picture.pixel(sx, sy).a;
      }
    }
    return alpha;
  }

  // A turned view's frame is worked out from its turn: equal but for rounding.
  static void expectFrameNear(const kit::Rect& shown, const kit::Rect& frame) {
    EXPECT_NEAR(shown.x(), frame.x(), 1e-9);
    EXPECT_NEAR(shown.y(), frame.y(), 1e-9);
    EXPECT_NEAR(shown.width(), frame.width(), 1e-9);
    EXPECT_NEAR(shown.height(), frame.height(), 1e-9);
  }

  // Compares the header drawn with and without its accessory arrow: the changed
  // pixels lie in `frame`, cover the turned picture's opaque pixels and none of its
  // clear ones.
  static void expectArrowDrawnInFrame(HeadView& header, const kit::Rect& frame, int quarters) {
    auto arrow = header.accessoryArrowImageView();
    kit::render::Renderer renderer;
    kit::render::Options options;
    options.scale = kScale;
    arrow->setHidden(true);
    const kit::render::Picture without = renderer.drawView(header, options);
    arrow->setHidden(false);
    const kit::render::Picture with = renderer.drawView(header, options);
    const std::vector<int> alpha = turnedArrowAlpha(frame, quarters);
    const int side = static_cast<int>(frame.width()) * kScale;
    const int left = static_cast<int>(frame.x()) * kScale, top = static_cast<int>(frame.y()) * kScale;
    int outside = 0, ink = 0, inkShown = 0, clearChanged = 0;
    for (int y = 0; y < with.height(); ++y) {
      for (int x = 0; x < with.width(); ++x) {
        const kit::Rgba p = with.pixel(x, y), q = without.pixel(x, y);
        const bool changed = std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24;
        if (x < left || x >= left + side || y < top || y >= top + side) {
          outside += changed ? 1 : 0;
          continue;
        }
        const int a = alpha[static_cast<std::size_t>((y - top) * side + (x - left))];
        if (a >= 128) {
          ++ink;
          inkShown += changed ? 1 : 0;
        } else if (a == 0) {
          clearChanged += changed ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(outside, 0) << "the arrow draws outside its frame";
    ASSERT_GT(ink, 0);
    EXPECT_EQ(inkShown, ink) << "the arrow is not drawn, or not turned so, in its frame";
    EXPECT_EQ(clearChanged, 0) << "the arrow is drawn turned otherwise";
  }
};

TEST_F(ContactsAccessoryArrowTest, TheClassBooksArrowTurnsInItsFrameWhenTheClassOpens) {
  auto book = std::make_shared<ClassroomAddressListViewController>();
  window->addSubview(book->view());
  kit::Json member = {{"userId", "1001"}, {"nickName", "王老师"}};
  book->loadData({{"ret", 0},
                  {"classdata", kit::Json::array({{{"className", "一年级一班"}, {"classroomId", "11"},
                                                   {"classmemberdata", kit::Json::array({member})}}})}});
  kit::UIDriver driver(window);
  driver.settle();
  auto table = book->recipientTableView();
  auto closed = std::dynamic_pointer_cast<HeadView>(table->headerViewForSection(0));
  ASSERT_NE(closed, nullptr);
  const kit::Rect frame = closed->accessoryArrowImageView()->frame();
  EXPECT_EQ(frame, kit::Rect(320 - 30, 10, 20, 20));
  EXPECT_NEAR(contactsCellAngle(closed->accessoryArrowImageView()->transform()), 0, 1e-9);
  expectArrowDrawnInFrame(*closed, frame, 0);

  ASSERT_TRUE(driver.tap(closed->bgButton()));
  ASSERT_TRUE(book->classroomsData()[0]->isOpened());
  // The tapped header: a half turn, in place.
  EXPECT_NEAR(std::abs(contactsCellAngle(closed->accessoryArrowImageView()->transform())), std::numbers::pi, 1e-9);
  expectFrameNear(closed->accessoryArrowImageView()->frame(), frame);
  expectArrowDrawnInFrame(*closed, frame, 2);

  // The table reloaded: the open class's new header shows the arrow a quarter turn
  // round, where the closed one was.
  driver.settle();
  auto open = std::dynamic_pointer_cast<HeadView>(table->headerViewForSection(0));
  ASSERT_NE(open, nullptr);
  EXPECT_NEAR(contactsCellAngle(open->accessoryArrowImageView()->transform()), std::numbers::pi / 2, 1e-9);
  expectFrameNear(open->accessoryArrowImageView()->frame(), frame);
  expectArrowDrawnInFrame(*open, frame, 1);
}

}  // namespace
}  // namespace hl
