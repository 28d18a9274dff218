#pragma once
// The screen classes the simulator's developer menu lists (and scripts open by
// name), so that every screen can be opened and looked at, those that nothing in
// the app opens included. Included by the app's main only: the kit's simulator
// holds the registry, the system's screens are named here. A screen joins the
// list when it can be made without arguments. Main thread.
#include <memory>
#include <type_traits>

#include "account/LoginViewController.h"
#include "account/ApplyTeacherViewController.h"
#include "account/InputCodeViewController.h"
#include "account/PasswordSetViewController.h"
#include "account/RegisterSuccessCompletPerfectViewController.h"
#include "account/VerifyCodeViewController.h"
#include "app/AcceptSettingViewController.h"
#include "app/AdvPicViewController.h"
#include "app/ChangeSkinViewController.h"
#include "app/InformationViewController.h"
#include "app/IntegralRuleViewController.h"
#include "app/MainTabBarViewController.h"
#include "app/MyIntegralViewController.h"
#include "app/PushMoreViewController.h"
#include "app/SettingViewController.h"
#include "app/SideslipViewController.h"
#include "app/TeacherMainViewController.h"
#include "app/ZQNavigationController.h"
#include "chat/ChatMainViewController.h"
#include "feed/ShareToClassZoneViewController.h"
#include "kit/sim/ScreenRegistry.h"
#include "ui/ActivityWebViewController.h"
#include "ui/DetailImageViewController.h"
#include "ui/GatherParentViewController.h"
#include "ui/SidesViewWebViewController.h"
#include "ui/WebViewViewController.h"

namespace hl {

template <class Screen>
void addDeveloperScreen(const char* name) {
  if constexpr (std::is_default_constructible_v<Screen> && !std::is_abstract_v<Screen>)
    kit::sim::ScreenRegistry::shared().add(name, [] { return std::make_shared<Screen>(); });
}

inline void registerDeveloperScreens() {
  kit::sim::ScreenRegistry::shared().setContainer(
      [](std::shared_ptr<kit::ViewController> screen) { return std::make_shared<ZQNavigationController>(screen); });
  addDeveloperScreen<LoginViewController>("LoginViewController");
  addDeveloperScreen<VerifyCodeViewController>("VerifyCodeViewController");
  addDeveloperScreen<MainTabBarViewController>("MainTabBarViewController");
  addDeveloperScreen<SideslipViewController>("SideslipViewController");
  addDeveloperScreen<SettingViewController>("SettingViewController");
  addDeveloperScreen<PushMoreViewController>("PushMoreViewController");
  addDeveloperScreen<ChangeSkinViewController>("ChangeSkinViewController");
  addDeveloperScreen<MyIntegralViewController>("MyIntegralViewController");
  addDeveloperScreen<IntegralRuleViewController>("IntegralRuleViewController");
  addDeveloperScreen<AcceptSettingViewController>("AcceptSettingViewController");
  addDeveloperScreen<InputCodeViewController>("InputCodeViewController");
  addDeveloperScreen<PasswordSetViewController>("PasswordSetViewController");
  addDeveloperScreen<ApplyTeacherViewController>("ApplyTeacherViewController");
  addDeveloperScreen<RegisterSuccessCompletPerfectViewController>("RegisterSuccessCompletPerfectViewController");
  addDeveloperScreen<TeacherMainViewController>("TeacherMainViewController");
  addDeveloperScreen<InformationViewController>("InformationViewController");
  addDeveloperScreen<AdvPicViewController>("AdvPicViewController");
  addDeveloperScreen<ChatMainViewController>("ChatMainViewController");
  addDeveloperScreen<ShareToClassZoneViewController>("ShareToClassZoneViewController");
  addDeveloperScreen<WebViewViewController>("WebViewViewController");
  addDeveloperScreen<ActivityWebViewController>("ActivityWebViewController");
  addDeveloperScreen<SidesViewWebViewController>("SidesViewWebViewController");
  addDeveloperScreen<GatherParentViewController>("GatherParentViewController");
  addDeveloperScreen<DetailImageViewController>("DetailImageViewController");
}

}  // namespace hl
