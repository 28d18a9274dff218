// The signed-in user's folders and files: per-user paths, unique time names, JPEG
// saving, the reduced picture, sizes, clearing, hostile names and the pickers.
#include "store/LocalImageHelper.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "kit/image/Bitmap.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/Images.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "store/SafeFileName.h"
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

// The picture is one opaque colour throughout. The tests using it look at size, format and file
// names, not at pixels.
kit::ImagePtr pictureOf(int width, int height) {
  return kit::image::makeImage(kit::Bitmap::filled(width, height, {200, 40, 40, 255}));
}

// Binary mode keeps the bytes as they are, so lengths and contents can be compared exactly. A file
// that cannot be opened reads as an empty string, not as an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces an existing file. The stream closes when the function returns, so the bytes are written
// out before the next call under test reads them. The folder must exist already: nothing here
// creates it or reports a failure.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Each test starts with user 4711 signed in and that user's folders on disk. PickerTest builds on
// the same state.
class LocalImageHelperTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Signing in comes first because the folder paths contain the user id. Folders made before it
    // would not be those of 4711.
    signIn("4711");
    LocalImageHelper::createUploadFileInDocument();
  }
  static std::string documents() { return kit::paths::documents(); }
};

TEST_F(LocalImageHelperTest, FoldersBelongToTheSignedInUser) {
  EXPECT_EQ(LocalImageHelper::getStoredFilePath(true), documents() + "/uploadFile/4711/picture");
  EXPECT_EQ(LocalImageHelper::getStoredFilePath(false), documents() + "/uploadFile/4711/audio");
  EXPECT_TRUE(fs::is_directory(LocalImageHelper::getStoredFilePath(true)));
  EXPECT_TRUE(fs::is_directory(LocalImageHelper::getStoredFilePath(false)));
  struct stat info {};
  ASSERT_EQ(::stat((documents() + "/uploadFile/4711").c_str(), &info), 0);
  // The mask drops the file type bits that stat also reports and leaves the permissions: 0700 lets
  // only the owner list or enter the folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  EXPECT_EQ(LocalImageHelper::getFinalPath("a.png", true), documents() + "/uploadFile/4711/picture/a.png");
  EXPECT_EQ(LocalImageHelper::getFinalPath("v", false), documents() + "/uploadFile/4711/audio/v");
  EXPECT_EQ(LocalImageHelper::getPathWithAudioUrl("v1"), documents() + "/uploadFile/4711/audio/v1.spx");

  // Another account gets its own folders.
  signIn("99");
  // The path follows the signed-in account at each call, but the folders on disk have to be made
  // again for the new account.
  LocalImageHelper::createUploadFileInDocument();
  EXPECT_EQ(LocalImageHelper::getStoredFilePath(false), documents() + "/uploadFile/99/audio");
  EXPECT_TRUE(fs::is_directory(LocalImageHelper::getStoredFilePath(false)));
}

TEST_F(LocalImageHelperTest, NamesFromOutsideStayInsideTheirFolder) {
  const std::string folder = LocalImageHelper::getStoredFilePath(false);
  struct Case {
    std::string name;
    std::string component;
  };
  // Slashes, backslashes, NUL and line breaks each become "_", while dots inside a longer name
  // stay. The first name has four slashes and so gets four underscores. A name that is only "." or
  // ".." gets a "_" in front, because the file system would read it as a folder, and an empty name
  // becomes "_". Chinese text and spaces pass unchanged. The NUL case gives its length, 3 + 1 + 4
  // = 8, since a plain literal would end at the NUL.
  const Case cases[] = {
      {"../../../etc/passwd", ".._.._.._etc_passwd"},
      {"..", "_.."},
      {".", "_."},
      {"", "_"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {std::string("nul\0byte", 8), "nul_byte"},
      {"line\nbreak", "line_break"},
      {"语音 1", "语音 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalImageHelper::getFinalPath(c.name, false), folder + "/" + c.component) << c.name;
    // The suffix is added after the name has been made into one component, so the same replacement
    // holds for both path builders.
    EXPECT_EQ(LocalImageHelper::getPathWithAudioUrl(c.name), folder + "/" + c.component + ".spx") << c.name;
  }
  // A very long name is cut on a character boundary, short enough for the file system.
  std::string longName;
  // The character takes three bytes in UTF-8, so the name is 450 bytes long, more than the 255
  // that common file systems allow for one component.
  for (int i = 0; i < 150; ++i) longName += "声";
  std::string cut = files::safePathComponent(longName);
  EXPECT_LE(cut.size(), files::kMaxComponentBytes);
  // A remainder of 0 shows that no three-byte character was split. A cut in the middle of one
  // would leave 1 or 2 stray bytes.
  EXPECT_EQ(cut.size() % 3, 0u);
  // Really writing the file shows that the cut name still fits once ".spx" has been added.
  EXPECT_TRUE(LocalImageHelper::saveAudioFileWithFileData("x", LocalImageHelper::getPathWithAudioUrl(longName)));
}

// The loop makes 400 names far faster than one per millisecond, so the time alone cannot tell them
// apart.
TEST_F(LocalImageHelperTest, TimeNamesAreUniqueEvenWithinOneMillisecond) {
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    // insert reports false for a name already in the set. Pictures and audio share one set, so a
    // picture name may not equal an audio name either.
    ASSERT_TRUE(names.insert(LocalImageHelper::getPicNameFromCurrentTime()).second);
    ASSERT_TRUE(names.insert(LocalImageHelper::getAudioNameFromCurrentTime()).second);
  }
  std::string picture = LocalImageHelper::getPicNameFromCurrentTime();
  // "yyyy-MM-dd HH:mm:ss:SSS", maybe "_n", then ".png".
  EXPECT_TRUE(picture.ends_with(".png"));
  // The time takes 23 characters and ".png" four, which makes 27; a "_n" only adds to that. The
  // check must stop the test on failure because fixed positions are read next.
  ASSERT_GE(picture.size(), 27u);
  EXPECT_EQ(picture[4], '-');
  EXPECT_EQ(picture[10], ' ');
  // Position 19 is the colon between seconds and milliseconds: 10 characters of date, a space,
  // then 8 of time.
  EXPECT_EQ(picture[19], ':');

  // Two pictures saved back to back never replace each other.
  auto first = LocalImageHelper::saveImage(pictureOf(4, 4));
  auto second = LocalImageHelper::saveImage(pictureOf(4, 4));
  ASSERT_TRUE(first && second);
  // saveImage returns the bare file name. getFinalPath turns it into a path for the signed-in
  // user, as the next checks do.
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(fs::exists(LocalImageHelper::getFinalPath(*first, true)));
  EXPECT_TRUE(fs::exists(LocalImageHelper::getFinalPath(*second, true)));
}

TEST_F(LocalImageHelperTest, PicturesAreSavedAsPrivateJpegFiles) {
  std::optional<std::string> name = LocalImageHelper::saveImage(pictureOf(40, 30));
  ASSERT_TRUE(name);
  std::string path = LocalImageHelper::getFinalPath(*name, true);
  std::string bytes = readFile(path);
  // The format is judged from the bytes alone, so the extension of the file name plays no part.
  EXPECT_EQ(kit::image::sniffFormat(bytes), kit::image::Format::JPEG);
  auto info = kit::image::probe(bytes);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 40);
  EXPECT_EQ(info->height, 30);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // 0600 lets only the owner read and write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left beside it.
  int entries = 0;
  // The iterator skips only "." and "..", so a leftover file with a hidden name would be counted
  // too.
  for ([[maybe_unused]] auto& entry : fs::directory_iterator(LocalImageHelper::getStoredFilePath(true))) ++entries;
  EXPECT_EQ(entries, 1);

  // Nothing to save, or a folder that is not there: no name.
  EXPECT_FALSE(LocalImageHelper::saveImage(nullptr));
  std::string error;
  // Saving does not create missing folders. The caller gets false and a text in error.
  EXPECT_FALSE(LocalImageHelper::saveOriginalImage(documents() + "/missing/x.png", pictureOf(2, 2), &error));
  EXPECT_FALSE(error.empty());
  // With the picture folder gone, saveImage fails instead of making it again;
  // createUploadFileInDocument is the call that does that.
  fs::remove_all(LocalImageHelper::getStoredFilePath(true));
  EXPECT_FALSE(LocalImageHelper::saveImage(pictureOf(4, 4)));
}

TEST_F(LocalImageHelperTest, ReducedPicturesFitInOneHundredPoints) {
  struct Case {
    int width, height;
    double expectedWidth, expectedHeight;
  };
  // The longer side is brought down to 100 and the other follows in proportion: 300 x 150 is
  // scaled by 100/300 to 100 x 50, and 80 x 120 by 100/120 to about 66.67 x 100. Pictures already
  // within 100 on both sides are not enlarged, so 90 x 90 stays. 100 and 101 test both sides of
  // the limit.
  const Case cases[] = {
      {300, 150, 100, 50},  {80, 120, 80.0 * 100 / 120, 100}, {90, 90, 90, 90}, {100, 100, 100, 100},
      {101, 101, 100, 100},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file. A picture remembered by its path would come back as 100
    // x 50 in the 80 x 120 case.
    std::string path = documents() + "/p.png";
    auto png = kit::image::pngRepresentation(*pictureOf(c.width, c.height));
    ASSERT_TRUE(png);
    writeFile(path, *png);
    kit::ImagePtr image = LocalImageHelper::getImageWithPath(path);
    ASSERT_TRUE(image) << c.width << "x" << c.height;
    // The tolerance is for results such as 66.666..., which have no exact value.
    EXPECT_NEAR(image->size().width, c.expectedWidth, 0.01) << c.width << "x" << c.height;
    EXPECT_NEAR(image->size().height, c.expectedHeight, 0.01) << c.width << "x" << c.height;
  }
  writeFile(documents() + "/not-a-picture.png", "just text");
  // Bytes that cannot be decoded and a file that is missing both give null.
  EXPECT_EQ(LocalImageHelper::getImageWithPath(documents() + "/not-a-picture.png"), nullptr);
  EXPECT_EQ(LocalImageHelper::getImageWithPath(documents() + "/missing.png"), nullptr);
  EXPECT_EQ(LocalImageHelper::imageWithImageSimple(nullptr, {10, 10}), nullptr);
}

TEST_F(LocalImageHelperTest, AudioFilesSizesDeletingAndClearing) {
  const std::string audio = LocalImageHelper::getPathWithAudioUrl("voice");
  ASSERT_TRUE(LocalImageHelper::saveAudioFileWithFileData(std::string(3000, 'a'), audio));
  EXPECT_EQ(readFile(audio), std::string(3000, 'a'));
  EXPECT_EQ(LocalImageHelper::fileSizeAtPath(audio), 3000);
  // A missing file counts as 0 bytes, the same answer as for an empty one.
  EXPECT_EQ(LocalImageHelper::fileSizeAtPath(audio + ".missing"), 0);
  ASSERT_TRUE(LocalImageHelper::saveAudioFileWithFileData(std::string(1096, 'b'), audio + "2"));
  // The subfolder checks that the folder size includes files further down.
  fs::create_directories(LocalImageHelper::getStoredFilePath(false) + "/sub");
  ASSERT_TRUE(LocalImageHelper::saveAudioFileWithFileData(std::string(24, 'c'),
                                                          LocalImageHelper::getStoredFilePath(false) + "/sub/x"));
  // 3000 + 1096 + 24 = 4120 bytes. The result is in units of 1024 bytes, here about 4.02.
  EXPECT_DOUBLE_EQ(LocalImageHelper::lengthOfSavedPictureFileData(false), 4120.0 / 1024.0);
  EXPECT_DOUBLE_EQ(LocalImageHelper::folderSizeAtPath(documents() + "/nowhere"), 0.0);
  EXPECT_FALSE(LocalImageHelper::saveAudioFileWithFileData("x", documents() + "/nowhere/x.spx"));

  // This file is the one that clearing is expected to leave alone.
  writeFile(LocalImageHelper::getStoredFilePath(true) + "/.DS_Store", "keep");
  ASSERT_TRUE(LocalImageHelper::saveImage(pictureOf(2, 2)));
  LocalImageHelper::clearSavedFile();
  std::vector<std::string> left;
  for (bool isPicture : {true, false}) {
    // The iterator throws when its folder is missing, so this loop also needs both folders to
    // outlive the clearing.
    for (auto& entry : fs::directory_iterator(LocalImageHelper::getStoredFilePath(isPicture))) {
      left.push_back(entry.path().filename().string());
    }
  }
  // The picture, both audio files and the subfolder with its contents are gone.
  EXPECT_EQ(left, std::vector<std::string>{".DS_Store"});

  // Clearing has already removed this file, and deleting a missing file reports false.
  EXPECT_FALSE(LocalImageHelper::deleteCurrentFile(audio));
  ASSERT_TRUE(LocalImageHelper::saveAudioFileWithFileData("x", audio));
  EXPECT_TRUE(LocalImageHelper::deleteCurrentFile(audio));
  EXPECT_FALSE(fs::exists(audio));
}

TEST_F(LocalImageHelperTest, SizeTexts) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  // The unit changes later than at 1024 of the smaller one: K lasts up to 1243135 bytes, and M
  // begins at 1243136, which is 1214 x 1024. Counts are rounded to the nearest whole number:
  // 1243135 / 1024 is 1213.999 and shows as 1214, while 1496735743 bytes are about 1427.4 M and
  // show as 1427.
  const Case cases[] = {{0, "0 B"},       {1023, "1023 B"},       {1024, "1 K"},       {1243135, "1214 K"},
                        {1243136, "1 M"}, {1496735743, "1427 M"}, {1496735744, "1 G"}, {5LL << 30, "5 G"}};
  for (const Case& c : cases) EXPECT_EQ(LocalImageHelper::MSpaceOfByte(c.bytes), c.text) << c.bytes;

  // Disk space shows each count in its own unit.
  EXPECT_EQ(LocalImageHelper::diskSpaceText(1023), std::nullopt);
  EXPECT_EQ(LocalImageHelper::diskSpaceText(1024), "1 K");
  // This text changes unit at exactly 1024 and cuts the fraction off: 1048575 / 1024 is 1023.999
  // and shows as 1023, where MSpaceOfByte would round up.
  EXPECT_EQ(LocalImageHelper::diskSpaceText(1048575), "1023 K");
  EXPECT_EQ(LocalImageHelper::diskSpaceText(500ULL << 20), "500 M");
  EXPECT_EQ(LocalImageHelper::diskSpaceText(1496735744ULL), "1 G");
  // The suffix makes the shift 64 bits wide; 64 << 30 does not fit in an int.
  EXPECT_EQ(LocalImageHelper::diskSpaceText(64ULL << 30), "64 G");
  // The real values depend on the machine, so only their presence is checked.
  EXPECT_TRUE(LocalImageHelper::freeDiskSpaceInGB());
  EXPECT_TRUE(LocalImageHelper::totalDiskSpaceInGB());
}

// The picker calls take one object that both presents the picker and serves as its delegate, so
// the screen needs both bases.
class PickingScreen : public kit::ViewController, public kit::ImagePickerControllerDelegate {};

class PickerTest : public LocalImageHelperTest {
 protected:
  void SetUp() override {
    LocalImageHelperTest::SetUp();
    screen = std::make_shared<PickingScreen>();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
  }
  // The camera override, the visible alerts and the pending transitions are reached through static
  // calls and are not owned by the fixture. They are reset here so that the next test does not
  // start with them.
  void TearDown() override {
    kit::ImagePickerController::setCameraAvailableOverride(std::nullopt);
    kit::AlertView::removeAll();
    kit::ViewController::finishPendingTransitions();
    LocalImageHelperTest::TearDown();
  }
  std::shared_ptr<PickingScreen> screen;
  std::shared_ptr<kit::Window> window;
};

TEST_F(PickerTest, LibraryPickerShowsPicturesWithTheScreenAsDelegate) {
  LocalImageHelper::selectPhotoFromLibray(screen);
  // The cast gives null both when nothing is presented and when it is some other screen, so the
  // next check covers both.
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(screen->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), kit::ImagePickerController::SourceType::PhotoLibrary);
  EXPECT_EQ(picker->mediaTypes(), std::vector<std::string>{kit::kMediaTypeImage});
  EXPECT_TRUE(picker->allowsEditing());
  // The delegate is the second base of PickingScreen, so its address can differ from that of the
  // object; the cast makes the two pointers comparable. The picker holds its delegate weakly,
  // hence the lock.
  EXPECT_EQ(picker->delegate().lock().get(), static_cast<kit::ImagePickerControllerDelegate*>(screen.get()));
}

TEST_F(PickerTest, CameraPickerOrTheNoCameraAlert) {
  // The override makes the outcome independent of the machine the test runs on.
  kit::ImagePickerController::setCameraAvailableOverride(false);
  LocalImageHelper::selectPhotoFromCamera(screen);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  auto alerts = kit::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "提示");
  EXPECT_EQ(alerts[0]->message(), "该设备没有拍照功能");
  ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
  EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "知道了");
  // The first alert has to go, or the later check that no alert is visible would fail because of
  // it.
  kit::AlertView::removeAll();

  kit::ImagePickerController::setCameraAvailableOverride(true);
  LocalImageHelper::selectPhotoFromCamera(screen);
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(screen->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), kit::ImagePickerController::SourceType::Camera);
  // The extra parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(picker->mediaTypes(), (std::vector<std::string>{kit::kMediaTypeImage, kit::kMediaTypeMovie}));
  EXPECT_EQ(picker->videoQuality(), kit::ImagePickerController::QualityType::Low);
  EXPECT_TRUE(picker->allowsEditing());
  EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
  // The first picker must be fully gone before the next call, so that the presented screen
  // examined afterwards is the new picker.
  screen->dismissViewController(false);
  kit::ViewController::finishPendingTransitions();

  // With these two arguments the picker offers still pictures only and no editing; the call
  // without them gave movies and editing as well.
  LocalImageHelper::selectPhotoFromCamera(screen, false, true);
  picker = std::dynamic_pointer_cast<kit::ImagePickerController>(screen->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->mediaTypes(), std::vector<std::string>{kit::kMediaTypeImage});
  EXPECT_FALSE(picker->allowsEditing());
}

}  // namespace
}  // namespace hl
