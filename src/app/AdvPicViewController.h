#pragma once
// The full-screen start-up advertisement: the picture named in the login answer
// for the screen's height, a skip button, and a countdown that closes the screen
// five seconds after its first tick. A tap on the picture (counted by the usage
// analytics) stops the countdown, so the advertisement stays until skipped.
//
// Time: the timer runs on the main run loop's clock; "now" is read from clock(),
// which follows that clock too, so tests move the countdown with advance().
//
// Owned by the navigation controller that shows it. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Date.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace kit

namespace hl {

class AdvPicViewController : public kit::ViewController {
 public:
  static constexpr double kTickInterval = 1.0;
  static constexpr double kCountdownSeconds = 5;
  static constexpr const char* kSkipTitle = "点击跳过";
  // The picture shown until the advertisement has loaded, or when there is none.
  static constexpr const char* kDefaultPicture = "start_adv_default";
  static constexpr const char* kClickEvent = "AdvClicksCount";

  AdvPicViewController() = default;
  ~AdvPicViewController() override;

  // --- Life cycle ------------------------------------------------------------------------------
  void viewDidLoad() override;
  // Restarts the countdown timer.
  void viewWillAppear(bool animated) override;
  // The timer ends with the screen.
  void viewDidDisappear(bool animated) override;

  // --- Actions ---------------------------------------------------------------------------------
  void timerFireMethod();
  void adBtnClick();
  // Pops the screen, animated.
  void enterBtnClick();

  // --- Parts (tests read them) ----------------------------------------------------------------------
  std::shared_ptr<kit::ImageView> adImageView() const { return m_imageView; }
  std::shared_ptr<kit::Button> adButton() const { return m_adButton; }
  std::shared_ptr<kit::Button> skipButton() const { return m_skipButton; }
  std::shared_ptr<kit::Label> timelbl() const { return m_timelbl; }
  bool isTimerRunning() const { return m_timer != 0; }

  // The login-answer key of the picture for a screen height ("" for none).
  static std::string pictureKeyForScreenHeight(double height);

  // The current time. By default the wall clock as of the first call, moved on by
  // the main run loop's clock since.
  static kit::Date now();
  static void setClock(std::function<kit::Date()> clock);

 private:
  void stopTimer();

  std::shared_ptr<kit::ScrollView> scrollView;  // declared by the screen, never used
  bool timeStart = false;
  bool isClick = false;
  kit::TimerId m_timer = 0;
  std::shared_ptr<kit::ImageView> m_imageView;
  std::shared_ptr<kit::Button> m_adButton;
  std::shared_ptr<kit::Button> m_skipButton;
  std::shared_ptr<kit::Label> m_timelbl;
};

}  // namespace hl
