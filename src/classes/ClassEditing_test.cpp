// The class screens of creating and managing classes without a server: the region
// picker of the choose-school screen, the pictures the create and management
// screens keep, the teacher's class page and its views, and the approval records.
#include <gtest/gtest.h>

#include "attendance/RollCallViewController.h"
#include "chat/SelectContactToChatViewController.h"
#include "classes/ClassCardViewController.h"
#include "classes/ClassCreateViewController.h"
#include "classes/ClassDetailView.h"
#include "classes/ClassListRecords.h"
#include "classes/ClassManagementViewController.h"
#include "classes/ClassNewMsgViewController.h"
#include "classes/CreateOwnChildViewController.h"
#include "classes/SearchSchoolViewController.h"
#include "classes/TeacherClassDetailViewController.h"
#include "kit/image/Images.h"
#include "kit/foundation/Config.h"
#include "kit/image/TestPictures.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/PhotoLibrary.h"
#include "kit/ui/TableView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace hl {
namespace {

// Waits until the screen's requests have ended and no waiting view or tip is shown
// over it (they take the finger).
bool classEditingQuiet(kit::UIDriver& driver) {
  if (!kit::testing::finishRequestsInFlight()) return false;
  return driver.waitFor([&] {
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>())
      if (!hud->isHiding()) return false;
    return true;
  });
}

class ClassEditingTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    kit::KeyWindowTest::SetUp();
    kit::PhotoLibrary::setPictures({kit::image::imageFromData(kit::image::testing::jpegOf(40, 30))});
  }
  void TearDown() override {
    kit::PhotoLibrary::reset();
    kit::KeyWindowTest::TearDown();
  }
};

// A finger on the picker on top: the album's one picture, the camera's shutter once
// the viewfinder shows, or "取消".
bool classEditingPick(kit::UIDriver& driver, kit::ImagePickerController& picker, bool pick) {
  if (!pick) return driver.tapText(kit::ImagePickerController::kCancelTitle);
  if (picker.sourceType() == kit::ImagePickerController::SourceType::Camera) {
    for (int i = 0; i < 40 && !picker.cameraPicture(); ++i) driver.advance(0.1);
    return picker.shutterButton() && driver.tap(picker.shutterButton());
  }
  return driver.tap(driver.findByAccessibilityLabel("photo 1"));
}

// Clears a field as a person does, a character at a time, and types `text` into it.
bool classEditingRetype(kit::UIDriver& driver, const std::shared_ptr<kit::TextField>& field, const std::string& text) {
  if (!driver.typeText(field, "")) return false;
  for (int i = 0; i < 500 && !field->text().empty(); ++i) driver.deleteBackward(field);
  return field->text().empty() && driver.typeText(field, text);
}

TEST_F(ClassEditingTest, ThePickedProvinceRefillsTheCitiesAndNamesTheRegionField) {
  auto chooser = std::make_shared<SearchSchoolViewController>();
  auto navigation = std::make_shared<kit::NavigationController>(chooser);
  navigation->setNavigationBarHidden(true);  // the screen draws its own bar
  window->setRootViewController(navigation);
  kit::UIDriver driver(window);
  driver.settle();
  const auto& provinces = chooser->cityNameArr();
  ASSERT_GE(provinces.size(), 30u);
  auto picker = chooser->regionPickerView();
  ASSERT_EQ(picker->numberOfComponents(), 2);
  EXPECT_EQ(chooser->selectRegionBtn()->text(), provinces.front());
  EXPECT_EQ(chooser->selectRegionBtn()->inputView(), picker);
  // A finger on the region field brings up the wheels.
  ASSERT_TRUE(classEditingQuiet(driver));
  ASSERT_TRUE(driver.tap(chooser->selectRegionBtn()));
  ASSERT_TRUE(chooser->selectRegionBtn()->isFirstResponder());

  struct Case {
    const char* province;
    const char* firstCity;
    const char* firstRegion;
  };
  const Case cases[] = {{"云南", "昆明", "530100"}, {"北京", "北京", "110100"}, {"广东", "广州", "440100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.province);
    const auto at = std::find(provinces.begin(), provinces.end(), c.province);
    ASSERT_NE(at, provinces.end());
    ASSERT_TRUE(driver.pickRow(picker, static_cast<int>(at - provinces.begin()), 0));
    // The field names the province picked, the city column is the province's own.
    EXPECT_EQ(chooser->selectRegionBtn()->text(), c.province);
    const auto cities = chooser->citiesOf(c.province);
    ASSERT_EQ(picker->numberOfRowsInComponent(1), static_cast<int>(cities.size()));
    EXPECT_EQ(picker->titleForRow(0, 1), c.firstCity);
    EXPECT_EQ(chooser->regionsOf(c.province).size(), cities.size());
    EXPECT_EQ(chooser->regionsOf(c.province).front(), c.firstRegion);
  }
  // Every province has one region value per city.
  for (const auto& province : provinces) {
    EXPECT_EQ(chooser->regionsOf(province).size(), chooser->citiesOf(province).size()) << province;
    EXPECT_FALSE(chooser->citiesOf(province).empty()) << province;
  }
}

// A picked picture of 14,400 square pixels or less is kept as picked; a larger one
// is redrawn at 120 × 120. Both screens show and upload what they keep.
// The history opens under the search field while it is edited and closes with the
// editing; an entry picked from it becomes the search text without searching.
TEST_F(ClassEditingTest, TheSchoolSearchHistoryFollowsTheEditingAndAPickedEntryBecomesTheText) {
  auto chooser = std::make_shared<SearchSchoolViewController>();
  auto navigation = std::make_shared<kit::NavigationController>(chooser);
  window->setRootViewController(navigation);
  kit::UIDriver driver;
  driver.settle();
  const auto history = chooser->searchRecordView();
  ASSERT_NE(history, nullptr);
  const kit::Rect field = chooser->searchTextField()->frame();
  EXPECT_EQ(history->frame(), kit::Rect(field.minX(), field.maxY(), field.width(), 0));
  EXPECT_TRUE(history->isHidden());
  EXPECT_EQ(history->backgroundColor(), kit::Color::whiteColor());

  ASSERT_TRUE(driver.typeText(chooser->searchTextField(), "实验"));
  EXPECT_FALSE(history->isHidden());
  EXPECT_EQ(history->frame().height(), 60);
  EXPECT_FALSE(chooser->backgroundBtn()->isHidden());
  ASSERT_TRUE(driver.pressReturn(chooser->searchTextField()));
  driver.advance(0.6);
  EXPECT_TRUE(history->isHidden());
  EXPECT_TRUE(chooser->backgroundBtn()->isHidden());
  EXPECT_EQ(chooser->m_keyValue(), "实验");

  ASSERT_TRUE(driver.typeText(chooser->searchTextField(), "x"));
  history->setDataSource({"示范小学"});
  history->searchRecord()->reloadData();
  driver.settle();
  ASSERT_TRUE(driver.tapRow(history->searchRecord(), kit::IndexPath::forRow(0, 0)));
  driver.advance(0.6);
  EXPECT_EQ(chooser->searchTextField()->text(), "示范小学");
  EXPECT_EQ(chooser->m_keyValue(), "示范小学");
  EXPECT_FALSE(chooser->searchTextField()->isFirstResponder());
  EXPECT_TRUE(history->isHidden());
  EXPECT_TRUE(chooser->backgroundBtn()->isHidden());
  EXPECT_TRUE(chooser->interestClassList().empty());

  // While the field is edited, a tap beside the search controls puts the keyboard down.
  ASSERT_TRUE(driver.typeText(chooser->searchTextField(), ""));
  ASSERT_TRUE(chooser->searchTextField()->isFirstResponder());
  ASSERT_TRUE(driver.tap(chooser->backgroundBtn()));
  driver.advance(0.6);
  EXPECT_FALSE(chooser->searchTextField()->isFirstResponder());
  EXPECT_TRUE(chooser->backgroundBtn()->isHidden());
}

TEST_F(ClassEditingTest, PickedClassPicturesAreKeptOrRedrawn) {
  const struct {
    int width, height;
    kit::Size kept;
  } cases[] = {{100, 100, {100, 100}}, {120, 120, {120, 120}}, {400, 300, {120, 120}}};
  auto create = std::make_shared<ClassCreateViewController>();
  create->view();
  auto management = std::make_shared<ClassManagementViewController>();
  ClassDetailListDTO room;
  room.encodeFromDictionary({{"classroomId", "1"}, {"classroomName", "一年级一班"}, {"description", "示范"}});
  management->setClassDetailListDto(room);
  management->view();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    kit::ImagePickerControllerDelegate::MediaInfo info;
    info.mediaType = kit::kMediaTypeImage;
    info.originalImage = kit::image::imageFromData(kit::image::testing::jpegOf(c.width, c.height));
    auto picker = std::make_shared<kit::ImagePickerController>();
    create->didFinishPickingMediaWithInfo(*picker, info);
    management->didFinishPickingMediaWithInfo(*picker, info);
    ASSERT_NE(create->userImage(), nullptr);
    EXPECT_EQ(create->userImage()->size(), c.kept);
    EXPECT_EQ(create->uploadPic()->image(), create->userImage());
    EXPECT_EQ(management->userImage()->size(), c.kept);
    EXPECT_EQ(management->classHeadImage()->image(), management->userImage());
    for (const auto& bytes : {create->imageData(), management->imageData()}) {
      ASSERT_TRUE(bytes.has_value());
      auto sent = kit::image::imageFromData(*bytes);
      ASSERT_NE(sent, nullptr);
      EXPECT_EQ(sent->size(), c.kept);
    }
  }
}

// Both class-picture screens open the camera as the rear camera taking photos with
// its own controls, and the library each with its own transition (the create screen
// fades it in, management turns it round). However the picker closes, picked or
// cancelled, the status bar turns light on system 7 and later and stays as it was
// before.
TEST_F(ClassEditingTest, TheClassPicturePickersOpenWithTheirTransitionAndCloseToALightStatusBar) {
  using Picker = kit::ImagePickerController;
  using Style = kit::ViewController::ModalTransitionStyle;
  // A new picker starts with other camera settings than the screens', so each one
  // the camera shows is one the screen set.
  Picker::setInitialCameraSettingsOverride(Picker::CameraSettings{.allowsEditing = true,
                                                                  .cameraCaptureMode = Picker::CameraCaptureMode::Video,
                                                                  .cameraDevice = Picker::CameraDevice::Front,
                                                                  .showsCameraControls = false,
                                                                  .navigationBarHidden = true});
  struct ClassPictureReset {
    ~ClassPictureReset() {
      kit::ImagePickerController::setInitialCameraSettingsOverride(std::nullopt);
      kit::Config::shared().set("device.systemVersion", "8.0");
    }
  } reset;
  auto create = std::make_shared<ClassCreateViewController>();
  auto management = std::make_shared<ClassManagementViewController>();
  ClassDetailListDTO room;
  // A card with its description: management asks the server for nothing.
  room.encodeFromDictionary({{"classroomId", "1"}, {"classroomName", "一年级一班"}, {"description", "示范"}});
  management->setClassDetailListDto(room);
  struct PictureScreen {
    const char* name;
    std::shared_ptr<BaseViewController> screen;
    std::function<std::shared_ptr<kit::Button>()> changeImage;
    Style library;
  };
  const PictureScreen screens[] = {{"create", create, [&] { return create->changeImageBtn(); }, Style::CrossDissolve},
                            {"management", management, [&] { return management->changeImageBtn(); },
                             Style::FlipHorizontal}};
  struct Case {
    const char* source;
    bool pick;
    const char* system;
    kit::StatusBarStyle after;
  };
  const Case cases[] = {{"相册", true, "8.0", kit::StatusBarStyle::LightContent},
                        {"相册", false, "7.0", kit::StatusBarStyle::LightContent},
                        {"拍照", true, "8.0", kit::StatusBarStyle::LightContent},
                        {"拍照", false, "8.0", kit::StatusBarStyle::LightContent},
                        {"相册", false, "6.1", kit::StatusBarStyle::Default},
                        {"拍照", true, "6.1", kit::StatusBarStyle::Default}};
  Picker::setCameraAvailableOverride(true);
  struct CameraReset {
    ~CameraReset() { kit::ImagePickerController::setCameraAvailableOverride(std::nullopt); }
  } cameraReset;
  kit::UIDriver driver(window);
  auto& app = kit::Application::shared();
  for (const PictureScreen& s : screens) {
    auto navigation = std::make_shared<kit::NavigationController>(s.screen);
    window->setRootViewController(navigation);
    driver.settle();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + " " + c.source + (c.pick ? " picked on " : " cancelled on ") + c.system);
      kit::Config::shared().set("device.systemVersion", c.system);
      app.setStatusBarStyle(kit::StatusBarStyle::Default);
      ASSERT_TRUE(driver.tap(s.changeImage()));
      ASSERT_TRUE(driver.tapSheetButton(c.source));
      driver.advance(1.0);
      auto picker = std::dynamic_pointer_cast<Picker>(driver.topViewController());
      ASSERT_NE(picker, nullptr);
      if (std::string(c.source) == "拍照") {
        EXPECT_EQ(picker->sourceType(), Picker::SourceType::Camera);
        EXPECT_FALSE(picker->allowsEditing());
        EXPECT_EQ(picker->cameraDevice(), Picker::CameraDevice::Rear);
        EXPECT_EQ(picker->cameraCaptureMode(), Picker::CameraCaptureMode::Photo);
        EXPECT_TRUE(picker->showsCameraControls());
        EXPECT_EQ(picker->mediaTypes(), std::vector<std::string>{kit::kMediaTypeImage});
      } else {
        EXPECT_EQ(picker->sourceType(), Picker::SourceType::PhotoLibrary);
        EXPECT_TRUE(picker->allowsEditing());
        EXPECT_EQ(picker->modalTransitionStyle(), s.library);
      }
      EXPECT_EQ(app.statusBarStyle(), kit::StatusBarStyle::Default);
      ASSERT_TRUE(classEditingPick(driver, *picker, c.pick));
      driver.advance(1.0);
      EXPECT_EQ(app.statusBarStyle(), c.after);
      EXPECT_NE(driver.topViewController(), picker) << "the picker is gone";
    }
  }
}

TEST_F(ClassEditingTest, ClassManagementStartsFromTheClassAndKeepsWhatIsTyped) {
  const struct {
    std::optional<const char*> isAuto;
    const char* state;
  } cases[] = {{"0", "不需要验证"}, {"1", "需要验证"}, {std::nullopt, "需要验证"}};
  for (const auto& c : cases) {
    auto management = std::make_shared<ClassManagementViewController>();
    kit::Json data = {{"classroomId", "7"}, {"classroomName", "二班"}, {"description", ""}};
    if (c.isAuto) data["isAuto"] = *c.isAuto;
    ClassDetailListDTO room;
    room.encodeFromDictionary(data);
    management->setClassDetailListDto(room);
    EXPECT_EQ(management->validationState(), c.state);
    EXPECT_EQ(management->editName(), "二班");
  }
  auto management = std::make_shared<ClassManagementViewController>();
  auto navigation = std::make_shared<kit::NavigationController>(management);
  navigation->setNavigationBarHidden(true);  // the screen draws its own bar
  window->setRootViewController(navigation);
  kit::UIDriver driver(window);
  driver.settle();
  EXPECT_EQ(management->pickerViewDateArr(), (std::vector<std::string>{"需要验证", "不需要验证"}));
  ASSERT_TRUE(classEditingQuiet(driver));
  auto table = management->mGeneralTableView();
  auto nameRow = std::dynamic_pointer_cast<ClassListTableViewCell>(table->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(nameRow);
  auto name = nameRow->cellContentFieldOne();
  ASSERT_TRUE(classEditingRetype(driver, name, "三班"));
  ASSERT_TRUE(driver.tapEmptySpot(management->view()));
  EXPECT_FALSE(name->isFirstResponder());
  EXPECT_EQ(management->editName(), "三班");
  auto approvalRow =
      std::dynamic_pointer_cast<ClassListTableViewCell>(table->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(approvalRow);
  ASSERT_TRUE(driver.tap(approvalRow->cellContentFieldTwo()));
  ASSERT_TRUE(driver.pickRow(approvalRow->validationPickerView(), 1, 0));
  ASSERT_TRUE(driver.tapToolbarItem(approvalRow->textFieldToolBar(), "完成"));
  EXPECT_EQ(management->validationState(), "不需要验证");
  // An empty name is refused before anything is sent.
  ASSERT_TRUE(classEditingRetype(driver, name, ""));
  ASSERT_TRUE(driver.pressReturn(name));
  ASSERT_TRUE(driver.tap(management->rightBtn()));
  auto tips = driver.hudTexts();
  EXPECT_NE(std::find(tips.begin(), tips.end(), ClassManagementViewController::kNoNameTip), tips.end());
  window->setRootViewController(nullptr);
}

// The save buttons of the class card and class management and the school chooser's
// region field sit in the navigation bar, 20 points lower before system 7.
TEST_F(ClassEditingTest, TheClassBarControlsSitLowerBeforeSystem7) {
  struct ClassSaveReset {
    ~ClassSaveReset() { kit::Config::shared().set("device.systemVersion", "8.0"); }
  } reset;
  const struct {
    const char* system;
    double y;
  } cases[] = {{"8.0", 30}, {"7.0", 30}, {"6.1", 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    kit::Config::shared().set("device.systemVersion", c.system);
    auto card = std::make_shared<ClassCardViewController>();
    card->view();
    auto management = std::make_shared<ClassManagementViewController>();
    management->view();
    for (const auto& button : {card->rightBtn(), management->rightBtn()}) {
      EXPECT_EQ(button->frame(), kit::Rect(320 - 62, c.y, 43, 22.5));
      EXPECT_EQ(button->title(), "保存");
    }
    auto chooser = std::make_shared<SearchSchoolViewController>();
    chooser->view();
    EXPECT_EQ(chooser->selectRegionBtn()->frame(), kit::Rect(320 - 62, c.y, 43, 22.5));
  }
}

// The visit card ends editing on a tap anywhere, on a row as well, and what the finger
// touched still gets the touch: the row is selected, another field takes the focus.
TEST_F(ClassEditingTest, TheVisitCardEndsEditingOnATapAnywhereWithoutTakingTheRowsTouch) {
  enum class Touch { Row, EmptySpot, TheFieldAgain };
  for (const Touch touch : {Touch::Row, Touch::EmptySpot, Touch::TheFieldAgain}) {
    SCOPED_TRACE(static_cast<int>(touch));
    auto card = std::make_shared<ClassCardViewController>();
    card->userName = "王老师";
    card->userID = "1001";
    card->userNickName = "王";
    auto navigation = std::make_shared<kit::NavigationController>(card);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    kit::UIDriver driver(window);
    driver.settle();
    auto table = card->mGeneralTableView();
    auto nickname =
        std::dynamic_pointer_cast<ClassListTableViewCell>(table->cellForRowAtIndexPath(kit::IndexPath::forRow(2, 0)));
    ASSERT_NE(nickname, nullptr);
    auto field = nickname->cellContentFieldOne();
    ASSERT_TRUE(driver.typeText(field, ""));
    for (int i = 0; i < 20 && !field->text().empty(); ++i) driver.deleteBackward(field);
    ASSERT_EQ(field->text(), "");
    ASSERT_TRUE(driver.typeText(field, "小王"));
    ASSERT_TRUE(field->isFirstResponder());
    switch (touch) {
      case Touch::Row:
        ASSERT_TRUE(driver.tapRow(table, kit::IndexPath::forRow(0, 0)));
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<kit::IndexPath>{kit::IndexPath::forRow(0, 0)});
        break;
      case Touch::EmptySpot:
        ASSERT_TRUE(driver.tapEmptySpot(card->view()));
        EXPECT_FALSE(field->isFirstResponder());
        break;
      case Touch::TheFieldAgain:
        // The field is a control: the screen's tap leaves it its touch. Return closes it.
        ASSERT_TRUE(driver.tapEmptySpot(card->view()));
        ASSERT_FALSE(field->isFirstResponder());
        ASSERT_TRUE(driver.tap(field));
        EXPECT_TRUE(field->isFirstResponder());
        ASSERT_TRUE(driver.pressReturn(field));
        EXPECT_FALSE(field->isFirstResponder());
        break;
    }
    EXPECT_FALSE(kit::Keyboard::isVisible());
    EXPECT_EQ(card->editName(), "小王");
  }
}

// The student form rises 80 points in the keyboard's 0.3 seconds when the name is
// edited and comes down with the keyboard when the background is touched; its
// picture picker closes to a light status bar.
TEST_F(ClassEditingTest, TheStudentFormRisesWithTheKeyboardAndItsPickerClosesToALightBar) {
  auto form = std::make_shared<CreateOwnChildViewController>();
  auto navigation = std::make_shared<kit::NavigationController>(form);
  window->setRootViewController(navigation);
  kit::UIDriver driver(window);
  driver.settle();
  ASSERT_NE(form->m_bgView, nullptr);
  const double rest = form->m_bgView->frame().y();
  ASSERT_GT(rest, 0);
  kit::View::resetAnimations();
  ASSERT_TRUE(driver.tap(form->childName()));
  EXPECT_TRUE(form->childName()->isFirstResponder());
  EXPECT_EQ(kit::View::runningAnimations(), 1);
  EXPECT_EQ(form->m_bgView->frame().y(), rest - 80);
  driver.advance(0.3);
  EXPECT_EQ(kit::View::runningAnimations(), 0);
  // A second tap on the field does not lift it again.
  ASSERT_TRUE(driver.tap(form->childName()));
  EXPECT_EQ(form->m_bgView->frame().y(), rest - 80);
  // A touch on the background between the form and the keys.
  ASSERT_TRUE(driver.tapAt(form->view(), kit::Point{300, 300}));
  EXPECT_FALSE(form->childName()->isFirstResponder());
  EXPECT_EQ(form->m_bgView->frame().y(), rest);
  driver.advance(0.3);

  auto& app = kit::Application::shared();
  for (const bool pick : {true, false}) {
    SCOPED_TRACE(pick ? "picked" : "cancelled");
    app.setStatusBarStyle(kit::StatusBarStyle::Default);
    ASSERT_TRUE(driver.tap(form->pictureBtn()));
    ASSERT_TRUE(driver.tapSheetButton("图库"));
    driver.advance(1.0);
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(classEditingPick(driver, *picker, pick));
    driver.advance(1.0);
    EXPECT_EQ(app.statusBarStyle(), kit::StatusBarStyle::LightContent);
    EXPECT_NE(driver.topViewController(), picker) << "the picker is gone";
  }
}

TEST(ClassApprovalRecords, EveryFieldIsFilledAndMissingValuesAreEmpty) {
  AllClassWaitAuditListDTO full;
  full.encodeFromDictionary({{"applyReason", "我是家长"},
                             {"picture", "/a.png"},
                             {"type", 3},
                             {"userId", "1002"},
                             {"userName", "李明家长"},
                             {"classroomId", "1"},
                             {"classroomName", "一年级一班"}});
  EXPECT_EQ(full.applyReason, "我是家长");
  EXPECT_EQ(full.waitAuditPersonImage, "/a.png");
  EXPECT_EQ(full.waitAuditPersonType, "3");
  EXPECT_EQ(full.waitAuditPersonUesrId, "1002");
  EXPECT_EQ(full.waitAuditPersonUserName, "李明家长");
  EXPECT_EQ(full.classroomId, "1");
  EXPECT_EQ(full.classroomName, "一年级一班");
  for (const kit::Json& row : {kit::Json{{"userName", nullptr}}, kit::Json::array(), kit::Json()}) {
    AllClassWaitAuditListDTO empty;
    empty.encodeFromDictionary(row);
    EXPECT_EQ(empty.waitAuditPersonUserName, "");
    EXPECT_EQ(empty.classroomName, "");
    EXPECT_EQ(empty.applyReason, "");
  }
}

ADTIMGroup classEditingGroup() {
  ADTIMGroup group;
  group.m_strGroupId = "12";
  group.m_strGroupName = "一年级一班";
  group.m_strClassDesc = "(null)";
  return group;
}

// The content view follows the screen: on a 480-point screen the gaps above the
// description, the page control and the evaluations shrink; the evaluations reach
// the screen's foot. The dots take their colours from system 6 on.
TEST_F(ClassEditingTest, TheClassContentViewFollowsTheScreenHeightAndSystem) {
  struct ClassContentReset {
    ~ClassContentReset() {
      kit::Config::shared().set("device.screenHeight", 568);
      kit::Config::shared().set("device.systemVersion", "8.0");
    }
  } reset;
  const struct {
    int height;
    const char* system;
    double descGap, pageGap, evaluationGap;
    bool tinted;
  } cases[] = {{480, "8.0", 0, 5, 5, true}, {568, "8.0", 20, 20, 30, true}, {667, "8.0", 20, 20, 30, true},
               {568, "5.1", 20, 20, 30, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " " + c.system);
    kit::Config::shared().set("device.screenHeight", c.height);
    kit::Config::shared().set("device.systemVersion", c.system);
    auto view = ClassDetailView::initWithFrame(kit::Rect(0, 64, 320, c.height - 64), classEditingGroup());
    const kit::Rect desc = view->descLabel()->frame();
    EXPECT_EQ(desc.y(), 134 + c.descGap);
    const kit::Rect page = view->m_page()->frame();
    EXPECT_EQ(page, kit::Rect(0, desc.maxY() + c.pageGap, 320, 18));
    const kit::Rect evaluations = view->m_evaAllView()->frame();
    EXPECT_EQ(evaluations.y(), page.maxY() + c.evaluationGap);
    EXPECT_EQ(evaluations.height(), c.height - page.maxY() - 20);
    EXPECT_EQ(view->m_page()->currentPageIndicatorTintColor() == kit::Color::white(1.0 / 3.0), c.tinted);
    EXPECT_EQ(view->m_page()->pageIndicatorTintColor() == kit::Color::whiteColor(), c.tinted);
  }
}

TEST_F(ClassEditingTest, TheTeachersClassPageShowsTheClassAndNoTitleButtons) {
  auto page = std::make_shared<TeacherClassDetailViewController>(classEditingGroup());
  auto navigation = std::make_shared<kit::NavigationController>(page);
  window->setRootViewController(navigation);
  kit::UIDriver driver(window);
  driver.settle();
  ASSERT_NE(page->contentView(), nullptr);
  EXPECT_EQ(page->contentView()->nameLabel()->text(), "一年级一班");
  EXPECT_EQ(page->contentView()->numberLabel()->text(), "班号:12");
  EXPECT_EQ(page->contentView()->descLabel()->text(), "");
  EXPECT_EQ(page->contentView()->m_page()->numberOfPages(), 4);

  // The screens the page opens by a button's title have no control on the page: a
  // finger finds none of the titles and the page stays.
  for (const char* title : {"对话家长", "评点表现", "点名学生", "班级信息"}) {
    SCOPED_TRACE(title);
    EXPECT_FALSE(driver.tapText(title));
    driver.settle();
    EXPECT_EQ(navigation->topViewController(), page);
  }
}

TEST(TeacherClassRollCall, MembersAreCutIntoPagesOfFiveWithTheirPlaces) {
  const struct {
    std::size_t members;
    std::vector<std::vector<int>> places;
  } cases[] = {
      {0, {}},
      {5, {{0, 1, 2, 3, 4}}},
      {12, {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 1}}},
  };
  for (const auto& c : cases) {
    std::vector<ADTIMContacter> members(c.members);
    for (std::size_t i = 0; i < members.size(); ++i) members[i].m_strChildId = std::to_string(i);
    const auto pages = TeacherClassDetailViewController::rollCallPages(members);
    std::vector<std::vector<int>> places;
    std::size_t next = 0;
    for (const auto& page : pages) {
      auto& row = places.emplace_back();
      for (const auto& member : page) {
        row.push_back(member.m_index);
        EXPECT_EQ(member.m_strChildId, std::to_string(next++));
      }
    }
    EXPECT_EQ(places, c.places) << c.members;
  }
}

class ClassSwitchHost : public ClassDetailSwitchViewDelegate, public TableViewHeadViewDeleagte {
 public:
  std::vector<int> selected;
  int headTaps = 0;
  void OnSelectDetail(int which) override { selected.push_back(which); }
  void backgroundBtnActionDelegate(kit::Button&) override { ++headTaps; }
};

TEST_F(ClassEditingTest, TheSwitchTellsEachNewTabAndTheHeaderLaysOutItsModel) {
  auto host = std::make_shared<ClassSwitchHost>();
  kit::UIDriver driver;
  for (int unread : {0, 3}) {
    // Put on screen, the switch shows its tabs at the next layout pass: its owner
    // need not draw it.
    auto tabs = std::make_shared<ClassDetailSwitchView>(kit::Rect(0, 100, 320, 50), unread, classEditingGroup());
    tabs->m_delegate = host;
    window->addSubview(tabs);
    driver.advance(0.1);
    ASSERT_NE(tabs->performBtn(), nullptr);
    EXPECT_EQ(tabs->performBtn()->superview().get(), tabs.get());
    EXPECT_NE(driver.findByText("表现"), nullptr);
    EXPECT_NE(driver.findByText("对话"), nullptr);
    EXPECT_EQ(tabs->performBtn()->isSelected(), unread == 0);
    EXPECT_EQ(tabs->chatBtn()->isSelected(), unread != 0);
    EXPECT_EQ(tabs->performBtn()->frame(), (kit::Rect{0, 0, 160, 50}));
    EXPECT_EQ(tabs->chatBtn()->frame(), (kit::Rect{160, 0, 160, 50}));
    tabs->removeFromSuperview();
  }
  auto tabs = std::make_shared<ClassDetailSwitchView>(kit::Rect(0, 100, 320, 50), 0, classEditingGroup());
  tabs->m_delegate = host;
  window->addSubview(tabs);
  driver.advance(0.1);
  host->selected.clear();
  ASSERT_TRUE(driver.tap(tabs->chatBtn()));
  ASSERT_TRUE(driver.tap(tabs->chatBtn()));  // the same tab again: nothing
  // A later layout pass keeps the tab chosen.
  tabs->setNeedsLayout();
  driver.advance(0.1);
  EXPECT_TRUE(tabs->chatBtn()->isSelected());
  ASSERT_TRUE(driver.tap(tabs->performBtn()));
  EXPECT_EQ(host->selected, (std::vector<int>{0, 1}));
  EXPECT_TRUE(tabs->performBtn()->isSelected());
  EXPECT_FALSE(tabs->chatBtn()->isSelected());
  tabs->updateBtnState();
  EXPECT_TRUE(tabs->chatBtn()->isSelected());
  EXPECT_EQ(tabs->m_rightLab()->textColor(), kit::Color::black());

  auto head = std::make_shared<TableViewHeadView>(kit::Rect(0, 0, 320, 70));
  head->delegate = host;
  head->creatHeadView({"新成员", "有人申请加入班级", "ClassAddNewmenber"});
  EXPECT_EQ(head->backgroundBtn()->frame(), (kit::Rect{0, 0, 320, 70}));
  EXPECT_EQ(head->contentImage()->frame(), (kit::Rect{20, 10, 50, 50}));
  EXPECT_EQ(head->tittleLabel()->frame(), (kit::Rect{80, 10, 230, 25}));
  EXPECT_EQ(head->contentLabel()->frame(), (kit::Rect{80, 35, 230, 25}));
  EXPECT_EQ(head->tittleLabel()->text(), "新成员");
  window->addSubview(head);
  driver.settle();
  ASSERT_TRUE(driver.tap(head->backgroundBtn()));
  EXPECT_EQ(host->headTaps, 1);
}

}  // namespace
}  // namespace hl
