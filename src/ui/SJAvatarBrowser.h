#pragma once
// Shows an avatar full screen: its picture grows out of its place over a black
// cover and shrinks back when tapped. No screen uses it. Class methods only; the
// avatar's place is kept between showing and hiding (one for the process).
// Main thread only.
#include <memory>

namespace kit {
class GestureRecognizer;
class ImageView;
}  // namespace kit

namespace hl {

class SJAvatarBrowser {
 public:
  SJAvatarBrowser() = delete;

  static constexpr double kDuration = 0.3;

  static void showImage(const std::shared_ptr<kit::ImageView>& avatarImageView);
  static void hideImage(kit::GestureRecognizer& tap);
};

}  // namespace hl
