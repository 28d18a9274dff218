/*
 * Lays a picture, a button covering it, a skip button and a seconds label over the whole screen,
 * then runs a one-second timer while the page is showing. The first tick fixes the end time and
 * later ticks only measure what is left of it. Taps on the picture merely set a flag, which the
 * next tick acts on; the skip button and the end of the countdown both leave through
 * enterBtnClick. Timer and button handlers hold the controller weakly, so neither keeps it alive.
 */
#include "app/AdvPicViewController.h"

#include <cmath>
#include <cstdio>

#include "kit/image/ImageDownloadCache.h"
#include "kit/services/AnalyticsService.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "store/LoginUserUtil.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// Has no fraction of a second, so formatting a time with it and parsing the text back drops the
// fraction.
constexpr const char* kEndTimePattern = "yyyy-MM-dd HH:mm:ss";

// The end of the countdown, as six numbers shared by every advertisement.
kit::calendar::Components s_endTime;

std::function<kit::Date()>& clockSlot() {
  static std::function<kit::Date()> clock;
  return clock;
}

}  // namespace

kit::Date AdvPicViewController::now() {
  if (clockSlot()) return clockSlot()();
  // Both anchors are taken once, on the first call that finds no clock set. If the wall clock read
  // 1000 and the loop 20 then, a call with the loop at 23 gives 1003, so later changes to the wall
  // clock don't disturb a countdown.
  static const double wallAnchor = kit::Date::now().sinceEpoch;
  static const double loopAnchor = kit::RunLoop::main().now();
  return kit::Date{wallAnchor + kit::RunLoop::main().now() - loopAnchor};
}

void AdvPicViewController::setClock(std::function<kit::Date()> clock) { clockSlot() = std::move(clock); }

std::string AdvPicViewController::pictureKeyForScreenHeight(double height) {
  // Heights are matched exactly. One not listed, such as 812, gives an empty key, and viewDidLoad
  // then shows the default picture.
  if (height == 480) return "loadingImg1";
  if (height == 568) return "loadingImg2";
  if (height == 667 || height == 736) return "loadingImg3";
  return {};
}

AdvPicViewController::~AdvPicViewController() { stopTimer(); }

// --- Life cycle ----------------------------------------------------------------------------------

void AdvPicViewController::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  const kit::Rect screen = kit::Screen::mainBounds();
  view()->setBackgroundColor(kit::Color::whiteColor());

  m_imageView = std::make_shared<kit::ImageView>(kit::Rect(0, 0, screen.width(), screen.height()));
  m_imageView->setUserInteractionEnabled(true);
  const std::string key = pictureKeyForScreenHeight(screen.height());
  const kit::Json login = LoginUserUtil::readDictionartFromPlist();
  // Our own ground shows until the advertisement arrives, and when there is none, so
  // that the page is never blank.
  const kit::ImagePtr ground = kit::Image::named(kDefaultPicture);
  if (!key.empty() && login.is_object() && login.contains(key) && login[key].is_string()) {
    kit::image::ImageDownloadCache::shared().setImageWithURL(m_imageView, login[key].get<std::string>(), ground);
  } else {
    m_imageView->setImage(ground);
  }
  view()->addSubview(m_imageView);

  // The controller owns the buttons and the buttons own these handlers; a strong pointer here
  // would close a cycle and the page would never be freed.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto onSelf = [weak](void (AdvPicViewController::*action)()) {
    return [weak, action](kit::Control&) {
      if (auto self = std::static_pointer_cast<AdvPicViewController>(weak.lock())) ((*self).*action)();
    };
  };

  m_adButton = std::make_shared<kit::Button>(kit::Rect(0, 0, screen.width(), screen.height()));
  m_adButton->setBackgroundColor(kit::Color::clear());
  m_adButton->addAction(kit::controlEvent::TouchUpInside, onSelf(&AdvPicViewController::adBtnClick));
  view()->addSubview(m_adButton);

  // Added after the full-screen advertisement button, so it lies on top and gets the taps in its
  // own area.
  m_skipButton = std::make_shared<kit::Button>(kit::Rect(screen.width() - 90, 30, 80, 30));
  m_skipButton->setTitle(kSkipTitle);
  const kit::Color blue = Expanded::colorWithHexString("#60CDF6").value_or(kit::Color::black());
  m_skipButton->setTitleColor(blue);
  m_skipButton->setCornerRadius(10);
  m_skipButton->setBorderWidth(1);
  m_skipButton->addAction(kit::controlEvent::TouchUpInside, onSelf(&AdvPicViewController::enterBtnClick));
  view()->addSubview(m_skipButton);

  m_timelbl = std::make_shared<kit::Label>(kit::Rect(screen.width() - 120, screen.height() - 30, 110, 20));
  m_timelbl->setTextColor(kit::Color::black());
  m_timelbl->setFont(kit::Font::system(14));
  view()->addSubview(m_timelbl);
}

void AdvPicViewController::viewWillAppear(bool animated) {
  kit::ViewController::viewWillAppear(animated);
  // Cancels a timer left from an earlier appearance, since overwriting m_timer would lose the id
  // needed to cancel it.
  stopTimer();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_timer = kit::RunLoop::main().every(kTickInterval, [weak] {
    if (auto self = std::static_pointer_cast<AdvPicViewController>(weak.lock())) self->timerFireMethod();
  });
  // Makes the next tick work out a new end time, so the countdown begins at that tick and not when
  // the page appears.
  timeStart = true;
}

void AdvPicViewController::viewDidDisappear(bool animated) {
  kit::ViewController::viewDidDisappear(animated);
  stopTimer();
}

void AdvPicViewController::stopTimer() {
  if (m_timer != 0) kit::RunLoop::main().cancel(m_timer);
  m_timer = 0;
}

// --- The countdown -----------------------------------------------------------------------------------

void AdvPicViewController::timerFireMethod() {
  const kit::Date current = now();
  if (timeStart) {
    // The end is kept to the whole second, as its text reads.
    const kit::DateFormatter formatter(kEndTimePattern);
    // With a first tick at 100.4 the end is 105.4, cut to 105. The ticks then find 4.6, 3.6, 2.6,
    // 1.6 and 0.6 seconds left, show 04 down to 00, and the last one closes the page.
    const auto end = formatter.parse(formatter.format(kit::Date{current.sinceEpoch + kCountdownSeconds}));
    s_endTime = kit::calendar::components(end.value_or(kit::Date{current.sinceEpoch + kCountdownSeconds}));
    timeStart = false;
  }
  // If the six numbers give no date, the end is taken as now, which leaves 0 seconds and closes
  // the page.
  const kit::Date end = kit::calendar::dateFrom(s_endTime).value_or(current);
  const double remaining = end.sinceEpoch - current.sinceEpoch;
  const long minutes = static_cast<long>(std::trunc(remaining / 60));
  // Truncation goes towards zero, so a tick 0.4 seconds past the end still counts as 0 and closes
  // the page.
  const long seconds = static_cast<long>(std::trunc(remaining)) - minutes * 60;

  // A late tick past the end (a negative remainder) leaves the label as it was
  // rather than showing "0-1".
  if (seconds >= 0 && seconds <= 9) {
    char text[64];
    std::snprintf(text, sizeof text, " 0%ld秒后自动关闭", seconds);
    m_timelbl->setText(text);
  }
  if (seconds >= 1) {
    if (isClick) {  // the picture was tapped: the countdown waits for the skip button
      stopTimer();
      isClick = false;
    }
  } else if (seconds == 0) {
    stopTimer();
    enterBtnClick();
  } else {
    stopTimer();
  }
}

// --- Actions -------------------------------------------------------------------------------------------

void AdvPicViewController::adBtnClick() {
  // Leaves the timer alone: timerFireMethod sees isClick on its next tick and stops there, with
  // the label showing that tick's number.
  kit::AnalyticsService::shared().event(kClickEvent);
  isClick = true;
}

void AdvPicViewController::enterBtnClick() {
  // Stopped before the animated pop, so that no tick during the animation can ask for a second
  // one.
  stopTimer();
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
