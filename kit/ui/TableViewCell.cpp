/*
 * Builds a table row from its parts, lays them out and turns touches into highlighting and row
 * taps. The setters swap subviews or record state, and those that affect geometry only request a
 * layout, so layoutSubviews works out all the frames in one place. A touch highlights the cell,
 * and its end clears the highlight and passes the cell to the table found among its superviews.
 * Selection and highlight share the selected background, which shows while either is on.
 */
#include "kit/ui/TableViewCell.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

namespace kit {
namespace {
constexpr double kAccessoryWidth = 33;  // the built-in accessories' room at the right
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)) {
  setBackgroundColor(Color::whiteColor());
  m_contentView = std::make_shared<View>(bounds());
  m_imageView = std::make_shared<ImageView>();
  m_textLabel = std::make_shared<Label>();
  m_textLabel->setFont(Font::system(style == TableViewCellStyle::Default ? 18 : 17));
  m_contentView->addSubview(m_imageView);
  m_contentView->addSubview(m_textLabel);
  // The detail label exists in every style but Default; layoutSubviews relies on this and uses it
  // unchecked in the other styles' cases.
  if (style != TableViewCellStyle::Default) {
    m_detailTextLabel = std::make_shared<Label>();
    m_detailTextLabel->setFont(Font::system(style == TableViewCellStyle::Subtitle ? 12 : 17));
    m_detailTextLabel->setTextColor(style == TableViewCellStyle::Subtitle ? Color::black() : Color::white(0.56));
    m_contentView->addSubview(m_detailTextLabel);
  }
  addSubview(m_contentView);
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (m_backgroundView) m_backgroundView->removeFromSuperview();
  m_backgroundView = std::move(view);
  if (m_backgroundView) insertSubview(m_backgroundView, 0);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (m_selectedBackgroundView) m_selectedBackgroundView->removeFromSuperview();
  m_selectedBackgroundView = std::move(view);
  if (m_selectedBackgroundView) {
    m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
    // Keeps the order background, selected background, content. If the plain background is set
    // later, its insertion at 0 pushes this view up to 1.
    insertSubview(m_selectedBackgroundView, m_backgroundView ? 1 : 0);
  }
  setNeedsLayout();
}

void TableViewCell::setAccessoryType(CellAccessoryType type) {
  m_accessoryType = type;
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (m_accessoryView) m_accessoryView->removeFromSuperview();
  m_accessoryView = std::move(view);
  if (m_accessoryView) addSubview(m_accessoryView);
  setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated) {
  (void)animated;
  m_selected = selected;
  // Hidden only when both flags are off, so ending a highlight on a selected cell leaves the view
  // showing.
  if (m_selectedBackgroundView) m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  (void)animated;
  m_highlighted = highlighted;
  if (m_selectedBackgroundView) m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
}

void TableViewCell::setEditing(bool editing, bool animated) {
  (void)animated;
  m_editing = editing;
  setNeedsLayout();
}

// Clears only selection and highlight. Texts, image, accessory and editing state stay from the
// last row, so whoever reuses the cell must set them again.
void TableViewCell::prepareForReuse() {
  setSelected(false);
  setHighlighted(false);
}

TableView* TableViewCell::tableView() const {
  // Starts at the parent and takes the nearest table; a cell outside any table yields null, which
  // the touch handlers check.
  for (View* v = superviewPtr(); v; v = v->superviewPtr())
    if (auto table = dynamic_cast<TableView*>(v)) return table;
  return nullptr;
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  if (m_backgroundView) m_backgroundView->setFrame(b);
  if (m_selectedBackgroundView) m_selectedBackgroundView->setFrame(b);
  double accessory = 0;
  if (m_accessoryView) {
    Size s = m_accessoryView->frame().size;
    m_accessoryView->setFrame(Rect(b.width() - 15 - s.width, (b.height() - s.height) / 2, s.width, s.height));
    accessory = s.width + 15;
  } else if (m_accessoryType != CellAccessoryType::None) {
    accessory = kAccessoryWidth;
  }
  // The content ends where the accessory begins: on a 320-point row a 180-point accessory view
  // starts at 125, and the content is 320 - 195 = 125 wide.
  m_contentView->setFrame(Rect(0, 0, b.width() - accessory, b.height()));

  Rect content = m_contentView->bounds();
  double x = 15 + 10.0 * m_indentationLevel;
  if (auto image = m_imageView->image()) {
    Size s = image->size();
    m_imageView->setFrame(Rect(x, (content.height() - s.height) / 2, s.width, s.height));
    x += s.width + 15;
  } else {
    m_imageView->setFrame(Rect());
  }
  // The content's right margin; beside an accessory view, whose own margin is on its
  // right, a small gap is enough.
  double right = content.width() - (m_accessoryView ? 5 : 15);
  Size text = m_textLabel->sizeThatFits({0, 0});
  Size detail = m_detailTextLabel ? m_detailTextLabel->sizeThatFits({0, 0}) : Size{0, 0};
  switch (m_style) {
    case TableViewCellStyle::Subtitle: {
      double top = (content.height() - text.height - detail.height) / 2;
      m_textLabel->setFrame(Rect(x, top, std::max(0.0, right - x), text.height));
      m_detailTextLabel->setFrame(Rect(x, top + text.height, std::max(0.0, right - x), detail.height));
      break;
    }
    case TableViewCellStyle::Value1:
    case TableViewCellStyle::Value2: {
      // The detail is sized first and the title gets the rest. With x 15 and right 305, a 60-point
      // detail leaves the title 305 - 60 - 15 - 8 = 222; a 400-point one is cut to 290 and leaves
      // it 0.
      double w = std::min(detail.width, std::max(0.0, right - x));
      m_detailTextLabel->setFrame(Rect(right - w, (content.height() - detail.height) / 2, w, detail.height));
      const double gap = w > 0 ? 8 : 0;  // between the title and a shown detail
      m_textLabel->setFrame(
          Rect(x, (content.height() - text.height) / 2, std::max(0.0, right - w - x - gap), text.height));
      break;
    }
    case TableViewCellStyle::Default:
      m_textLabel->setFrame(Rect(x, (content.height() - text.height) / 2, std::max(0.0, right - x), text.height));
      break;
  }
}

void TableViewCell::touchesBegan(const Touch& touch) {
  (void)touch;
  if (TableView* table = tableView(); table && table->allowsSelection()) setHighlighted(true);
}

void TableViewCell::touchesEnded(const Touch& touch) {
  (void)touch;
  setHighlighted(false);
  // Keeps the cell alive until the call returns, even if handling the tap drops the other
  // references. The cell must be owned by a shared_ptr.
  auto keep = shared_from_this();
  if (TableView* table = tableView()) table->userTappedCell(*this);
}

void TableViewCell::touchesCancelled(const Touch& touch) {
  (void)touch;
  setHighlighted(false);
}

}  // namespace kit
