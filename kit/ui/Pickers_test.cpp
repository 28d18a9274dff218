// The date wheel keeps to its minimum and reports turns; the album picker hands the
// ticked pictures over in tick order, refuses ticks past its maximum and reports a
// cancel.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/ui/AlbumPickerController.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/ImagePickerController.h"

namespace kit {
namespace {

TEST(DatePickerTest, KeepsToItsMinimumAndReportsOnlyTurnsOfTheWheel) {
  auto shared = std::make_shared<DatePicker>();
  DatePicker& picker = *shared;
  int changes = 0;
  picker.addAction(controlEvent::ValueChanged, [&](Control&) { ++changes; });
  picker.setDate(Date{1000});
  picker.setMinimumDate(Date{2000});
  EXPECT_EQ(picker.date(), Date{2000}) << "a new minimum raises the date";
  picker.setDate(Date{1500}, true);
  EXPECT_EQ(picker.date(), Date{2000});
  picker.setDate(Date{3000}, true);
  EXPECT_EQ(picker.date(), Date{3000});
  EXPECT_EQ(changes, 2);
  picker.setDate(Date{4000});
  EXPECT_EQ(changes, 2) << "setting the date in code is no turn";
}

struct AlbumPickerRecord : AlbumPickerControllerDelegate {
  std::vector<ImagePtr> picked;
  std::vector<std::string> types;
  int finishes = 0, cancels = 0;
  void didFinishPickingItems(AlbumPickerController&, const std::vector<Item>& items) override {
    ++finishes;
    for (const auto& item : items) {
      picked.push_back(item.fullResolutionImage);
      types.push_back(item.mediaType);
    }
  }
  void albumPickerControllerDidCancel(AlbumPickerController&) override { ++cancels; }
};

TEST(AlbumPickerTest, HandsTheTickedPicturesOverInTickOrderUpToItsMaximum) {
  std::vector<ImagePtr> library{Image::blank({10, 10}, "a"), Image::blank({10, 10}, "b"), Image::blank({10, 10}, "c")};
  AlbumPickerController::setLibrary(library);
  auto picker = std::make_shared<AlbumPickerController>();
  auto record = std::make_shared<AlbumPickerRecord>();
  picker->setDelegate(record);
  picker->setMaximumNumberOfSelection(2);
  picker->view();  // the grid
  EXPECT_TRUE(picker->toggle(2));
  EXPECT_TRUE(picker->toggle(0));
  EXPECT_FALSE(picker->toggle(1)) << "a third tick passes the maximum";
  EXPECT_TRUE(picker->toggle(2));  // unticked
  EXPECT_TRUE(picker->toggle(1));
  picker->done();
  EXPECT_EQ(record->finishes, 1);
  EXPECT_EQ(record->picked, (std::vector<ImagePtr>{library[0], library[1]}));
  EXPECT_EQ(record->types, (std::vector<std::string>{kMediaTypeImage, kMediaTypeImage}));
  picker->cancel();
  EXPECT_EQ(record->cancels, 1);
  AlbumPickerController::resetLibrary();
}

}  // namespace
}  // namespace kit
