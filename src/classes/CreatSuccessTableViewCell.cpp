/*
 * Builds a cell with a round of fixed starting content, an image and two labels, all placed in the
 * content view by the constructor.
 */
#include "classes/CreatSuccessTableViewCell.h"

#include "kit/ui/Image.h"

namespace hl {

CreatSuccessTableViewCell::CreatSuccessTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {
  m_classImage = std::make_shared<LumoImageViewEx>(kit::Rect(10, 10, 40, 40));
  m_classImage->setImage(kit::Image::named("defaultHeadImage"));
  m_classImage->setUserInteractionEnabled(true);
  contentView()->addSubview(m_classImage);
  // Both labels start at x = 60, which is 10 points right of the image's edge at 10 + 40 = 50.
  m_className = std::make_shared<kit::Label>(kit::Rect(60, 20, 20, 10));
  m_className->setText("高数兴趣班");
  contentView()->addSubview(m_className);
  m_classNumber = std::make_shared<kit::Label>(kit::Rect(60, 40, 20, 10));
  m_classNumber->setText("12345");
  contentView()->addSubview(m_classNumber);
}

}  // namespace hl
