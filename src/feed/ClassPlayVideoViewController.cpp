/*
 * Plays one video on a black page with its own play, back and delete buttons. The constructor
 * creates the player and starts listening for its end; viewDidLoad then places the player's view
 * and lays the play button over it. isPlaying and the button's image describe the same state,
 * which a tap toggles and which both the end of the video and leaving the page reset. Deleting
 * removes the file, posts a notification and goes back after a short delay.
 */
#include "feed/ClassPlayVideoViewController.h"

#include <filesystem>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace hl {

namespace {

// Seconds between the deleted-video message and going back.
constexpr double kPlayVideoBackDelay = 0.5;

}  // namespace

ClassPlayVideoViewController::ClassPlayVideoViewController(std::string url)
    : player(kit::media::MoviePlayer::create(std::move(url))) {
  player->setControlStyle(kit::media::MovieControlStyle::none);
  player->view()->setAutoresizingMask(kit::autoresizing::FlexibleWidth | kit::autoresizing::FlexibleHeight);
  // For the screen's whole life (not only its time on screen, whose observations
  // the base ends), and only this screen's own player: another player's end is not ours.
  const void* mine = player.get();
  // The handler captures this as a raw pointer, which holds because the destructor removes the
  // observation.
  m_finishObservation = kit::NotificationCenter::defaultCenter().addObserver(
      &m_finishObservation, kit::media::kMoviePlayerPlaybackDidFinishNotification, [this, mine](const kit::Notification& n) {
        if (n.object == mine) videoHasPlayedOver(n);
      });
}

ClassPlayVideoViewController::~ClassPlayVideoViewController() {
  // Removed before stop(), so that a finish notification sent while stopping cannot call into an
  // object that is being destroyed.
  kit::NotificationCenter::defaultCenter().removeObservation(m_finishObservation);
  if (player) player->stop();
}

void ClassPlayVideoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const kit::Rect screen = kit::Screen::mainBounds();
  view()->setBackgroundColor(kit::Color::black());
  // The screen's layout: the picture between a 64-point top strip with the back and
  // delete controls and the bottom of the screen.
  playerBg = std::make_shared<kit::View>(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight));
  playerBg->setBackgroundColor(kit::Color::black());
  view()->addSubview(playerBg);

  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // Turns a member function into a button handler. It holds the page weakly, as the page owns the
  // buttons and a shared pointer would keep both alive.
  auto onSelf = [weak](void (ClassPlayVideoViewController::*action)()) {
    return [weak, action](kit::Control&) {
      if (auto self = std::static_pointer_cast<ClassPlayVideoViewController>(weak.lock())) ((*self).*action)();
    };
  };
  backToPrevious = std::make_shared<kit::Button>(kit::Rect(0, 20, 60, 44));
  backToPrevious->setTitle("返回");
  backToPrevious->setTitleColor(kit::Color::whiteColor());
  backToPrevious->addAction(kit::controlEvent::TouchUpInside, onSelf(&ClassPlayVideoViewController::backToPreviousViewBtn));
  view()->addSubview(backToPrevious);
  // Without a content path there is no file to delete, so deleteBtn stays null and must be tested
  // before use.
  if (!player->contentPath().empty()) {
    deleteBtn = std::make_shared<kit::Button>(kit::Rect(screen.width() - 60, 20, 60, 44));
    deleteBtn->setTitle("删除");
    deleteBtn->setTitleColor(kit::Color::whiteColor());
    deleteBtn->addAction(kit::controlEvent::TouchUpInside, onSelf(&ClassPlayVideoViewController::deleteVideo));
    view()->addSubview(deleteBtn);
  }

  auto movie = player->view();
  movie->setFrame(kit::Rect(0, 0, playerBg->frame().width(), playerBg->frame().height()));
  // The button covers the whole movie view and has a clear background, so a tap anywhere on the
  // picture plays or pauses.
  auto button = playVideoBtn();
  button->setFrame(kit::Rect(0, 0, screen.width(), movie->frame().height()));
  movie->addSubview(button);
  playerBg->addSubview(movie);
  if (navigationBG) navigationBG->setHidden(true);
  if (auto back = backBtn()) back->setHidden(true);
  if (m_rightBtn) m_rightBtn->setHidden(true);
  view()->bringSubviewToFront(backToPrevious.get());
  if (deleteBtn) view()->bringSubviewToFront(deleteBtn.get());
}

// Creates the button at the first call, so callers need no null check. That call must come after
// construction: in the constructor weak_from_this is still empty, and the button would keep an
// action that does nothing.
std::shared_ptr<kit::Button> ClassPlayVideoViewController::playVideoBtn() {
  if (!m_playVideoBtn) {
    m_playVideoBtn = std::make_shared<kit::Button>();
    m_playVideoBtn->setImage(kit::Image::named(kPlayImage));
    m_playVideoBtn->setBackgroundColor(kit::Color::clear());
    m_playVideoBtn->setAccessibilityLabel("playVideoBtn");
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    m_playVideoBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = std::static_pointer_cast<ClassPlayVideoViewController>(weak.lock())) self->playVideoBtnAction();
    });
  }
  return m_playVideoBtn;
}

void ClassPlayVideoViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // Runs whenever the page leaves the screen, also when another page is pushed over it. On return
  // the page shows the play image and waits for a tap.
  player->stop();
  isPlaying = false;
  playVideoBtn()->setImage(kit::Image::named(kPlayImage));
}

// --- Actions ---------------------------------------------------------------------------------

void ClassPlayVideoViewController::playVideoBtnAction() {
  if (isPlaying) {
    player->pause();
    playVideoBtn()->setImage(kit::Image::named(kPlayImage));
    isPlaying = false;
  } else {
    playVideoBtn()->setImage(nullptr);
    // Must be set before play(): if the end handler runs inside that call it sets false, and
    // assigning true afterwards would make the next tap pause a player that has stopped.
    isPlaying = true;
    // A video that cannot be played ends within play(), and its end resets the button.
    player->play();
  }
}

// Prepares the player and leaves isPlaying and the button alone; playback as the page tracks it
// starts in playVideoBtnAction.
void ClassPlayVideoViewController::playVideo() { player->prepareToPlay(); }

void ClassPlayVideoViewController::backToPreviousViewBtn() {
  if (auto nav = navigationController()) nav->popViewController(true);
}

void ClassPlayVideoViewController::videoHasPlayedOver(const kit::Notification&) {
  player->stop();
  playVideoBtn()->setImage(kit::Image::named(kPlayImage));
  isPlaying = false;
}

void ClassPlayVideoViewController::deleteVideo() {
  player->stop();
  isPlaying = false;
  const std::string path = player->contentPath();
  std::error_code error;
  // A missing file, a directory or anything else that is not a regular file ends here with no
  // message, notification or going back. The error_code overload reports file system errors
  // without throwing.
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return;
  std::filesystem::remove(path, error);
  showMsg("视频已被删除");
  // Posted with the name alone, so observers learn that a video was removed but not which one.
  kit::NotificationCenter::defaultCenter().post(kRemoveTalkVideoNotification);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // The wait leaves the message on screen for a moment. The user may go back during it, so the
  // page is held weakly and nothing happens if it is gone.
  kit::RunLoop::main().after(kPlayVideoBackDelay, [weak] {
    if (auto self = std::static_pointer_cast<ClassPlayVideoViewController>(weak.lock())) self->backBtnToClicked();
  });
}

}  // namespace hl
