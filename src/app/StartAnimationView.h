#pragma once
// The first-run guide: a full-screen page laid over the login screen on the first
// launch. Its start button hides the guide and tells the delegate, which records
// that the guide was seen. The pictures of the guide's pages are the app's own; this
// view shows one page with the start button.
//
// Owned by the login screen (and its view tree). Main thread only.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/Geometry.h"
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
  static constexpr const char* kStartButtonTitle = "立即体验";

  // initWithFrame:guidance: the page over `frame` with the guidance text (may be empty).
  StartAnimationView(const kit::Rect& frame, const std::string& guidance);

  void setDelegate(std::weak_ptr<StartAnimationViewDelegate> delegate) { m_delegate = std::move(delegate); }
  const std::string& guidance() const { return m_guidance; }
  std::shared_ptr<kit::Button> startButton() const { return m_startButton; }

  // Hides the guide, then tells the delegate.
  void startBtnAction();

 private:
  std::string m_guidance;
  std::weak_ptr<StartAnimationViewDelegate> m_delegate;
  std::shared_ptr<kit::Button> m_startButton;
};

}  // namespace hl
