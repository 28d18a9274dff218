// The message page shell and the locality look-up: the shell's title and its back
// button asking for the side menu; the location manager's settings, the permission
// by system version and the reverse geocoding of the latest position.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/InformationViewController.h"
#include "app/LocationInfo.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

class SideMenuOwner : public BaseViewControllerDelegate {
 public:
  void onShowLeftView() override { ++shown; }
  int shown = 0;
};

TEST(InformationViewControllerTest, TheBackButtonAsksTheOwnerForTheSideMenu) {
  kit::RunLoop::main().reset();
  kit::Application::shared().reset();
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  auto page = std::make_shared<InformationViewController>();
  auto owner = std::make_shared<SideMenuOwner>();
  page->mDelegate = owner;
  window->setRootViewController(page);
  window->makeKeyAndVisible();
  kit::UIDriver driver;
  driver.settle();
  EXPECT_NE(driver.findByText(InformationViewController::kTitle), nullptr);
  ASSERT_TRUE(driver.tap(page->backBtn()));
  EXPECT_EQ(owner->shown, 1);
  owner.reset();  // gone: the tap does nothing
  EXPECT_TRUE(driver.tap(page->backBtn()));
  kit::Application::shared().reset();
}

class LocationInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { kit::RunLoop::main().reset(); }
  void TearDown() override {
    kit::Geocoder::setResolver({});
    kit::Config::shared().reset();
  }
};

TEST_F(LocationInfoTest, AsksForBestAccuracyAndPermissionByVersionAndStartsAtOnce) {
  struct Case {
    const char* version;
    kit::LocationManager::Authorization expected;
  };
  for (const Case& c : {Case{"8.0", kit::LocationManager::Authorization::Always},
                        Case{"7.1", kit::LocationManager::Authorization::NotDetermined}}) {
    SCOPED_TRACE(c.version);
    kit::Config::shared().set("device.systemVersion", c.version);
    auto info = LocationInfo::initWithLocation();
    const auto& manager = info->locationManager();
    EXPECT_EQ(manager->desiredAccuracy(), kit::LocationManager::kAccuracyBest);
    EXPECT_EQ(manager->distanceFilter(), kit::LocationManager::kDistanceFilterNone);
    EXPECT_EQ(manager->authorizationRequested(), c.expected);
    EXPECT_TRUE(manager->isUpdating());
  }
}

TEST_F(LocationInfoTest, EachUpdateLooksUpTheLatestPosition) {
  std::vector<kit::Location> asked;
  kit::Geocoder::setResolver([&](const kit::Location& at) -> std::optional<std::vector<kit::Placemark>> {
    asked.push_back(at);
    return std::vector<kit::Placemark>{{"", "北京市", "", ""}};
  });
  auto info = LocationInfo::initWithLocation();
  info->locationManager()->deliverLocations({{39.0, 116.0}, {39.9, 116.4}});
  kit::RunLoop::main().drain();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (kit::Location{39.9, 116.4}));

  // Gone: later positions reach nobody and nothing is looked up.
  auto manager = info->locationManager();
  info.reset();
  manager->deliverLocations({{30.0, 120.0}});
  kit::RunLoop::main().drain();
  EXPECT_EQ(kit::Geocoder::requestCount(), 1);
}

}  // namespace
}  // namespace hl
