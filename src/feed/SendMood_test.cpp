// The composer's rules at the 320-point screen (words, the strip, the display copies,
// the upload quality) and the class chooser with the summary its openers make.
#include <gtest/gtest.h>

#include <cmath>

#include "feed/DrelSelectClassroomViewController.h"
#include "feed/RemovePicViewController.h"
#include "feed/SendMoodSelectCell.h"
#include "feed/SendMoodViewController.h"
#include "feed/ShareToClassZoneViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/KeyWindowTest.h"
#include "app/LocationInfo.h"
#include "kit/render/Renderer.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/PhotoLibrary.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/image/Bitmap.h"
#include "kit/image/Images.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextMeasure.h"

namespace hl {
namespace {

// A plain opaque picture whose size in points equals its size in pixels, so the sizes the tests
// pass in can be compared directly with the sizes they get back.
kit::ImagePtr sendMoodPicture(int width, int height) {
  return kit::Image::withBitmap(kit::Bitmap::filled(width, height, {200, 120, 40, 255}), kit::Size(width, height));
}

TEST(SendMoodRulesTest, TheUploadQualityFollowsTheFullQualityLength) {
  struct Case {
    std::size_t length;
    float quality;
  };
  for (const Case& c : {Case{102400, 1.0f}, Case{204800, 1.0f}, Case{409600, 0.5f}, Case{819200, 0.25f}}) {
    EXPECT_FLOAT_EQ(SendMoodViewController::uploadQuality(c.length), c.quality) << c.length;
  }
}

// Repeats the two steps behind an upload by hand: encode at full quality to learn the length, then
// encode again at the quality that length gives. The bytes must match exactly, which holds as long
// as the encoder gives the same output for the same picture and quality.
TEST(SendMoodRulesTest, APictureAboveTheLimitGoesUpAtTheComputedQuality) {
  // Noise keeps the full-quality JPEG well above 200 KiB.
  const int side = 900;
  // Four bytes to a pixel, so 900 × 900 pixels take 3,240,000 bytes.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // A linear congruential step whose unsigned overflow wraps and is well defined. The fixed
    // starting value gives the same noise on every run, so a failure can be repeated.
    seed = seed * 1664525u + 1013904223u;
    // Every fourth byte is the alpha and stays at 255, so the picture is opaque. The colour bytes
    // come from the top eight bits because the low bits of such a generator repeat after short
    // periods.
    pixels[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(seed >> 24);
  }
  auto image = kit::Image::withBitmap(kit::Bitmap::make(side, side, std::move(pixels), false), kit::Size(side, side));
  auto full = kit::image::jpegRepresentation(*image, 1.0);
  ASSERT_TRUE(full);
  // Without this guard a small JPEG would get quality 1, and the test would no longer reach the
  // branch that lowers the quality.
  ASSERT_GT(full->size(), SendMoodViewController::kUploadTargetBytes);
  const float quality = SendMoodViewController::uploadQuality(full->size());
  auto expected = kit::image::jpegRepresentation(*image, quality);
  auto sent = SendMoodViewController::uploadBytes(image);
  ASSERT_TRUE(sent && expected);
  EXPECT_EQ(*sent, *expected);
  // Only a saving against full quality is asserted. The quality is a ratio of lengths, and JPEG
  // size does not shrink in proportion to it, so the result is not promised to fit into 204800
  // bytes.
  EXPECT_LT(sent->size(), full->size());
}

// The limit counts UTF-16 units, not bytes: "春游" takes six bytes in UTF-8 but two units, which
// leaves 248. One character too many leaves 0 and not -1, so the counter has no negative text to
// show.
TEST(SendMoodRulesTest, WordsCountInUtf16UnitsAndThePlaceholderIsEmpty) {
  const std::string u250(250, 'a');
  EXPECT_EQ(SendMoodViewController::charactersLeft(u250), 0);
  EXPECT_EQ(SendMoodViewController::charactersLeft(u250 + "a"), 0);
  EXPECT_EQ(SendMoodViewController::charactersLeft("春游"), 248);
  EXPECT_EQ(SendMoodViewController::cutToLimit(u250 + "bc"), u250);
  EXPECT_EQ(SendMoodViewController::cutToLimit(u250), u250);
  // A character outside the first plane takes two units and is never split.
  const std::string emoji = "\xF0\x9F\x98\x80";
  // 249 letters and a two-unit character make 251 units. A cut at exactly 250 would keep half of
  // the surrogate pair, so the whole character goes and 249 units remain, one below the limit.
  EXPECT_EQ(SendMoodViewController::cutToLimit(std::string(249, 'a') + emoji), std::string(249, 'a'));
  EXPECT_EQ(SendMoodViewController::counterText(3), "您还可以输入3个字");
  // Only the exact prompt counts as empty; other words come back unchanged.
  EXPECT_EQ(SendMoodViewController::postText(SendMoodViewController::kPlaceholder), "");
  EXPECT_EQ(SendMoodViewController::postText("你好"), "你好");
}

// At 320 points the copy measures 280 by 212.8 (0.76 × 280). A 300 × 200 picture is lower than
// 212.8 and a 250 × 400 one is narrower than 280, so either condition alone leaves a picture as it
// is. The 400 × 300 picture reaches both limits and is filled to the copy size.
TEST(SendMoodRulesTest, DisplayCopiesAndTheStripAt320Points) {
  ASSERT_EQ(kit::Screen::mainBounds().width(), 320);
  struct Case {
    int width, height;
    double copyWidth, copyHeight;
  };
  for (const Case& c : {Case{300, 200, 300, 200}, Case{250, 400, 250, 400}, Case{400, 300, 280, 212.8}}) {
    auto copy = SendMoodViewController::displayCopy(sendMoodPicture(c.width, c.height), 320);
    ASSERT_TRUE(copy);
    EXPECT_NEAR(copy->size().width, c.copyWidth, 0.01) << c.width << "x" << c.height;
    EXPECT_NEAR(copy->size().height, c.copyHeight, 0.01) << c.width << "x" << c.height;
  }
  // A tile is about 70.93 points high, three tiles to a row. With no pictures the strip still
  // holds one row for the + tile, with 10 points above and below. Eight pictures and the + tile
  // fill three rows, about 252.8 points; nine pictures give the same height, so no fourth row is
  // opened for a + tile once the limit is reached.
  const double tile = 280.0 / 3 * 0.76;
  EXPECT_NEAR(SendMoodViewController::stripHeight(0, 320), tile + 20, 1e-9);
  EXPECT_NEAR(SendMoodViewController::stripHeight(8, 320), (tile + 10) * 3 + 10, 1e-9);
  EXPECT_NEAR(SendMoodViewController::stripHeight(9, 320), 3 * tile + 40, 1e-9);
}

// --- The chooser ------------------------------------------------------------------------------------

SharedClassList sendMoodClasses(const std::vector<std::pair<std::string, std::string>>& classes) {
  // The list holds shared pointers, so a copy handed to a screen refers to the same records and
  // the tests see its edits through their own list. `unSelected` keeps its initial value here,
  // which counts as chosen.
  SharedClassList list;
  for (const auto& [id, name] : classes) {
    auto record = std::make_shared<MyClassListDTO>();
    record->classroomIdStr = id;
    record->classNameStr = name;
    list.push_back(record);
  }
  return list;
}

class ClassChooserTest : public kit::KeyWindowTest {
 protected:
  kit::UIDriver driver;
};

// The ids are those of the records not marked `unSelected`, joined by commas in list order. The
// names are joined likewise, but become "全部班级" when no class is left out, even if there is only
// one. An empty list gives two empty texts and not "全部班级".
TEST_F(ClassChooserTest, TheSummaryOfTheChoice) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> classes;
    std::vector<bool> unSelected;
    std::string ids, names;
  };
  // The names with a comma show that "all chosen" has to be decided from the records. "一班,二组"
  // alone splits into two parts, which would match a list of two classes although only one is
  // chosen; with both chosen there are three parts for two classes.
  const Case cases[] = {
      {"all chosen", {{"1", "一班"}, {"2", "二班"}, {"3", "三班"}}, {false, false, false}, "1,2,3", "全部班级"},
      {"one deselected", {{"1", "一班"}, {"2", "二班"}, {"3", "三班"}}, {false, true, false}, "1,3", "一班,三班"},
      {"none", {{"1", "一班"}, {"2", "二班"}}, {true, true}, "", ""},
      {"one of one", {{"7", "七班"}}, {false}, "7", "全部班级"},
      {"a name with a comma, not all chosen", {{"1", "一班,二组"}, {"2", "二班"}}, {false, true}, "1", "一班,二组"},
      {"a name with a comma, all chosen", {{"1", "一班,二组"}, {"2", "二班"}}, {false, false}, "1,2", "全部班级"},
      {"no classes", {}, {}, "", ""},
  };
  for (const Case& c : cases) {
    SharedClassList list = sendMoodClasses(c.classes);
    // `unSelected` is read by position without a bounds check, so each case needs exactly one flag
    // per class.
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->unSelected = c.unSelected[i];
    const ClassroomSummary summary = classroomSummary(list);
    EXPECT_EQ(summary.ids, c.ids) << c.name;
    EXPECT_EQ(summary.names, c.names) << c.name;
  }
}

// Plays the screen that opened the chooser. It counts the callbacks and builds the summary from
// the list it is handed, so the tests check what an opener would show and not only the records.
struct ClassChooserOpener : DrelSelectClassroomViewControllerDelegate {
  void selectBtnActionSelectClassroomTableViewCellDelegateToSendMoodView(const SharedClassList& list) override {
    ++calls;
    summary = classroomSummary(list);
  }
  int calls = 0;
  ClassroomSummary summary;
};

// Follows one choice through the chooser: a tap changes the shared record, the list reloads, and
// the opener is called with the whole list. The steps build on each other, so their order matters:
// one class is dropped, then the header takes all, then none.
TEST_F(ClassChooserTest, RowsAndTheHeaderChangeTheSharedRecordsAndCallTheOpenerBack) {
  SharedClassList list = sendMoodClasses({{"1", "一班"}, {"2", "二班"}, {"3", "三班"}});
  auto chooser = std::make_shared<DrelSelectClassroomViewController>("DrelSelectClassroomViewController", "", list);
  // This local keeps the opener alive for the whole test, however the chooser holds its delegate.
  auto opener = std::make_shared<ClassChooserOpener>();
  chooser->delegate = opener;
  auto nav = std::make_shared<kit::NavigationController>(chooser);
  nav->setNavigationBarHidden(true);  // the screen draws its own bar
  window->setRootViewController(nav);
  driver.settle();
  auto table = chooser->selectClassroomTable();
  ASSERT_TRUE(table);
  EXPECT_EQ(chooser->numberOfRowsInSection(*table, 0), 3);
  EXPECT_TRUE(chooser->isSelectAll());

  // The second row's button, flipped by its cell.
  auto cell = std::dynamic_pointer_cast<SelectClassroomTableViewCell>(
      table->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->selectBtn->isSelected());
  EXPECT_EQ(cell->classroomName->text(), "二班");
  // The button and the record have opposite senses: a selected button stands for `unSelected`
  // false. Deselecting the second row therefore sets its flag to true and leaves ids 1 and 3.
  ASSERT_TRUE(driver.tap(cell->selectBtn));
  EXPECT_TRUE(list[1]->unSelected);
  EXPECT_FALSE(chooser->isSelectAll());
  EXPECT_EQ(opener->calls, 1);
  EXPECT_EQ(opener->summary.ids, "1,3");
  EXPECT_EQ(opener->summary.names, "一班,三班");

  // The header reflects the choice; toggling it chooses all, then none.
  // (Each change reloads the list, which draws its header anew.)
  auto shownHeaderButton = [&] {
    // The header button is fetched again after a layout pass. A pointer kept from before a change
    // would refer to a header that is no longer shown, and a tap on it would prove nothing.
    window->layoutPass();
    return chooser->selectAllButton();
  };
  auto header = shownHeaderButton();
  ASSERT_TRUE(header);
  EXPECT_FALSE(header->isSelected());
  // From a partial choice the header goes to all classes, not to none; only the next tap, made
  // with everything chosen, clears the list.
  ASSERT_TRUE(driver.tap(header));
  EXPECT_EQ(opener->summary.names, "全部班级");
  EXPECT_TRUE(chooser->isSelectAll());
  ASSERT_TRUE(driver.tap(shownHeaderButton()));
  // One call for the row and one for each of the two header taps, so a change does not notify the
  // opener twice.
  EXPECT_EQ(opener->calls, 3);
  EXPECT_EQ(opener->summary.ids, "");
  for (const auto& record : list) EXPECT_TRUE(record->unSelected);
}

class ClassChooserScreenTest : public kit::KeyWindowTest {
 protected:
  kit::UIDriver driver;
};

// The table starts at y 64 and is 504 points high, ending exactly at the bottom of the 568-point
// screen. Tapping the back button as well as checking the frame shows that the table does not lie
// over the bar.
TEST_F(ClassChooserScreenTest, TheListLiesBelowTheBarAndTheBackButtonLeaves) {
  SharedClassList list = sendMoodClasses({{"1", "一班"}, {"2", "二班"}});
  // A plain screen beneath the chooser gives the back button somewhere to return to; a navigation
  // controller's root cannot be popped.
  auto first = std::make_shared<kit::ViewController>();
  auto nav = std::make_shared<kit::NavigationController>(first);
  nav->setNavigationBarHidden(true);  // the screens draw their own bar
  window->setRootViewController(nav);
  auto chooser = std::make_shared<DrelSelectClassroomViewController>("DrelSelectClassroomViewController", "", list);
  nav->pushViewController(chooser, false);
  driver.settle();
  auto table = chooser->selectClassroomTable();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->frame(), kit::Rect(0, 64, 320, 568 - 64));
  EXPECT_TRUE(driver.findByText("选择班级")) << "the title shows over the list";
  EXPECT_TRUE(driver.findByText("二班"));
  ASSERT_TRUE(driver.tap(chooser->backBtn())) << "the back button is not covered";
  driver.advance(1);
  EXPECT_EQ(nav->topViewController(), first);
}

// --- The composer's older operations -----------------------------------------------------------------

kit::Notification sendMoodKeyboard(double height) {
  // Only the keyboard's end frame is filled in. It spans the full width with its bottom edge at
  // 568, so a height of 252 puts its top at 316.
  return kit::Notification{kit::Keyboard::WillShowNotification, nullptr,
                           kit::Json{{kit::Keyboard::FrameEndKey,
                                      {{"x", 0}, {"y", 568 - height}, {"width", 320}, {"height", height}}}}};
}

// In these cases the input and the keyboard together take 456 points on the 568-point screen (204
// + 252, 240 + 216) and 378 on the 480-point one (126 + 252, 162 + 216). Each case makes a new
// composer because the composer itself remembers whether the keyboard has shown before.
TEST(SendMoodOlderTest, TheTextInputsHeightWithTheKeyboardAndRestored) {
  struct Case {
    double screenHeight, keyboardHeight, padHeight;
  };
  for (const Case& c : {Case{568, 252, 204}, Case{568, 216, 240}, Case{480, 252, 126}, Case{480, 216, 162}}) {
    // The height is set before the composer is made, so that it is laid out on the screen under
    // test.
    kit::Config::shared().set("device.screenHeight", c.screenHeight);
    auto composer = std::make_shared<SendMoodViewController>();
    // Asking for the view loads it; the text input measured below is built as part of that.
    composer->view();
    // The count of running animations is shared by all views, so it is cleared to let the check
    // below count only what the keyboard notice starts.
    kit::View::resetAnimations();
    composer->keyboardWillShown(sendMoodKeyboard(c.keyboardHeight));
    EXPECT_EQ(composer->writePad->frame().height(), c.padHeight) << c.screenHeight << "/" << c.keyboardHeight;
    // Animated the first time only.
    EXPECT_EQ(kit::View::runningAnimations(), 1);
    // Restoring the height does not make the next showing a first one again: the second notice
    // below sets the same height without an animation.
    composer->restoreFrame();
    EXPECT_EQ(composer->writePad->frame().height(), SendMoodViewController::kRestoredPadHeight);
    kit::View::resetAnimations();
    composer->keyboardWillShown(sendMoodKeyboard(c.keyboardHeight));
    EXPECT_EQ(composer->writePad->frame().height(), c.padHeight);
    EXPECT_EQ(kit::View::runningAnimations(), 0);
  }
  // The configuration is shared by the whole process, so the usual height is put back for the
  // tests that follow. The loop uses only EXPECT checks, so this is reached even after a failure.
  kit::Config::shared().set("device.screenHeight", 568);
  kit::View::resetAnimations();
}

// The counter runs from 250 down to 0, so the text of an empty post has the most digits. If it
// fits the label in both directions, the later texts fit in the same font too.
TEST(SendMoodOlderTest, TheCounterShowsItsLongestTextWhole) {
  auto composer = std::make_shared<SendMoodViewController>();
  composer->view();
  const auto& label = composer->lengthLimitLabel;
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), SendMoodViewController::counterText(250));
  const kit::Size text = kit::measureTextExact(label->text(), label->font(), 0);
  EXPECT_LE(text.width, label->frame().width());
  EXPECT_LE(text.height, label->frame().height());
}

// 80 × 60 has the same 4:3 shape as the source, so this pins the resulting size and says nothing
// about pictures of another shape.
TEST(SendMoodOlderTest, ScaleFromImageRedrawsAtTheSize) {
  auto scaled = SendMoodViewController::scaleFromImage(sendMoodPicture(400, 300), kit::Size(80, 60));
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->size(), kit::Size(80, 60));
  EXPECT_FALSE(SendMoodViewController::scaleFromImage(nullptr, kit::Size(80, 60)));
}

// Shows the composer as the root of a navigation controller in the key window, so its views are
// laid out and taps go through real hit testing. Other screens can be pushed over it on `nav`.
class SendMoodPanelTest : public kit::KeyWindowTest {
 protected:
  // The base class goes first, since the window used below belongs to it.
  void SetUp() override {
    KeyWindowTest::SetUp();
    composer = std::make_shared<SendMoodViewController>();
    nav = std::make_shared<kit::NavigationController>(composer);
    nav->setNavigationBarHidden(true);  // the screens draw their own bar
    window->setRootViewController(nav);
    driver.settle();
  }
  void TearDown() override {
    // The screens leave the window while it is still set up; the base class cleans up after that.
    window->setRootViewController(nullptr);
    KeyWindowTest::TearDown();
  }
  std::shared_ptr<SendMoodViewController> composer;
  std::shared_ptr<kit::NavigationController> nav;
  kit::UIDriver driver;
};

// Tiles start at x 13 and y 10 and advance by 70 points across and 80 down. The fourth therefore
// stands at 13 + 3 × 70 = 223, and the fifth opens the second row at y 90. The add button always
// takes the place after the last tile, here x 83.
TEST_F(SendMoodPanelTest, TilesFourToARowAndThePicturePageRemovesOne) {
  std::vector<kit::ImagePtr> pictures;
  for (int i = 0; i < 5; ++i) {
    pictures.push_back(sendMoodPicture(100 + i, 80));
    composer->insertNewPic(pictures.back(), "http://h/p" + std::to_string(i) + ".jpg");
  }
  ASSERT_EQ(composer->panelPics.size(), 5u);
  EXPECT_EQ(composer->panelPics[3]->frame(), kit::Rect(223, 10, 61, 61));
  EXPECT_EQ(composer->panelPics[4]->frame(), kit::Rect(13, 90, 61, 61));
  EXPECT_EQ(composer->panelPics[4]->userid, "http://h/p4.jpg");
  EXPECT_EQ(composer->addPicBtn->frame(), kit::Rect(83, 90, 61, 61));
  // The add button carries "0" where a picture's tile carries its address. It stands outside
  // `panelPics`, and `getPics` leaves it out.
  EXPECT_EQ(composer->addPicBtn->userid, "0");
  EXPECT_EQ(composer->getPics(), pictures);

  // The picture page's "删除" drops the second picture and goes back.
  auto page = std::make_shared<RemovePicViewController>(pictures[1], "1");
  // The page was given only the picture and the index text "1", counted from 0, which names the
  // second picture.
  nav->pushViewController(page, false);
  driver.settle();
  EXPECT_EQ(page->imageView->image(), pictures[1]);
  ASSERT_TRUE(driver.tap(driver.find([](kit::View& view) {
    auto* button = dynamic_cast<kit::Button*>(&view);
    return button && button->title() == RemovePicViewController::kDeleteTitle;
  })));
  driver.settle();
  EXPECT_EQ(nav->topViewController(), composer);
  // The other pictures keep their order and close the gap: the last one moves up to x 223 in the
  // first row, and the add button falls back to the start of the second.
  EXPECT_EQ(composer->getPics(), (std::vector<kit::ImagePtr>{pictures[0], pictures[2], pictures[3], pictures[4]}));
  EXPECT_EQ(composer->panelPics[3]->frame(), kit::Rect(223, 10, 61, 61));
  EXPECT_EQ(composer->addPicBtn->frame(), kit::Rect(13, 90, 61, 61));

  // An index that names no picture changes nothing.
  for (const char* index : {"4", "-1", "x", ""}) {
    // Four pictures remain, with indices 0 to 3, so "4" is the first one past the end. The notices
    // are posted directly, which also shows that a malformed index text is ignored and not read as
    // 0.
    kit::NotificationCenter::defaultCenter().post(SendMoodViewController::kRemoveSpeechPic, nullptr, kit::Json(index));
  }
  EXPECT_EQ(composer->getPics().size(), 4u);
}

// The recorded video's preview: below the text's background, its still kept clear of
// the delete badge in the top right corner by the image insets (20, 0, 0, 20).
TEST_F(SendMoodPanelTest, TheVideoPreviewSitsBelowTheTextWithItsStillInset) {
  composer->insertVideoPreview(sendMoodPicture(640, 480), SendMoodViewController::compressedVideoPath());
  driver.settle();
  ASSERT_TRUE(composer->videoPreview);
  // A post has either pictures or a video, so the picture strip gives way to the preview.
  EXPECT_TRUE(composer->imageContView->isHidden());
  // The expected top is taken from the laid-out text background, so the check follows that view if
  // its height changes.
  const double top = composer->textViewBGV->frame().maxY() + 10;
  EXPECT_EQ(composer->videoPreview->frame(), kit::Rect(13, top, 150, 114));
  EXPECT_EQ(composer->videoPreview->imageEdgeInsets(), (kit::EdgeInsets{20, 0, 0, 20}));
  // The insets leave 130 × 94 of the 150 × 114 button, in the button's own coordinates. The still
  // must therefore start at y 20 or lower and end at x 130 or before; the tiny allowance is for
  // rounding.
  const kit::Rect still = composer->videoPreview->imageRect();
  EXPECT_GE(still.y(), 20);
  EXPECT_LE(still.maxX(), 130 + 1e-9);
}

// A touch on the composer's background, or on the white strip beside the text input,
// ends the editing of the text. Above the keys the background shows through the
// clear picture strip beside its add tile.
TEST_F(SendMoodPanelTest, ATouchOnTheBackgroundOrBesideTheTextEndsEditing) {
  struct Case {
    const char* name;
    kit::Point point;
    std::shared_ptr<kit::View> reached;
  };
  for (const Case& c : {Case{"background", {250, 300}, composer->imageContView}, Case{"strip", {5, 100}, composer->textViewBGV}}) {
    SCOPED_TRACE(c.name);
    // Each case first gives the text input the focus again. Otherwise the final check would
    // already hold before the touch.
    ASSERT_TRUE(driver.tap(composer->writePad));
    ASSERT_TRUE(composer->writePad->isFirstResponder());
    // Fixes which view receives the touch. If the layout moved, the tap could end editing by
    // another road and the case would pass without testing its own.
    ASSERT_EQ(window->hitTest(c.point), c.reached) << "the touch lands where it is meant to";
    ASSERT_TRUE(driver.tapAt(window, c.point));
    driver.settle();
    EXPECT_FALSE(composer->writePad->isFirstResponder());
  }
}

// The camera opens as the rear camera taking photos with its controls and bar; each
// picker, picked or cancelled, leaves the status bar light (from system 7) and goes.
// The place is looked up as the composer opens, with leave asked for at all times
// from system 8.
TEST_F(SendMoodPanelTest, ThePickersCloseToALightStatusBarAndThePlaceIsLookedUp) {
  // No tap has happened yet: the lookup is already running once the fixture has shown the
  // composer.
  ASSERT_NE(composer->locationInfo(), nullptr);
  EXPECT_TRUE(composer->locationInfo()->locationManager()->isUpdating());
  EXPECT_EQ(composer->locationInfo()->locationManager()->authorizationRequested(),
            kit::LocationManager::Authorization::Always);
  EXPECT_EQ(composer->locationInfo()->locationManager()->desiredAccuracy(), kit::LocationManager::kAccuracyBest);

  using Picker = kit::ImagePickerController;
  // Each starting setting is the opposite of what the composer must set. If it left one untouched,
  // the matching check below would fail and not pass by way of a default.
  Picker::setInitialCameraSettingsOverride(Picker::CameraSettings{.allowsEditing = false,
                                                                  .cameraCaptureMode = Picker::CameraCaptureMode::Video,
                                                                  .cameraDevice = Picker::CameraDevice::Front,
                                                                  .showsCameraControls = false,
                                                                  .navigationBarHidden = true});
  // Lets the camera choice open whether or not the machine running the tests has a camera.
  Picker::setCameraAvailableOverride(true);
  kit::PhotoLibrary::setPictures({sendMoodPicture(40, 30)});
  // The overrides are static and outlive the test. A destructor puts them back even when an ASSERT
  // leaves the test early.
  struct SendMoodPickerReset {
    ~SendMoodPickerReset() {
      kit::PhotoLibrary::reset();
      kit::ImagePickerController::setInitialCameraSettingsOverride(std::nullopt);
      kit::ImagePickerController::setCameraAvailableOverride(std::nullopt);
      kit::Config::shared().set("device.systemVersion", "8.0");
    }
  } reset;
  auto& app = kit::Application::shared();
  struct Case {
    const char* name;
    bool camera, pick;
    const char* system;
    kit::StatusBarStyle after;
    std::size_t pictures;
  };
  // The cases share one composer, so the last column is a running total: a picked picture adds one
  // and a cancelled picker adds none, giving 1, 1, 2, 2, 3.
  const Case cases[] = {{"camera picture", true, true, "8.0", kit::StatusBarStyle::LightContent, 1},
                        {"camera cancelled", true, false, "7.0", kit::StatusBarStyle::LightContent, 1},
                        {"album pick", false, true, "8.0", kit::StatusBarStyle::LightContent, 2},
                        {"album cancelled", false, false, "8.0", kit::StatusBarStyle::LightContent, 2},
                        {"camera picture on 6", true, true, "6.1", kit::StatusBarStyle::Default, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Config::shared().set("device.systemVersion", c.system);
    // The bar starts dark in each case, so a light bar afterwards can only come from closing the
    // picker. On 6.1 it has to stay as it was.
    app.setStatusBarStyle(kit::StatusBarStyle::Default);
    // The strip's + tile (after the pictures), then the sheet's choice.
    const auto& tiles = composer->imageContView->tiles();
    // The + tile's index equals the number of pictures, for example tile 2 after two pictures.
    // This check keeps the access below within bounds.
    ASSERT_GT(tiles.size(), composer->imageArr.size());
    ASSERT_TRUE(driver.tap(tiles[composer->imageArr.size()])) << "the + tile";
    driver.settle();
    ASSERT_TRUE(driver.tapSheetButton(c.camera ? "拍照" : "相册"));
    driver.settle();
    auto picker = std::dynamic_pointer_cast<Picker>(driver.topViewController());
    ASSERT_NE(picker, nullptr);
    if (c.camera) {
      EXPECT_EQ(picker->sourceType(), Picker::SourceType::Camera);
      EXPECT_TRUE(picker->allowsEditing());
      EXPECT_EQ(picker->cameraCaptureMode(), Picker::CameraCaptureMode::Photo);
      EXPECT_EQ(picker->cameraDevice(), Picker::CameraDevice::Rear);
      EXPECT_TRUE(picker->showsCameraControls());
      EXPECT_FALSE(picker->isNavigationBarHidden());
    }
    // The shutter alone completes a camera picture, while the album needs a picture marked and
    // then confirmed. Cancelling works through the same title in both.
    if (c.pick && c.camera) {
      ASSERT_TRUE(driver.tap(picker->shutterButton())) << "the shutter";
    } else if (c.pick) {
      ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo 1")));
      ASSERT_TRUE(driver.tapText(kit::ImagePickerController::kDoneTitle));
    } else {
      ASSERT_TRUE(driver.tapText(kit::ImagePickerController::kCancelTitle));
    }
    driver.advance(1.0);
    EXPECT_EQ(app.statusBarStyle(), c.after);
    EXPECT_NE(driver.topViewController(), picker) << "the picker is gone";
    EXPECT_EQ(composer->imageArr.size(), c.pictures);
  }
}

// The "+" tile's sheet is drawn black and translucent: a dark sheet with white
// choices over the composer, which shows through it.
TEST_F(SendMoodPanelTest, ThePictureSheetIsDrawnBlackAndTranslucent) {
  ASSERT_FALSE(composer->imageContView->tiles().empty());
  // With no pictures yet, the first tile is the + tile.
  ASSERT_TRUE(driver.tap(composer->imageContView->tiles().front())) << "the + tile";
  driver.settle();
  auto sheets = driver.actionSheets();
  ASSERT_EQ(sheets.size(), 1u);
  auto sheet = sheets.front();
  EXPECT_EQ(sheet->actionSheetStyle(), kit::ActionSheetStyle::BlackTranslucent);
  // Strictly between 0 and 1: fully clear would show no sheet, and fully opaque would hide the
  // composer behind it.
  EXPECT_GT(sheet->backgroundColor().alpha, 0);
  EXPECT_LT(sheet->backgroundColor().alpha, 1) << "translucent";

  kit::render::Renderer renderer;
  const kit::render::Picture drawn = renderer.drawScreen();
  // The Rec. 709 weights, applied to the stored colour values as they are. They add up to 1, so
  // white gives 1 and black gives 0.
  auto luminance = [](double r, double g, double b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
  // Beside the titles the drawn sheet is dark; each choice's title is light on it.
  const kit::Rect frame = sheet->frame();
  // The drawing has two pixels to a point, so the frame's y is doubled. The sample lies 4 points
  // in from the left and 4 points below the sheet's top edge, clear of the centred titles.
  const kit::Rgba beside = drawn.pixel(8, static_cast<int>((frame.minY() + 4) * 2));
  EXPECT_LT(luminance(beside.r / 255.0, beside.g / 255.0, beside.b / 255.0), 0.25);
  for (const char* choice : {"相册", "拍照", "拍视频", "取消"}) {
    SCOPED_TRACE(choice);
    // This search starts at the sheet and not at the window, so a button with the same title
    // elsewhere cannot be taken for the choice.
    auto button = std::dynamic_pointer_cast<kit::Button>(kit::UIDriver(sheet).find([&](kit::View& view) {
      auto* shown = dynamic_cast<kit::Button*>(&view);
      return shown && shown->title() == choice;
    }));
    ASSERT_TRUE(button);
    const kit::Color title = button->titleColor();
    EXPECT_GT(luminance(title.red, title.green, title.blue), 0.9);
  }
  ASSERT_TRUE(driver.tapSheetButton("取消"));
}

// A touch on the share screen's background puts the keyboard down (an input left
// empty then has dark grey text); one on the text input keeps it up.
TEST_F(SendMoodPanelTest, ATouchOnTheShareScreensBackgroundEndsEditing) {
  ShareInformationDTO item;
  item.title = "春游";
  auto share = std::make_shared<ShareToClassZoneViewController>("", "", item);
  nav->pushViewController(share, false);
  driver.settle();
  ASSERT_TRUE(driver.tap(share->shareContentInputText));
  ASSERT_TRUE(share->shareContentInputText->isFirstResponder());
  // A second touch on an input that is already being edited must not count as a touch on the
  // background.
  ASSERT_TRUE(driver.tap(share->shareContentInputText));
  EXPECT_TRUE(share->shareContentInputText->isFirstResponder());
  const kit::Point background{160, 330};  // below the class line, above the keys
  // Makes sure the point belongs to the screen's own view and not to a control or the keyboard, so
  // the touch really tests the background.
  ASSERT_EQ(window->hitTest(background), share->view()) << "the touch lands on the background";
  ASSERT_TRUE(driver.tapAt(window, background));
  driver.settle();
  EXPECT_FALSE(share->shareContentInputText->isFirstResponder());
  // Nothing was typed: the input's text turns dark grey.
  EXPECT_EQ(share->shareContentInputText->textColor(), kit::Color::white(1.0 / 3.0));
}

// The rows are given no reference to one another, yet the all-classes row reaches the others. All
// three exist before the first change; a row made afterwards is not covered here.
TEST(SendMoodSelectCellTest, TheAllClassesRowGivesItsStateToTheOthers) {
  SendMoodSelectCell all(std::nullopt, "");
  // The flag alone makes this row pass its state on, so it has to be set before the first
  // `setSelected`.
  all.isSelectAllCell = true;
  SendMoodSelectCell one("1", "一班");
  SendMoodSelectCell two("2", "二班");
  all.setSelected(true);
  EXPECT_TRUE(one.isSelected());
  EXPECT_TRUE(two.isSelected());
  // An ordinary row keeps its state to itself.
  one.setSelected(false);
  // The link runs one way: deselecting a single row neither clears the all-classes row nor touches
  // its neighbours.
  EXPECT_TRUE(all.isSelected());
  EXPECT_TRUE(two.isSelected());
  all.setSelected(false);
  EXPECT_FALSE(two.isSelected());
  ASSERT_TRUE(two.selectIcon->image());
  // The expected name is read from an image loaded by name and not written out, so the check does
  // not depend on how an image stores its name.
  EXPECT_EQ(two.selectIcon->image()->name(), kit::Image::named("Add_Recipient_Image_Nomarl")->name());
  two.setSelected(true);
  ASSERT_TRUE(two.selectIcon->image());
  EXPECT_EQ(two.selectIcon->image()->name(), kit::Image::named("Add_Recipient_Image_Press.png")->name());
}

}  // namespace
}  // namespace hl
