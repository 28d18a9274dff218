#include "app/MainTabBarViewController.h"

#include <memory>
#include <vector>

#include "app/TabbarBaseViewController.h"
#include "chat/IMServerManager.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Image.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

struct Tab {
  const char* title;
  const char* image;
  const char* selectedImage;
};

constexpr Tab kTabs[] = {
    {"消息", "HomePage_ToolBar_Message_Normal", "HomePage_ToolBar_Message_Press"},
    {"家校互动", "HomePage_ToolBar_HomeSchool_Normal", "HomePage_ToolBar_HomeSchool_Press"},
    {"班级+", "classroom_plus_normal_image", "classroom_plus_image"},
};

}  // namespace

std::string MainTabBarViewController::tabTitle(int index, const std::string& selectType) {
  if (index >= 0 && index < 3) return kTabs[index].title;
  if (index == 3) return selectType == "1" ? "教学" : "学习";
  return {};
}

MainTabBarViewController::MainTabBarViewController() {
  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  if (selectType != "1" && selectType != "2") return;
  std::vector<std::shared_ptr<kit::ViewController>> pages;
  for (int index = 0; index < 4; ++index) {
    auto page = std::make_shared<TabbarBaseViewController>(true);
    page->setTitle(tabTitle(index, selectType));
    if (index < 3) {
      page->tabBarItem().setImage(kit::Image::named(kTabs[index].image));
      page->tabBarItem().setSelectedImage(kit::Image::named(kTabs[index].selectedImage));
    } else {
      const bool teacher = selectType == "1";
      page->tabBarItem().setImage(
          kit::Image::named(teacher ? "teacher_education_normal_image" : "student_study_normal_image"));
      page->tabBarItem().setSelectedImage(
          kit::Image::named(teacher ? "teacher_education_press_image" : "student_study_press_image"));
    }
    page->tabBarItem().setTitle(page->title());
    pages.push_back(page);
  }
  setViewControllers(std::move(pages));
  setSelectedIndex(1);
}

void MainTabBarViewController::viewDidLoad() {
  kit::TabBarController::viewDidLoad();
  // From now on the login screen logs in by itself at the next launch.
  kit::UserDefaults::standard().setString("KEY_IS_LOGINED", "1");
  IMServerManager::sharedInstance().loginIM();
}

}  // namespace hl
