/*
 * Shows a title, an image and a background picked from per-state maps, using three subviews.
 * Content setters and state changes go through one refresh, which copies the current state's
 * values into the subviews and asks for layout; inset setters only ask for layout. The layout pass
 * then measures image and title, aligns them as one block and keeps each part in its own area. The
 * rect getters read subview frames, so they are current only after that pass.
 */
#include "kit/ui/Button.h"

#include <algorithm>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace kit {
namespace {

// The part of `area` that insets leave, never less than nothing: insets wider (or
// taller) than the area leave an empty rectangle at the inner edge they reach, kept
// inside the area, so no part is laid out with a negative size or outside it.
// Insets that leave room (negative ones included, which shift a part) apply as given.
Rect buttonInsetArea(const Rect& area, const EdgeInsets& insets) {
  // An area from 0 to 10 with 8 on each side gives x 8 and width -6, which becomes width 0 at x 8;
  // with 15 on the left, x is held at 10.
  Rect inner = area.inset(insets);
  if (inner.width() < 0) inner = Rect(std::clamp(inner.x(), area.x(), area.maxX()), inner.y(), 0, inner.height());
  if (inner.height() < 0) inner = Rect(inner.x(), std::clamp(inner.y(), area.y(), area.maxY()), inner.width(), 0);
  return inner;
}

}  // namespace

Button::Button(ButtonType type) : Button(Rect(), type) {}

Button::Button(const Rect& frame, ButtonType type) : Control(frame), m_type(type) {
  m_backgroundView = std::make_shared<ImageView>();
  m_imageView = std::make_shared<ImageView>();
  m_titleLabel = std::make_shared<Label>();
  m_titleLabel->setFont(Font::system(15));
  m_titleLabel->setLineBreakMode(LineBreak::TruncateMiddle);
  // Added back to front: the background lies under the image and the title.
  addSubview(m_backgroundView);
  addSubview(m_imageView);
  addSubview(m_titleLabel);
  if (type == ButtonType::Custom) {
    m_titleColors[controlState::Normal] = Color::whiteColor();
  } else {
    // The tint is copied into the map here, so titleColor returns this copy until setTitleColor
    // replaces it.
    m_titleColors[controlState::Normal] = tintColor();
    m_titleColors[controlState::Disabled] = Color::white(0.56);
  }
  // Has to come last, since refresh writes to all three subviews and reads the colours set above.
  refresh();
}

template <class T>
T Button::lookup(const std::map<unsigned, T>& values, unsigned state, T fallback) {
  // The state is matched as a whole value, so combined flags are not taken apart: without an entry
  // for that exact value the normal one is used. A stored empty title or null image counts as an
  // entry and hides the part in that state instead of falling back.
  if (auto it = values.find(state); it != values.end()) return it->second;
  if (auto it = values.find(controlState::Normal); it != values.end()) return it->second;
  return fallback;
}

std::string Button::title(unsigned state) const { return lookup<std::string>(m_titles, state, {}); }

void Button::setTitle(std::string title, unsigned state) {
  m_titles[state] = std::move(title);
  refresh();
}

Color Button::titleColor(unsigned state) const { return lookup(m_titleColors, state, Color::whiteColor()); }

void Button::setTitleColor(const Color& color, unsigned state) {
  m_titleColors[state] = color;
  refresh();
}

Color Button::titleShadowColor(unsigned state) const { return lookup(m_shadowColors, state, Color::clear()); }

void Button::setTitleShadowColor(const Color& color, unsigned state) {
  m_shadowColors[state] = color;
  refresh();
}

ImagePtr Button::image(unsigned state) const { return lookup<ImagePtr>(m_images, state, nullptr); }

void Button::setImage(ImagePtr image, unsigned state) {
  m_images[state] = std::move(image);
  refresh();
}

ImagePtr Button::backgroundImage(unsigned state) const { return lookup<ImagePtr>(m_backgrounds, state, nullptr); }

void Button::setBackgroundImage(ImagePtr image, unsigned state) {
  m_backgrounds[state] = std::move(image);
  refresh();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
  m_contentInsets = insets;
  setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
  m_titleInsets = insets;
  setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
  m_imageInsets = insets;
  setNeedsLayout();
}

void Button::stateDidChange() { refresh(); }

void Button::refresh() {
  std::string title = currentTitle();
  m_titleLabel->setText(title);
  m_titleLabel->setTextColor(currentTitleColor());
  m_titleLabel->setShadowColor(titleShadowColor(state()));
  m_titleLabel->setHidden(title.empty());
  ImagePtr image = currentImage();
  m_imageView->setImage(image);
  m_imageView->setHidden(!image);
  ImagePtr background = currentBackgroundImage();
  m_backgroundView->setImage(background);
  m_backgroundView->setHidden(!background);
  // A new title or image can have another size, so the frames must be worked out again.
  setNeedsLayout();
}

Size Button::titleSize() const {
  if (m_titleLabel->text().empty()) return {0, 0};
  return m_titleLabel->sizeThatFits({0, 0});
}

Rect Button::backgroundRect() const { return m_backgroundView->frame(); }
Rect Button::imageRect() const { return m_imageView->frame(); }
Rect Button::titleRect() const { return m_titleLabel->frame(); }

void Button::layoutSubviews() {
  Rect content = buttonInsetArea(bounds(), m_contentInsets);
  m_backgroundView->setFrame(bounds());

  // Both areas are cut from the same content rectangle, so the image's insets do not narrow the
  // title's area.
  Rect imageArea = buttonInsetArea(content, m_imageInsets);
  Rect titleArea = buttonInsetArea(content, m_titleInsets);
  Size imageSize = currentImage() ? currentImage()->size() : Size{0, 0};
  // An image larger than its area shrinks to fit, keeping its proportions.
  if (imageSize.width > 0 && imageSize.height > 0) {
    // The 1.0 keeps small images from being enlarged. A 40×20 image in a 30×30 area gets min(1,
    // 0.75, 1.5) = 0.75 and becomes 30×15.
    double scale = std::min({1.0, imageArea.width() / imageSize.width, imageArea.height() / imageSize.height});
    imageSize = {imageSize.width * scale, imageSize.height * scale};
  }
  Size title = titleSize();
  // The image takes its width first and the title gets the rest: in an area 100 wide beside a 30
  // wide image, a 90 wide title is cut to 70. The outer max covers an image wider than the title's
  // area.
  title.width = std::max(0.0, std::min(title.width, titleArea.width() - imageSize.width));
  title.height = std::min(title.height, std::max(0.0, titleArea.height()));
  double total = imageSize.width + title.width;

  // Gives the left edge of the image and title taken as one block; the title then adds the image's
  // width. Fill behaves like Left here. Centred, a total of 60 in an area of 100 starts 20 in.
  auto startX = [&](const Rect& area) {
    switch (contentHorizontalAlignment()) {
      case ContentHorizontalAlignment::Left:
      case ContentHorizontalAlignment::Fill:
        return area.x();
      case ContentHorizontalAlignment::Right:
        return area.maxX() - total;
      case ContentHorizontalAlignment::Center:
        break;
    }
    return area.x() + (area.width() - total) / 2;
  };
  auto placeY = [&](const Rect& area, double height) {
    switch (contentVerticalAlignment()) {
      case ContentVerticalAlignment::Top:
      case ContentVerticalAlignment::Fill:
        return area.y();
      case ContentVerticalAlignment::Bottom:
        return area.maxY() - height;
      case ContentVerticalAlignment::Center:
        break;
    }
    return area.y() + (area.height() - height) / 2;
  };
  // Image and title side by side; where the two areas differ so much that the pair
  // overflows one of them, each part still stays inside its own area.
  auto keepInside = [](const Rect& area, double x, double y, Size size) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; a part larger than its area is then pinned to the left or top edge.
    return Rect(std::clamp(x, area.x(), std::max(area.x(), area.maxX() - size.width)),
                std::clamp(y, area.y(), std::max(area.y(), area.maxY() - size.height)), size.width, size.height);
  };
  m_imageView->setFrame(keepInside(imageArea, startX(imageArea), placeY(imageArea, imageSize.height), imageSize));
  m_titleLabel->setFrame(
      keepInside(titleArea, startX(titleArea) + imageSize.width, placeY(titleArea, title.height), title));
}

Size Button::sizeThatFits(Size size) const {
  (void)size;
  Size image = currentImage() ? currentImage()->size() : Size{0, 0};
  Size title = titleSize();
  Size background = currentBackgroundImage() ? currentBackgroundImage()->size() : Size{0, 0};
  // Only the content insets add to the size; title and image insets move parts within it. Image
  // 20, title 50 and insets of 10 on each side give 90, and a background 120 wide raises that to
  // 120.
  double width = image.width + title.width + m_contentInsets.left + m_contentInsets.right;
  double height = std::max(image.height, title.height) + m_contentInsets.top + m_contentInsets.bottom;
  return {std::max(width, background.width), std::max(height, background.height)};
}

std::vector<std::string> Button::displayedTexts() const {
  std::string title = currentTitle();
  if (title.empty()) return {};
  return {title};
}

}  // namespace kit
