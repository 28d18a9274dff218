/*
 * Builds the views of a search strip and hands them back together: a band, a box on it, the text
 * field in the box and, for two select types, a button on the band. The signed-in user's select
 * type is read once per call and decides both how wide the box is and which button is made, so a
 * strip keeps the look of the type it was made for.
 */
#include "contacts/ContactsSearchStrip.h"

#include <string>

#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "store/LoginUserUtil.h"
#include "ui/UIColorExpanded.h"

namespace hl {

ContactsSearchStrip ContactsSearchStrip::make(double top, double width,
                                              const std::shared_ptr<kit::TextFieldDelegate>& delegate) {
  // A hex text that gives no colour falls back to clear.
  const auto colour = [](const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); };
  ContactsSearchStrip strip;
  strip.background = std::make_shared<kit::View>(kit::Rect(0, top, width, kHeight));
  strip.background->setBackgroundColor(colour("#EBECED"));

  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  const bool hasButton = selectType == "1" || selectType == "2";
  // With `width` 320 and a button, the box runs from 10 to 235 and the button from 242 to 310;
  // without one the box runs on to 310.
  auto box = std::make_shared<kit::View>(kit::Rect(10, 7, hasButton ? width - 95 : width - 20, 31));
  box->setBackgroundColor(kit::Color::whiteColor());
  box->setCornerRadius(8);
  strip.background->addSubview(box);

  strip.field = std::make_shared<kit::TextField>(kit::Rect(5, 0, box->frame().width() - 10, 31));
  strip.field->setPlaceholder("搜索");
  strip.field->setFont(kit::Font::system(14));
  auto icon = std::make_shared<kit::ImageView>(kit::Rect(0, 5, 20, 20));
  icon->setImage(kit::Image::named("search-class"));
  strip.field->setLeftView(icon);
  strip.field->setLeftViewMode(kit::TextFieldViewMode::Always);
  strip.field->setReturnKeyType(kit::ReturnKeyType::Search);
  strip.field->setClearsOnBeginEditing(true);
  strip.field->setClearButtonMode(kit::TextFieldViewMode::Always);
  strip.field->setDelegate(delegate);
  box->addSubview(strip.field);

  const kit::Rect buttonFrame(width - 78, 7, 68, 31);
  if (selectType == "1") {
    strip.button = std::make_shared<kit::Button>(buttonFrame);
    strip.button->setBackgroundImage(kit::Image::named("search_class_image"));
  } else if (selectType == "2") {
    strip.button = std::make_shared<kit::Button>(buttonFrame);
    strip.button->setBackgroundColor(colour("#60CDF6"));
    strip.button->setImage(kit::Image::named("search@2x 16-34-30-141"));
    strip.button->setCornerRadius(8);
    strip.button->setBorderColor(kit::Color::whiteColor());
    strip.button->setBorderWidth(0.5);
  }
  // For other select types the button is still null here, so callers must test it before use.
  if (strip.button) strip.background->addSubview(strip.button);
  return strip;
}

}  // namespace hl
