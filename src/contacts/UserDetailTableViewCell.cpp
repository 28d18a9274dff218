/*
 * Provides one table cell that can take the shape of many profile rows, from plain name and value
 * pairs to editable fields. Its views are created on first use and kept, and each layout method
 * first calls resetRow, then shows, places and fills what it needs. The edit layout also gives the
 * text field its keyboard, list picker or date picker. The list in pickerViewDateArr both feeds
 * the picker and tells the Done button which picker to read. Field, picker and button events go to
 * a weakly held delegate, the field events with the index path that the edit layout stored.
 */
#include "contacts/UserDetailTableViewCell.h"

#include "contacts/sortByFirstChat.h"
#include "kit/foundation/Date.h"
#include "kit/ui/Device.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// A string that does not parse falls back to black, so text stays visible.
kit::Color profileCellColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::black());
}

// Reads one text from a descriptor without throwing. A value that is no object, a missing key and
// an entry that is not a string all give an empty string.
std::string profileCellText(const kit::Json& descriptor, const char* key) {
  const auto it = descriptor.is_object() ? descriptor.find(key) : descriptor.end();
  return (it != descriptor.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Measures the screen and not the cell, so the layouts work before the cell has been given its
// size.
double profileCellWidth() { return kit::Screen::mainBounds().width(); }

}  // namespace

UserDetailTableViewCell::UserDetailTableViewCell(std::string reuseIdentifier)
    : BaseTableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// --- Views -------------------------------------------------------------------------------------------------

std::shared_ptr<kit::Label> UserDetailTableViewCell::makeRowLabel() {
  // The label goes into the content view at once but has no frame yet; each layout that shows it
  // sets one.
  auto label = std::make_shared<kit::Label>();
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setFont(kit::Font::system(16));
  label->setBackgroundColor(kit::Color::clear());
  contentView()->addSubview(label);
  return label;
}

// resetRow does not touch this button, so its visibility and title carry over from one layout to
// the next.
std::shared_ptr<kit::Button> UserDetailTableViewCell::rankName() {
  if (!m_rankName) {
    m_rankName = std::make_shared<kit::Button>();
    m_rankName->titleLabel()->setFont(kit::Font::system(14));
    m_rankName->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_rankName);
  }
  return m_rankName;
}

std::shared_ptr<kit::Label> UserDetailTableViewCell::cellName() {
  if (!m_cellName) m_cellName = makeRowLabel();
  return m_cellName;
}

std::shared_ptr<kit::Label> UserDetailTableViewCell::cellContent() {
  if (!m_cellContent) m_cellContent = makeRowLabel();
  return m_cellContent;
}

std::shared_ptr<LumoImageViewEx> UserDetailTableViewCell::userImage() {
  if (!m_userImage) {
    m_userImage = std::make_shared<LumoImageViewEx>();
    m_userImage->setImage(kit::Image::named("defaultHeadImage"));
    m_userImage->setBackgroundColor(kit::Color::clear());
    // shared_from_this works only once a shared_ptr owns the cell, so this getter must not be
    // called from the constructor. The same holds for the other getters that hand out the cell.
    m_userImage->setExDelegate(std::dynamic_pointer_cast<LumoImageViewExDelegate>(shared_from_this()));
    contentView()->addSubview(m_userImage);
  }
  return m_userImage;
}

std::shared_ptr<kit::TextField> UserDetailTableViewCell::cellContentField() {
  if (!m_cellContentField) {
    m_cellContentField = std::make_shared<kit::TextField>();
    m_cellContentField->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
    m_cellContentField->setFont(kit::Font::boldSystem(14));
    // The edit layout sets font and colour again but not the alignment, so the right-aligned
    // values of its fields come from here.
    m_cellContentField->setTextAlignment(kit::TextAlignment::Right);
    m_cellContentField->setPlaceholder("");
    contentView()->addSubview(m_cellContentField);
  }
  return m_cellContentField;
}

// Unlike most getters here, this one does not add its view to the content view; a caller that
// wants it on show has to place it.
std::shared_ptr<kit::Button> UserDetailTableViewCell::userImageBtn() {
  if (!m_userImageBtn) m_userImageBtn = std::make_shared<kit::Button>();
  return m_userImageBtn;
}

// Stays out of the content view because it serves as the text field's input view. Its rows come
// from pickerViewDateArr through the callbacks at the end of the class.
std::shared_ptr<kit::PickerView> UserDetailTableViewCell::cellPickView() {
  if (!m_cellPickView) {
    m_cellPickView = std::make_shared<kit::PickerView>();
    auto self = shared_from_this();
    m_cellPickView->dataSource = std::dynamic_pointer_cast<kit::PickerViewDataSource>(self);
    m_cellPickView->delegate = std::dynamic_pointer_cast<kit::PickerViewDelegate>(self);
  }
  return m_cellPickView;
}

std::shared_ptr<kit::DatePicker> UserDetailTableViewCell::cellDatePickView() {
  if (!m_cellDatePickView) {
    m_cellDatePickView = std::make_shared<kit::DatePicker>();
    m_cellDatePickView->setDatePickerMode(kit::DatePicker::Mode::Date);
    // The cell owns the picker and the picker owns the action, so a strong pointer would keep both
    // alive. The toolbar and the apply button use weak pointers for the same reason.
    std::weak_ptr<UserDetailTableViewCell> weak = shared_from(this);
    m_cellDatePickView->addAction(kit::controlEvent::ValueChanged, [weak](kit::Control&) {
      if (auto cell = weak.lock()) cell->cellDatePickViewAction();
    });
  }
  return m_cellDatePickView;
}

std::shared_ptr<kit::TextField> UserDetailTableViewCell::cellContentFieldInputPickerView() {
  if (!m_cellContentFieldInputPickerView) {
    m_cellContentFieldInputPickerView = std::make_shared<kit::TextField>();
    m_cellContentFieldInputPickerView->setFont(kit::Font::system(14));
    m_cellContentFieldInputPickerView->setBackgroundColor(kit::Color::rgba(0, 0, 1));
    m_cellContentFieldInputPickerView->setTextAlignment(kit::TextAlignment::Right);
    m_cellContentFieldInputPickerView->setPlaceholder("");
  }
  return m_cellContentFieldInputPickerView;
}

std::shared_ptr<kit::Toolbar> UserDetailTableViewCell::textFieldToolBar() {
  if (!m_textFieldToolBar) {
    m_textFieldToolBar = std::make_shared<kit::Toolbar>();
    m_textFieldToolBar->setBackgroundColor(kit::Color::whiteColor());
    m_textFieldToolBar->setBarStyle(kit::BarStyle::Default);
    std::weak_ptr<UserDetailTableViewCell> weak = shared_from(this);
    auto cancel = std::make_shared<kit::BarButtonItem>(kCancelTitle, kit::BarButtonStyle::Bordered,
                                                       [weak](kit::BarButtonItem&) {
                                                         if (auto cell = weak.lock()) cell->cancelBarBtnAction();
                                                       });
    auto done = std::make_shared<kit::BarButtonItem>(kDoneTitle, kit::BarButtonStyle::Bordered,
                                                     [weak](kit::BarButtonItem& item) {
                                                       if (auto cell = weak.lock()) cell->doneBarBtnAction(item);
                                                     });
    // The flexible space takes up the free width and so pushes Cancel to the left edge and Done to
    // the right.
    m_textFieldToolBar->setItems({cancel, kit::BarButtonItem::flexibleSpace(), done});
    m_textFieldToolBar->sizeToFit();
  }
  return m_textFieldToolBar;
}

std::shared_ptr<kit::Button> UserDetailTableViewCell::applyTeacher() {
  if (!m_applyTeacher) {
    // Put in the content view by the own profile's head row, for a parent only.
    m_applyTeacher = std::make_shared<kit::Button>();
    m_applyTeacher->setTitle(kApplyTeacherTitle);
    m_applyTeacher->titleLabel()->setFont(kit::Font::system(14));
    m_applyTeacher->setTitleColor(profileCellColour("#2D7CBE"));
    std::weak_ptr<UserDetailTableViewCell> weak = shared_from(this);
    m_applyTeacher->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto cell = weak.lock()) cell->applyTeacherAction();
    });
  }
  return m_applyTeacher;
}

std::shared_ptr<kit::ImageView> UserDetailTableViewCell::accessoryArrow() {
  if (!m_accessoryArrow) {
    m_accessoryArrow = std::make_shared<kit::ImageView>(kit::Image::named("edit_userdetail_accessory.png"));
    contentView()->addSubview(m_accessoryArrow);
  }
  return m_accessoryArrow;
}

std::shared_ptr<kit::View> UserDetailTableViewCell::separatorLine() {
  if (!m_separatorLine) {
    m_separatorLine = std::make_shared<kit::View>();
    m_separatorLine->setBackgroundColor(profileCellColour(kSeparatorColour));
    contentView()->addSubview(m_separatorLine);
  }
  return m_separatorLine;
}

// Sets the alignment back to left each time, so a layout that wants its value on the right has to
// say so after this call. The edit layout does it in that order.
void UserDetailTableViewCell::styleValue(double size) {
  cellContent()->setFont(kit::Font::system(size));
  cellContent()->setTextColor(profileCellColour(kValueColour));
  cellContent()->setTextAlignment(kit::TextAlignment::Left);
}

void UserDetailTableViewCell::resetRow() {
  // A reused cell may come from another mode: only what this mode sets shows.
  for (const auto& view : std::initializer_list<std::shared_ptr<kit::View>>{
           m_userImage, m_cellContentField, m_accessoryArrow, m_separatorLine, m_applyTeacher}) {
    // Tests the members themselves and not the getters, since a getter would create each view just
    // to hide it.
    if (view) view->setHidden(true);
  }
  // These two go through the getters, so both labels exist after a reset. Frames and tags are not
  // reset, and neither is the hidden text field's content; a layout that uses them sets them
  // itself.
  cellName()->setHidden(false);
  cellContent()->setHidden(false);
  cellContent()->setText("");
  cellName()->setText("");
  // Undoes the clipping that the child picture row switches on. The sample head-image layout needs
  // it off, as its picture starts above the row.
  setClipsToBounds(false);
}

// --- Modes -------------------------------------------------------------------------------------------------

void UserDetailTableViewCell::layoutNameRow(const PersonalDetailModel& record, double valueFont) {
  resetRow();
  cellName()->setFrame(kit::Rect(105, 10, 100, 15));
  cellName()->setText(record.name);
  styleValue(valueFont);
  // The name ends at 10 + 15 = 25, so the value starts at 30 and ends at 45.
  cellContent()->setFrame(kit::Rect(105, cellName()->frame().maxY() + 5, 100, 15));
  cellContent()->setText(record.userType);
}

// Fills a caption and value by row number. Row 1 is the account, rows 2 and 3 are e-mail and sex
// in the order the caller asks for, and any other row, 0 included, is the phone number.
void UserDetailTableViewCell::layoutDetailRow(const PersonalDetailModel& record, int row, bool emailFirst) {
  resetRow();
  cellName()->setFrame(kit::Rect(20, 0, 85, 45));
  styleValue(14);
  cellContent()->setFrame(kit::Rect(105, 0, 150, 45));
  // With emailFirst set, row 2 gives true and row 3 false, so e-mail comes before sex. Without it
  // the two results swap.
  const bool email = (row == 2 && emailFirst) || (row == 3 && !emailFirst);
  if (row == 1) {
    cellName()->setText("账号");
    cellContent()->setText(record.accountID);
  } else if (row == 2 || row == 3) {
    cellName()->setText(email ? "邮箱" : "性别");
    cellContent()->setText(email ? record.email : record.sex);
  } else {
    cellName()->setText("手机号");
    cellContent()->setText(record.userPhone);
  }
}

void UserDetailTableViewCell::setUserImageViewItem(const PersonalDetailModel& record, const kit::IndexPath& path) {
  (void)path;
  layoutNameRow(record, 14);
  // Compares with the exact text of the user type, so any other wording leaves the button hidden
  // by resetRow.
  if (record.userType == "家长") {
    applyTeacher()->setFrame(kit::Rect(profileCellWidth() - 90, 29, 80, 10));
    // The getter does not add this button to a view, so it is done here. The test keeps a reused
    // cell from adding it again.
    if (applyTeacher()->superview() != contentView()) contentView()->addSubview(applyTeacher());
    // Needed on a reused cell, where resetRow has just hidden the button made earlier.
    applyTeacher()->setHidden(false);
  }
}

void UserDetailTableViewCell::setUserDetailViewItem(const PersonalDetailModel& record, const kit::IndexPath& path) {
  layoutDetailRow(record, path.row, true);
}

void UserDetailTableViewCell::setUserDetailImageViewItem(const PersonalDetailModel& record,
                                                         const kit::IndexPath& path) {
  (void)path;
  // Same rows as setUserImageViewItem but with a value font of 12 instead of 14, and without the
  // apply button whatever the user type.
  layoutNameRow(record, 12);
}

void UserDetailTableViewCell::setStrangerUserDetailViewItem(const PersonalDetailModel& record,
                                                            const kit::IndexPath& path) {
  // Passes false, so sex stands in row 2 and e-mail in row 3, the reverse of
  // setUserDetailViewItem.
  layoutDetailRow(record, path.row, false);
}

void UserDetailTableViewCell::setAddChildrenUserImageViewItem(const PersonalDetailModel& record,
                                                              const kit::IndexPath& path) {
  resetRow();
  // Section 0 belongs to no child and section n shows child n - 1, so section 2 reads index 1. The
  // test comes before the cast because 0 - 1 would turn into a huge unsigned index. With a null
  // child the row keeps its layout but shows the default picture, an empty name and the bare id
  // caption.
  const ChildrenDetailModel* child =
      path.section >= 1 ? sortByFirstChat::safeObjectAtIndex(record.childrenListArr, static_cast<std::size_t>(path.section - 1))
                        : nullptr;
  // The picture is taller than the 45-point row: the row cuts it at its edge, as the
  // phone's rows cut what sticks out of them, rather than draw it over the next child.
  setClipsToBounds(true);
  userImage()->setHidden(false);
  userImage()->setFrame(kit::Rect(18, 2, 50, 50));
  userImage()->setCornerRadius(24);
  userImage()->setClipsToBounds(true);
  userImage()->setImageForAllSDK(child ? child->childrenPicture : std::string(), kit::Image::named("defaultHeadImage"));
  cellName()->setFrame(kit::Rect(105, 10, 100, 15));
  cellName()->setText(child ? child->childrenName : std::string());
  styleValue(14);
  cellContent()->setFrame(kit::Rect(105, cellName()->frame().maxY() + 5, 150, 15));
  cellContent()->setText("学生ID:" + (child ? child->childrenId : std::string()));
}

void UserDetailTableViewCell::setEditUserViewItem(const PersonalDetailModel& record, const kit::IndexPath& path,
                                                  const kit::Json& pickerDataDic, const kit::Json& pickerViewDic) {
  resetRow();
  // Kept because the text field's callbacks pass it to the delegate. It has to be set before the
  // user can start editing, or the delegate would hear of the wrong row.
  indexPath = path;
  const double w = profileCellWidth();
  auto field = cellContentField();
  field->setFont(kit::Font::system(14));
  field->setTextColor(profileCellColour(kValueColour));
  // The field is reused between rows, so picker, toolbar, return key and tag are first put back to
  // neutral. Otherwise a nickname row could open the picker left by a list row.
  field->setInputView(nullptr);
  field->setInputAccessoryView(nullptr);
  field->setReturnKeyType(kit::ReturnKeyType::Default);
  field->setTag(0);
  styleValue(14);
  // Has to be empty for the birthday row, since doneBarBtnAction takes a non-empty list to mean
  // that the list picker is in use.
  pickerViewDateArr.clear();
  // The entries the property list holds under `title`; none when it holds no list.
  auto listUnder = [&pickerDataDic](const std::string& title) {
    std::vector<std::string> entries;
    if (!pickerDataDic.is_object()) return entries;
    const auto it = pickerDataDic.find(title);
    if (it == pickerDataDic.end() || !it->is_array()) return entries;
    for (const kit::Json& entry : *it) {
      // Entries that are not strings are skipped, so picker rows count only the strings: an array
      // of two texts with a number between them gives rows 0 and 1.
      if (entry.is_string()) entries.push_back(entry.get<std::string>());
    }
    return entries;
  };
  auto listRow = [&](std::vector<std::string> entries) {
    // The list is stored before the reload because the picker's callbacks read their row count and
    // titles from it.
    pickerViewDateArr = std::move(entries);
    cellPickView()->reloadAllComponents();
    field->setInputView(cellPickView());
    field->setInputAccessoryView(textFieldToolBar());
  };

  if (path.section == 0) {
    cellName()->setFrame(kit::Rect(15, 0, 80, 45));
    cellName()->setText("账号");
    cellContent()->setFrame(kit::Rect(139, 0, w - 155, 45));
    cellContent()->setTextAlignment(kit::TextAlignment::Right);
    cellContent()->setText(record.accountID);
  } else if (path.section == 1) {
    cellName()->setFrame(kit::Rect(15, 0, 80, 45));
    accessoryArrow()->setHidden(false);
    accessoryArrow()->setFrame(kit::Rect(w - 30, 13, 13, 22));
    // The editable field takes the place of the value label, and with both showing the texts would
    // overlap.
    cellContent()->setHidden(true);
    field->setHidden(false);
    // The value ends 9 points left of the arrow.
    const double right = w - 39;
    const double y = kit::Device::systemVersionNumber() >= 7.0 ? 0 : 15;
    // At a screen width of 320 the right edge is 281, so the field is 176 wide and stops short of
    // the arrow at 290.
    field->setFrame(kit::Rect(105, y, right - 105, 45));
    switch (path.row) {
      case 0:
        cellName()->setText("昵称");
        // One text field serves every editable row, so the tag is what tells the delegate which
        // value is being edited.
        field->setTag(kNickNameTag);
        field->setText(record.name);
        field->setReturnKeyType(kit::ReturnKeyType::Done);
        break;
      case 1:
        cellName()->setText("性别");
        field->setTag(kSexTag);
        field->setText(record.sex);
        // The key for the choices comes from the caller's descriptor, while the list rows of
        // section 2 look theirs up under fixed titles.
        listRow(listUnder(profileCellText(pickerViewDic, "cellName")));
        break;
      case 2:
        cellName()->setText("生日");
        field->setTag(kBirthdayTag);
        field->setText(record.birthday);
        // No list is loaded for this row, so pickerViewDateArr stays empty and Done writes the
        // picked day.
        field->setInputView(cellDatePickView());
        field->setInputAccessoryView(textFieldToolBar());
        break;
      default:
        cellName()->setText("邮箱");
        field->setTag(kEmailTag);
        field->setText(record.email);
        field->setReturnKeyType(kit::ReturnKeyType::Done);
        break;
    }
  } else if (path.section == 2) {
    cellName()->setFrame(kit::Rect(20, 0, 80, 45));
    // At a screen width of 320 this spans 120 to 280. The label and the field share it, so values
    // line up whichever of the two a row shows.
    const kit::Rect value(120, 0, w - 160, 45);
    cellContent()->setFrame(value);
    cellContent()->setTextAlignment(kit::TextAlignment::Right);
    // The label is reused, so without this it could carry kSchoolTag from the school row over to
    // another row of this section.
    cellContent()->setTag(0);
    switch (path.row) {
      case 0:
        cellName()->setText("学制");
        cellContent()->setHidden(true);
        field->setHidden(false);
        field->setFrame(value);
        field->setTag(kEducationSystemTag);
        // No value is read from the record here, and a reused field could still hold the text of
        // another row. The grade row clears it for the same reason.
        field->setText("");
        listRow(listUnder("学制"));
        break;
      case 1:
        cellName()->setText("所在学校");
        // Only caption and tag are set; the value stays empty as resetRow left it.
        cellContent()->setTag(kSchoolTag);
        break;
      case 2:
        cellName()->setText("所在年级");
        cellContent()->setHidden(true);
        field->setHidden(false);
        field->setFrame(value);
        field->setTag(kGradeTag);
        field->setText("");
        listRow(listUnder("所在年级"));
        break;
      default:
        cellName()->setText("角色");
        cellContent()->setText(record.userType);
        break;
    }
  } else {
    // A section beyond these three shows nothing but the separator.
    cellName()->setHidden(true);
    cellContent()->setHidden(true);
  }
  separatorLine()->setHidden(false);
  // Half a point high and starting at 44.5, so it ends exactly on the lower edge of a 45-point
  // row.
  separatorLine()->setFrame(kit::Rect(10, 44.5, w - 10, 0.5));
}

void UserDetailTableViewCell::setUserDetailViewItem(const kit::Json& descriptor) {
  resetRow();
  cellName()->setFrame(kit::Rect(20, 0, 85, 45));
  cellName()->setText(profileCellText(descriptor, "cellName"));
  styleValue(12);
  cellContent()->setFrame(kit::Rect(105, 0, 150, 45));
  cellContent()->setText(profileCellText(descriptor, "content"));
}

void UserDetailTableViewCell::setUserImageViewItem(const kit::Json& descriptor) {
  resetRow();
  cellName()->setFrame(kit::Rect(105, 10, 150, 15));
  cellName()->setText(profileCellText(descriptor, "cellName"));
  styleValue(12);
  cellContent()->setFrame(kit::Rect(105, cellName()->frame().maxY() + 5, 150, 15));
  cellContent()->setText(profileCellText(descriptor, "content"));
  userImage()->setHidden(false);
  // The picture reaches from 45 points above the row to 32 below its top edge, so it depends on
  // the cell not clipping. A radius of 38 is about half of 77 and makes it practically round.
  userImage()->setFrame(kit::Rect(18, -45, 77, 77));
  userImage()->setCornerRadius(38);
  userImage()->setClipsToBounds(true);
}

void UserDetailTableViewCell::setEditUserViewItem(const kit::Json& descriptor) {
  resetRow();
  cellName()->setFrame(kit::Rect(20, 0, 80, 45));
  cellName()->setText(profileCellText(descriptor, "cellName"));
  styleValue(14);
  // Has to follow styleValue, which has just set the alignment to left.
  cellContent()->setTextAlignment(kit::TextAlignment::Right);
  cellContent()->setText(profileCellText(descriptor, "content"));
  // Placed as the edit mode's third section places its value.
  const kit::Rect value(120, 0, profileCellWidth() - 160, 45);
  cellContent()->setFrame(value);
  cellContentField()->setFrame(value);
}

void UserDetailTableViewCell::setAddChildrenUserDetailViewItem(const PersonalDetailModel& record,
                                                               const kit::IndexPath& path) {
  (void)record;
  (void)path;
  // Only frames and style are set after this, so both labels remain empty and the arguments play
  // no part.
  resetRow();
  cellName()->setFrame(kit::Rect(20, 0, 85, 45));
  styleValue(14);
  cellContent()->setFrame(kit::Rect(105, 0, 150, 45));
}

// --- Actions -----------------------------------------------------------------------------------------------

void UserDetailTableViewCell::cancelBarBtnAction() { cellContentField()->resignFirstResponder(); }

// Writes the chosen value into the field, closes the input and then tells the delegate. The text
// comes first so that anything reacting to the end of editing already reads the new value.
void UserDetailTableViewCell::doneBarBtnAction(kit::BarButtonItem& sender) {
  auto field = cellContentField();
  if (!pickerViewDateArr.empty()) {
    const int row = cellPickView()->selectedRowInComponent(0);
    // The selection is kept inside the list: a negative row becomes 0, and row 5 of three entries
    // becomes 2. Taking 1 from the size is sound only because the list was found non-empty above.
    const std::size_t at = row < 0 ? 0 : static_cast<std::size_t>(row);
    field->setText(pickerViewDateArr[std::min(at, pickerViewDateArr.size() - 1)]);
  } else {
    // The day the picker shows, in the device's time zone: its UTC day can be the
    // day before.
    field->setText(kit::DateFormatter("yyyy-MM-dd").format(cellDatePickView()->date()));
  }
  field->resignFirstResponder();
  if (auto target = delegate.lock()) target->doneBarBtnActionUserDetailCellDelegate(sender, *field);
}

// Passes on each change while the date is being turned but leaves the field as it is; the cell
// itself writes the date only when Done is pressed.
void UserDetailTableViewCell::cellDatePickViewAction() {
  if (auto target = delegate.lock()) target->cellDatePickViewActionForUserDetail(*cellDatePickView(), *cellContentField());
}

void UserDetailTableViewCell::applyTeacherAction() {
  if (auto target = delegate.lock()) target->applyTeacherActionUserDetailCellDelegate(*applyTeacher());
}

void UserDetailTableViewCell::imageExViewDidOk(LumoImageViewEx& view) {
  // The head image's tap is received here and goes no further.
  (void)view;
}

// --- Field and picker callbacks ------------------------------------------------------------------------------

void UserDetailTableViewCell::textFieldDidBeginEditing(kit::TextField& field) {
  if (auto target = delegate.lock()) target->textFieldDidBeginEditingForUserDetail(field, indexPath);
}

void UserDetailTableViewCell::textFieldDidEndEditing(kit::TextField& field) {
  if (auto target = delegate.lock()) target->textFieldDidEndEditingForUserDetail(field, indexPath);
}

bool UserDetailTableViewCell::textFieldShouldReturn(kit::TextField& field) {
  // The delegate's answer decides when there is one; with the delegate gone, the return key is
  // accepted.
  if (auto target = delegate.lock()) return target->textFieldShouldReturnForUserDetail(field, indexPath);
  return true;
}

// The picker's questions go to the delegate first, as the screens may want to hear
// them; the answers come from the cell's own list.
int UserDetailTableViewCell::numberOfComponentsInPickerView(kit::PickerView& picker) {
  if (auto target = delegate.lock()) (void)target->numberOfComponentsInPickerViewForUserDetail(picker);
  return 1;
}

int UserDetailTableViewCell::numberOfRowsInComponent(kit::PickerView& picker, int component) {
  if (auto target = delegate.lock()) (void)target->pickerViewForUserDetailNumberOfRowsInComponent(picker, component);
  // Counts the same list that titleForRow reads, so a new list needs the reload done in the edit
  // layout before the picker shows the right number of rows.
  return static_cast<int>(pickerViewDateArr.size());
}

double UserDetailTableViewCell::widthForComponent(kit::PickerView& picker, int component) {
  if (auto target = delegate.lock()) (void)target->pickerViewForUserDetailWidthForComponent(picker, component);
  return profileCellWidth();
}

double UserDetailTableViewCell::rowHeightForComponent(kit::PickerView& picker, int component) {
  if (auto target = delegate.lock()) (void)target->pickerViewForUserDetailRowHeightForComponent(picker, component);
  return kPickerRowHeight;
}

std::string UserDetailTableViewCell::titleForRow(kit::PickerView& picker, int row, int component) {
  if (auto target = delegate.lock()) (void)target->pickerViewForUserDetailTitleForRow(picker, row, component);
  // A negative row is caught before the cast, which would turn it into a huge index. A row without
  // an entry gets an empty title.
  const std::string* entry = row < 0 ? nullptr : sortByFirstChat::safeObjectAtIndex(pickerViewDateArr, static_cast<std::size_t>(row));
  return entry ? *entry : std::string();
}

// Turning the picker only informs the delegate; the cell fills in the field when Done is pressed,
// so Cancel leaves its text alone.
void UserDetailTableViewCell::didSelectRow(kit::PickerView& picker, int row, int component) {
  if (auto target = delegate.lock()) target->pickerViewForUserDetailDidSelectRow(picker, row, component);
}

}  // namespace hl
