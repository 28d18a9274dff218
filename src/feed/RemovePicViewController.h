#pragma once
// A full-screen page of one picture of the composer's older picture panel. "删除"
// posts the notice named by `noticfFlag` ("RemoveSpeechPic") with the picture's
// index text as its userInfo and goes back; the composer then drops that picture.
//
// Nothing in the app opens it. Owned by the navigation controller that shows it.
// Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "kit/ui/Image.h"

namespace kit {
class ImageView;
}

namespace hl {

class RemovePicViewController : public BaseViewController {
 public:
  static constexpr const char* kRemoveSpeechPic = "RemoveSpeechPic";
  static constexpr const char* kDeleteTitle = "删除";

  // initWithImage:buttonIndex:
  RemovePicViewController(kit::ImagePtr image, std::string buttonIndex);

  void viewDidLoad() override;
  void removePic();

  std::shared_ptr<kit::ImageView> imageView;
  std::string noticfFlag = kRemoveSpeechPic;
  const std::string& buttonIndex() const { return m_buttonIndex; }

 private:
  kit::ImagePtr m_image;
  std::string m_buttonIndex;
};

}  // namespace hl
