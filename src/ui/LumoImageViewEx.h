#pragma once
// The tappable remote image view: a LumoImageView that takes touches, shows a small
// grey spinner while its URL loads, and tells its exDelegate when a touch ends
// inside it. Owned by its superview; the delegate is weak. Main thread only.
#include <memory>

#include "ui/LumoImageView.h"

namespace kit {
class ActivityIndicator;
}

namespace hl {

class LumoImageViewEx;

class LumoImageViewExDelegate {
 public:
  virtual ~LumoImageViewExDelegate() = default;
  virtual void imageExViewDidOk(LumoImageViewEx& view) { (void)view; }
};

class LumoImageViewEx : public LumoImageView {
 public:
  LumoImageViewEx();
  explicit LumoImageViewEx(const kit::Rect& frame);
  ~LumoImageViewEx() override;

  std::shared_ptr<LumoImageViewExDelegate> exDelegate() const { return m_exDelegate.lock(); }
  void setExDelegate(std::weak_ptr<LumoImageViewExDelegate> delegate) { m_exDelegate = std::move(delegate); }
  // The spinner, made and added on first use: 20 × 20 points in the middle.
  std::shared_ptr<kit::ActivityIndicator> activityView();

  // --- Loading: the spinner turns while the loader works --------------------------------------
  void imageLoaderDidLoad(const kit::image::ImageLoaderNotification& notification) override;
  void imageLoaderDidFailToLoad(const kit::image::ImageLoaderNotification& notification) override;
  void getCachedImage(const kit::ImagePtr& image) override;

  // --- Touches: only a touch that ends strictly inside counts ---------------------------------
  void touchesBegan(const kit::Touch& touch) override;
  void touchesMoved(const kit::Touch& touch) override;
  void touchesEnded(const kit::Touch& touch) override;
  void callEvent();

 protected:
  void imageLoadWillWait() override;

 private:
  void stopSpinner();

  std::weak_ptr<LumoImageViewExDelegate> m_exDelegate;
  std::shared_ptr<kit::ActivityIndicator> m_activityView;
};

}  // namespace hl
