// The contact group records in both key mappings, and the group header's tap.
#include "contacts/FriendGroup.h"

#include <gtest/gtest.h>

#include "contacts/HeadView.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/TableView.h"

namespace hl {
namespace {

TEST(FriendGroupTest, HomeSchoolAndOfficeGroupsReadTheirKeys) {
  // The answer mixes in what the plain mapping must cope with: numeric ids, a "school_name" and a
  // "login_type" it must not take over, and the text "x" among the members.
  const kit::Json dict = kit::Json::parse(R"({"group_id": 11, "group_name": "一班",
      "group_members_count": 2, "group_type": "1", "school_name": "实验小学",
      "group_members": [{"id": 501, "name": "张伟", "tel": "139", "head_image": "a.png", "login_type": "2"}, "x",
                        {"name": "李娜"}]})");
  // The one-argument form is the plain form.
  auto plain = FriendGroup::friendGroupWithDict(dict);
  EXPECT_EQ(plain->group_id, "11");
  // Three entries give two people: "x" is dropped, and the one with only a name stays.
  ASSERT_EQ(plain->group_members.size(), 2u);
  EXPECT_EQ(plain->group_members[0]->userId, "501");
  EXPECT_EQ(plain->group_members[0]->login_type, "");
  auto group = FriendGroup::friendGroupWithDict(dict, false);
  EXPECT_EQ(group->group_id, "11");
  EXPECT_EQ(group->group_name, "一班");
  EXPECT_EQ(group->group_members_count, "2");
  EXPECT_EQ(group->group_type, "1");
  EXPECT_EQ(group->group_school_name, "");
  EXPECT_FALSE(group->isOpened());
  EXPECT_FALSE(group->isSelectAll());
  ASSERT_EQ(group->group_members.size(), 2u);
  const Friend& first = *group->group_members[0];
  EXPECT_EQ(first.userId, "501");
  EXPECT_EQ(first.tel, "139");
  EXPECT_EQ(first.head_image, "a.png");
  EXPECT_EQ(first.login_type, "");
  EXPECT_FALSE(first.isSelsected);
  // A person without an "id" is kept with an empty userId; being no dictionary is the one reason
  // for leaving an entry out.
  EXPECT_EQ(group->group_members[1]->userId, "");
}

TEST(FriendGroupTest, InvitationClassesReadTheirOwnKeys) {
  // "group_id" and the member's "id" are decoys: "wrong" or "no" in the record would show that the
  // plain keys were read despite the flag.
  auto group = FriendGroup::friendGroupWithDict(kit::Json::parse(R"({"classid": "7", "name": "二班", "count": 1,
      "group_type": "1", "school_name": "实验小学", "group_id": "wrong",
      "memberlist": [{"userid": 601, "name": "孙家长", "dn": "138", "mid": "m.png", "login_type": 1, "id": "no"}]})"),
                                                true);
  EXPECT_EQ(group->group_id, "7");
  EXPECT_EQ(group->group_name, "二班");
  EXPECT_EQ(group->group_members_count, "1");
  EXPECT_EQ(group->group_school_name, "实验小学");
  ASSERT_EQ(group->group_members.size(), 1u);
  EXPECT_EQ(group->group_members[0]->userId, "601");
  EXPECT_EQ(group->group_members[0]->tel, "138");
  EXPECT_EQ(group->group_members[0]->head_image, "m.png");
  EXPECT_EQ(group->group_members[0]->login_type, "1");

  // The first three are no dictionary at all; the last is one whose member list is a number, which
  // must count as no list.
  for (const kit::Json& junk : {kit::Json(), kit::Json::array(), kit::Json("x"), kit::Json{{"memberlist", 3}}}) {
    auto empty = FriendGroup::friendGroupWithDict(junk, true);
    EXPECT_EQ(empty->group_id, "") << junk.dump();
    EXPECT_TRUE(empty->group_members.empty()) << junk.dump();
  }
}

struct HeadViewDelegateStub : HeadViewDelegate {
  int clicks = 0;
  void clickHeadView() override { ++clicks; }
};

class HeadViewTest : public kit::KeyWindowTest {};

TEST_F(HeadViewTest, ATapFlipsTheGroupTurnsTheArrowAndTellsTheDelegate) {
  kit::TableView table;
  auto header = HeadView::headViewWithTableView(table);
  header->setFrame(kit::Rect(0, 100, 320, 40));
  window->addSubview(header);
  auto group = std::make_shared<FriendGroup>();
  group->group_name = "三年级一班";
  header->setFriendGroup(group);
  EXPECT_EQ(header->nameLabel()->text(), "三年级一班");
  // Called directly, so that the frames are in place before they are checked, without waiting for
  // a layout pass.
  header->layoutSubviews();
  EXPECT_EQ(header->nameLabel()->frame().x(), 55);
  // The name's width comes from the screen and not from the header's frame, so this expects a
  // screen 320 points wide: 320 - 150 = 170.
  EXPECT_EQ(header->nameLabel()->frame().width(), 320 - 150);
  EXPECT_TRUE(header->arrowView()->transform().isIdentity());
  // The arrow is the button's own image, 10 points from the left.
  EXPECT_EQ(header->arrowView(), header->bgButton()->imageView());
  EXPECT_EQ(header->bgButton()->currentImage(), kit::Image::named("buddy_header_arrow"));
  EXPECT_EQ(header->arrowView()->frame().x(), 10);
  EXPECT_EQ(header->reuseIdentifier(), "header");

  // The header holds its delegate weakly; this local pointer keeps the stub alive through both
  // taps.
  auto stub = std::make_shared<HeadViewDelegateStub>();
  header->setDelegate(stub);
  kit::UIDriver driver(window);
  // The first tap takes the open flag from false to true and turns the arrow, the second takes
  // both back. The click count rises on each, so closing is reported just as opening is.
  ASSERT_TRUE(driver.tap(header->bgButton()));
  EXPECT_TRUE(group->isOpened());
  EXPECT_FALSE(header->arrowView()->transform().isIdentity());
  EXPECT_EQ(stub->clicks, 1);
  ASSERT_TRUE(driver.tap(header->bgButton()));
  EXPECT_FALSE(group->isOpened());
  EXPECT_TRUE(header->arrowView()->transform().isIdentity());
  EXPECT_EQ(stub->clicks, 2);
}

}  // namespace
}  // namespace hl
