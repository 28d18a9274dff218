/*
 * Runs the pull-to-refresh state machine and the header that sits above the content. Each change
 * reported by the scroll view repositions the control and may move it from Normal to Pulling and,
 * once the finger is up, to Refreshing. State changes go through setState(), which updates the
 * views, has the subclass adjust the scroll view's inset, and then tells the delegate. The inset
 * added on entering Refreshing is taken back on leaving it, so the two steps must stay paired.
 */
#include "kit/ui/RefreshHeader.h"

#include <algorithm>

#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

namespace kit {

// --- RefreshBaseView ---------------------------------------------------------------------------

RefreshBaseView::RefreshBaseView() : View(Rect(0, 0, 320, kHeight)) {
  setBackgroundColor(Color::clear());
  setAutoresizingMask(autoresizing::FlexibleWidth);

  m_statusLabel = std::make_shared<Label>(Rect(0, 0, 320, kHeight));
  m_statusLabel->setFont(Font::boldSystem(13));
  m_statusLabel->setTextColor(Color::rgb255(90, 90, 90));
  m_statusLabel->setTextAlignment(TextAlignment::Center);
  m_statusLabel->setAutoresizingMask(autoresizing::FlexibleWidth);
  addSubview(m_statusLabel);

  m_arrowImage = std::make_shared<ImageView>(Rect(60, (kHeight - 40) / 2, 15, 40));
  m_arrowImage->setImage(Image::named("arrow"));
  addSubview(m_arrowImage);

  m_activityView = std::make_shared<ActivityIndicator>(ActivityIndicatorStyle::Gray);
  // Centred on the arrow, 57.5 + 20 / 2 = 60 + 15 / 2 = 67.5, so the spinner appears where the
  // arrow was.
  m_activityView->setFrame(Rect(57.5, (kHeight - 20) / 2, 20, 20));
  addSubview(m_activityView);
}

RefreshBaseView::~RefreshBaseView() = default;

void RefreshBaseView::attachTo(const std::shared_ptr<ScrollView>& scrollView) {
  // shared_from_this() needs the control to be owned by a shared_ptr already.
  if (scrollView) scrollView->addSubview(shared_from_this());
}

std::shared_ptr<ScrollView> RefreshBaseView::scrollView() const {
  auto* scroll = dynamic_cast<ScrollView*>(superviewPtr());
  if (!scroll) return nullptr;
  // Shares ownership with the view's own control block while pointing at the ScrollView part.
  return std::shared_ptr<ScrollView>(scroll->shared_from_this(), scroll);
}

void RefreshBaseView::willMoveToSuperview(View* newSuperview) {
  (void)newSuperview;
  // detach() finds the scroll view through the current superview, so it has to run before the
  // parent changes.
  detach();
}

void RefreshBaseView::didMoveToSuperview() {
  auto* scroll = dynamic_cast<ScrollView*>(superviewPtr());
  if (!scroll) return;
  // The content must move under a pull even when it is shorter than the view.
  scroll->setAlwaysBounceVertical(true);
  // The scroll view owns this control and lets go of the observer when it goes, and
  // the control removes it when it leaves: `this` outlives the observation.
  m_observer = scroll->addChangeObserver([this](ScrollView& s) { scrollViewDidChange(s); });
  placeInScrollView(*scroll);
}

void RefreshBaseView::detach() {
  if (auto* scroll = dynamic_cast<ScrollView*>(superviewPtr()); scroll && m_observer) {
    scroll->removeChangeObserver(m_observer);
  }
  // 0 means that no observer is registered.
  m_observer = 0;
}

void RefreshBaseView::scrollViewDidChange(ScrollView& scrollView) {
  // Placement comes before the state check so that the control keeps following the scroll view
  // during a refresh.
  placeInScrollView(scrollView);
  if (m_state == State::Refreshing) return;
  // Crossing the threshold while dragging only arms the control, and moving back disarms it. The
  // release is noticed at the first change reported with the drag over.
  if (scrollView.isDragging()) {
    const bool past = pulledPast(scrollView);
    if (m_state == State::Normal && past) {
      setState(State::Pulling);
    } else if (m_state == State::Pulling && !past) {
      setState(State::Normal);
    }
  } else if (m_state == State::Pulling) {
    // The finger let go beyond the control's height.
    setState(State::Refreshing);
  }
}

void RefreshBaseView::beginRefreshing() {
  if (m_state != State::Refreshing) setState(State::Refreshing);
}

void RefreshBaseView::endRefreshing() {
  if (m_state == State::Refreshing) setState(State::Normal);
}

void RefreshBaseView::setState(State state) {
  // Stops a repeated state from adding or removing the inset twice.
  if (state == m_state) return;
  const State old = m_state;
  // Set before the scroll view is touched: changing its inset or offset can call
  // scrollViewDidChange() again, which must see the new state.
  m_state = state;
  m_statusLabel->setText(textFor(state));
  const bool refreshing = state == State::Refreshing;
  m_arrowImage->setHidden(refreshing);
  if (refreshing) {
    m_activityView->startAnimating();
  } else {
    m_activityView->stopAnimating();
  }
  auto scroll = scrollView();
  if (refreshing && scroll) holdOpen(*scroll);
  if (old == State::Refreshing && scroll) release(*scroll);
  didChangeState(old, state);
  if (refreshing) {
    ++m_refreshCount;
    // The delegate may drop the last outside reference to this control, so one is held across the
    // call. The call comes last so that a delegate that ends the refresh at once finds the inset
    // already in place to be released.
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock()) delegate->startRequestData(*this);
  }
}

// --- RefreshHeader -------------------------------------------------------------------------------

RefreshHeader::RefreshHeader() {
  const Rect status = statusLabel()->frame();
  // Makes room for two rows within the height of 60: status from 8 to 32, time from 32 to 52.
  statusLabel()->setFrame(Rect(status.origin.x, 8, status.size.width, 24));
  m_lastUpdateTimeLabel = std::make_shared<Label>(Rect(0, 32, 320, 20));
  m_lastUpdateTimeLabel->setFont(Font::system(12));
  m_lastUpdateTimeLabel->setTextColor(Color::rgb255(90, 90, 90));
  m_lastUpdateTimeLabel->setTextAlignment(TextAlignment::Center);
  m_lastUpdateTimeLabel->setAutoresizingMask(autoresizing::FlexibleWidth);
  addSubview(m_lastUpdateTimeLabel);
  // The base constructor cannot reach this class's textFor(), and setState() ignores the initial
  // Normal, so the first text is set here.
  statusLabel()->setText(textFor(State::Normal));
  showLastUpdateTime();
}

std::string RefreshHeader::textFor(State state) const {
  switch (state) {
    case State::Normal:
      return "下拉刷新";
    case State::Pulling:
      return "松开即可刷新";
    case State::Refreshing:
      return "正在刷新…";
  }
  return {};
}

void RefreshHeader::placeInScrollView(ScrollView& scrollView) {
  // A negative y puts the header just above the content's origin, out of sight at rest.
  const Rect wanted(0, -kHeight, scrollView.frame().size.width, kHeight);
  if (frame() != wanted) setFrame(wanted);
}

bool RefreshHeader::pulledPast(const ScrollView& scrollView) const {
  // With a top inset of 20 the content rests at -20, and the pull counts from -80 on.
  return scrollView.contentOffset().y <= -scrollView.contentInset().top - kHeight;
}

void RefreshHeader::holdOpen(ScrollView& scrollView) {
  EdgeInsets inset = scrollView.contentInset();
  // Added to the existing inset so that the owner's own value survives; from 0 it becomes 60, with
  // the offset at -60.
  inset.top += kHeight;
  scrollView.setContentInset(inset);
  scrollView.setContentOffset(Point{scrollView.contentOffset().x, -inset.top});
}

void RefreshHeader::release(ScrollView& scrollView) {
  EdgeInsets inset = scrollView.contentInset();
  // The clamp keeps the inset from going negative if it was reduced during the refresh.
  inset.top = std::max(0.0, inset.top - kHeight);
  scrollView.setContentInset(inset);
  // Moves the content only if it lies beyond the new top: -60 returns to 0, while a user who has
  // scrolled down to 200 stays there.
  if (scrollView.contentOffset().y < -inset.top) {
    scrollView.setContentOffset(Point{scrollView.contentOffset().x, -inset.top});
  }
}

void RefreshHeader::didChangeState(State from, State to) {
  if (from == State::Refreshing && to == State::Normal) {
    m_lastUpdate = Date::now();
    m_hasLastUpdate = true;
    showLastUpdateTime();
  }
}

void RefreshHeader::showLastUpdateTime() {
  if (!m_hasLastUpdate) {
    m_lastUpdateTimeLabel->setText("上次刷新：无记录");
    return;
  }
  // Built on the first call that gets here and shared by all headers.
  static const DateFormatter today("HH:mm"), other("MM-dd HH:mm");
  const bool sameDay = calendar::isToday(m_lastUpdate);
  m_lastUpdateTimeLabel->setText("上次刷新：" + std::string(sameDay ? "今天 " : "") +
                                 (sameDay ? today : other).format(m_lastUpdate));
}

}  // namespace kit
