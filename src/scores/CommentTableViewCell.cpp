/*
 * Builds a table row that can turn into either of two kinds: a criterion with two opposite choice
 * buttons, or a single upload button. The constructor creates the views of both kinds once, and
 * setCommentType then shows one set, hides the other and stores the row number in the tag. A tap
 * changes the selection in the cell first and then reports the tag and the new state to the
 * delegate, which keeps the lasting record of the choices. Since a cell can be filled again for
 * another row, setCommentType has to run before the cell is shown.
 */
#include "scores/CommentTableViewCell.h"

#include <utility>

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "store/LoginUserUtil.h"

namespace hl {

namespace {

std::shared_ptr<kit::Label> commentCellLabel(const kit::Rect& frame, double size, kit::TextAlignment alignment) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setTextAlignment(alignment);
  label->setTextColor(kit::Color::white(0.5));
  label->setFont(kit::Font::system(size));
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

// The pictures of a choice button: "<n>_<side>_on" when selected or highlighted,
// "<n>_<side>_un" otherwise.
void commentCellPictures(kit::Button& button, int row, const char* side) {
  const std::string stem = std::to_string(row + 1) + "_" + side;
  const kit::ImagePtr on = kit::Image::named(stem + "_on");
  button.setImage(kit::Image::named(stem + "_un"), kit::controlState::Normal);
  button.setImage(on, kit::controlState::Selected);
  button.setImage(on, kit::controlState::Highlighted);
  // A selected button under a finger is in both states at once, so the combination gets the same
  // picture registered for it.
  button.setImage(on, kit::controlState::Selected | kit::controlState::Highlighted);
}

}  // namespace

// A row outside 0 to 3 is moved to the nearest end: -1 gives the first criterion and 7 the last.
// The reference points into a static table and stays valid.
const CommentTableViewCell::Criterion& CommentTableViewCell::criterion(int row) {
  static const Criterion kCriteria[] = {
      {"注意力", "认真,集中", "走神,好动"},
      {"做作业", "优秀,工整", "差劲,潦草"},
      {"投入度", "重视,努力", "轻视,怠工"},
      {"合作性", "积极,分享", "消极,自私"},
  };
  return kCriteria[row < 0 ? 0 : row > 3 ? 3 : row];
}

CommentTableViewCell::CommentTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(kit::CellSelectionStyle::None);
  const double W = kit::Screen::mainBounds().width();
  m_title = commentCellLabel(kit::Rect(0, 10, W, 30), 20, kit::TextAlignment::Center);
  contentView()->addSubview(m_title);

  // Only a teacher evaluates: for anyone else the buttons show but take no touch.
  const bool teacher = LoginUserUtil::isTeacher();
  // Makes one choice button at the given x. The lambda itself uses the constructor's locals by
  // reference and is called only here, while the tap handler captures just `this`, so it does not
  // depend on those locals later.
  auto choice = [&](double x) {
    auto button = std::make_shared<kit::Button>(kit::Rect(x, 50, 80, 80));
    button->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control& sender) {
      if (auto* tapped = dynamic_cast<kit::Button*>(&sender)) selecetBtn(*tapped);
    });
    // Decided once per cell: a cell that exists when another user signs in keeps the earlier
    // setting.
    button->setUserInteractionEnabled(teacher);
    contentView()->addSubview(button);
    return button;
  };
  m_positive = choice(30);
  m_negative = choice(180);
  // On a screen 320 wide this label runs from -10 to 150, so its centre at 70 lies under the
  // centre of the left button, which runs from 30 to 110.
  m_leftDesc = commentCellLabel(kit::Rect(-10, 145, W / 2, 20), 16, kit::TextAlignment::Center);
  contentView()->addSubview(m_leftDesc);
  m_rightDesc = commentCellLabel(kit::Rect(185, 145, W / 2, 20), 16, kit::TextAlignment::Left);
  contentView()->addSubview(m_rightDesc);

  m_upload = std::make_shared<kit::Button>(kit::Rect(110, 0, 100, 40));
  m_upload->setBackgroundImage(kit::Image::named("commentBtn"), kit::controlState::Normal);
  m_upload->setBackgroundImage(kit::Image::named("commentBtn_on"), kit::controlState::Highlighted);
  m_upload->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { uploadBtnClicked(); });
  m_upload->setUserInteractionEnabled(teacher);
  // Stays hidden until setCommentType is called with the upload type.
  m_upload->setHidden(true);
  contentView()->addSubview(m_upload);

  m_sep = std::make_shared<kit::ImageView>(kit::Rect(0, 179, W, 1));
  m_sep->setImage(kit::Image::named("classDetailSep"));
  contentView()->addSubview(m_sep);
}

// Both known kinds set the visibility of each button and the texts, because the cell may have
// shown the other kind before. An unknown type leaves the tag, texts and buttons as they were.
void CommentTableViewCell::setCommentType(int type, bool isPositive) {
  const double W = kit::Screen::mainBounds().width();
  if (type >= 1 && type <= 4) {
    const int row = type - 1;
    // The tag counts from 0 and the type from 1: type 3 is row 2, and 2 is what the delegate
    // receives.
    setTag(row);
    m_positive->setHidden(false);
    m_negative->setHidden(false);
    m_upload->setHidden(true);
    const Criterion& c = criterion(row);
    m_title->setText(c.title);
    m_leftDesc->setText(c.positiveText);
    m_rightDesc->setText(c.negativeText);
    commentCellPictures(*m_positive, row, "left");
    commentCellPictures(*m_negative, row, "right");
    m_positive->setSelected(isPositive);
    m_negative->setSelected(!isPositive);
    m_sep->setFrame(kit::Rect(0, 179, W, 1));
  } else if (type == kUploadType) {
    setTag(4);
    m_title->setText("");
    m_positive->setHidden(true);
    m_negative->setHidden(true);
    m_leftDesc->setText("");
    m_rightDesc->setText("");
    m_upload->setHidden(false);
    // The last point of the 50 point upload row, as 179 is of a 180 point criterion row.
    m_sep->setFrame(kit::Rect(0, 49, W, 1));
  } else {
    m_sep->setFrame(kit::Rect(0, 179, W, 1));
  }
}

// Sets the selection and does not toggle it, so a repeated tap keeps the state but is still
// reported. A sender other than the positive button counts as the negative one.
void CommentTableViewCell::selecetBtn(kit::Button& sender) {
  const bool positive = &sender == m_positive.get();
  m_positive->setSelected(positive);
  m_negative->setSelected(!positive);
  if (auto delegate = m_delegate.lock()) delegate->OnRefreshPerWithTag(tag(), m_positive->isSelected());
}

void CommentTableViewCell::uploadBtnClicked() {
  if (auto delegate = m_delegate.lock()) delegate->OnUploadCpmmentDic();
}

}  // namespace hl
