/*
 * Fills a table row with one recommended application. The subviews are built on the first fill and
 * reused by later ones, so each fill has to set again whatever an earlier record may have changed.
 * The open id and source id decide whether the row offers the application with its list price or
 * shows the button alone. The record is kept in internalNeedDto, from where a tap passes it to the
 * delegate.
 */
#include "appcentre/InternalApplicationTableCell.h"

#include "appcentre/InternalApplicationDetailViewController.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

kit::Color appRowColor(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

}  // namespace

InternalApplicationTableCell::InternalApplicationTableCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// A text of 15 characters comes back whole; one of 16 loses its last character and gets the dots,
// so the result has at most 18.
std::string InternalApplicationTableCell::shortIntroduction(const std::string& introduction) {
  if (kit::text::length(introduction) < 16) return introduction;
  return kit::text::substringTo(introduction, 15) + "...";
}

void InternalApplicationTableCell::creatNewInternalApplicationTableCellItem(
    const std::shared_ptr<InternalApplicationDTO>& dto) {
  // A null record becomes an empty one, so the row can be drawn and tapped without further checks.
  // The reference below points into this object, so the member must not be reassigned during the
  // fill.
  internalNeedDto = dto ? dto : std::make_shared<InternalApplicationDTO>();
  const InternalApplicationDTO& app = *internalNeedDto;
  const double w = kit::Screen::mainBounds().width();
  auto content = contentView();
  std::weak_ptr<kit::View> weak = weak_from_this();

  // The subviews are created together, so testing one of them is enough. Without the test a reused
  // row would stack a second set on the first. Their widths come from the screen width at this
  // first fill.
  if (!imageViewOne) {
    imageViewOne = std::make_shared<LumoImageView>(kit::Rect(15, 10, 50, 50));
    content->addSubview(imageViewOne);
    nameLabelOne = std::make_shared<kit::Label>(kit::Rect(77, 8, 200, 20));
    content->addSubview(nameLabelOne);
    nameLabelTwo = std::make_shared<kit::Label>(kit::Rect(77, 28, w - 167, 20));
    content->addSubview(nameLabelTwo);
    downLoadCountLabel = std::make_shared<kit::Label>(kit::Rect(77, 48, w - 177, 15));
    content->addSubview(downLoadCountLabel);
    downloadBtn = std::make_shared<kit::Button>(kit::Rect(w - 80, 20, 60, 30));
    downloadBtn->setTitle(InternalApplicationDetailViewController::kDownloadTitle);
    // The action is added once and looks up the record only at tap time, so it reports the
    // application shown last. The weak capture avoids a cycle between cell and button.
    downloadBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto cell = std::dynamic_pointer_cast<InternalApplicationTableCell>(weak.lock())) cell->downloadBtnAction();
    });
    content->addSubview(downloadBtn);
    otherPrizeLabel = std::make_shared<LineationLabel>();
    otherPrizeLabel->setFont(kit::Font::system(10));
    otherPrizeLabel->setTextAlignment(kit::TextAlignment::Center);
    content->addSubview(otherPrizeLabel);
    // The separator ends at 70, the bottom edge of a row of kRowHeight.
    auto line = std::make_shared<kit::View>(kit::Rect(0, 69.5, w, 0.5));
    line->setBackgroundColor(appRowColor("#DCE1E1"));
    content->addSubview(line);
  }
  imageViewOne->setPlaceholderImage(kit::Image::named("login_default_user_Image"));
  imageViewOne->setImageURL(app.appLogo.value_or(""));
  nameLabelOne->setTextAlignment(kit::TextAlignment::Left);
  nameLabelOne->setFont(kit::Font::boldSystem(15));
  nameLabelOne->setTextColor(appRowColor("#000000"));
  nameLabelOne->setText(app.appName.value_or(""));
  nameLabelTwo->setTextAlignment(kit::TextAlignment::Left);
  nameLabelTwo->setFont(kit::Font::system(12));
  nameLabelTwo->setTextColor(appRowColor("#787878"));
  nameLabelTwo->setText(shortIntroduction(app.appIntroduce.value_or("")));
  downLoadCountLabel->setTextAlignment(kit::TextAlignment::Left);
  downLoadCountLabel->setFont(kit::Font::system(12));
  downLoadCountLabel->setTextColor(appRowColor("#a8a8a8"));
  downLoadCountLabel->setText("下载：" + app.appDownNum.value_or(""));

  const kit::Rect button = downloadBtn->frame();
  // An earlier fill may have narrowed this label, so it starts again at the button's full width.
  // It spans 5 to 20, ending where the button begins.
  otherPrizeLabel->setFrame(kit::Rect(button.x(), 5, button.width(), 15));
  // The price is offered only while there is no open id and the source id is not "4"; a missing
  // open id counts as empty.
  if (app.openid.value_or("").empty() && app.sourceId.value_or("") != "4") {
    std::string listPrice = "¥" + app.appPrice.value_or("");
    if (app.Price_type.value_or("") == "2") listPrice += "/月";
    downloadBtn->setTitle(InternalApplicationDetailViewController::actionTitle(app));
    downloadBtn->setTitleColor(appRowColor("#454545"));
    downloadBtn->setBackgroundImage(kit::Image::named("download_button_normal"));
    // Undoes the hiding that the other branch may have left on a reused row.
    otherPrizeLabel->setHidden(false);
    otherPrizeLabel->setTextColor(appRowColor("#a8a8a8"));
    otherPrizeLabel->setText(listPrice);
    // Measured with the same font the label was given at creation; the two must stay equal. A
    // price 40 wide over the 60 wide button is moved 10 to the right, which centres it.
    const kit::Size size = kit::measureTextInSize(listPrice, kit::Font::system(10), kit::Size{button.width(), 15});
    if (size.width < button.width()) {
      otherPrizeLabel->setFrame(
          kit::Rect(button.x() + (button.width() - size.width) / 2, 5, size.width, 15));
    }
  } else {
    downloadBtn->setTitle(InternalApplicationDetailViewController::actionTitle(app));
    downloadBtn->setTitleColor(kit::Color::whiteColor());
    downloadBtn->setBackgroundImage(kit::Image::named("open_button_press"));
    otherPrizeLabel->setHidden(true);
  }
}

// Needs a row that has been filled, since downloadBtn is dereferenced. With the delegate gone the
// tap does nothing.
void InternalApplicationTableCell::downloadBtnAction() {
  if (auto d = delegate.lock()) d->downloadBtnActionDelegate(*downloadBtn, internalNeedDto);
}

}  // namespace hl
