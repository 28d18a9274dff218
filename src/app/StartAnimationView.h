#pragma once
// The guide pager: a full-screen paging scroll view of pictures with a transparent
// button over the last page. The first-run guide (five pictures chosen by the
// screen's height) covers the login screen; the role tutorial (three pictures by
// login select type) would cover the main screens. A tap on the last page hides
// the pager and tells the delegate, which records that the guide was seen. No
// timer, no animation.
//
// Owned by the screen whose view holds it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/Geometry.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

namespace hl {

class StartAnimationView;

class StartAnimationViewDelegate {
 public:
  virtual ~StartAnimationViewDelegate() = default;
  virtual void startAnimationBtnActionStartAnimationViewDelegate(StartAnimationView& view) = 0;
};

class StartAnimationView : public kit::View {
 public:
  struct Tutorial {};
  struct OlderLayout {};

  // initWithFrame:guidance: the first-run guide; `guidance` is not used.
  StartAnimationView(const kit::Rect& frame, const std::string& guidance);
  // initWithFrameTutorial: the role tutorial.
  StartAnimationView(Tutorial, const kit::Rect& frame);
  // initWithFrame: the older launch-picture layout that nothing uses.
  StartAnimationView(OlderLayout, const kit::Rect& frame);

  // The guide's picture names for a screen height: 480, 568, 667 and 736 as
  // listed; any other height takes the nearest listed set, so that every guide
  // has a last page that closes it.
  static std::vector<std::string> guidePictures(double screenHeight);
  // The tutorial's three picture names for a login select type; empty for others.
  static std::vector<std::string> tutorialPictures(const std::string& selectType);

  void setDelegate(std::weak_ptr<StartAnimationViewDelegate> delegate) { m_delegate = std::move(delegate); }
  const std::string& guidance() const { return m_guidance; }

  // Hides the pager (it stays in its superview), then tells the delegate.
  void startAnimationBtnAction();

  // --- Parts (made on first use) -----------------------------------------------------------------
  std::shared_ptr<kit::ScrollView> startAnimationScrollView();
  std::shared_ptr<kit::Button> startAnimationBtn();
  std::shared_ptr<kit::ImageView> imageViewOne();
  std::shared_ptr<kit::ImageView> imageViewTwo();
  std::shared_ptr<kit::ImageView> imageViewThree();
  std::shared_ptr<kit::ImageView> bgView();
  // The button that closes the guide (startAnimationBtn).
  std::shared_ptr<kit::Button> startButton() { return startAnimationBtn(); }
  // The pages' image views in order.
  const std::vector<std::shared_ptr<kit::ImageView>>& pages() const { return m_pages; }

  std::vector<std::string> teacherImageArr;
  std::vector<std::string> parentImageArr;

 private:
  std::string m_guidance;
  std::weak_ptr<StartAnimationViewDelegate> m_delegate;
  std::shared_ptr<kit::ScrollView> m_scrollView;
  std::shared_ptr<kit::Button> m_button;
  std::shared_ptr<kit::ImageView> m_imageViewOne, m_imageViewTwo, m_imageViewThree, m_bgView;
  std::vector<std::shared_ptr<kit::ImageView>> m_pages;
};

}  // namespace hl
