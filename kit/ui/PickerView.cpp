/*
 * Shows each wheel as a single centred label holding the selected row's title, and turns taps and
 * drags into row changes. Counts, sizes and titles are not stored but asked of the weakly held
 * source and delegate when needed, so the lasting state is the selected row per component, the
 * labels and the drag in progress. Taps and drags change rows through selectRow(), which clamps,
 * stores and redraws; pickRow() adds the call to the delegate. After the source's data changes,
 * reloadAllComponents() brings selections and labels up to date.
 */
#include "kit/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"

namespace kit {

PickerView::PickerView() : PickerView(Rect(0, 0, 320, kDefaultHeight)) {}

PickerView::PickerView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::whiteColor());
  addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& recognizer) {
    tapAt(recognizer.locationInView(this));
  }));
  addGestureRecognizer(
      std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& recognizer) { wheelDragged(recognizer); }));
}

// --- What the data source and delegate say --------------------------------------------------------

int PickerView::numberOfComponents() const {
  auto source = dataSource.lock();
  // The const methods cast constness away because the functions of the source and delegate take a
  // plain PickerView&. A negative count is read as 0.
  return source ? std::max(0, source->numberOfComponentsInPickerView(const_cast<PickerView&>(*this))) : 0;
}

int PickerView::numberOfRowsInComponent(int component) const {
  auto source = dataSource.lock();
  if (!source || component < 0 || component >= numberOfComponents()) return 0;
  return std::max(0, source->numberOfRowsInComponent(const_cast<PickerView&>(*this), component));
}

double PickerView::widthForComponent(int component) const {
  auto target = delegate.lock();
  const double asked = target ? target->widthForComponent(const_cast<PickerView&>(*this), component) : 0;
  if (asked > 0) return asked;
  const int count = numberOfComponents();
  // An even share of the whole width, whatever the other components asked for: 320 over 2 wheels
  // is 160.
  return count > 0 ? bounds().width() / count : 0;
}

double PickerView::rowHeightForComponent(int component) const {
  auto target = delegate.lock();
  const double asked = target ? target->rowHeightForComponent(const_cast<PickerView&>(*this), component) : 0;
  return asked > 0 ? asked : kDefaultRowHeight;
}

std::string PickerView::titleForRow(int row, int component) const {
  auto target = delegate.lock();
  if (!target || row < 0 || row >= numberOfRowsInComponent(component)) return {};
  return target->titleForRow(const_cast<PickerView&>(*this), row, component);
}

// --- Selection ---------------------------------------------------------------------------------------

int PickerView::selectedRowInComponent(int component) const {
  const int rows = numberOfRowsInComponent(component);
  if (rows == 0) return -1;
  // m_selected grows only when needed, so a component beyond its end counts as row 0. Clamping at
  // the read keeps the answer valid when the source has lost rows and no reload has come yet.
  const int stored = component < static_cast<int>(m_selected.size()) ? m_selected[component] : 0;
  return std::clamp(stored, 0, rows - 1);
}

void PickerView::selectRow(int row, int component, bool animated) {
  (void)animated;
  if (component < 0 || component >= numberOfComponents()) return;
  if (static_cast<int>(m_selected.size()) <= component) m_selected.resize(component + 1, 0);
  const int rows = numberOfRowsInComponent(component);
  m_selected[component] = rows == 0 ? 0 : std::clamp(row, 0, rows - 1);
  refreshLabels();
}

bool PickerView::pickRow(int row, int component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return false;
  selectRow(row, component);
  // Told after the row is stored, so the delegate can already read the new selection; it is told
  // even when that row was selected before.
  if (auto target = delegate.lock()) target->didSelectRow(*this, row, component);
  return true;
}

void PickerView::reloadAllComponents() {
  // The clamped rows are stored: with one row left, row 1 becomes 0 and stays 0 when more rows
  // come back later.
  clampSelections();
  refreshLabels();
  setNeedsLayout();
}

void PickerView::reloadComponent(int component) {
  (void)component;
  reloadAllComponents();
}

void PickerView::clampSelections() {
  const int count = numberOfComponents();
  m_selected.resize(count, 0);
  for (int c = 0; c < count; ++c) {
    const int rows = numberOfRowsInComponent(c);
    m_selected[c] = rows == 0 ? 0 : std::clamp(m_selected[c], 0, rows - 1);
  }
}

// --- Showing -------------------------------------------------------------------------------------------

std::vector<std::string> PickerView::displayedTexts() const {
  std::vector<std::string> out;
  const int count = numberOfComponents();
  for (int c = 0; c < count; ++c) {
    const int row = selectedRowInComponent(c);
    // Components without rows are left out, so a text's place in the list need not be its
    // component's number.
    if (row >= 0) out.push_back(titleForRow(row, c));
  }
  return out;
}

void PickerView::refreshLabels() {
  const int count = numberOfComponents();
  while (static_cast<int>(m_labels.size()) > count) {
    m_labels.back()->removeFromSuperview();
    m_labels.pop_back();
  }
  while (static_cast<int>(m_labels.size()) < count) {
    auto label = std::make_shared<Label>();
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::system(20));
    addSubview(label);
    m_labels.push_back(label);
  }
  double x = 0;
  for (int c = 0; c < count; ++c) {
    const double width = widthForComponent(c);
    const double height = rowHeightForComponent(c);
    m_labels[c]->setFrame(Rect(x, (bounds().height() - height) / 2, width, height));
    const int row = selectedRowInComponent(c);
    m_labels[c]->setText(row >= 0 ? titleForRow(row, c) : std::string());
    x += width;
  }
}

void PickerView::layoutSubviews() { refreshLabels(); }

Size PickerView::sizeThatFits(Size size) const { return Size{size.width, kDefaultHeight}; }

int PickerView::componentAt(double x) const {
  double left = 0;
  const int count = numberOfComponents();
  for (int c = 0; c < count; ++c) {
    const double width = widthForComponent(c);
    if (x >= left && x < left + width) return c;
    left += width;
  }
  return -1;
}

void PickerView::wheelDragged(GestureRecognizer& recognizer) {
  auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
  if (pan.state() == GestureState::Began) {
    m_spinComponent = componentAt(pan.locationInView(this).x);
    m_spinFrom = m_spinComponent >= 0 ? selectedRowInComponent(m_spinComponent) : 0;
    return;
  }
  const int c = m_spinComponent;
  if (c < 0 || c >= numberOfComponents() || numberOfRowsInComponent(c) == 0) return;
  const double rowHeight = rowHeightForComponent(c);
  // Rows are counted from where the drag began, not from the current row, so repeated moves do not
  // add up. Up is negative y, hence the minus: 70 points up at height 32 is 2.19, rounded to 2,
  // and from row 1 that gives row 3.
  const int rows = rowHeight > 0 ? static_cast<int>(std::lround(-pan.translation().y / rowHeight)) : 0;
  const int row = std::clamp(m_spinFrom + rows, 0, numberOfRowsInComponent(c) - 1);
  switch (pan.state()) {
    case GestureState::Changed:
      selectRow(row, c);
      break;
    case GestureState::Ended:
      // Cleared before the delegate is called, so the drag is already over if the delegate acts on
      // the picker.
      m_spinComponent = -1;
      pickRow(row, c);
      break;
    case GestureState::Cancelled:
      m_spinComponent = -1;
      selectRow(m_spinFrom, c);
      break;
    default:
      break;
  }
}

void PickerView::tapAt(Point point) {
  double x = 0;
  const int count = numberOfComponents();
  for (int c = 0; c < count; ++c) {
    const double width = widthForComponent(c);
    if (point.x >= x && point.x < x + width) {
      const double half = rowHeightForComponent(c) / 2;
      const double centre = bounds().height() / 2;
      const int row = selectedRowInComponent(c);
      // With height 216 and rows of 32 the band runs from 92 to 124, and a tap inside it does
      // nothing. At the first or last row pickRow() refuses the step, and the delegate hears
      // nothing.
      if (point.y < centre - half) pickRow(row - 1, c);
      if (point.y > centre + half) pickRow(row + 1, c);
      return;
    }
    x += width;
  }
}

}  // namespace kit
