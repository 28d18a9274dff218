// Every picture a screen asks for by name is in the resources: the picture loader
// records every name it is asked for while a first launch shows the guide, a teacher
// and a parent sign in against the stand-in platform, visit every tab, open every row
// of the side menu and its header's profile, the settings with their feedback and
// about pages, and every screen of the developer menu, opened as the menu opens it;
// every recorded name that no file provides fails the test, all of them named. (The
// scripted walks of scripts/ are checked the same way by tests/demo_script, from the
// app's log.) The developer menu's list itself is checked too: every name it shows
// makes a screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

#include "DeveloperScreens.h"
#include "account/LoginViewController.h"
#include "account/PasswordSetViewController.h"
#include "app/AppLaunchTestSupport.h"
#include "app/AboutMeViewController.h"
#include "app/AppDelegate.h"
#include "app/FeedbackViewController.h"
#include "app/MainTabBarViewController.h"
#include "app/SettingViewController.h"
#include "app/SideslipViewController.h"
#include "app/StartAnimationView.h"
#include "app/VORDataTool.h"
#include "app/ZQNavigationController.h"
#include "chat/IMServerManager.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/AnalyticsService.h"
#include "kit/services/PushService.h"
#include "kit/services/ServiceJournal.h"
#include "kit/services/ShareService.h"
#include "kit/sim/ScreenRegistry.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageRequests.h"
#include "kit/ui/MissingImages.h"
#include "kit/ui/Window.h"
#include "platform/HttpConnctionManager.h"
#include "standin/LoginAccounts.h"
#include "standin/Platform.h"
#include "store/SqliteDataManager.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl {
namespace {

namespace accounts = standin::accounts;

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

class PicturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin::testPlatform();
    HttpConnctionManager::sharedInstance();
  }

  void SetUp() override {
    m_previousHome = kit::paths::home();
    m_home = (std::filesystem::temp_directory_path() / "hl-pictures-XXXXXX").string();
    ASSERT_NE(mkdtemp(m_home.data()), nullptr);
    kit::paths::setHome(m_home);
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
    standin::testPlatform().reset();
    SqliteDataManager::resetSharedInstance();
    resetServices();
    kit::sim::ScreenRegistry::shared().clear();
    registerDeveloperScreens();
    kit::missingImages::clear();
    kit::imageRequests::start();
  }

  void TearDown() override {
    kit::imageRequests::stop();
    resetServices();
    kit::sim::ScreenRegistry::shared().clear();
    standin::testPlatform().releaseAllHeld();
    kit::RunLoop::main().reset();
    SqliteDataManager::resetSharedInstance();
    kit::paths::setHome(m_previousHome);
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
    VORDataTool::sharedVORDataTool().reloadPushList();
  }

  static void resetServices() { hl::testing::resetAppServices(); }

  std::shared_ptr<ZQNavigationController> navigation() const { return hl::testing::launchedNavigation(*m_delegate); }
  std::shared_ptr<LoginViewController> loginScreen() const { return hl::testing::launchedLoginScreen(*m_delegate); }
  std::shared_ptr<SideslipViewController> frame() const { return hl::testing::launchedFrame(*m_delegate); }
  std::shared_ptr<MainTabBarViewController> tabs() const { return hl::testing::launchedTabs(*m_delegate); }

  bool waitFor(const std::function<bool()>& condition) { return m_driver.waitFor(condition); }

  // Lets a screen load, appear, hear its first answers and run its first timers (a
  // waiting view hiding, a page turning) and what they ask.
  void linger() {
    m_driver.settle();
    hl::testing::waitForAppIdle(m_driver);
    m_driver.advance(1.5);
    hl::testing::waitForAppIdle(m_driver);
  }

  // A first launch (the guide shows), then a sign-in with the role.
  void firstLaunchAndSignIn(const std::string& account, bool teacher) {
    m_delegate = startApplication(kit::Json::object());
    kit::RunLoop::main().drain();
    m_driver.settle();
    auto login = loginScreen();
    ASSERT_TRUE(login->animationView() && !login->animationView()->isHidden());
    // Page to the end of the guide, then its last page closes it.
    auto guide = login->animationView();
    for (std::size_t page = 1; page < guide->teacherImageArr.size(); ++page) {
      ASSERT_TRUE(m_driver.drag(guide->startAnimationScrollView(), {-guide->frame().width(), 0}));
    }
    ASSERT_TRUE(m_driver.tap(login->animationView()->startAnimationBtn()));
    ASSERT_TRUE(login->animationView()->isHidden());
    m_driver.settle();

    auto role = teacher ? login->teacherLoginSelectBtn() : login->parentLoginSelectBtn();
    if (!role->isSelected()) {
      ASSERT_TRUE(m_driver.tap(role));
    }
    ASSERT_TRUE(m_driver.typeText(login->m_nameInput(), account));
    ASSERT_TRUE(m_driver.typeText(login->m_classIdInput(), accounts::kPassword));
    ASSERT_TRUE(m_driver.tapEmptySpot(login->view()));
    ASSERT_TRUE(m_driver.tap(login->loginBtn()));
    ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible() && tabs() && tabs()->isVisible(); }));
    linger();
  }

  // Shows `screen` on the frame's stack, lets it settle and goes back.
  void visit(const std::shared_ptr<kit::ViewController>& screen) {
    auto stack = navigation();
    stack->pushViewController(screen, false);
    linger();
    stack->popViewController(false);
    kit::AlertView::removeAll();
    m_driver.settle();
  }

  // Every tab, the side menu's rows and header, the settings and their pages, every
  // developer screen.
  void visitEverything() {
    auto bar = tabs();
    for (int index = 0; index < static_cast<int>(bar->viewControllers().size()); ++index) {
      bar->setSelectedIndex(index);
      linger();
    }
    visitSideMenu();
    visit(std::make_shared<SettingViewController>());
    visit(std::make_shared<FeedbackViewController>());
    visit(std::make_shared<AboutMeViewController>());
    visitDeveloperScreens();
  }

  // Opens the side menu, taps each of its rows and then its header's name as a person
  // would, lets each screen they open load, and comes back to the menu each time.
  void visitSideMenu() {
    auto container = frame();
    ASSERT_TRUE(container);
    auto openMenu = [&] {
      container->showLeftView();
      linger();
    };
    auto backToMenu = [&](const std::string& what) {
      EXPECT_NE(navigation()->topViewController(), container) << what << " opens a screen";
      // The recommendation's share menu opens by itself: a person closes it first.
      if (!m_driver.actionSheets().empty()) {
        EXPECT_TRUE(m_driver.tapSheetButton("取消")) << what;
      }
      navigation()->popToViewController(container, false);
      kit::AlertView::removeAll();
      m_driver.settle();
      ASSERT_EQ(navigation()->topViewController(), container) << "back from " << what;
      if (!container->isMenuOpen()) openMenu();
    };
    openMenu();
    auto menu = container->leftView;
    ASSERT_TRUE(menu && menu->tableView);
    const int rows = menu->tableView->numberOfRowsInSection(0);
    EXPECT_EQ(rows, 4);
    for (int row = 0; row < rows; ++row) {
      SCOPED_TRACE("side menu row " + std::to_string(row));
      ASSERT_TRUE(m_driver.tapRow(menu->tableView, kit::IndexPath::forRow(row, 0)));
      linger();
      backToMenu("row " + std::to_string(row));
    }
    ASSERT_TRUE(menu->headerName());
    ASSERT_TRUE(m_driver.tapAt(menu->headerName()));
    linger();
    backToMenu("the header");
    container->showMainView();
    linger();
  }

  // Opens every screen of the developer menu as its rows do, lets it load and closes it.
  void visitDeveloperScreens() {
    auto window = m_delegate->window();
    for (const auto& name : kit::sim::ScreenRegistry::shared().names()) {
      SCOPED_TRACE(name);
      auto below = window->topViewController();
      ASSERT_TRUE(kit::sim::ScreenRegistry::shared().open(name)) << name;
      // The class code page opened with no class says so and leaves by itself, as it
      // does where the app pushes it; every other screen stays until it is closed.
      if (name != "QRCodeViewController") {
        ASSERT_NE(below->presentedViewController(), nullptr) << name;
      }
      linger();
      if (below->presentedViewController()) below->dismissViewController(false);
      kit::AlertView::removeAll();
      m_driver.settle();
      ASSERT_EQ(window->topViewController(), below) << name;
    }
  }

  // Fails naming every picture asked for since the test began that no file provides;
  // the names asked for are handed back.
  std::vector<std::string> expectEveryRequestedPictureHasAFile() {
    std::vector<std::string> asked;
    std::vector<std::string> missing;
    for (const auto& request : kit::imageRequests::stop()) {
      asked.push_back(request.name);
      if (!request.found) missing.push_back(request.name);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " pictures no file provides: " << joined(missing);
    return asked;
  }

  // The pictures that once drew as grey panels unseen: the class feed's no-class
  // picture and the address book's class and friend switches, each asked for.
  static void expectThePicturesOnceMissedWereAsked(const std::vector<std::string>& asked) {
    for (const char* name : {"classroom_plus_ none_data_image.png", "navigationBG_left_image",
                             "navigationBG_left_image_press", "navigationBG_right_image",
                             "navigationBG_right_image_press"}) {
      EXPECT_NE(std::find(asked.begin(), asked.end(), name), asked.end()) << name << " was never asked for";
    }
  }

  std::string m_previousHome;
  std::string m_home;
  std::shared_ptr<AppDelegate> m_delegate;
  kit::UIDriver m_driver;
};

TEST_F(PicturesTest, EveryPictureATeacherMeetsIsInTheResources) {
  firstLaunchAndSignIn(accounts::kTeacherAccount, true);
  visitEverything();
  expectThePicturesOnceMissedWereAsked(expectEveryRequestedPictureHasAFile());
}

TEST_F(PicturesTest, EveryPictureAParentMeetsIsInTheResources) {
  firstLaunchAndSignIn(accounts::kParentAccount, false);
  visitEverything();
  expectThePicturesOnceMissedWereAsked(expectEveryRequestedPictureHasAFile());
}

// The menu lists every screen it was given, each of which it can make.
TEST_F(PicturesTest, EveryDeveloperScreenCanBeMade) {
  const auto names = kit::sim::ScreenRegistry::shared().names();
  for (const char* name : {"ActivityWebViewController", "ChatMainViewController", "ShareToClassZoneViewController",
                           "SidesViewWebViewController", "VerifyCodeViewController", "WebViewViewController"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  for (const auto& name : names) EXPECT_NE(kit::sim::ScreenRegistry::shared().make(name), nullptr) << name;
}

// A picture asked for with ".jpg" is a JPEG file, whatever finds it.
TEST(PictureFiles, EveryJpegNameIsAJpegFile) {
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kit::paths::join(kit::paths::resources(), "images"))) {
    if (entry.path().extension() != ".jpg") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    char magic[3] = {};
    in.read(magic, 3);
    EXPECT_EQ(std::string(magic, 3), "\xFF\xD8\xFF") << entry.path().filename();
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// --- Every picture name in the sources ------------------------------------------------------

// The text of a source file without its comments (string literals kept whole), so that a
// name in a comment is not taken for one the code asks for.
std::string picturesSourceWithoutComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const std::size_t start = i;
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\') ++i;
      }
      out.append(text, start, i - start + 1);
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> picturesLiteralsIn(const std::string& text) {
  static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) out.push_back((*it)[1]);
  return out;
}

// The picture names the sources of src/ and kit/ ask for: every literal handed to
// Image::named (both sides of a choice included), and the values of constants named for
// a picture (kPlayMark, kDefaultAvatar, kStateRowUsedMarks...). A name made at run time
// ("record_animate_" + level, base + "@2x.jpg") is reported by its literal part, as a
// pattern.
struct PictureNamesInSources {
  std::map<std::string, std::string> names;     // name → first file that asks for it
  std::map<std::string, std::string> patterns;  // literal part → first file
};

PictureNamesInSources pictureNamesInSources(const std::filesystem::path& root) {
  static const std::regex constant(
      R"re((?:constexpr|const)[^;={}]*?\bk\w*(?:Image|Picture|Mark|Avatar|Icon)\w*\s*(?:\[\])?\s*=\s*(\{[^;]*?\}|"[^"]*"))re");
  static const std::regex pictureLike(R"re([A-Za-z0-9_ .@-]+)re");
  PictureNamesInSources found;
  for (const char* folder : {"src", "kit"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::string file = entry.path().filename().string();
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") || file.ends_with("_test.cpp")) continue;
      std::ifstream in(entry.path());
      std::stringstream raw;
      raw << in.rdbuf();
      const std::string text = picturesSourceWithoutComments(raw.str());
      const std::string where = std::filesystem::relative(entry.path(), root).string();
      constexpr std::string_view kCall = "Image::named(";
      for (std::size_t at = text.find(kCall); at != std::string::npos; at = text.find(kCall, at + 1)) {
        // The call's argument, up to its closing parenthesis.
        const std::size_t open = at + kCall.size();
        std::size_t end = open;
        for (int depth = 1; end < text.size() && depth > 0; ++end) {
          if (text[end] == '"') end = text.find('"', end + 1);
          if (end == std::string::npos) break;
          depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
        }
        if (end == std::string::npos) break;
        const std::string argument = text.substr(open, end - open - 1);
        const std::vector<std::string> literals = picturesLiteralsIn(argument);
        if (literals.empty()) continue;  // a name held in a variable
        if (argument.find('+') != std::string::npos) {
          found.patterns.emplace(literals.front(), where);
        } else {
          for (const auto& name : literals) found.names.emplace(name, where);
        }
      }
      for (std::sregex_iterator it(text.begin(), text.end(), constant), stop; it != stop; ++it) {
        for (const auto& name : picturesLiteralsIn((*it)[1])) {
          if (std::regex_match(name, pictureLike) && name.find("://") == std::string::npos) {
            found.names.emplace(name, where);
          }
        }
      }
    }
  }
  return found;
}

// No screen can ask for a picture by a literal name that no file provides: the list of
// pictures cannot grow behind the drawings' back.
TEST(PictureFiles, EveryPictureNameInTheSourcesHasAFile) {
  // Constants named like pictures that hold something else (keys, types, notices).
  const std::set<std::string> notPictures = {"AVCaptureSessionPresetPhoto", "KEY_ACCOUNT_AVATAR_", "LoadingImageInLogin",
                                             "RichTextImage", "UpdateUseImage", "public.image"};
  // Names made at run time, by their literal part, with every name they make.
  std::map<std::string, std::vector<std::string>> patterns = {
      {"chat_out_voice_playing_f", {}}, {"morefun", {}}, {"record_animate_", {}}, {"@2x.jpg", {}},
      {"_on", {}}, {"_un", {}}};
  for (const char* page : {"one", "two", "three", "four", "five"}) {
    for (const char* height : {"", "_568", "_667"}) {
      patterns["@2x.jpg"].push_back(std::string("guide_page_") + page + "_image" + height + "@2x.jpg");
    }
  }
  for (int i = 1; i <= 3; ++i) patterns["chat_out_voice_playing_f"].push_back("chat_out_voice_playing_f" + std::to_string(i));
  for (int i = 1; i <= 5; ++i) {
    patterns["morefun"].push_back("morefun" + std::to_string(i) + "_un");
    patterns["morefun"].push_back("morefun" + std::to_string(i) + "_on");
  }
  // The evaluation's choice buttons: "<criterion>_<side>_on" and "..._un".
  for (int criterion = 1; criterion <= 4; ++criterion) {
    for (const char* side : {"left", "right"}) {
      const std::string stem = std::to_string(criterion) + "_" + side;
      patterns["_on"].push_back(stem + "_on");
      patterns["_un"].push_back(stem + "_un");
    }
  }
  for (int i = 0; i <= 10; ++i) patterns["record_animate_"].push_back("record_animate_" + std::to_string(i));

  const std::filesystem::path root = std::filesystem::path(kit::paths::resources()).parent_path();
  const PictureNamesInSources found = pictureNamesInSources(root);
  ASSERT_GT(found.names.size(), 150u) << "the sources were not read from " << root;
  kit::missingImages::clear();
  std::vector<std::string> missing;
  for (const auto& [name, where] : found.names) {
    if (name.empty() || notPictures.count(name)) continue;  // "" takes a picture away
    auto image = kit::Image::named(name);
    if (!image || image->isPlaceholder()) missing.push_back(name + " (" + where + ")");
  }
  for (const auto& [start, where] : found.patterns) {
    auto pattern = patterns.find(start);
    if (pattern == patterns.end()) {
      missing.push_back(start + "… (" + where + ": a name made at run time that this test does not list)");
      continue;
    }
    for (const auto& name : pattern->second) {
      auto image = kit::Image::named(name);
      if (!image || image->isPlaceholder()) missing.push_back(name + " (" + where + ")");
    }
  }
  kit::missingImages::clear();
  EXPECT_TRUE(missing.empty()) << "pictures no file provides: " << joined(missing);
}

}  // namespace
}  // namespace hl
