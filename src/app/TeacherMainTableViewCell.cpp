#include "app/TeacherMainTableViewCell.h"

#include <utility>

#include "chat/ADTChatMessage.h"
#include "kit/foundation/Text.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/LumoImageView.h"

namespace hl {
namespace {

constexpr double kNameX = 70;
constexpr double kNameAloneY = 25;
constexpr double kNameOverClassY = 15;
constexpr double kClassNameY = 40;

kit::Rect nameFrame(double y) { return kit::Rect(kNameX, y, 200, 20); }

// The platform's grey.
kit::Color teacherCellGrey() { return kit::Color::white(0.5); }

}  // namespace

TeacherMainTableViewCell::TeacherMainTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  const double width = kit::Screen::mainBounds().width();
  setFrame(kit::Rect(0, 0, width, kRowHeight));
  auto content = contentView();

  m_head = std::make_shared<LumoImageView>(kit::Rect(5, 5, 60, 60));
  content->addSubview(m_head);

  m_name = std::make_shared<kit::Label>(nameFrame(kNameAloneY));
  m_name->setFont(kit::Font::system(19));
  m_name->setTextColor(kit::Color::black());
  m_name->setBackgroundColor(kit::Color::clear());
  content->addSubview(m_name);

  m_className = std::make_shared<kit::Label>(nameFrame(kNameAloneY));
  m_className->setFont(kit::Font::system(15));
  m_className->setTextColor(teacherCellGrey());
  m_className->setBackgroundColor(kit::Color::clear());
  content->addSubview(m_className);

  m_numBg = std::make_shared<kit::ImageView>(kit::Rect(250, 13, 40, 40));
  m_numBg->setImage(kit::Image::named("unreadBg"));
  m_num = std::make_shared<kit::Label>(kit::Rect(0, 0, 40, 40));
  m_num->setTextColor(kit::Color::whiteColor());
  m_num->setTextAlignment(kit::TextAlignment::Center);
  m_num->setFont(kit::Font::system(12));
  m_num->setBackgroundColor(kit::Color::clear());
  m_numBg->addSubview(m_num);
  m_numBg->setHidden(true);
  content->addSubview(m_numBg);

  m_arrow = std::make_shared<kit::ImageView>(kit::Rect(width - 22, 27, 9, 16));
  m_arrow->setImage(kit::Image::named("cell_right"));
  content->addSubview(m_arrow);

  m_separator = std::make_shared<kit::ImageView>(kit::Rect(0, kRowHeight - 1, width, 1));
  m_separator->setImage(kit::Image::named("classDetailSep"));
  content->addSubview(m_separator);
}

void TeacherMainTableViewCell::setCellData(const ADTIMGroup& group) {
  m_head->setImageForAllSDK(group.m_strChildPicture, kit::Image::named(kDefaultChildImage));
  showUnread(sqliteADO::numOfUnreadedMsgWith(group));

  if (LoginUserUtil::isTeacher()) {
    m_name->setFrame(nameFrame(kNameAloneY));
    m_name->setText(group.m_strGroupName);
    m_className->setText("");
    m_className->setHidden(true);
    return;
  }
  m_name->setFrame(nameFrame(kNameOverClassY));
  m_name->setText(group.m_isSearchTeacher ? group.m_strCreaterName : group.m_strChildName);
  m_className->setFrame(nameFrame(kClassNameY));
  m_className->setHidden(false);
  if (group.m_strState == "0") {
    kit::AttributedString text(kUnderReviewFormat + group.m_strGroupName);
    kit::TextAttributes red;
    red.foregroundColor = kit::Color::rgba(1, 0, 0);
    text.addAttributes(kit::TextRange{0, 3}, red);
    m_className->setAttributedText(std::move(text));
  } else {
    m_className->setText(group.m_strGroupName);
  }
}

void TeacherMainTableViewCell::setCellData(const ADTIMContacter& contact) {
  m_head->setImageForAllSDK(contact.m_strchildPicture, kit::Image::named(kDefaultChildImage));
  m_name->setFrame(nameFrame(kNameAloneY));
  m_name->setText(contact.m_strName);
  m_className->setText("");
  m_className->setHidden(true);
  ADTChatMessage conversation;
  conversation.m_chatId = contact.m_strId;
  showUnread(sqliteADO::numOfUnreadedMessageWithMsg(conversation));
}

void TeacherMainTableViewCell::showUnread(long count) {
  m_num->setText(std::to_string(count));
  m_numBg->setHidden(count < 1);
}

}  // namespace hl
