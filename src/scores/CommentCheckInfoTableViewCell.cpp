#include "scores/CommentCheckInfoTableViewCell.h"

#include <utility>

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl {

namespace {

struct CommentCheckInfoCriterion {
  const char* title;
  const char* positive;
  const char* negative;
};

// The review's own wording: the second criterion reads "做练习" here, and the first
// negative text ends with a blank, as the screen has always shown them.
constexpr CommentCheckInfoCriterion kCommentCheckInfoCriteria[] = {
    {"注意力:", " 认真,集中", " 走神,好动 "},
    {"做练习:", " 优秀,用心", " 差劲,潦草"},
    {"投入度:", " 重视,努力", " 轻视,怠工"},
    {"合作性:", " 积极,分享", " 消极,自私"},
};

}  // namespace

CommentCheckInfoTableViewCell::CommentCheckInfoTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setSelectionStyle(kit::CellSelectionStyle::None);
  m_titleLabel = std::make_shared<kit::Label>(kit::Rect(20, 10, 80, 30));
  m_titleLabel->setTextAlignment(kit::TextAlignment::Center);
  m_titleLabel->setTextColor(kit::Color::white(0.5));
  m_titleLabel->setFont(kit::Font::system(20));
  contentView()->addSubview(m_titleLabel);
  m_contentLabel = std::make_shared<kit::Label>(kit::Rect(120, 10, 200, 30));
  m_contentLabel->setTextAlignment(kit::TextAlignment::Left);
  m_contentLabel->setTextColor(kit::Color::black());
  m_contentLabel->setFont(kit::Font::system(20));
  contentView()->addSubview(m_contentLabel);
  m_iconView = std::make_shared<kit::ImageView>(kit::Rect(120, m_titleLabel->frame().maxY() + 30, 80, 80));
  contentView()->addSubview(m_iconView);
  m_sep = std::make_shared<kit::ImageView>(kit::Rect(0, 179, kit::Screen::mainBounds().width(), 1));
  m_sep->setImage(kit::Image::named("classDetailSep"));
  m_sep->setHidden(true);
  contentView()->addSubview(m_sep);
}

void CommentCheckInfoTableViewCell::setCommentType(int type, bool isPositive) {
  if (type >= 1 && type <= 4) {
    const CommentCheckInfoCriterion& c = kCommentCheckInfoCriteria[type - 1];
    m_titleLabel->setText(c.title);
    m_contentLabel->setText(isPositive ? c.positive : c.negative);
    m_iconName = std::to_string(type) + (isPositive ? "_left_on" : "_right_on");
    m_iconView->setImage(kit::Image::named(m_iconName));
  }
  m_sep->setFrame(kit::Rect(0, 179, kit::Screen::mainBounds().width(), 1));
  m_sep->setHidden(false);
}

}  // namespace hl
