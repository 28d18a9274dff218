/*
 * Keeps a sliding window of column views inside a scroll view. refreshData sizes m_pageViews to
 * the delegate's count, and the next layout sizes the content and fills the window. After that,
 * scroll events arrive through ScrollForwarder at didScroll, which refills the window when the
 * left-edge column changes. Loading and dropping columns share m_pageViews and the pool. Set the
 * delegate before calling refreshData, because the count is read only there.
 */
#include "appcentre/HorizontalTableView.h"

#include <algorithm>
#include <cmath>

namespace hl {

HorizontalTableView::HorizontalTableView() : HorizontalTableView(kit::Rect()) {}

HorizontalTableView::HorizontalTableView(const kit::Rect& frame) : kit::View(frame) { prepare(); }

HorizontalTableView::HorizontalTableView(const kit::Rect& frame, const kit::Color& backGroundColor)
    : kit::View(frame), m_bgColor(backGroundColor) {
  // m_bgColor has to be set by now, because addFade reads it while prepare builds the gradients.
  prepare();
}

HorizontalTableView::~HorizontalTableView() {
  // The inner scroll view may outlive the strip in a caller's hands; it must not
  // call back into it.
  if (m_scrollView) m_scrollView->setDelegate({});
}

void HorizontalTableView::prepare() {
  m_initialPageIndex = 0;
  m_first = true;
  m_columnPool.clear();
  m_columnPool.reserve(kPoolCapacity);
  m_columnWidth.reset();

  setClipsToBounds(true);
  setAutoresizesSubviews(true);

  const kit::Rect b = bounds();
  m_scrollView = std::make_shared<kit::ScrollView>(kit::Rect(0, 0, b.width(), b.height()));
  m_scrollView->setBackgroundColor(kit::Color::clear());
  m_scrollForwarder = std::make_shared<ScrollForwarder>(*this);
  m_scrollView->setDelegate(m_scrollForwarder);
  m_scrollView->setAutoresizingMask(kit::autoresizing::FlexibleWidth | kit::autoresizing::FlexibleHeight);
  m_scrollView->setShowsHorizontalScrollIndicator(false);
  m_scrollView->setShowsVerticalScrollIndicator(false);
  m_scrollView->setAlwaysBounceVertical(false);
  m_scrollView->setBounces(false);
  addSubview(m_scrollView);

  addFade(m_leftFadeView, kit::Rect(0, 0, kFadeWidth, b.height()), true, kit::autoresizing::FlexibleHeight);
  // The flexible left margin keeps this fade against the right edge when the strip changes width.
  addFade(m_rightFadeView, kit::Rect(b.width() - kFadeWidth, 0, kFadeWidth, b.height()), false,
          kit::autoresizing::FlexibleLeftMargin | kit::autoresizing::FlexibleHeight);
}

void HorizontalTableView::addFade(std::shared_ptr<kit::View>& fade, const kit::Rect& frame, bool opaqueOnLeft,
                                  unsigned autoresizingMask) {
  fade = std::make_shared<kit::View>(frame);
  fade->setAutoresizingMask(autoresizingMask);
  // The fades lie over the scroll view, so touches have to pass through them to the columns
  // beneath.
  fade->setUserInteractionEnabled(false);
  // The colour's own alpha is ignored; without a colour the fades are black.
  kit::Color opaque = m_bgColor ? kit::Color::rgba(m_bgColor->red, m_bgColor->green, m_bgColor->blue) : kit::Color::black();
  // The same colour at zero alpha, so only the opacity changes along the gradient and not the hue.
  kit::Color clear = opaque.withAlpha(0);
  kit::GradientLayer layer;
  layer.frame = kit::Rect(0, 0, frame.width(), frame.height());
  layer.colors = opaqueOnLeft ? std::vector<kit::Color>{opaque, clear} : std::vector<kit::Color>{clear, opaque};
  layer.startPoint = {0, 0.5};
  layer.endPoint = {1, 0.5};
  fade->insertGradientLayer(std::move(layer), 0);
  addSubview(fade);
}

// The delegate's first answer is kept for the life of the strip, and refreshData does not ask
// again. Without a delegate nothing is stored, so a later call can still ask.
double HorizontalTableView::columnWidth() {
  if (!m_columnWidth) {
    auto delegate = m_delegate.lock();
    if (!delegate) return 0;
    m_columnWidth = delegate->columnWidthForTableView(*this);
  }
  return *m_columnWidth;
}

void HorizontalTableView::refreshData() {
  auto delegate = m_delegate.lock();
  const std::size_t count = delegate ? delegate->numberOfColumnsForTableView(*this) : 0;
  // The views of the old set leave the scroll view with it.
  for (auto& view : m_pageViews)
    if (view) view->removeFromSuperview();
  // The old views are let go rather than pooled, unlike in dropColumn. The pool and the scroll
  // position stay as they are.
  m_pageViews.assign(count, nullptr);
  setNeedsLayout();
}

// Meant for the delegate's viewForIndex. The view still has its former content and width, so the
// caller must refill it; placeColumn corrects only its position and height.
std::shared_ptr<kit::View> HorizontalTableView::dequeueColumnView() {
  if (m_columnPool.empty()) return nullptr;
  auto view = m_columnPool.back();
  m_columnPool.pop_back();
  return view;
}

void HorizontalTableView::layoutSubviews() {
  // Goes first because setting the starting offset can change the current column through
  // didScroll, and the window is built around that column.
  layoutPages();
  layoutLoadingWindow();
}

void HorizontalTableView::layoutPages() {
  const double width = columnWidth();
  m_scrollView->setContentSize({static_cast<double>(columnCount()) * width, bounds().height()});
  // Nothing to lay out before there is a width: the starting offset waits for it.
  if (m_first && width > 0) {
    m_first = false;
    // With an initial index of 3 and columns 220 wide this is 660. It happens once, as repeating
    // it on later layouts would throw the user back to the start column.
    m_scrollView->setContentOffset({static_cast<double>(m_initialPageIndex) * width, 0});
  }
}

void HorizontalTableView::layoutLoadingWindow() {
  const double width = columnWidth();
  if (width <= 0) return;
  // A strip 320 wide with 220-wide columns gives 1.45 + 2, cut to 3. The loop below then runs from
  // -2 to 2, so with column 5 at the left edge columns 3 to 7 are loaded.
  m_visibleColumnCount = static_cast<int>(m_scrollView->bounds().width() / width + 2);
  const auto count = static_cast<long long>(columnCount());
  long long firstPlaced = -1;
  long long lastPlaced = -1;
  for (int i = -2; i < m_visibleColumnCount; ++i) {
    // Signed arithmetic lets column 0 minus 2 come out as -2 and be skipped, where an unsigned
    // index would wrap to a huge number.
    const long long index = static_cast<long long>(m_currentPhysicalPageIndex) + i;
    if (index < 0 || index >= count) continue;
    loadColumn(static_cast<std::size_t>(index));
    placeColumn(static_cast<std::size_t>(index));
    if (firstPlaced < 0) firstPlaced = index;
    lastPlaced = index;
  }
  // Dropping follows loading, so views freed in this pass serve the next one. If no column fell
  // inside the window, firstPlaced is still -1 and every column is dropped.
  for (long long index = 0; index < count; ++index)
    if (firstPlaced < 0 || index < firstPlaced || index > lastPlaced) dropColumn(static_cast<std::size_t>(index));

  // Sent on each pass that has a width, so the delegate also hears it after a plain layout that
  // left the index unchanged.
  if (auto delegate = m_delegate.lock())
    delegate->currentPageIndexDidChange(*m_scrollView, std::to_string(m_currentPageIndex + 1));
}

std::shared_ptr<kit::View> HorizontalTableView::loadColumn(std::size_t index) {
  auto& entry = m_pageViews[index];
  if (entry) return entry;
  auto delegate = m_delegate.lock();
  if (!delegate) return nullptr;
  auto view = delegate->viewForIndex(*this, index);
  // The entry stays null, so the next pass asks the delegate for this column again.
  if (!view) return nullptr;
  entry = view;
  m_scrollView->addSubview(view);
  return view;
}

void HorizontalTableView::placeColumn(std::size_t index) {
  const auto& view = m_pageViews[index];
  if (!view) return;
  // The position comes from the view's own width, so the delegate must make its views as wide as
  // columnWidth for them to line up with physicalPageIndex.
  const double width = view->frame().width();
  view->setFrame(kit::Rect(static_cast<double>(index) * width, 0, width, m_scrollView->bounds().height()));
}

void HorizontalTableView::dropColumn(std::size_t index) {
  auto& entry = m_pageViews[index];
  if (!entry) return;
  // Once three views are waiting, the strip simply gives up its reference to any further one.
  if (m_columnPool.size() < kPoolCapacity) m_columnPool.push_back(entry);
  entry->removeFromSuperview();
  entry = nullptr;
}

std::size_t HorizontalTableView::physicalPageIndex() {
  const double width = columnWidth();
  if (width <= 0) return 0;
  const double page = m_scrollView->contentOffset().x / width;
  // The fraction is cut off: an offset of 700 over 320-wide columns is column 2. The check comes
  // before the cast because converting a negative double to an unsigned type is undefined.
  return page <= 0 ? 0 : static_cast<std::size_t>(page);
}

void HorizontalTableView::setPhysicalPageIndex(std::size_t index) {
  m_scrollView->setContentOffset({static_cast<double>(index) * m_scrollView->bounds().width(), 0});
}

void HorizontalTableView::didScroll() {
  const std::size_t index = physicalPageIndex();
  // Movement within one column ends here, so small scroll steps do not rebuild the window.
  if (index == m_currentPhysicalPageIndex) return;
  m_currentPhysicalPageIndex = index;
  m_currentPageIndex = index;
  layoutLoadingWindow();
}

void HorizontalTableView::adjustForInternalApp() {
  for (auto* fade : {&m_leftFadeView, &m_rightFadeView}) {
    if (*fade) (*fade)->removeFromSuperview();
    // The getters return null from now on. Fades are built only during construction, so nothing
    // brings them back.
    fade->reset();
  }
  m_scrollView->setShowsHorizontalScrollIndicator(true);
  m_scrollView->setBounces(true);
}

bool HorizontalTableView::shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation orientation) {
  return orientation != kit::InterfaceOrientation::PortraitUpsideDown;
}

void HorizontalTableView::didRotateFromInterfaceOrientation(kit::InterfaceOrientation fromOrientation) {
  (void)fromOrientation;
  layoutPages();
  // Snaps back to the start of the current column. With columns and strip both 320 wide, an offset
  // of 700 in column 2 becomes 640.
  setPhysicalPageIndex(m_currentPhysicalPageIndex);
  for (auto& view : m_pageViews)
    if (view) view->setHidden(false);
  m_scrollView->setContentSize(
      {static_cast<double>(columnCount()) * columnWidth(), m_scrollView->bounds().height()});
  layoutLoadingWindow();
}

void HorizontalTableView::ScrollForwarder::scrollViewDidScroll(kit::ScrollView& scrollView) {
  (void)scrollView;
  m_strip.didScroll();
}

void HorizontalTableView::ScrollForwarder::scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) {
  if (auto delegate = m_strip.m_delegate.lock()) delegate->scrollDidEndDragging(scrollView, willDecelerate ? "1" : "0");
}

void HorizontalTableView::ScrollForwarder::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
  if (auto delegate = m_strip.m_delegate.lock()) delegate->scrollDidEnd(scrollView);
}

}  // namespace hl
