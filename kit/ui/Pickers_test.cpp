// The date wheel keeps to its minimum, draws its wheels and turns them under a drag;
// the album picker hands the ticked pictures over in tick order, refuses ticks past
// its maximum and reports a cancel; the image picker shows the album folder's
// pictures, picks one with a tap and leaves with "取消".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/media/CaptureDevice.h"
#include "kit/render/Renderer.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlbumPickerController.h"
#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/Label.h"
#include "kit/ui/PhotoGridView.h"
#include "kit/ui/PhotoLibrary.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

// Dates under the minimum are lifted to it: 1000 becomes 2000 when the minimum arrives, and 1500
// is taken as 2000 later. The two calls that pass true stand in for turns of the wheel and match
// the two changes counted, although the first of them ends on the date already held. The call
// without true at the end must leave the count alone.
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

// Builds a date from calendar parts, leaving the other fields of Components at their defaults. The
// result is dereferenced unchecked, so the parts must name a date that exists.
Date pickersDate(int year, int month, int day, int hour, int minute) {
  calendar::Components c;
  c.year = year;
  c.month = month;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  return *calendar::dateFrom(c);
}

TEST(DatePickerTest, EachModeTurnsItsWheelsRoundTheirUnits) {
  struct Case {
    const char* what;
    DatePicker::Wheel wheel;
    int rows;
    Date expected;
  };
  // The start lies at the end of its units, so that a short turn crosses a border: hour 23 + 2
  // gives 1 and minute 58 + 3 gives 1, with nothing carried over. The Day wheel does carry, from
  // January 31 to February 1, while DayOfMonth stays in January and goes round to 1. One month on
  // would be February 31, which is cut to 28, as 2035 is no leap year.
  const Date start = pickersDate(2035, 1, 31, 23, 58);
  const Case cases[] = {
      {"a day on", DatePicker::Wheel::Day, 1, pickersDate(2035, 2, 1, 23, 58)},
      {"two days back", DatePicker::Wheel::Day, -2, pickersDate(2035, 1, 29, 23, 58)},
      {"the hour wraps and keeps the day", DatePicker::Wheel::Hour, 2, pickersDate(2035, 1, 31, 1, 58)},
      {"the minute wraps and keeps the hour", DatePicker::Wheel::Minute, 3, pickersDate(2035, 1, 31, 23, 1)},
      {"the month keeps to its last day", DatePicker::Wheel::Month, 1, pickersDate(2035, 2, 28, 23, 58)},
      {"the day of the month wraps", DatePicker::Wheel::DayOfMonth, 1, pickersDate(2035, 1, 1, 23, 58)},
      {"a year back", DatePicker::Wheel::Year, -1, pickersDate(2034, 1, 31, 23, 58)},
  };
  for (const Case& c : cases) EXPECT_EQ(DatePicker::turned(start, c.wheel, c.rows), c.expected) << c.what;

  DatePicker picker;
  EXPECT_EQ(picker.wheels(), (std::vector<DatePicker::Wheel>{DatePicker::Wheel::Day, DatePicker::Wheel::Hour,
                                                              DatePicker::Wheel::Minute}));
  picker.setDatePickerMode(DatePicker::Mode::Date);
  EXPECT_EQ(picker.wheels().size(), 3u);
  picker.setDatePickerMode(DatePicker::Mode::Time);
  EXPECT_EQ(picker.wheels().size(), 2u);
}

// Puts a date wheel into the window at y 300 and counts its changes. The date is five minutes past
// the minimum, which leaves room for small turns and lets one hour back fall below it. The action
// is added after the first dates are set, so those are not counted.
class DateWheelTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    picker = std::make_shared<DatePicker>(Rect(0, 300, 320, 216));
    picker->setDate(pickersDate(2035, 5, 3, 8, 5));
    picker->setMinimumDate(pickersDate(2035, 5, 3, 8, 0));
    picker->addAction(controlEvent::ValueChanged, [this](Control&) { ++changes; });
    window->addSubview(picker);
    driver.settle();
  }

  // A finger on wheel `index`, at the middle band, moved by `dy`.
  void dragWheel(int index, double dy) {
    const Rect area = picker->wheelRect(index);
    // The picker starts at 300 and is 216 high, so 408 is the middle of its band. Its x is 0, so
    // the wheel's own x serves as the window's. A failed assertion here leaves this helper, not
    // the test that called it.
    ASSERT_TRUE(window->sendPan({area.midX(), 300 + 108}, {0, dy}, 4));
  }

  std::shared_ptr<DatePicker> picker;
  UIDriver driver;
  int changes = 0;
};

TEST_F(DateWheelTest, TheWheelsShowTheDateInTheBandWithTheirNeighbours) {
  EXPECT_EQ(picker->selectedTitles(), (std::vector<std::string>{"5月3日 周四", "08", "05"}));
  for (const char* shown : {"5月3日 周四", "5月4日 周五", "08", "09", "05", "06"}) {
    EXPECT_TRUE(driver.findByText(shown)) << shown;
  }
  // The band holds the selected rows; the rows are as high as a row.
  auto day = driver.findByText("5月3日 周四");
  // The label's bounds are carried over to window coordinates, where the band is 36 high around
  // the middle at 408, from 390 to 426, and as wide as the first wheel.
  const Rect band = day->convertRect(day->bounds(), window.get());
  EXPECT_EQ(band, Rect(picker->wheelRect(0).x(), 300 + 108 - 18, picker->wheelRect(0).width(), 36));
}

TEST_F(DateWheelTest, ADragTurnsTheWheelUnderTheFingerAndTheDateChangesWhenItSettles) {
  // The 5 points beyond two rows are less than half a row, so the wheel settles on two: 8:05
  // becomes 8:07. Until it settles, both the date and the count must stand still.
  dragWheel(2, -2 * DatePicker::kRowHeight - 5);  // up: two minutes later
  EXPECT_EQ(picker->date(), pickersDate(2035, 5, 3, 8, 5)) << "the wheel has not settled yet";
  EXPECT_EQ(changes, 0);
  driver.advance(DatePicker::kSettleDuration);
  EXPECT_EQ(picker->date(), pickersDate(2035, 5, 3, 8, 7));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(picker->selectedTitles()[2], "07");

  dragWheel(0, -DatePicker::kRowHeight);  // the next day
  driver.advance(DatePicker::kSettleDuration);
  EXPECT_EQ(picker->date(), pickersDate(2035, 5, 4, 8, 7));
  EXPECT_EQ(changes, 2);

  dragWheel(1, 10);  // less than half a row: back where it was
  driver.advance(DatePicker::kSettleDuration);
  EXPECT_EQ(picker->date(), pickersDate(2035, 5, 4, 8, 7));
  EXPECT_EQ(changes, 2) << "no change, no report";
}

TEST_F(DateWheelTest, ATurnBeforeTheMinimumStopsAtTheMinimum) {
  // One hour back from 8:05 is 7:05, under the minimum of 8:00, so the date stops at 8:00. That
  // still differs from 8:05 and counts as a change.
  dragWheel(1, DatePicker::kRowHeight);  // down: an hour earlier, before the minimum
  driver.advance(DatePicker::kSettleDuration);
  EXPECT_EQ(picker->date(), pickersDate(2035, 5, 3, 8, 0));
  EXPECT_EQ(changes, 1);
}

// Keeps what the album picker reports. Pictures and media types are taken from the same item in
// step, so picked[i] and types[i] belong together; both grow over repeated finishes.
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

// The ticks go 2, then 2 and 0, then 1 is refused at the maximum of two; taking 2 off makes room,
// and 1 joins behind 0, so the pictures come as 0, 1. toggle() says true for an accepted tap, be
// it a tick or its removal, and false for the refused one.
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
  // The library is set for the class, not for one picker, so it is put back for the tests that
  // follow.
  AlbumPickerController::resetLibrary();
}

// --- The image picker's library -----------------------------------------------------------------------

// A 2 x 3 PNG.
constexpr char kPickersPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x03\x08"
    "\x02\x00\x00\x00\x36\x88\x49\xd6\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x44\x60"
    "\x02\x4e\x03\x00\x3e\xd6\x05\xfb\x58\x82\xcf\x46\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// Records single picks and album picks apart and, as the delegate, dismisses the picker itself. It
// does not override the cancel call, so the tests that tap "取消" meet the default behaviour.
struct ImagePickerRecord : ImagePickerControllerDelegate {
  std::vector<MediaInfo> picked;
  std::vector<std::vector<MediaInfo>> albums;
  void didFinishPickingMediaWithInfo(ImagePickerController& picker, const MediaInfo& info) override {
    picked.push_back(info);
    picker.dismissViewController(false);
  }
  void didFinishPickingMediaWithInfos(ImagePickerController& picker, const std::vector<MediaInfo>& infos) override {
    albums.push_back(infos);
    picker.dismissViewController(false);
  }
};

// Gives each test an album folder that does not exist yet and a root controller to present pickers
// from. A test either fills the folder before the library is first looked at, or leaves it missing
// and gets the demo pictures.
class ImagePickerLibraryTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    // Items given by an earlier test would otherwise still hide the folder.
    PhotoLibrary::reset();
    std::filesystem::remove_all(PhotoLibrary::directory());
    root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    driver.settle();
  }
  void TearDown() override {
    std::filesystem::remove_all(PhotoLibrary::directory());
    KeyWindowTest::TearDown();
  }

  // The album folder with `names` in it (pictures, unless the name says otherwise).
  static void fillAlbum(const std::vector<std::string>& names) {
    // Making the folder also keeps the demo pictures away, since these are put only into a folder
    // that is missing.
    ASSERT_TRUE(paths::makePrivateDirectory(PhotoLibrary::directory()));
    for (const std::string& name : names) {
      const bool picture = !name.ends_with(".txt");
      // The PNG has zero bytes in it, so its length comes from sizeof, less the literal's closing
      // zero.
      ASSERT_TRUE(paths::writePrivateFile(paths::join(PhotoLibrary::directory(), name),
                                          picture ? std::string_view(kPickersPng, sizeof kPickersPng - 1)
                                                  : std::string_view("notes")));
    }
  }

  // Shows a library picker with the source, selection mode and delegate set before it is
  // presented. The argument chooses between a tap that picks at once and ticks that wait for "完成".
  std::shared_ptr<ImagePickerController> present(bool several) {
    auto picker = std::make_shared<ImagePickerController>();
    picker->setSourceType(ImagePickerController::SourceType::PhotoLibrary);
    picker->setAllowsMultipleSelection(several);
    picker->setDelegate(record);
    root->presentViewController(picker, false);
    driver.settle();
    return picker;
  }

  std::shared_ptr<ViewController> root;
  std::shared_ptr<ImagePickerRecord> record = std::make_shared<ImagePickerRecord>();
  UIDriver driver;
};

TEST_F(ImagePickerLibraryTest, AFreshSandboxOffersTheDemoPicturesFromItsAlbumFolder) {
  const std::vector<ImagePtr> pictures = PhotoLibrary::pictures();
  ASSERT_FALSE(pictures.empty()) << "the demo pictures are put in the album";
  for (const ImagePtr& picture : pictures) {
    EXPECT_EQ(std::filesystem::path(picture->path()).parent_path(), std::filesystem::path(PhotoLibrary::directory()));
  }
  EXPECT_EQ(PhotoLibrary::pictures().size(), pictures.size()) << "seeded once";

  // In the grid they are photos, not blank frames: each tile shows colours of its own,
  // at its top and at its foot, and no two tiles look alike.
  present(false);
  window->layoutPass();
  render::Renderer renderer;
  render::Options options;
  // At scale 1 a point of the window is a pixel of the shot, so converted points can be used as
  // pixel positions.
  options.scale = 1;
  const render::Picture shot = renderer.drawScreen(options);
  std::vector<std::pair<Rgba, Rgba>> looks;
  for (std::size_t i = 1; i <= pictures.size(); ++i) {
    SCOPED_TRACE(i);
    auto tile = driver.findByAccessibilityLabel("photo " + std::to_string(i));
    ASSERT_TRUE(tile);
    // Sampled down the middle of the tile. The scenes are wider than high and fill the square, so
    // their full height shows: 20% down is sky and 90% down is field. The middle column misses the
    // suns; the nearest, in the evening scene, is centred on x 192 of 640 with radius 46 and ends
    // at 238, well short of 320.
    const Point top = tile->convertToWindow({tile->bounds().width() / 2, tile->bounds().height() * 0.2});
    const Point foot = tile->convertToWindow({tile->bounds().width() / 2, tile->bounds().height() * 0.9});
    const Rgba sky = shot.pixel(static_cast<int>(top.x), static_cast<int>(top.y));
    const Rgba field = shot.pixel(static_cast<int>(foot.x), static_cast<int>(foot.y));
    EXPECT_FALSE(sky.r > 235 && sky.g > 235 && sky.b > 235) << "not white";
    EXPECT_NE(sky, field) << "a picture, not one flat colour";
    for (const auto& [otherSky, otherField] : looks) EXPECT_FALSE(otherSky == sky && otherField == field);
    looks.emplace_back(sky, field);
  }
}

TEST_F(ImagePickerLibraryTest, TheGridShowsTheAlbumsPicturesAndATapPicksOneAndLeaves) {
  // Written out of order, with a text file among them, to show that the library sorts by name and
  // takes pictures only.
  fillAlbum({"IMG_0002.png", "IMG_0001.png", "notes.txt"});
  auto picker = present(false);
  EXPECT_TRUE(driver.findByText("照片"));
  auto grid = picker->photoGrid();
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->pictures().size(), 2u) << "only pictures, in name order";
  EXPECT_TRUE(grid->pictures()[0]->path().ends_with("IMG_0001.png"));
  ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo 2")));
  ASSERT_EQ(record->picked.size(), 1u);
  EXPECT_EQ(record->picked[0].mediaType, kMediaTypeImage);
  ASSERT_TRUE(record->picked[0].originalImage);
  EXPECT_TRUE(record->picked[0].originalImage->path().ends_with("IMG_0002.png"));
  EXPECT_EQ(record->picked[0].originalImage->size(), (Size{2, 3}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ImagePickerLibraryTest, CancelLeavesWithoutAPick) {
  fillAlbum({"IMG_0001.png"});
  auto picker = present(false);
  ASSERT_TRUE(driver.tapText("取消"));
  driver.advance(1);
  EXPECT_TRUE(record->picked.empty());
  EXPECT_EQ(root->presentedViewController(), nullptr) << "the default cancel dismisses the picker";
}

// The app's status bar texts are white; on the library's light bar they take the dark
// style while it is shown, and the app's own comes back once it has gone, by a pick or
// by "取消", and for the album picker alike.
TEST_F(ImagePickerLibraryTest, TheLibraryShowsTheStatusBarDarkAndGivesTheAppsStyleBack) {
  fillAlbum({"IMG_0001.png"});
  Application& app = Application::shared();
  // Each pass leaves in its own way: the string is either the label of the tile to tap or the text
  // of the button. The light style is set again in each pass, so the second does not rest on what
  // the first gave back.
  for (const char* leave : {"photo 1", "取消"}) {
    SCOPED_TRACE(leave);
    app.setStatusBarStyle(StatusBarStyle::LightContent);
    present(false);
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::Default);
    ASSERT_TRUE(std::string(leave) == "取消" ? driver.tapText(leave) : driver.tap(driver.findByAccessibilityLabel(leave)));
    driver.advance(1);
    ASSERT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);
  }
  app.setStatusBarStyle(StatusBarStyle::LightContent);
  auto album = std::make_shared<AlbumPickerController>();
  root->presentViewController(album, false);
  driver.settle();
  EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::Default);
  root->dismissViewController(false);
  driver.settle();
  EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);
}

TEST_F(ImagePickerLibraryTest, TheAlbumModeTicksPicturesAndHandsThemOverInAlbumOrder) {
  fillAlbum({"IMG_0001.png", "IMG_0002.png", "IMG_0003.png"});
  auto picker = present(true);
  picker->setMaximumNumberOfSelection(2);
  ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo 3")));
  ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo 1")));
  // Photos 3 and 1, indexes 2 and 0, already fill the maximum of two, so index 1 is turned down
  // and index 2 keeps its tick.
  EXPECT_FALSE(picker->tapPicture(1)) << "a third tick passes the maximum";
  EXPECT_TRUE(picker->photoGrid()->isTicked(2));
  EXPECT_TRUE(record->albums.empty()) << "ticks pick nothing yet";
  ASSERT_TRUE(driver.tapText("完成"));
  ASSERT_EQ(record->albums.size(), 1u);
  ASSERT_EQ(record->albums[0].size(), 2u);
  // Ticked as 3, then 1, but handed over as 1, then 3: here the album's order counts, unlike the
  // album picker controller, which keeps the order of the ticks.
  EXPECT_TRUE(record->albums[0][0].originalImage->path().ends_with("IMG_0001.png"));
  EXPECT_TRUE(record->albums[0][1].originalImage->path().ends_with("IMG_0003.png"));
}

// A movie of the album shows by its still, marked as a movie, to a picker that takes
// movies, and is handed over as a movie with its file; a picker of pictures only does
// not show it. A movie file whose still cannot be made is passed over.
TEST_F(ImagePickerLibraryTest, TheAlbumsMoviesShowToAPickerThatTakesMoviesAndGoOverAsMovies) {
  fillAlbum({"IMG_0001.png", "IMG_0003.png"});
  ASSERT_TRUE(paths::writePrivateFile(paths::join(PhotoLibrary::directory(), "IMG_0002.mp4"), "not a movie"));
  EXPECT_EQ(PhotoLibrary::items().size(), 2u) << "no still, no tile";

  const ImagePtr still = Image::blank({64, 48});
  std::vector<PhotoLibrary::Item> items = PhotoLibrary::items();
  // Placed between the two pictures, the movie is index 1 and its tile is labelled video 2. The
  // given path has to come back unchanged as mediaURL.
  items.insert(items.begin() + 1, PhotoLibrary::Item{still, true, "/album/IMG_0002.mp4"});
  PhotoLibrary::setItems(items);
  EXPECT_EQ(PhotoLibrary::pictures().size(), 2u) << "the pictures are the pictures only";

  auto pictures = present(true);
  EXPECT_EQ(pictures->photoGrid()->pictures().size(), 2u);
  EXPECT_FALSE(driver.findByAccessibilityLabel("video 2"));
  ASSERT_TRUE(driver.tapText("取消"));
  driver.advance(1);

  // Built here instead of by present(), because the media types have to be set before the picker
  // is presented.
  auto picker = std::make_shared<ImagePickerController>();
  picker->setSourceType(ImagePickerController::SourceType::PhotoLibrary);
  picker->setAllowsMultipleSelection(true);
  picker->setMediaTypes({kMediaTypeImage, kMediaTypeMovie});
  picker->setDelegate(record);
  root->presentViewController(picker, false);
  driver.settle();
  ASSERT_EQ(picker->photoGrid()->pictures().size(), 3u);
  EXPECT_EQ(picker->photoGrid()->pictures()[1], still);
  EXPECT_TRUE(driver.findByText("▶"));
  ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("video 2")));
  ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo 1")));
  ASSERT_TRUE(driver.tapText("完成"));
  ASSERT_EQ(record->albums.size(), 1u);
  ASSERT_EQ(record->albums[0].size(), 2u);
  EXPECT_EQ(record->albums[0][0].mediaType, kMediaTypeImage);
  EXPECT_TRUE(record->albums[0][0].mediaURL.empty());
  EXPECT_EQ(record->albums[0][1].mediaType, kMediaTypeMovie);
  EXPECT_EQ(record->albums[0][1].originalImage, still);
  EXPECT_EQ(record->albums[0][1].mediaURL, "/album/IMG_0002.mp4");
}

// A movie file in the album folder shows by the picture at its start.
TEST_F(ImagePickerLibraryTest, AMovieInTheAlbumFolderIsAnItemWithItsFirstPicture) {
  fillAlbum({"IMG_0001.png"});
  const char* source = std::getenv("HL_SOURCE_DIR");
  // Uses a real movie file, so that a still can be made from it. Without the variable the path
  // starts from the current directory, which then has to be the source root.
  const std::string movie = std::string(source ? source : ".") + "/fuzz/corpus/movie_reader/picture.mp4";
  std::error_code error;
  ASSERT_TRUE(std::filesystem::copy_file(movie, paths::join(PhotoLibrary::directory(), "IMG_0002.mp4"), error))
      << movie << ": " << error.message();
  const std::vector<PhotoLibrary::Item> items = PhotoLibrary::items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].movie);
  EXPECT_TRUE(items[1].movie);
  ASSERT_TRUE(items[1].picture);
  EXPECT_GT(items[1].picture->size().width, 0);
  EXPECT_TRUE(items[1].path.ends_with("IMG_0002.mp4"));
  EXPECT_EQ(PhotoLibrary::pictures().size(), 1u);
}

// Runs the camera screen four times in one test: with no camera, with pictures that cannot be
// read, with the moving pattern and with one configured picture. The runs share the record, so
// each one that takes a picture expects to find it empty.
TEST_F(ImagePickerLibraryTest, TheCameraScreenIsDrawnAndLeftWithCancelAndItsShutterTakesTheCamerasPicture) {
  fillAlbum({"IMG_0001.png"});
  auto presentCamera = [&] {
    auto picker = std::make_shared<ImagePickerController>();
    picker->setSourceType(ImagePickerController::SourceType::Camera);
    picker->setAllowsEditing(true);
    picker->setDelegate(record);
    root->presentViewController(picker, false);
    driver.settle();
    return picker;
  };
  auto finderCentre = [] {
    render::Renderer renderer;
    render::Options options;
    options.scale = 1;
    options.drawStatusBar = false;
    const render::Picture shot = renderer.drawScreen(options);
    return shot.pixel(160, 200);
  };
  // The destructor also runs when an ASSERT leaves the test early, so the camera settings do not
  // carry over to later tests.
  struct CameraCleanup {
    ~CameraCleanup() {
      ImagePickerController::setCameraAvailableOverride(std::nullopt);
      Config::shared().reset();
      media::CaptureDevice::resetDevices();
    }
  } cleanup;
  auto useCamera = [](const std::string& source) {
    Config::shared().set("camera.source", source);
    // Devices are reset after the setting is changed, so the next picker meets the new source and
    // not the one used before.
    media::CaptureDevice::resetDevices();
  };

  // No camera on the device: the screen says so, the shutter stands still, "取消" leaves.
  useCamera("none");
  auto picker = presentCamera();
  EXPECT_EQ(picker->photoGrid(), nullptr) << "no library";
  EXPECT_TRUE(driver.findByText(ImagePickerController::kNoCameraText));
  EXPECT_FALSE(driver.tap(picker->shutterButton()));
  const Rgba dark = finderCentre();
  // The three channels together stay under 60 of 765, near black. The pixel is kept to show later
  // that the viewfinder has something in it.
  EXPECT_LT(dark.r + dark.g + dark.b, 60) << "the dark viewfinder";
  ASSERT_TRUE(driver.tapText("取消"));
  driver.advance(1);
  EXPECT_TRUE(record->picked.empty());
  EXPECT_EQ(root->presentedViewController(), nullptr);

  // A camera fed with pictures of which none can be read is no camera: the same
  // answer as "none", not a picker taking empty frames.
  Config::shared().set("camera.pictures", Json::array({paths::join(PhotoLibrary::directory(), "no-such-picture.png")}));
  useCamera("pictures");
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera));
  picker = presentCamera();
  EXPECT_TRUE(driver.findByText(ImagePickerController::kNoCameraText));
  EXPECT_FALSE(driver.tap(picker->shutterButton()));
  ASSERT_TRUE(driver.tapText("取消"));
  driver.advance(1);
  EXPECT_TRUE(record->picked.empty());
  EXPECT_EQ(root->presentedViewController(), nullptr);

  // The default camera sees the moving pattern: the viewfinder shows frame after
  // frame, and the shutter takes the one shown.
  useCamera("pattern");
  picker = presentCamera();
  ASSERT_TRUE(picker->cameraPicture());
  EXPECT_FALSE(driver.findByText(ImagePickerController::kNoCameraText));
  const ImagePtr firstFrame = picker->cameraPicture();
  driver.advance(0.2);
  ASSERT_TRUE(picker->cameraPicture());
  // Compares the image objects, not their pixels: a new frame is a new image.
  EXPECT_NE(picker->cameraPicture(), firstFrame) << "the pattern moves";
  EXPECT_NE(finderCentre(), dark) << "the pattern in the viewfinder";
  ASSERT_TRUE(driver.tap(picker->shutterButton()));
  ASSERT_EQ(record->picked.size(), 1u);
  EXPECT_EQ(record->picked[0].originalImage, picker->cameraPicture());
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // Emptied so that the next run can again expect exactly one pick.
  record->picked.clear();

  // A camera that sees the configured picture: the viewfinder shows it and the shutter takes it.
  Config::shared().set("camera.pictures", Json::array({paths::join(PhotoLibrary::directory(), "IMG_0001.png")}));
  useCamera("pictures");
  picker = presentCamera();
  ASSERT_TRUE(picker->cameraPicture());
  EXPECT_FALSE(driver.findByText(ImagePickerController::kNoCameraText));
  EXPECT_NE(finderCentre(), dark) << "the picture in the viewfinder";
  ASSERT_TRUE(driver.tap(picker->shutterButton()));
  ASSERT_EQ(record->picked.size(), 1u);
  EXPECT_EQ(record->picked[0].mediaType, kMediaTypeImage);
  EXPECT_EQ(record->picked[0].originalImage, picker->cameraPicture());
  // presentCamera() allows editing, so an edited image comes along too; with no edit made it is
  // the same picture.
  EXPECT_EQ(record->picked[0].editedImage, picker->cameraPicture());
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace kit
