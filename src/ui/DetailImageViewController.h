#pragma once
// The full-screen viewer of a list of remote pictures: one page per picture in a
// black paging scroll view under the base screen's bar, opened (with a scroll) on
// the chosen picture. Each page shows "app_stub_image" until its picture arrives
// through the image download cache; the picture is then redrawn 600 points high.
// A picture that fails leaves its page empty. Screens present it modally; the back
// button dismisses it.
//
// Made with initWith() (the platform's initialiser: it builds the screen at once);
// owned by whoever presents it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/ScrollView.h"

namespace kit {
class ImageView;
}

namespace hl {

// The scroll view's delegate is the viewer through the base screen's list-view roles.
class DetailImageViewController : public BaseViewController {
 public:
  static constexpr const char* kStubImageName = "app_stub_image";
  // The height every arrived picture is redrawn at.
  static constexpr double kRedrawHeight = 600;

  // The URL texts in page order and the page to open on (a number or a number text).
  static std::shared_ptr<DetailImageViewController> initWith(std::vector<std::string> imagesArr,
                                                             const kit::Json& imageIndexOfArr);

  const std::vector<std::string>& imagesArr() const { return m_imagesArr; }
  double imageIndexNumber() const { return m_imageIndexNumber; }
  // Made on first use: black, paging, the viewer as delegate, on the screen's view.
  std::shared_ptr<kit::ScrollView> imageScrollView();
  // The page views, in order (after the view has loaded).
  const std::vector<std::shared_ptr<kit::ImageView>>& pages() const { return m_pages; }

  void viewDidLoad() override;
  // Dismisses the viewer, animated.
  void backBtnToClicked() override;

  DetailImageViewController() = default;  // use initWith()

 private:
  std::vector<std::string> m_imagesArr;
  std::shared_ptr<kit::ScrollView> m_imageScrollView;
  double m_imageIndexNumber = 0;
  std::vector<std::shared_ptr<kit::ImageView>> m_pages;
};

}  // namespace hl
