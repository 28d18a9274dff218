#pragma once
// Plays one class video on a screen of its own: the movie player's picture without
// controls, one large button over it that starts and pauses, a back control and,
// for a local file, a delete control that removes the file and tells the post
// composer to drop its video ("RemoveTalkVideo").
//
// Opened by the composer on its recorded video, by the feed page and the post
// detail on a downloaded copy of a post's video, by the older class-space screens
// on a server URL. The screen owns its player and reacts only to that player's
// finish notification. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "kit/media/MoviePlayer.h"

namespace hl {

class ClassPlayVideoViewController : public BaseViewController {
 public:
  static constexpr const char* kPlayImage = "classroom_plus_play_image.png";
  static constexpr const char* kRemoveTalkVideoNotification = "RemoveTalkVideo";

  // --- Creation --------------------------------------------------------------------------
  // initWithUrl: — a file URL (or path) of a local video, or a server URL.
  explicit ClassPlayVideoViewController(std::string url);
  ~ClassPlayVideoViewController() override;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // --- Actions -------------------------------------------------------------------------------
  void playVideoBtnAction();
  void playVideo();
  void backToPreviousViewBtn();
  void deleteVideo();
  void videoHasPlayedOver(const kit::Notification& notification);

  // --- Views and state ------------------------------------------------------------------------
  bool isPlaying = false;
  std::shared_ptr<kit::media::MoviePlayer> player;
  std::shared_ptr<kit::View> playerBg;
  std::shared_ptr<kit::Button> backToPrevious;
  std::shared_ptr<kit::Button> deleteBtn;  // local files only
  std::shared_ptr<kit::Button> playVideoBtn();

 private:
  std::shared_ptr<kit::Button> m_playVideoBtn;
  kit::NotificationCenter::ObservationId m_finishObservation = 0;
};

}  // namespace hl
