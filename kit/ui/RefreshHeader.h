#pragma once
// Pull-to-refresh: a header above a scroll view's content that starts refreshing
// when the user pulls the content down past its height and lets go, and (in
// LoadMoreFooter.h) a footer below the content that does the same when the user pulls
// the content up past its end. Each control shows a status line, an arrow and a
// spinner (the header also the time of its last refresh); a subclass may remove
// those views and the control still works.
//
// A control attaches itself to the scroll view it is added to (it watches the
// scroll view's offset and content size and makes it bounce vertically) and reports
// to its delegate when refreshing starts. Refreshing ends only when the owner calls
// endRefreshing. The scroll view owns the control; the control's links to the scroll
// view and to its delegate are weak. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "kit/foundation/Date.h"
#include "kit/ui/View.h"

namespace kit {

class ActivityIndicator;
class ImageView;
class Label;
class RefreshBaseView;
class ScrollView;

// Told when a control starts refreshing. Every operation is optional.
class RefreshViewDelegate {
 public:
  virtual ~RefreshViewDelegate() = default;
  virtual void startRequestData(RefreshBaseView& refreshView) { (void)refreshView; }
};

class RefreshBaseView : public View {
 public:
  enum class State { Normal, Pulling, Refreshing };
  // The control's height; also how far the content must be pulled.
  static constexpr double kHeight = 60;

  ~RefreshBaseView() override;

  // --- Attaching ---------------------------------------------------------------------------
  // Adds the control to `scrollView` (the same as scrollView->addSubview(control)).
  void attachTo(const std::shared_ptr<ScrollView>& scrollView);
  std::shared_ptr<ScrollView> scrollView() const;
  std::weak_ptr<RefreshViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<RefreshViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- Refreshing ---------------------------------------------------------------------------
  // Starts refreshing as if the user had pulled (nothing when already refreshing).
  void beginRefreshing();
  // Back to rest (nothing when not refreshing).
  void endRefreshing();
  bool isRefreshing() const { return m_state == State::Refreshing; }
  State state() const { return m_state; }
  // How many times refreshing has started (tests).
  int refreshCount() const { return m_refreshCount; }

  // --- Parts (removable) ---------------------------------------------------------------------
  const std::shared_ptr<Label>& statusLabel() const { return m_statusLabel; }
  const std::shared_ptr<ImageView>& arrowImage() const { return m_arrowImage; }
  const std::shared_ptr<ActivityIndicator>& activityView() const { return m_activityView; }

  void willMoveToSuperview(View* newSuperview) override;
  void didMoveToSuperview() override;

 protected:
  RefreshBaseView();

  // The state texts of the control's kind.
  virtual std::string textFor(State state) const = 0;
  // Where the control sits in its scroll view's content.
  virtual void placeInScrollView(ScrollView& scrollView) = 0;
  // Whether the offset pulls the control fully into view (its whole height).
  virtual bool pulledPast(const ScrollView& scrollView) const = 0;
  // Makes room for the control while it refreshes, and gives it back.
  virtual void holdOpen(ScrollView& scrollView) = 0;
  virtual void release(ScrollView& scrollView) = 0;
  virtual void didChangeState(State from, State to) {
    (void)from;
    (void)to;
  }

  void setState(State state);

 private:
  void scrollViewDidChange(ScrollView& scrollView);
  void detach();

  State m_state = State::Normal;
  int m_refreshCount = 0;
  std::weak_ptr<RefreshViewDelegate> m_delegate;
  std::weak_ptr<ScrollView> m_scrollView;
  std::uint64_t m_observer = 0;
  std::shared_ptr<Label> m_statusLabel;
  std::shared_ptr<ImageView> m_arrowImage;
  std::shared_ptr<ActivityIndicator> m_activityView;
};

// The pull-down header.
class RefreshHeader : public RefreshBaseView {
 public:
  RefreshHeader();

  const std::shared_ptr<Label>& lastUpdateTimeLabel() const { return m_lastUpdateTimeLabel; }
  // When refreshing last ended (none before the first time).
  bool hasLastUpdateTime() const { return m_hasLastUpdate; }

 protected:
  std::string textFor(State state) const override;
  void placeInScrollView(ScrollView& scrollView) override;
  bool pulledPast(const ScrollView& scrollView) const override;
  void holdOpen(ScrollView& scrollView) override;
  void release(ScrollView& scrollView) override;
  void didChangeState(State from, State to) override;

 private:
  void showLastUpdateTime();

  std::shared_ptr<Label> m_lastUpdateTimeLabel;
  bool m_hasLastUpdate = false;
  Date m_lastUpdate;
};

}  // namespace kit
