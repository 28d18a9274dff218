/*
 * Draws the different rows of a class detail table with a single reusable cell. Four public
 * fillers, one per variant of the table, turn a row index into a RowKind, and fill lays that kind
 * out after resetRow has cleared what the cell showed before. Labels, line, header picture and add
 * button are created at first use and then kept, while the member pictures are rebuilt at each
 * fill. A tap on the add button is passed on to the delegate.
 */
#include "classes/NewClassDetailTableViewCell.h"

#include "classes/ClassDetailListDTO.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

kit::Color classDetailCellColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::clear());
}

std::string classDetailCellText(const std::optional<std::string>& text) { return text.value_or(""); }

}  // namespace

NewClassDetailTableViewCell::NewClassDetailTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {}

// --- Parts -------------------------------------------------------------------------------------------------

const std::shared_ptr<kit::Label>& NewClassDetailTableViewCell::cellName() {
  if (!m_cellName) {
    m_cellName = std::make_shared<kit::Label>();
    m_cellName->setFont(kit::Font::system(15));
    m_cellName->setTextColor(classDetailCellColour("#3e3e3e"));
    m_cellName->setTextAlignment(kit::TextAlignment::Left);
    contentView()->addSubview(m_cellName);
  }
  return m_cellName;
}

const std::shared_ptr<kit::Label>& NewClassDetailTableViewCell::cellContent() {
  if (!m_cellContent) {
    m_cellContent = std::make_shared<kit::Label>();
    m_cellContent->setFont(kit::Font::system(12));
    m_cellContent->setTextColor(classDetailCellColour("#A9B3B1"));
    m_cellContent->setTextAlignment(kit::TextAlignment::Right);
    m_cellContent->setText("");
    contentView()->addSubview(m_cellContent);
  }
  return m_cellContent;
}

// Takes the member by reference so that one routine can fill any of the four picture slots; a slot
// already filled is left as it is.
std::shared_ptr<LumoImageView> NewClassDetailTableViewCell::makeAvatar(std::shared_ptr<LumoImageView>& slot) {
  if (!slot) {
    slot = std::make_shared<LumoImageView>();
    slot->setImage(kit::Image::named("defaultHeadImage"));
    slot->setClipsToBounds(true);
    contentView()->addSubview(slot);
  }
  return slot;
}

const std::shared_ptr<LumoImageView>& NewClassDetailTableViewCell::classMemberImageOne() {
  makeAvatar(m_imageOne);
  // Returns the member, not makeAvatar's result: that is a temporary copy, and a reference to it
  // would dangle.
  return m_imageOne;
}
const std::shared_ptr<LumoImageView>& NewClassDetailTableViewCell::classMemberImageTwo() {
  makeAvatar(m_imageTwo);
  return m_imageTwo;
}
const std::shared_ptr<LumoImageView>& NewClassDetailTableViewCell::classMemberImageThree() {
  makeAvatar(m_imageThree);
  return m_imageThree;
}
const std::shared_ptr<LumoImageView>& NewClassDetailTableViewCell::classMemberImageFour() {
  makeAvatar(m_imageFour);
  return m_imageFour;
}

const std::shared_ptr<MyButton>& NewClassDetailTableViewCell::addBtn() {
  if (!m_addBtn) {
    m_addBtn = std::make_shared<MyButton>();
    m_addBtn->setImage(kit::Image::named("ClassAddNewmenber"));
    m_addBtn->setSelected(false);
    // shared_from needs a cell that a shared_ptr already owns, which is not yet so in the
    // constructor. The weak pointer avoids a cycle of cell, button and action.
    std::weak_ptr<NewClassDetailTableViewCell> weak = shared_from(this);
    m_addBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto cell = weak.lock()) cell->addBtnAction(static_cast<kit::Button&>(sender));
    });
    contentView()->addSubview(m_addBtn);
  }
  return m_addBtn;
}

const std::shared_ptr<kit::View>& NewClassDetailTableViewCell::lineView() {
  if (!m_lineView) {
    m_lineView = std::make_shared<kit::View>();
    m_lineView->setBackgroundColor(classDetailCellColour("#DCE1E1"));
    contentView()->addSubview(m_lineView);
  }
  return m_lineView;
}

void NewClassDetailTableViewCell::addBtnAction(kit::Button& sender) {
  // The delegate is held weakly; once it is gone a tap does nothing.
  if (auto target = delegate.lock()) target->addBtnActionNewClassDetailCellDelegate(sender);
}

// --- Fillers -----------------------------------------------------------------------------------------------

void NewClassDetailTableViewCell::resetRow() {
  cellName()->setHidden(false);
  cellName()->setText("");
  cellContent()->setHidden(false);
  cellContent()->setText("");
  cellContent()->setTextAlignment(kit::TextAlignment::Right);
  lineView()->setHidden(false);
  // Tests the members and not the getters, so that rows without a picture or button do not create
  // one just to hide it.
  if (m_imageOne) m_imageOne->setHidden(true);
  if (m_addBtn) m_addBtn->setHidden(true);
  // The content view holds the pictures too, so clearing the vector alone would leave them on
  // screen.
  for (const auto& avatar : m_memberAvatars) avatar->removeFromSuperview();
  m_memberAvatars.clear();
}

void NewClassDetailTableViewCell::fill(const ClassDetailListDTO& dto, RowKind kind) {
  const double w = kit::Screen::mainBounds().width();
  resetRow();
  // Lays out a 45-point row with a name on the left and a value on the right. On a width of 320
  // the value runs from 110 to 290, 30 points short of the edge, and the half-point line at 44.5
  // ends the row.
  const auto plainRow = [&](const char* name, const std::optional<std::string>& content) {
    cellName()->setFrame(kit::Rect(10, 0, 100, 44));
    cellName()->setText(name);
    cellContent()->setFrame(kit::Rect(110, 0, w - 140, 44));
    cellContent()->setText(classDetailCellText(content));
    lineView()->setFrame(kit::Rect(0, 44.5, w, 0.5));
  };
  switch (kind) {
    case RowKind::Header: {
      auto avatar = classMemberImageOne();
      avatar->setHidden(false);
      avatar->setFrame(kit::Rect(10, 10, 50, 50));
      // Just under half of the 50-point side, which makes the picture nearly round.
      avatar->setCornerRadius(24);
      avatar->setImageForAllSDK(classDetailCellText(dto.classImageUrl), kit::Image::named("classroom_normal_image"));
      cellName()->setFrame(kit::Rect(87, 15, 180, 15));
      cellName()->setText(classDetailCellText(dto.classroomNameStr));
      cellContent()->setFrame(kit::Rect(87, 40, 180, 12));
      cellContent()->setTextAlignment(kit::TextAlignment::Left);
      cellContent()->setText(classDetailCellText(dto.classroomPopIDStr));
      lineView()->setFrame(kit::Rect(0, 69.5, w, 0.5));
      break;
    }
    case RowKind::MyCard:
      plainRow("我的班级名片", dto.classMyCardStr);
      // The row keeps its place but is left blank, so the index tables below need no case for
      // users who have not joined. It must follow plainRow, and resetRow shows the three parts
      // again on reuse.
      if (dto.isJoinStr != "1") {
        cellName()->setHidden(true);
        cellContent()->setHidden(true);
        lineView()->setHidden(true);
      }
      break;
    case RowKind::Members:
    case RowKind::MembersWithAdd: {
      cellName()->setFrame(kit::Rect(10, 15, 180, 15));
      cellName()->setText("班级成员");
      cellContent()->setFrame(kit::Rect(w - 70, 15, 40, 12));
      // The count is the platform's own text and not the length of classMemberList, so the two may
      // differ; without a count just "人" is shown.
      cellContent()->setText(classDetailCellText(dto.memberNumber) + "人");
      lineView()->setFrame(kit::Rect(0, 89.5, w, 0.5));
      for (std::size_t i = 0; i < dto.classMemberList.size(); ++i) {
        // The first picture starts at 10 and each further one kAvatarStep to the right. They end
        // at 72, above the line that closes the 90-point row.
        auto avatar = std::make_shared<LumoImageView>(kit::Rect(10 + kAvatarStep * static_cast<double>(i), 40, 32, 32));
        avatar->setCornerRadius(15);
        avatar->setClipsToBounds(true);
        avatar->setImageForAllSDK(classDetailCellText(dto.classMemberList[i].classMemberUrl),
                                  kit::Image::named("defaultHeadImage"));
        contentView()->addSubview(avatar);
        m_memberAvatars.push_back(avatar);
      }
      if (kind == RowKind::MembersWithAdd) {
        addBtn()->setHidden(false);
        addBtn()->setFrame(kit::Rect(w - 60, 30, 30, 30));
      }
      break;
    }
    case RowKind::Management:
      plainRow("班级管理", std::nullopt);
      break;
    case RowKind::Region:
      plainRow("所属地区", dto.classRedionStr);
      break;
    case RowKind::School:
      plainRow("所属学校", dto.schoolNameStr);
      break;
  }
}

void NewClassDetailTableViewCell::creatCastrationNewClassDetailUnManageTableViewCellItem(
    const ClassDetailListDTO& dto, const kit::IndexPath& currentRow) {
  static constexpr RowKind kRows[] = {RowKind::Header, RowKind::MyCard, RowKind::Members, RowKind::Region};
  // A negative row counts as 0 and gives the header; row 3 gives the region, and 4 or more the
  // school. The bound must equal the length of kRows, or the lookup would run past its end.
  fill(dto, currentRow.row < 4 ? kRows[std::max(0, currentRow.row)] : RowKind::School);
}

void NewClassDetailTableViewCell::creatNewClassDetailTableViewCellItem(const ClassDetailListDTO& dto,
                                                                       const kit::IndexPath& currentRow) {
  static constexpr RowKind kRows[] = {RowKind::Header, RowKind::MyCard, RowKind::MembersWithAdd, RowKind::Management,
                                      RowKind::Region};
  // The longest variant: management takes row 3, which moves the region to 4 and the school to 5.
  fill(dto, currentRow.row < 5 ? kRows[std::max(0, currentRow.row)] : RowKind::School);
}

void NewClassDetailTableViewCell::creatNewClassDetailUnManageTableViewCellItem(const ClassDetailListDTO& dto,
                                                                             const kit::IndexPath& currentRow) {
  static constexpr RowKind kRows[] = {RowKind::Header, RowKind::MyCard, RowKind::MembersWithAdd, RowKind::Region};
  // Without the management row the region is back at 3 and the school at 4; unlike the first
  // variant, row 2 has the add button.
  fill(dto, currentRow.row < 4 ? kRows[std::max(0, currentRow.row)] : RowKind::School);
}

void NewClassDetailTableViewCell::creatNewClassDetailUnJoinedTableViewCellItem(const ClassDetailListDTO& dto,
                                                                             const kit::IndexPath& currentRow) {
  static constexpr RowKind kRows[] = {RowKind::Header, RowKind::MembersWithAdd, RowKind::Region};
  // There is no card row here, so the members move up to row 1, the region to 2 and the school to
  // 3.
  fill(dto, currentRow.row < 3 ? kRows[std::max(0, currentRow.row)] : RowKind::School);
}

}  // namespace hl
