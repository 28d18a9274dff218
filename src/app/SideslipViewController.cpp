/*
 * Holds the side menu and the main view in one container and slides the main view aside to uncover
 * the menu. The constructor wraps the main view in its own navigation controller; viewDidLoad
 * stacks the views and attaches the gestures that close the menu. showLeftView and showMainView
 * switch the tap recogniser, the overlay button and the menu-open flag together with the
 * animation, and the button, swipe, tap and drag handlers end in them. Touches in the menu arrive
 * through its delegate calls, most of which push a screen.
 */
#include "app/SideslipViewController.h"

#include <typeinfo>

#include "app/SettingViewController.h"
#include "app/ZQNavigationController.h"
#include "chat/IMServerManager.h"
#include "classes/MyGroupViewController.h"
#include "contacts/ContactsViewController.h"
#include "contacts/PersonalDetailViewController.h"
#include "contacts/RecommendFriendViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

kit::Color sideslipHex(const char* text) { return Expanded::colorWithHexString(text).value_or(kit::Color::clear()); }

bool beforeSeven() { return kit::Device::systemVersionNumber() < 7.0; }

// Where the main view sits while the menu is closed.
kit::Rect closedFrame() {
  const kit::Rect screen = kit::Screen::mainBounds();
  // Before system 7 the view is moved up by 20 points: a 320 by 480 screen gives (0, -20, 320,
  // 480), so closedCentre is (160, 220) there and (160, 240) from 7 on.
  return kit::Rect(0, beforeSeven() ? -20 : 0, screen.width(), screen.height());
}

kit::Point closedCentre() {
  const kit::Rect closed = closedFrame();
  return {closed.midX(), closed.midY()};
}

kit::AffineTransform openScale() {
  return kit::AffineTransform::makeScale(SideslipViewController::kOpenScale, SideslipViewController::kOpenScale);
}

}  // namespace

// --- Creation -------------------------------------------------------------------------------------------

SideslipViewController::SideslipViewController(std::shared_ptr<kit::ViewController> leftView,
                                               std::shared_ptr<kit::ViewController> mainView,
                                               std::shared_ptr<kit::ViewController> rightView,
                                               kit::ImagePtr backgroundImage, std::string account)
    : m_leftView(std::move(leftView)),
      m_rightView(std::move(rightView)),
      m_backgroundImageParam(std::move(backgroundImage)),
      m_account(std::move(account)) {
  accountName = m_account;
  observeForLifetime("UpdateUseImage", [this](const kit::Notification&) { updateUserImage(); });
  speedf = 0.5F;
  // Null when the main view is of another class, while mainControl is null only when no main view
  // is given. The code below tests each one separately for that reason.
  tabBarControl = std::dynamic_pointer_cast<MainTabBarViewController>(mainView);
  if (mainView) mainControl = std::make_shared<ZQNavigationController>(mainView);
}

void SideslipViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  navigationBG->setHidden(true);
  hideBtns();
  const kit::Rect screen = kit::Screen::mainBounds();
  auto self = std::dynamic_pointer_cast<SideslipViewController>(shared_from_this());

  backgroundImage()->setFrame(kit::Rect(0, 0, screen.width(), 171));
  view()->addSubview(backgroundImage());
  view()->setBackgroundColor(sideslipHex("#191f24"));

  if (tabBarControl) tabBarControl->mdelegate = self;
  if (mainControl) {
    addChildViewController(mainControl);
    mainControl->view()->setFrame(closedFrame());
    mainControl->setNavigationBarHidden(true);
  }

  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // Both flags count: with KEY_IS_TOURIST set, a true KEY_IS_REGISTER_ORGIN still shows the
  // account name.
  const bool tourist = defaults.boolForKey("KEY_IS_TOURIST") && !defaults.boolForKey("KEY_IS_REGISTER_ORGIN");
  leftView = SideslipView::make(screen, tourist ? "游客" : m_account);
  leftView->delegate = self;

  if (mainControl) {
    auto mainView = mainControl->view();
    // Only a stored "0" starts the tutorial; a missing value does not. Its view is added before
    // the overlay button, which therefore lies above it once shown.
    if (defaults.stringForKey("showTutorial") == "0") {
      animationView = std::make_shared<StartAnimationView>(StartAnimationView::Tutorial{}, screen);
      animationView->setDelegate(self);
      animationView->setBackgroundColor(kit::Color::black());
      mainView->addSubview(animationView);
    }

    // The recognisers are held, directly or through the views, by this container, so a strong
    // capture in their handlers would form a cycle and keep it alive.
    std::weak_ptr<SideslipViewController> weak = self;
    sideslipTapGes = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
      if (auto container = weak.lock()) container->handeTap(recognizer);
    });
    sideslipTapGes->setNumberOfTapsRequired(1);
    sideslipTapGes->setEnabled(false);
    sideslipTapGes->setDelegate(self);
    mainView->addGestureRecognizer(sideslipTapGes);

    auto overlay = backMainViewBtn();
    overlay->setFrame(mainView->bounds());
    overlay->setHidden(true);
    // Added last so that, when shown, it covers the main view's content and a touch there closes
    // the menu instead of reaching the content.
    mainView->addSubview(overlay);
    auto swipe = std::make_shared<kit::SwipeGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
      if (auto container = weak.lock()) container->rightSwipeAction(recognizer);
    });
    swipe->setDirection(kit::swipe::Left);
    overlay->addGestureRecognizer(swipe);
  }

  // The order sets the depth: the menu goes over the background, and the main view over the menu,
  // hiding it until it is moved aside.
  view()->addSubview(leftView);
  if (mainControl) view()->addSubview(mainControl->view());
}

std::shared_ptr<kit::ImageView> SideslipViewController::backgroundImage() {
  if (!m_backgroundImage) {
    m_backgroundImage = std::make_shared<kit::ImageView>();
    m_backgroundImage->setImage(kit::Image::named("sides_background_view_teacher"));
    m_backgroundImage->setBackgroundColor(kit::Color::clear());
  }
  return m_backgroundImage;
}

std::shared_ptr<kit::Button> SideslipViewController::backMainViewBtn() {
  if (!m_backMainViewBtn) {
    m_backMainViewBtn = std::make_shared<kit::Button>();
    m_backMainViewBtn->setBackgroundColor(kit::Color::clear());
    // It covers the main view whatever size the main view has.
    m_backMainViewBtn->setAutoresizingMask(kit::autoresizing::FlexibleWidth | kit::autoresizing::FlexibleHeight);
    std::weak_ptr<SideslipViewController> weak = kit::weak_from(this);
    m_backMainViewBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
      if (auto container = weak.lock()) container->backMainViewBtnAction(static_cast<kit::Button&>(control));
    });
  }
  return m_backMainViewBtn;
}

void SideslipViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  navigationBG->setHidden(true);
  // Repeated at each appearance, because a pushed screen may have shown the bar. The reload below
  // also brings the menu's header up to date on return.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  if (leftView) leftView->reloadMenu();
}

// --- Opening and closing ------------------------------------------------------------------------------------

void SideslipViewController::showLeftView() {
  // Without a main view there is nothing to move. With one, the container's view must already be
  // loaded, since sideslipTapGes is created in viewDidLoad.
  if (!mainControl) return;
  m_menuOpen = true;
  sideslipTapGes->setEnabled(true);
  backMainViewBtn()->setHidden(false);
  auto mainView = mainControl->view();
  const kit::Rect screen = kit::Screen::mainBounds();
  kit::View::animate(0.2, [mainView, screen] {
    mainView->setTransform(openScale());
    mainView->setCenter({screen.width() * kOpenCentreX, screen.height() / 2});
  });
}

void SideslipViewController::showRighView() {
  if (!mainControl) return;
  auto mainView = mainControl->view();
  const kit::Rect screen = kit::Screen::mainBounds();
  kit::View::animate(0.2, [mainView, screen] {
    mainView->setTransform(openScale());
    mainView->setCenter({-60, screen.height() / 2});
  });
}

void SideslipViewController::showMainView() {
  if (!mainControl) return;
  m_menuOpen = false;
  sideslipTapGes->setEnabled(false);
  backMainViewBtn()->setHidden(true);
  auto mainView = mainControl->view();
  kit::View::animate(0.2, [mainView] {
    // Opening changes only the transform and the centre, so the identity and the closed centre are
    // enough to bring the view back.
    mainView->setTransform(kit::AffineTransform::identity());
    mainView->setCenter(closedCentre());
  });
}

bool SideslipViewController::shouldRecognizeSimultaneouslyWith(kit::GestureRecognizer& recognizer,
                                                               kit::GestureRecognizer& other) {
  (void)recognizer;
  // Plain scroll views keep their gestures; table views and the like share them.
  const kit::View* view = other.viewPtr();
  // typeid compares the exact class, so a table view, though it scrolls, does not match and the
  // answer is true. A recogniser without a view is allowed too; the null test must come first,
  // since typeid on a dereferenced null pointer throws.
  return !(view && typeid(*view) == typeid(kit::ScrollView));
}

void SideslipViewController::backMainViewBtnAction(kit::Button&) { showMainView(); }

void SideslipViewController::rightSwipeAction(kit::GestureRecognizer&) { showMainView(); }

void SideslipViewController::showMainViewBtnDelegate(kit::Button&) {
  showMainView();
  // Clears the drag distance so that the next drag is measured from zero.
  scalef = 0;
}

void SideslipViewController::handeTap(kit::GestureRecognizer& recognizer) {
  if (recognizer.state() != kit::GestureState::Ended) return;
  showMainView();
  scalef = 0;
}

void SideslipViewController::handlePan(kit::PanGestureRecognizer& recognizer) {
  if (!mainControl) return;
  const double moved = recognizer.translation().x;
  // scalef adds up the drag at half speed, because speedf is 0.5. A move of 40 points to the right
  // adds 20, shifts the centre by 20 and, starting from zero, sets the scale to 1 - 20/1000 =
  // 0.98.
  scalef = static_cast<float>(scalef + moved * speedf);
  if (moved >= 0) {
    auto mainView = mainControl->view();
    const kit::Point centre = mainView->center();
    mainView->setCenter({centre.x + moved * speedf, centre.y});
    const double scale = 1 - scalef / 1000.0;
    mainView->setTransform(kit::AffineTransform::makeScale(scale, scale));
    // Each move is taken from where the last one ended.
    recognizer.setTranslation({0, 0});
    if (leftView) leftView->setHidden(false);
  }
  if (recognizer.state() != kit::GestureState::Ended) return;
  // With speedf at 0.5 the limit is 70, which is a drag of 140 points. 150 points give 75 and open
  // the menu; exactly 140 give 70 and close it.
  if (scalef > 140 * speedf) {
    showLeftView();
  } else {
    showMainView();
    scalef = 0;
  }
}

// --- The menu's rows and header -----------------------------------------------------------------------------

void SideslipViewController::pushOnWindowStack(const std::shared_ptr<kit::ViewController>& controller) {
  // Uses the container's own navigation controller, not the one around the main view, so the new
  // screen covers the menu and the main view together. Without one the call does nothing.
  if (auto navigation = navigationController()) navigation->pushViewController(controller, true);
}

void SideslipViewController::sideslipViewTableView(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  (void)tableView;
  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  // Other select types have no rows. The numbers below are positions in SideslipView::rowTitles,
  // so a change of order there has to be made here as well.
  if (selectType != "1" && selectType != "2") return;
  switch (indexPath.row) {
    case 0: {
      if (kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST")) {
        PubllicMaskViewHelper::showTipViewWith(kTouristTip, view(), 1);
        return;
      }
      auto contacts = std::make_shared<ContactsViewController>();
      contacts->mDelegate = std::dynamic_pointer_cast<BaseViewControllerDelegate>(shared_from_this());
      pushOnWindowStack(contacts);
      break;
    }
    case 1:
      pushOnWindowStack(std::make_shared<MyGroupViewController>());
      break;
    case 2:
      pushOnWindowStack(std::make_shared<SettingViewController>());
      break;
    case 3:
      pushOnWindowStack(std::make_shared<RecommendFriendViewController>());
      break;
    default:
      break;
  }
}

void SideslipViewController::openProfile() {
  auto profile = std::make_shared<PersonalDetailViewController>();
  profile->delegate = std::static_pointer_cast<SideslipViewController>(shared_from_this());
  pushOnWindowStack(profile);
}

void SideslipViewController::gotoPersonDetailBtnActionDelegate(kit::Button& button) {
  (void)button;
  openProfile();
}

void SideslipViewController::sideslipViewImageExViewDidOkDelegate(LumoImageViewEx& imageView) {
  (void)imageView;
  openProfile();
}

void SideslipViewController::settingBtnActionDelegate(kit::Button& button) {
  (void)button;
  pushOnWindowStack(std::make_shared<SettingViewController>());
}

void SideslipViewController::signBtnActionDelegate(kit::Button& button) {
  // Both handlers hold the container until the request ends, because they show tips in its view.
  // The button is held too: a reload in between builds a new signBtn, and the tapped one could
  // otherwise be gone.
  auto self = std::static_pointer_cast<SideslipViewController>(shared_from_this());
  std::shared_ptr<kit::Button> sign = std::static_pointer_cast<kit::Button>(button.shared_from_this());
  HttpConnctionManager::sharedInstance().userSign(
      [self, sign](const kit::Json& answer) {
        // An answer that is not an object counts as failed. Only success changes the button, so
        // after a failure it stays enabled and can be pressed again.
        if (answer.is_object() && envelope::retSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith("签到成功", self->view(), 1);
          SideslipView::setSigned(*sign, true);
          return;
        }
        PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        PubllicMaskViewHelper::showTipViewWith("请求失败", self->view(), 1);
      });
}

void SideslipViewController::updateSidesAcountName(const std::string& name) {
  if (!leftView) return;
  // Set before the reload, as the header copies the name while it is being built.
  leftView->accountName = name;
  leftView->reloadMenu();
}

void SideslipViewController::updateUserImage() {
  if (leftView) leftView->reloadMenu();
}

void SideslipViewController::startAnimationBtnActionStartAnimationViewDelegate(StartAnimationView& view) {
  (void)view;
  // viewDidLoad tests for "0", so the tutorial is not started again on the next load.
  kit::UserDefaults::standard().setString("showTutorial", "1");
}

// --- Logout --------------------------------------------------------------------------------------------------

void SideslipViewController::logout() {
  // The IM logout comes first, while the stored login is still there; the return to the root
  // screen comes last, once the session is forgotten.
  IMServerManager::sharedInstance().logoutFromIMServer();
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  defaults.removeObjectForKey("KEY_ZUV_TEL");
  defaults.removeObjectForKey("KEY_ZUV_NAME");
  defaults.removeObjectForKey("KEY_IS_LOGINED");
  LoginUserUtil::forgetSession();
  if (auto navigation = navigationController()) navigation->popToRootViewController(true);
}

}  // namespace hl
