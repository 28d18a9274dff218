/*
 * Builds a grid cell whose single label, a rounded coloured tag, covers the whole content view;
 * whoever fills the cell sets the label's text.
 */
#include "attendance/NameCollectionViewCell.h"

#include "ui/UIColorExpanded.h"

namespace hl {

NameCollectionViewCell::NameCollectionViewCell() {
  contentView()->setBackgroundColor(kit::Color::whiteColor());
  signLabel = std::make_shared<kit::Label>();
  signLabel->setTextAlignment(kit::TextAlignment::Center);
  signLabel->setTextColor(kit::Color::whiteColor());
  signLabel->setFont(kit::Font::system(15));
  signLabel->setBackgroundColor(Expanded::colorWithHexString("#8BCFFF").value_or(kit::Color::clear()));
  signLabel->setCornerRadius(10);
  signLabel->setClipsToBounds(true);
  contentView()->addSubview(signLabel);
}

void NameCollectionViewCell::layoutSubviews() {
  // The base class lays out first, so that the content view's bounds are current when the label
  // takes them. The label is made without a frame and gets its size only here.
  kit::CollectionViewCell::layoutSubviews();
  signLabel->setFrame(contentView()->bounds());
}

}  // namespace hl
