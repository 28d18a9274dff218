// The picker's person row, the address-book row and the class choice row: what they
// show, how a reused row forgets the last person, and that a tick flips the state
// first and tells the delegate after.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Image.h"
#include "messages/RecipientListTableViewCell.h"
#include "messages/SelectClassroomTableViewCell.h"

namespace hl {
namespace {

// Keeps the reported ticks in call order, so a test can check how many calls came as well as the
// row and the state each one carried.
struct RecipientRowDelegateStub : RecipientListTableViewCellDelegate {
  std::vector<std::pair<kit::IndexPath, bool>> ticks;
  void selectBtnAction(kit::Button&, const kit::IndexPath& indexPath, bool selectState) override {
    ticks.emplace_back(indexPath, selectState);
  }
};

// The name doubles as the user id, so two people made with different names also differ by id.
// Without a login type the person has no invitation state to show.
std::shared_ptr<Friend> recipientRowPerson(const char* name, const char* loginType = "") {
  auto person = std::make_shared<Friend>();
  person->name = name;
  person->userId = name;
  person->login_type = loginType;
  return person;
}

// A missing image reads as "", so a comparison with an expected name fails cleanly instead of
// dereferencing null.
std::string recipientRowImage(const kit::ImagePtr& image) { return image ? image->name() : std::string(); }

class RecipientRowTest : public kit::KeyWindowTest {
 protected:
  // The row is put into the window because the tap test drives it through a UIDriver on that
  // window. The 320 x 40 frame matches the picker row, whose line is expected at 39.5, its last
  // half point.
  void SetUp() override {
    kit::KeyWindowTest::SetUp();
    cell = std::make_shared<RecipientListTableViewCell>(kit::TableViewCellStyle::Subtitle, "cell");
    cell->setFrame(kit::Rect(0, 0, 320, 40));
    window->addSubview(cell);
  }
  std::shared_ptr<RecipientListTableViewCell> cell;
};

// The expected frames leave gaps of 10 across the row: the tick covers x 15 to 45, the avatar 55
// to 85, and the name starts at 95. The person is ticked before the row is filled, so this checks
// the image chosen by filling, not by a tap.
TEST_F(RecipientRowTest, ThePickerRowShowsTheNameTheTickAndThePlaceholderAvatar) {
  auto person = recipientRowPerson("张伟");
  person->isSelsected = true;
  cell->creatRecipientListCellItem(person, kit::IndexPath{1, 2}, false);
  EXPECT_EQ(cell->friendName()->text(), "张伟");
  EXPECT_EQ(cell->friendName()->frame(), kit::Rect(95, 5, 200, 30));
  EXPECT_EQ(cell->friendHeadImage()->frame(), kit::Rect(55, 5, 30, 30));
  EXPECT_EQ(cell->selectBtn()->frame(), kit::Rect(15, 5, 30, 30));
  EXPECT_EQ(cell->line()->frame(), kit::Rect(0, 39.5, 320, 0.5));
  EXPECT_FALSE(cell->selectBtn()->isHidden());
  EXPECT_EQ(recipientRowImage(cell->selectBtn()->backgroundImage()), "Add_Recipient_Image_Press");
  EXPECT_EQ(recipientRowImage(cell->friendHeadImage()->image()), "defaultHeadImage");
}

// One cell is refilled for all four people, and the order matters: the two people without a state
// text follow "邀请成功", so a text left over from the previous fill would fail the comparison.
TEST_F(RecipientRowTest, InvitationRowsShowTheStateAndAReusedRowForgetsIt) {
  const std::pair<const char*, const char*> states[] = {{"1", "邀请中"}, {"2", "邀请成功"}, {"0", ""}, {"", ""}};
  for (const auto& [loginType, text] : states) {
    SCOPED_TRACE(loginType);
    cell->creatRecipientListCellItem(recipientRowPerson("李娜", loginType), kit::IndexPath{0, 0}, true);
    EXPECT_TRUE(cell->selectBtn()->isHidden());
    EXPECT_EQ(cell->invitationLabel()->text(), text);
    EXPECT_EQ(cell->invitationLabel()->frame(), kit::Rect(295, 5, 100, 30));
  }
  // Back in a picker of another mode the tick returns and the state goes.
  cell->creatRecipientListCellItem(recipientRowPerson("李娜", "1"), kit::IndexPath{0, 0}, false);
  // This person still has login type "1", which gave "邀请中" in the loop above. The empty text
  // therefore shows that the mode passed to the fill decides, not the person alone.
  EXPECT_FALSE(cell->selectBtn()->isHidden());
  EXPECT_EQ(cell->invitationLabel()->text(), "");
}

// The first tap runs with no delegate set and must still tick the person. The stub is attached
// only before the second tap, which is why exactly one tick is recorded after two taps.
TEST_F(RecipientRowTest, ATickFlipsThePersonThenTellsTheDelegateAndWorksWithoutOne) {
  auto person = recipientRowPerson("刘洋");
  cell->creatRecipientListCellItem(person, kit::IndexPath{2, 3}, false);
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(cell->selectBtn()));
  EXPECT_TRUE(person->isSelsected);
  EXPECT_EQ(recipientRowImage(cell->selectBtn()->backgroundImage()), "selected_status");

  auto stub = std::make_shared<RecipientRowDelegateStub>();
  cell->delegate = stub;
  ASSERT_TRUE(driver.tap(cell->selectBtn()));
  EXPECT_FALSE(person->isSelsected);
  EXPECT_EQ(recipientRowImage(cell->selectBtn()->backgroundImage()), "select_backgroundView");
  ASSERT_EQ(stub->ticks.size(), 1u);
  EXPECT_EQ(stub->ticks[0].first.section, 2);
  EXPECT_EQ(stub->ticks[0].first.row, 3);
  // The state handed over is the one after the flip: the person was ticked by the first tap, so
  // the second reports false.
  EXPECT_FALSE(stub->ticks[0].second);
}

// The avatar stays empty, which is why the test below expects the placeholder picture. The
// address-book fill accepts this type local to the test, so it does not depend on one particular
// member class.
struct RecipientRowMember {
  std::string avatar;
  std::string nickName = "陈静";
  std::string phone = "13900000001";
};

TEST_F(RecipientRowTest, TheAddressBookRowShowsNoTickAndNoInvitationState) {
  // Filling the row as an invitation first gives the next call a state text to clear; on a fresh
  // cell the check for "" would prove nothing.
  cell->creatRecipientListCellItem(recipientRowPerson("李娜", "2"), kit::IndexPath{0, 0}, true);
  cell->creatClassroomAddressRecipientListCellItem(RecipientRowMember{}, kit::IndexPath{0, 4});
  EXPECT_TRUE(cell->selectBtn()->isHidden());
  EXPECT_EQ(cell->invitationLabel()->text(), "");
  EXPECT_EQ(cell->friendName()->text(), "陈静");
  EXPECT_EQ(cell->friendIntro()->text(), "13900000001");
  EXPECT_EQ(cell->friendHeadImage()->frame(), kit::Rect(20, 10, 40, 40));
  EXPECT_EQ(cell->friendIntro()->frame(), kit::Rect(70, 30, 200, 20));
  // The line sits at 59.5 although the test framed the cell 40 high, so it follows the taller
  // address-book row and not the frame set in SetUp.
  EXPECT_EQ(cell->line()->frame(), kit::Rect(0, 59.5, 320, 0.5));
  EXPECT_EQ(recipientRowImage(cell->friendHeadImage()->image()), "defaultHeadImage");
  EXPECT_EQ(cell->indexPathTmp.row, 4);
}

// Selection and image are copied inside the callback, because reading them after the tap could not
// show whether they changed before or after the delegate ran.
struct ClassRowDelegateStub : SelectClassroomTableViewCellDelegate {
  std::vector<bool> selectedWhenTold;
  std::vector<std::string> imageWhenTold;
  void selectBtnActionSelectClassroomTableViewCellDelegate(kit::Button& button) override {
    selectedWhenTold.push_back(button.isSelected());
    imageWhenTold.push_back(recipientRowImage(button.currentImage()));
  }
};

TEST_F(RecipientRowTest, AClassRowShowsThePressedImageBeforeItsDelegateRuns) {
  auto row = std::make_shared<SelectClassroomTableViewCell>();
  row->setFrame(kit::Rect(0, 50, 320, 44));
  window->addSubview(row);
  EXPECT_EQ(row->reuseIdentifier(), "selectClassroomCell");
  // The x comes from the screen width less 85, so 235 holds on a screen 320 wide.
  EXPECT_EQ(row->selectBtn->frame(), kit::Rect(235, 2, 40, 40));
  auto stub = std::make_shared<ClassRowDelegateStub>();
  row->delegate = stub;
  row->selectBtn->setTag(3);
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(row->selectBtn));
  ASSERT_TRUE(driver.tap(row->selectBtn));
  EXPECT_EQ(stub->selectedWhenTold, (std::vector<bool>{true, false}));
  EXPECT_EQ(stub->imageWhenTold, (std::vector<std::string>{"Add_Recipient_Image_Press.png", "Add_Recipient_Image_Nomarl"}));
}

}  // namespace
}  // namespace hl
