/*
 * Lays out one screen-wide page per evaluation record, each with a caption and a ring, and scrolls
 * to the last page. The constructor only stores the list and sizes the content; the pages are made
 * by drawRect, which a layout pass calls and which a flag limits to one build per list. Setting a
 * new list clears that flag and asks for a layout pass. The strip is the delegate of its rings and
 * hands their reports on to its own delegate.
 */
#include "scores/EvaluateTotalView.h"

#include <string>

#include "kit/ui/Screen.h"
#include "scores/RemarkRecord.h"

namespace hl {

namespace {

// A single record that is not in a list is dropped as well; otherwise size() would count its keys
// as pages.
kit::Json evaluateTotalList(kit::Json evaluate) {
  return evaluate.is_array() ? std::move(evaluate) : kit::Json::array();
}

}  // namespace

double EvaluateTotalView::chartSide() { return kit::Screen::mainBounds().height() == 480 ? 175 : 190; }

EvaluateTotalView::EvaluateTotalView(const kit::Rect& frame, kit::Json evaluate)
    : kit::ScrollView(frame), m_arrEvaluate(evaluateTotalList(std::move(evaluate))) {
  setBackgroundColor(kit::Color::clear());
  setContentSize(kit::Size{kit::Screen::mainBounds().width() * static_cast<double>(m_arrEvaluate.size()), 0});
  setPagingEnabled(true);
  setAlwaysBounceVertical(false);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
}

void EvaluateTotalView::setM_arrEvaluate(kit::Json evaluate) {
  m_arrEvaluate = evaluateTotalList(std::move(evaluate));
  // The old pages stay in place until drawRect runs again and removes them.
  m_pagesBuilt = false;
  setNeedsLayout();
}

void EvaluateTotalView::layoutSubviews() {
  kit::ScrollView::layoutSubviews();
  drawRect();
}

void EvaluateTotalView::removePages() {
  for (const auto& chart : m_charts) chart->removeFromSuperview();
  for (const auto& caption : m_captions) caption->removeFromSuperview();
  m_charts.clear();
  m_captions.clear();
}

void EvaluateTotalView::drawRect() {
  // Once per list: drawing again must not lay a second set of pages over the first.
  if (m_pagesBuilt) return;
  // Set before the building starts, so that a layout pass during it returns at the check above.
  m_pagesBuilt = true;
  removePages();
  const double W = kit::Screen::mainBounds().width();
  const double side = chartSide();
  // The rings keep this pointer only weakly, so strip and rings do not keep each other alive.
  auto self = kit::shared_from(this);
  for (std::size_t i = 0; i < m_arrEvaluate.size(); ++i) {
    const kit::Json& record = m_arrEvaluate[i];
    const double left = static_cast<double>(i) * W;
    auto caption = std::make_shared<kit::Label>(kit::Rect(left + 20, 0, 110, 20));
    caption->setText(remark::dateText(record));
    caption->setFont(kit::Font::system(14));
    caption->setBackgroundColor(kit::Color::clear());
    caption->setTextAlignment(kit::TextAlignment::Left);
    caption->setTextColor(kit::Color::white(1.0 / 3.0));
    addSubview(caption);
    m_captions.push_back(caption);

    const std::string title = record.is_object() && record.contains("date") && record["date"].is_string()
                                  ? record["date"].get<std::string>()
                                  : std::string();
    // Centres the ring on its page: with a width of 320 and a side of 190 the margin is 65, so the
    // second ring starts at 385.
    auto chart = std::make_shared<EvaluateCircleView>(kit::Rect(left + (W - side) / 2, 0, side, side), title, 0,
                                                      static_cast<float>(remark::percentage(record)), true);
    // The tag is the record's place in the list, which the delegate gets back when the ring is
    // touched.
    chart->setTag(static_cast<int>(i));
    chart->setM_delegate(std::static_pointer_cast<EvaluateCircleViewDelegate>(self));
    addSubview(chart);
    m_charts.push_back(chart);
  }
  setContentSize(kit::Size{W * static_cast<double>(m_arrEvaluate.size()), 0});
  // The check keeps size() - 1 from wrapping round on an empty list, as size() is unsigned. Three
  // pages of 320 open at 640.
  if (!m_arrEvaluate.empty()) setContentOffset(kit::Point{static_cast<double>(m_arrEvaluate.size() - 1) * W, 0});
}

void EvaluateTotalView::OnShowNewComment(int direction) {
  if (auto delegate = m_delegate.lock()) delegate->OnShowNewComment(direction);
}

void EvaluateTotalView::OnShowCommentInfo(int tag) {
  if (auto delegate = m_delegate.lock()) delegate->OnShowCommentInfo(tag);
}

}  // namespace hl
