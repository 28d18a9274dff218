/*
 * Shows one swipe as an icon and a time. The constructor creates the two views without frames;
 * layoutSubviews places them from the cell's current size, and showRecord can fill them before or
 * after that.
 */
#include "attendance/SignCollectionViewCell.h"

#include "kit/ui/Image.h"
#include "platform/DataBaseModel.h"

namespace hl {

SignCollectionViewCell::SignCollectionViewCell() {
  contentView()->setBackgroundColor(kit::Color::whiteColor());
  signImageView = std::make_shared<kit::ImageView>();
  signImageView->setContentMode(kit::ContentMode::ScaleAspectFit);
  signImageView->setImage(kit::Image::named("li"));
  contentView()->addSubview(signImageView);
  signLabel = std::make_shared<kit::Label>();
  signLabel->setTextAlignment(kit::TextAlignment::Center);
  signLabel->setFont(kit::Font::system(20));
  signLabel->setText("11:20");
  contentView()->addSubview(signLabel);
}

std::string SignCollectionViewCell::iconForRecordType(const std::string& recordType) {
  if (recordType == "0") return "ru";
  if (recordType == "1") return "li";
  return "gou";
}

void SignCollectionViewCell::showRecord(const kit::Json& record) {
  // Icon and text are both set on every call, so a reused cell keeps nothing of its earlier
  // record.
  const std::string icon = iconForRecordType(DictStringForKey(record, "recordType").value_or(""));
  signImageView->setImage(kit::Image::named(icon));
  signLabel->setText(DictStringForKey(record, "recordDate").value_or(""));
}

void SignCollectionViewCell::layoutSubviews() {
  kit::CollectionViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  // Both are placed from the right edge and centred in height. In a cell of 160 by 40 the icon
  // spans x = 44 to 70 and the label 80 to 150, with 10 points between them and 10 after.
  signImageView->setFrame(kit::Rect(w - 116, (h - 26) / 2, 26, 26));
  signLabel->setFrame(kit::Rect(w - 80, (h - 30) / 2, 70, 30));
}

}  // namespace hl
