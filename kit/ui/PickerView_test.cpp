/*
 * Tests the picker view with one object serving as both its data source and its delegate. That
 * object records each pick it is told of, which is how the tests tell a quiet selection from a
 * finger's pick. The first two tests call the picker directly; the last shows it as a text field's
 * input view and works it and a toolbar through the UI driver. The picker holds the object weakly,
 * so each test keeps its own shared pointer to it.
 */
#include "kit/ui/PickerView.h"

#include <gtest/gtest.h>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"

namespace kit {
namespace {

// Two wheels: the first with `rows` titled choices, the second with three numbers.
class PickerChoices : public PickerViewDataSource, public PickerViewDelegate {
 public:
  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int numberOfRowsInComponent(PickerView&, int component) override {
    return component == 0 ? static_cast<int>(names.size()) : 3;
  }
  // Only the first component states a size; the 0 of the second makes the picker fall back to its
  // own.
  double widthForComponent(PickerView&, int component) override { return component == 0 ? 200 : 0; }
  double rowHeightForComponent(PickerView&, int component) override { return component == 0 ? 40 : 0; }
  std::string titleForRow(PickerView&, int row, int component) override {
    // at() throws on a row that does not exist, so the picker has to turn such rows away before
    // asking.
    return component == 0 ? names.at(row) : std::to_string(row + 1);
  }
  void didSelectRow(PickerView&, int row, int component) override { picks.emplace_back(row, component); }

  std::vector<std::string> names{"不需要验证", "需要验证"};
  std::vector<std::pair<int, int>> picks;
};

class PickerViewTest : public KeyWindowTest {};

TEST_F(PickerViewTest, AskItsSourceAndDelegateWithThePlatformsDefaults) {
  auto choices = std::make_shared<PickerChoices>();
  PickerView picker(Rect(0, 0, 320, PickerView::kDefaultHeight));
  EXPECT_EQ(picker.numberOfComponents(), 0);
  EXPECT_EQ(picker.selectedRowInComponent(0), -1);
  picker.dataSource = choices;
  picker.delegate = choices;
  picker.reloadAllComponents();
  EXPECT_EQ(picker.numberOfComponents(), 2);
  EXPECT_EQ(picker.numberOfRowsInComponent(0), 2);
  // The source would answer 3 for any component but the first; the 0 comes from the picker's own
  // range check.
  EXPECT_EQ(picker.numberOfRowsInComponent(5), 0);
  EXPECT_EQ(picker.widthForComponent(0), 200);
  EXPECT_EQ(picker.widthForComponent(1), 160);  // shares the width
  EXPECT_EQ(picker.rowHeightForComponent(0), 40);
  EXPECT_EQ(picker.rowHeightForComponent(1), PickerView::kDefaultRowHeight);
  EXPECT_EQ(picker.titleForRow(1, 0), "需要验证");
  EXPECT_EQ(picker.titleForRow(9, 0), "");
  EXPECT_EQ(picker.displayedTexts(), (std::vector<std::string>{"不需要验证", "1"}));
}

TEST_F(PickerViewTest, SelectsQuietlyPicksAloudAndKeepsSelectionsThroughReloads) {
  auto choices = std::make_shared<PickerChoices>();
  PickerView picker;
  picker.dataSource = choices;
  picker.delegate = choices;
  picker.selectRow(1, 0);
  picker.selectRow(7, 1);  // clamped
  EXPECT_EQ(picker.selectedRowInComponent(0), 1);
  EXPECT_EQ(picker.selectedRowInComponent(1), 2);
  // Selecting in code must not reach the delegate.
  EXPECT_TRUE(choices->picks.empty());
  EXPECT_TRUE(picker.pickRow(0, 0));
  // Component 0 has two rows, so row 3 is refused rather than clamped, and no second pick is
  // recorded.
  EXPECT_FALSE(picker.pickRow(3, 0));
  ASSERT_EQ(choices->picks.size(), 1u);
  EXPECT_EQ(choices->picks[0], std::make_pair(0, 0));
  picker.selectRow(1, 0);
  choices->names = {"只剩一个"};
  // Row 1 no longer exists once the names shrink to one, so the selection falls back to row 0, the
  // last one left.
  picker.reloadAllComponents();
  EXPECT_EQ(picker.selectedRowInComponent(0), 0);
}

TEST_F(PickerViewTest, ServesAsAFieldsInputViewThatTheDriverSpinsAndAToolbarAbove) {
  auto choices = std::make_shared<PickerChoices>();
  auto picker = std::make_shared<PickerView>();
  picker->dataSource = choices;
  picker->delegate = choices;
  auto bar = std::make_shared<Toolbar>();
  std::vector<std::string> tapped;
  auto cancel = std::make_shared<BarButtonItem>("取消", BarButtonStyle::Bordered,
                                                [&](BarButtonItem&) { tapped.push_back("取消"); });
  auto done = std::make_shared<BarButtonItem>("完成", BarButtonStyle::Bordered,
                                              [&](BarButtonItem&) { tapped.push_back("完成"); });
  bar->setItems({cancel, BarButtonItem::flexibleSpace(), done});
  bar->sizeToFit();
  EXPECT_EQ(bar->frame().height(), Toolbar::kDefaultHeight);
  EXPECT_EQ(bar->frame().width(), 320);
  auto field = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  field->setInputView(picker);
  field->setInputAccessoryView(bar);
  window->addSubview(field);

  UIDriver driver;
  EXPECT_FALSE(driver.pickRow(picker, 1));  // not shown yet
  // Tapping the field makes it first responder, which brings its input view and the bar on screen;
  // until then the driver refuses to turn the wheel.
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(field->isFirstResponder());
  ASSERT_TRUE(driver.pickRow(picker, 1));
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  ASSERT_TRUE(driver.tapToolbarItem(bar, "完成"));
  ASSERT_TRUE(driver.tapToolbarItem(bar, "取消"));
  EXPECT_FALSE(driver.tapToolbarItem(bar, "删除"));
  // In the order of the taps, not of the bar's items.
  EXPECT_EQ(tapped, (std::vector<std::string>{"完成", "取消"}));
  // The flexible space pushes "完成" to the right end.
  bar->layoutIfNeeded();
  auto doneButton = bar->buttonForItem(*done);
  EXPECT_NEAR(doneButton->frame().x() + doneButton->frame().width(), 320 - Toolbar::kItemPadding, 0.5);
}

}  // namespace
}  // namespace kit
