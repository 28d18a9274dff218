/*
 * Shows an item as a stack of layers: an optional background, an optional selected background
 * above it, and the content view on top, all sized to the cell's bounds. Selection and highlight
 * feed one rule that shows or hides the selected background. Touches drive the highlight, and a
 * finished touch goes to the nearest enclosing collection view.
 */
#include "kit/ui/CollectionViewCell.h"

#include "kit/ui/CollectionView.h"

namespace kit {

CollectionViewCell::CollectionViewCell() : CollectionViewCell(Rect()) {}

CollectionViewCell::CollectionViewCell(const Rect& frame) : CollectionReusableView(frame) {
  m_contentView = std::make_shared<View>(bounds());
  m_contentView->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  addSubview(m_contentView);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (m_backgroundView) m_backgroundView->removeFromSuperview();
  m_backgroundView = std::move(view);
  if (m_backgroundView) insertSubview(m_backgroundView, 0);
  setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (m_selectedBackgroundView) m_selectedBackgroundView->removeFromSuperview();
  m_selectedBackgroundView = std::move(view);
  // Index 1 puts it just above the plain background, and index 0 at the back when there is none;
  // either way it stays under the content view.
  if (m_selectedBackgroundView) insertSubview(m_selectedBackgroundView, m_backgroundView ? 1 : 0);
  updateBackgrounds();
  setNeedsLayout();
}

void CollectionViewCell::updateBackgrounds() {
  if (m_selectedBackgroundView) m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
}

void CollectionViewCell::setSelected(bool selected) {
  m_selected = selected;
  updateBackgrounds();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
  m_highlighted = highlighted;
  updateBackgrounds();
}

void CollectionViewCell::prepareForReuse() {
  // Uses the virtual setters, so a subclass's overrides also see the reset.
  setSelected(false);
  setHighlighted(false);
}

CollectionView* CollectionViewCell::collectionView() const {
  for (View* v = superviewPtr(); v; v = v->superviewPtr())
    if (auto cv = dynamic_cast<CollectionView*>(v)) return cv;
  return nullptr;
}

void CollectionViewCell::layoutSubviews() {
  if (m_backgroundView) m_backgroundView->setFrame(bounds());
  if (m_selectedBackgroundView) m_selectedBackgroundView->setFrame(bounds());
  m_contentView->setFrame(bounds());
}

void CollectionViewCell::touchesBegan(const Touch& touch) {
  (void)touch;
  if (CollectionView* cv = collectionView(); cv && cv->allowsSelection()) setHighlighted(true);
}

void CollectionViewCell::touchesEnded(const Touch& touch) {
  (void)touch;
  setHighlighted(false);
  // The tap can run outside code that drops other references to this cell; holding one here keeps
  // it alive until the call returns.
  auto keep = shared_from_this();
  if (CollectionView* cv = collectionView()) cv->userTappedCell(*this);
}

void CollectionViewCell::touchesCancelled(const Touch& touch) {
  (void)touch;
  setHighlighted(false);
}

}  // namespace kit
