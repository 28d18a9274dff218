/*
 * One table cell that draws the rows of many class and friend lists. Each subview is built on
 * first use by its getter, and a filler method places the views its row needs and sets their
 * texts. Fillers do not clear what another filler left behind, so a reused cell should be refilled
 * for the same kind of row. Taps, text editing and picker questions are passed on to a weakly held
 * delegate, with defaults when it is gone or gives no answer. The button reports the text held by
 * the studentNumber label, so a filler that shows the button must put the row's id or phone there
 * first.
 */
#include "classes/ClassListTableViewCell.h"

#include "classes/ClassDetailListDTO.h"
#include "classes/ClassListRecords.h"
#include "classes/MyClassListDTO.h"
#include "classes/SchoolListDTO.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/AddFriendListDTO.h"
#include "contacts/InterestFriendDTO.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// A text that cannot be read as a colour gives the clear colour, so a mistyped constant makes its
// text or line invisible instead of failing.
kit::Color classCellColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

// The layout follows the width of the screen, not of the cell, so the frames fit only a table as
// wide as the screen.
double classCellWidth() { return kit::Screen::mainBounds().width(); }

std::string classCellText(const std::optional<std::string>& text) { return text.value_or(""); }

// A value of a dictionary as text: text as it is, a whole number in decimal, and the
// empty text for anything else (absent, null, a decimal number, a boolean, a list).
std::string classCellDictText(const kit::Json& dic, const char* key) {
  if (!dic.is_object()) return {};
  auto it = dic.find(key);
  if (it == dic.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return {};
}

// Gives only the starting style. Several fillers later change the alignment, colour or font of
// these labels, and the change stays with the label until something sets it again.
std::shared_ptr<kit::Label> classCellGreyLabel() {
  auto label = std::make_shared<kit::Label>();
  label->setFont(kit::Font::system(12));
  label->setTextColor(classCellColour("#A9B3B1"));
  label->setTextAlignment(kit::TextAlignment::Left);
  return label;
}

}  // namespace

ClassListTableViewCell::ClassListTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {}

ClassListTableViewCell::~ClassListTableViewCell() = default;

// --- Shared subviews ---------------------------------------------------------------------------------------

const std::shared_ptr<LumoImageViewEx>& ClassListTableViewCell::classImage() {
  // The getter hands the cell itself to the view as its delegate through shared_from_this, so it
  // needs a cell already owned by a shared_ptr and cannot be called from the constructor.
  if (!m_classImage) {
    m_classImage = std::make_shared<LumoImageViewEx>();
    // Suits the 55 point picture of the class list, half of which is 27.5. Fillers with a 50 point
    // picture set 25 themselves.
    m_classImage->setCornerRadius(27);
    m_classImage->setClipsToBounds(true);
    m_classImage->setBackgroundColor(kit::Color::clear());
    // The cast goes sideways to another base of this cell and would give a null delegate if the
    // cell stopped implementing that interface.
    m_classImage->setExDelegate(std::dynamic_pointer_cast<LumoImageViewExDelegate>(shared_from_this()));
    contentView()->addSubview(m_classImage);
  }
  return m_classImage;
}

const std::shared_ptr<kit::Label>& ClassListTableViewCell::className() {
  if (!m_className) {
    m_className = std::make_shared<kit::Label>();
    m_className->setFont(kit::Font::system(18));
    m_className->setTextColor(kit::Color::black());
    m_className->setTextAlignment(kit::TextAlignment::Center);
    m_className->setNumberOfLines(0);
    m_className->setLineBreakMode(kit::LineBreak::WordWrap);
    contentView()->addSubview(m_className);
  }
  return m_className;
}

const std::shared_ptr<kit::Label>& ClassListTableViewCell::classLevel() {
  if (!m_classLevel) {
    m_classLevel = classCellGreyLabel();
    contentView()->addSubview(m_classLevel);
  }
  return m_classLevel;
}

const std::shared_ptr<kit::Label>& ClassListTableViewCell::studentNumber() {
  // This label has two roles. Some rows place it and show a member count; rows with a button store
  // the id or phone in it without giving it a frame, and cellBtnAction reads it back.
  if (!m_studentNumber) {
    m_studentNumber = classCellGreyLabel();
    contentView()->addSubview(m_studentNumber);
  }
  return m_studentNumber;
}

const std::shared_ptr<kit::Label>& ClassListTableViewCell::classID() {
  if (!m_classID) {
    m_classID = classCellGreyLabel();
    contentView()->addSubview(m_classID);
  }
  return m_classID;
}

const std::shared_ptr<kit::TextField>& ClassListTableViewCell::cellContentFieldOne() {
  // Holds the editable name or nickname. Its address is what whichTextField compares to report
  // "One".
  if (!m_cellContentFieldOne) {
    m_cellContentFieldOne = std::make_shared<kit::TextField>();
    m_cellContentFieldOne->setFont(kit::Font::system(12));
    m_cellContentFieldOne->setTextColor(classCellColour("#A9B3B1"));
    m_cellContentFieldOne->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
    contentView()->addSubview(m_cellContentFieldOne);
  }
  return m_cellContentFieldOne;
}

const std::shared_ptr<kit::TextField>& ClassListTableViewCell::cellContentFieldTwo() {
  // Holds the verification choice, which is picked rather than typed: creatClassManagementViewItem
  // attaches the picker and the toolbar to it.
  if (!m_cellContentFieldTwo) {
    m_cellContentFieldTwo = std::make_shared<kit::TextField>();
    m_cellContentFieldTwo->setFont(kit::Font::system(12));
    m_cellContentFieldTwo->setTextColor(classCellColour("#A9B3B1"));
    m_cellContentFieldTwo->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
    contentView()->addSubview(m_cellContentFieldTwo);
  }
  return m_cellContentFieldTwo;
}

const std::shared_ptr<kit::PickerView>& ClassListTableViewCell::validationPickerView() {
  // Not added to the content view, because it serves as the input view of the second text field.
  // The cell is its data source and delegate, but passes the questions on to its own delegate.
  if (!m_validationPickerView) {
    m_validationPickerView = std::make_shared<kit::PickerView>();
    auto self = shared_from_this();
    m_validationPickerView->dataSource = std::dynamic_pointer_cast<kit::PickerViewDataSource>(self);
    m_validationPickerView->delegate = std::dynamic_pointer_cast<kit::PickerViewDelegate>(self);
  }
  return m_validationPickerView;
}

const std::shared_ptr<kit::Toolbar>& ClassListTableViewCell::textFieldToolBar() {
  if (!m_textFieldToolBar) {
    m_textFieldToolBar = std::make_shared<kit::Toolbar>();
    m_textFieldToolBar->setBackgroundColor(kit::Color::whiteColor());
    m_textFieldToolBar->setBarStyle(kit::BarStyle::Default);
    m_textFieldToolBar->sizeToFit();
    // The cell owns the toolbar, which holds the buttons and their handlers. A strong pointer
    // captured in a handler would close that ring and keep the cell alive for good.
    std::weak_ptr<ClassListTableViewCell> weak =
        std::static_pointer_cast<ClassListTableViewCell>(shared_from_this());
    auto cancel = std::make_shared<kit::BarButtonItem>("取消", kit::BarButtonStyle::Bordered,
                                                       [weak](kit::BarButtonItem& item) {
                                                         if (auto cell = weak.lock()) cell->cancelBarBtnAction(item);
                                                       });
    auto done = std::make_shared<kit::BarButtonItem>("完成", kit::BarButtonStyle::Bordered,
                                                     [weak](kit::BarButtonItem& item) {
                                                       if (auto cell = weak.lock()) cell->doneBarBtnAction(item);
                                                     });
    // The flexible space between the two buttons pushes them to opposite ends of the bar.
    m_textFieldToolBar->setItems({cancel, kit::BarButtonItem::flexibleSpace(), done});
  }
  return m_textFieldToolBar;
}

const std::shared_ptr<kit::Button>& ClassListTableViewCell::cellBtn() {
  if (!m_cellBtn) {
    m_cellBtn = std::make_shared<kit::Button>(kit::ButtonType::Custom);
    // The starting title, kept by the approval rows. The invitation rows replace it on each fill.
    m_cellBtn->setTitle("接受");
    m_cellBtn->setBackgroundImage(kit::Image::named("contactRoundrectangle-11"));
    // Captured weakly for the same reason as in the toolbar: the cell owns the button, and the
    // button owns this handler.
    std::weak_ptr<ClassListTableViewCell> weak =
        std::static_pointer_cast<ClassListTableViewCell>(shared_from_this());
    m_cellBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto cell = weak.lock()) cell->cellBtnAction(static_cast<kit::Button&>(sender));
    });
    contentView()->addSubview(m_cellBtn);
  }
  return m_cellBtn;
}

const std::shared_ptr<kit::Label>& ClassListTableViewCell::waitAuditLabel() {
  // Its content depends on the row: the applicant's name in the friend approval list, the phone
  // number of an existing friend in the add-friend list.
  if (!m_waitAuditLabel) {
    m_waitAuditLabel = std::make_shared<kit::Label>();
    m_waitAuditLabel->setFont(kit::Font::system(18));
    m_waitAuditLabel->setTextColor(kit::Color::black());
    m_waitAuditLabel->setTextAlignment(kit::TextAlignment::Center);
    contentView()->addSubview(m_waitAuditLabel);
  }
  return m_waitAuditLabel;
}

const std::shared_ptr<kit::View>& ClassListTableViewCell::lineView() {
  // Created without frame or colour; both come from placeLine or from the class list filler.
  if (!m_lineView) {
    m_lineView = std::make_shared<kit::View>();
    contentView()->addSubview(m_lineView);
  }
  return m_lineView;
}

void ClassListTableViewCell::placeLine(double y) {
  // The line is half a point thick, so `y` is the row height less 0.5: 64.5 closes a 65 point row
  // and 44.5 a 45 point one.
  lineView()->setFrame(kit::Rect(0, y, classCellWidth(), 0.5));
  lineView()->setBackgroundColor(classCellColour("#DCE1E1"));
  // Brings the line back in a cell where creatNewMemberViewItem had hidden it.
  lineView()->setHidden(false);
}

void ClassListTableViewCell::placeRoundPicture(const std::string& url, double x, double y) {
  classImage()->setFrame(kit::Rect(x, y, 50, 50));
  // Half of the 50 point side, which makes the picture a circle. It has to replace the radius of
  // 27 set when the view was created.
  classImage()->setCornerRadius(25);
  classImage()->setImageForAllSDK(url, kit::Image::named("defaultHeadImage"));
}

// --- Fillers -----------------------------------------------------------------------------------------------

void ClassListTableViewCell::creatClassListViewItem(const MyClassListDTO& dto) {
  // The columns are cut from the screen width. At 320 points the name runs from 80 to 200 and the
  // class text from 200 to 300, which leaves a margin of 20 on the right.
  const double w = classCellWidth();
  classImage()->setFrame(kit::Rect(15, 6, 55, 55));
  classImage()->setImageForAllSDK(classCellText(dto.classImageUrl), kit::Image::named("classroom_normal_image"));
  className()->setFrame(kit::Rect(80, 0, w - 200, 70));
  className()->setFont(kit::Font::boldSystem(15));
  className()->setTextColor(classCellColour("#464343"));
  className()->setTextAlignment(kit::TextAlignment::Center);
  className()->setText(classCellText(dto.schoolNameStr));
  classLevel()->setFrame(kit::Rect(w - 120, 0, 100, 70));
  classLevel()->setTextAlignment(kit::TextAlignment::Right);
  classLevel()->setTextColor(classCellColour("#AEA7A7"));
  // A class name "A" with the number "25" reads "A   25人". With both texts absent, only the spaces
  // and the unit remain.
  classLevel()->setText(classCellText(dto.classNameStr) + "   " + classCellText(dto.classNumberStr) + "人");
  // Drawn here and not through placeLine because this row is 70 points high and its line has a
  // darker colour.
  lineView()->setFrame(kit::Rect(0, 69.5, w, 0.5));
  lineView()->setBackgroundColor(classCellColour("#BCBCBC"));
  lineView()->setHidden(false);
}

void ClassListTableViewCell::creatInterestClassViewItem(const ClassDetailListDTO& dto) {
  const double w = classCellWidth();
  classImage()->setFrame(kit::Rect(10, 6, 50, 50));
  // Replaces the clear background set on creation, so black shows wherever the picture does not
  // cover the circle.
  classImage()->setBackgroundColor(kit::Color::black());
  classImage()->setCornerRadius(25);
  classImage()->setImageForAllSDK(classCellText(dto.classImageUrl), kit::Image::named("defaultHeadImage"));
  className()->setFrame(kit::Rect(70, 10, 150, 25));
  className()->setTextAlignment(kit::TextAlignment::Left);
  className()->setText(classCellText(dto.classroomNameStr));
  classID()->setFrame(kit::Rect(70, 35, 150, 20));
  classID()->setText(classCellText(dto.classroomPopIDStr));
  // At a width of 320 the count runs from 220 to 310, right-aligned to a margin of 10.
  studentNumber()->setFrame(kit::Rect(220, 0, w - 230, 65));
  studentNumber()->setTextAlignment(kit::TextAlignment::Right);
  studentNumber()->setText(classCellText(dto.classNumber) + "人");
  placeLine(64.5);
}

void ClassListTableViewCell::creatSearchClassResultViewItem(const ClassDetailListDTO& dto) {
  // Lays out the whole row first. The count must be set afterwards, because the shared filler
  // writes classNumber into the same label and a search result shows memberNumber.
  creatInterestClassViewItem(dto);
  studentNumber()->setText(classCellText(dto.memberNumber) + "人");
}

void ClassListTableViewCell::creatInterestFriendViewItem(const InterestFriendDTO& dto) {
  // Same layout as the interest class row, but without a count: the friend's id takes the line
  // under the name.
  classImage()->setFrame(kit::Rect(10, 6, 50, 50));
  classImage()->setBackgroundColor(kit::Color::black());
  classImage()->setCornerRadius(25);
  classImage()->setImageForAllSDK(classCellText(dto.avatar), kit::Image::named("defaultHeadImage"));
  className()->setFrame(kit::Rect(70, 10, 150, 25));
  className()->setTextAlignment(kit::TextAlignment::Left);
  className()->setText(classCellText(dto.nickName));
  classID()->setFrame(kit::Rect(70, 35, 150, 20));
  classID()->setText(classCellText(dto.userId));
  placeLine(64.5);
}

void ClassListTableViewCell::creatSearchFriendResultViewItem(const AddFriendListDTO& dto) {
  // The values are matched by position, so their order has to follow the member order of
  // InterestFriendDTO. A reordering there would swap texts here without a compile error if the
  // types still fit.
  InterestFriendDTO shown{dto.friendImage, dto.friendName, dto.friendUserId, std::nullopt};
  creatInterestFriendViewItem(shown);
  // The shared filler has already requested this picture with the usual placeholder. The second
  // request puts the search list's own placeholder in its place.
  classImage()->setImageForAllSDK(classCellText(dto.friendImage), kit::Image::named("defaultHeadImage7"));
}

void ClassListTableViewCell::creatSearchSchoolResultViewItem(const SchoolListDTO& dto) {
  // This row has no picture, so both texts start at the left margin of 10 instead of beside a
  // circle at 70.
  className()->setFrame(kit::Rect(10, 10, 200, 20));
  className()->setTextAlignment(kit::TextAlignment::Left);
  className()->setText(classCellText(dto.schoolName));
  classID()->setFrame(kit::Rect(10, 35, 200, 20));
  classID()->setText(classCellText(dto.address));
  placeLine(64.5);
}

void ClassListTableViewCell::classWaitAuditListViewItem(const ClassWaitAuditListDTO& dto,
                                                        const kit::IndexPath& indexPath) {
  const double w = classCellWidth();
  // Stored for cellBtnAction, which sends this text to the delegate. Without it the button would
  // report no applicant, or the one from the row shown before.
  studentNumber()->setText(classCellText(dto.waitAuditPersonUesrId));
  placeRoundPicture(classCellText(dto.waitAuditPersonImage), 15, 7);
  className()->setFrame(kit::Rect(75, 10, 145, 20));
  className()->setTextAlignment(kit::TextAlignment::Left);
  className()->setText(classCellText(dto.waitAuditPersonUserName));
  classLevel()->setFrame(kit::Rect(75, 30, 150, 30));
  classLevel()->setText(classCellText(dto.applyReason));
  cellBtn()->setFrame(kit::Rect(w - 65, 18, 45, 27));
  // The row number travels with the button, so a delegate that receives the sender can tell which
  // row was tapped. It goes stale if rows move without being filled again.
  cellBtn()->setTag(indexPath.row);
  placeLine(64.5);
}

void ClassListTableViewCell::friendWaitAuditListViewItem(const kit::Json& dic, const kit::IndexPath& indexPath) {
  const double w = classCellWidth();
  // The values come from a raw dictionary, where an id may be a number or a text: 42 and "42" both
  // become "42".
  studentNumber()->setText(classCellDictText(dic, "userId"));
  placeRoundPicture(classCellDictText(dic, "avatar"), 15, 7);
  // The name goes into waitAuditLabel here, not into className as in the class approval row.
  // Changes to the look of one list therefore do not reach the other.
  waitAuditLabel()->setFrame(kit::Rect(75, 10, 145, 20));
  waitAuditLabel()->setTextAlignment(kit::TextAlignment::Left);
  waitAuditLabel()->setText(classCellDictText(dic, "userName"));
  classLevel()->setFrame(kit::Rect(75, 30, 150, 30));
  classLevel()->setText(classCellDictText(dic, "applyReason"));
  cellBtn()->setFrame(kit::Rect(w - 65, 18, 45, 27));
  cellBtn()->setTag(indexPath.row);
  placeLine(64.5);
}

void ClassListTableViewCell::classAddFriendListViewItem(const AddFriendListDTO& dto, long isMyManageClass,
                                                        const kit::IndexPath& index) {
  (void)isMyManageClass;  // the row is the same for every class
  const double w = classCellWidth();
  // Remembered for a tap on the picture, which imageExViewDidOk reports together with this path.
  indexP = index;
  studentNumber()->setText(classCellText(dto.friendUserId));
  placeRoundPicture(classCellText(dto.friendImage), 15, 7);
  className()->setTextAlignment(kit::TextAlignment::Left);
  className()->setFont(kit::Font::system(16));
  className()->setText(classCellText(dto.friendName));
  // Only "1" marks an existing friend. Such a row splits into name and phone, while any other
  // status leaves the name alone over the full height of 65.
  if (dto.ruf_auditStatus == "1") {
    className()->setFrame(kit::Rect(75, 7, w - 205, 28));
    waitAuditLabel()->setFrame(kit::Rect(75, 35, w - 205, 20));
    waitAuditLabel()->setHidden(false);
    waitAuditLabel()->setTextAlignment(kit::TextAlignment::Left);
    waitAuditLabel()->setFont(kit::Font::system(14));
    waitAuditLabel()->setTextColor(classCellColour("#BCBCBC"));
    waitAuditLabel()->setText(classCellText(dto.friendPhone));
    classLevel()->setText("已是好友");
  } else {
    className()->setFrame(kit::Rect(75, 0, w - 205, 65));
    // A reused cell may still show the phone and the friend mark of an earlier row, so this branch
    // has to hide one and empty the other.
    waitAuditLabel()->setHidden(true);
    classLevel()->setText("");
  }
  // Starts where the name ends: 75 plus w - 205 is w - 130. At 320 points the name covers 75 to
  // 190 and the mark 190 to 290.
  classLevel()->setFrame(kit::Rect(w - 130, 0, 100, 65));
  classLevel()->setTextAlignment(kit::TextAlignment::Right);
  classLevel()->setTextColor(classCellColour("#66CCFF"));
  placeLine(64.5);
}

void ClassListTableViewCell::creatInvitationFriendListViewItem(const InvitationFriendListDTO& dto) {
  const double w = classCellWidth();
  // The button reports the phone in this list, not the user id, because the phone is what this
  // filler stores in the carrier label.
  studentNumber()->setText(classCellText(dto.friendPhone));
  placeRoundPicture(classCellText(dto.friendImage), 15, 7);
  className()->setFrame(kit::Rect(75, 10, 145, 20));
  className()->setTextAlignment(kit::TextAlignment::Left);
  className()->setText(classCellText(dto.friendName));
  classLevel()->setFrame(kit::Rect(75, 30, 150, 30));
  classLevel()->setText(classCellText(dto.friendPhone));
  cellBtn()->setFrame(kit::Rect(w - 65, 18, 45, 27));
  cellBtn()->setHidden(false);
  // An absent type compares unequal to "3", so such a person counts as not yet invited and can be
  // tapped.
  const bool invited = dto.friendType == "3";
  cellBtn()->setTitle(invited ? "已邀请" : "邀请");
  // Set in both cases, as a reused cell may come from a row where the button was disabled.
  cellBtn()->setEnabled(!invited);
  placeLine(64.5);
}

void ClassListTableViewCell::setContactsTableView(const ADT_JoinedFriendInfo& info, const kit::IndexPath& indexPath) {
  // The path is kept for picture taps. The row has no button, so nothing is stored in
  // studentNumber.
  indexP = indexPath;
  placeRoundPicture(classCellText(info.m_strHeadUrl), 15, 7);
  className()->setFrame(kit::Rect(75, 0, 145, 65));
  className()->setTextAlignment(kit::TextAlignment::Left);
  className()->setText(classCellText(info.m_strNickName));
  placeLine(64.5);
}

void ClassListTableViewCell::setSchoolAddressTableView(const ADT_JoinedFriendInfo& info,
                                                       const kit::IndexPath& indexPath) {
  indexP = indexPath;
  placeRoundPicture(classCellText(info.m_strHeadUrl), 15, 7);
  const std::string nick = classCellText(info.m_strNickName);
  const std::string phone = classCellText(info.m_strFriendPhone);
  className()->setFrame(kit::Rect(75, 10, 145, 25));
  className()->setTextAlignment(kit::TextAlignment::Left);
  // A friend without a nickname is listed by phone, and the phone then appears on both lines. With
  // neither, both lines are empty.
  className()->setText(nick.empty() ? phone : nick);
  classLevel()->setFrame(kit::Rect(75, 35, 145, 20));
  classLevel()->setTextAlignment(kit::TextAlignment::Left);
  // Overrides the 12 point font the label was created with. As no other filler sets this font
  // again, it stays with the cell.
  classLevel()->setFont(kit::Font::system(14));
  classLevel()->setText(phone);
  placeLine(64.5);
}

void ClassListTableViewCell::creatClassManagementViewItem(const ClassDetailListDTO& dto,
                                                          const kit::IndexPath& indexPath,
                                                          const std::vector<std::string>& selectorArr) {
  // The row number alone decides what is shown: row 0 edits the class name, row 1 the verification
  // choice, and any later row is a plain title for the list of pending applications.
  const double w = classCellWidth();
  className()->setFrame(kit::Rect(10, 0, 200, 45));
  className()->setTextAlignment(kit::TextAlignment::Left);
  if (indexPath.row == 0) {
    className()->setText("班级名称");
    cellContentFieldOne()->setFrame(kit::Rect(210, 0, w - 220, 45));
    cellContentFieldOne()->setTextAlignment(kit::TextAlignment::Right);
    cellContentFieldOne()->setText(classCellText(dto.classroomNameStr));
  } else if (indexPath.row == 1) {
    className()->setText("身份验证");
    // doneBarBtnAction looks the chosen row up in this copy, while the titles in the picker come
    // from the delegate. Both must list the choices in the same order, or the field receives
    // another text than the one picked.
    validationSelectorArr = selectorArr;
    cellContentFieldTwo()->setFrame(kit::Rect(210, 0, w - 220, 45));
    cellContentFieldTwo()->setTextAlignment(kit::TextAlignment::Right);
    // Only "0" reads as needing no verification; any other value falls on the stricter side and
    // shows that it is needed.
    cellContentFieldTwo()->setText(dto.isAutoStr == "0" ? "不需要验证" : "需要验证");
    // With the picker as input view, the field is filled by choosing, and the toolbar above it
    // provides the cancel and done buttons that end the editing.
    cellContentFieldTwo()->setInputView(validationPickerView());
    cellContentFieldTwo()->setInputAccessoryView(textFieldToolBar());
  } else {
    className()->setText("待审核列表");
  }
  placeLine(44.5);
}

void ClassListTableViewCell::classCardRows(const std::string& name, const std::string& id,
                                           const std::string& nickName, const std::string& pictureUrl,
                                           bool blackPicture, const std::string& rowName,
                                           const kit::IndexPath& indexPath) {
  // Shared by both card fillers. Row 0 shows picture, name and id, row 1 a title with the id at
  // the right, and later rows a title with the nickname in an editable field.
  const double w = classCellWidth();
  if (indexPath.row == 0) {
    classImage()->setFrame(kit::Rect(10, 6, 50, 50));
    classImage()->setCornerRadius(25);
    // When this is not asked for, the background is left alone: clear in a new cell, or whatever
    // an earlier fill set.
    if (blackPicture) classImage()->setBackgroundColor(kit::Color::black());
    classImage()->setImageForAllSDK(pictureUrl, kit::Image::named("defaultHeadImage"));
    className()->setFrame(kit::Rect(70, 10, 150, 25));
    className()->setTextAlignment(kit::TextAlignment::Left);
    className()->setText(name);
    classID()->setFrame(kit::Rect(70, 35, 150, 20));
    classID()->setText(id);
  } else if (indexPath.row == 1) {
    className()->setFrame(kit::Rect(10, 0, 200, 65));
    className()->setTextAlignment(kit::TextAlignment::Left);
    className()->setText(rowName);
    // The column ends at 210 plus w - 235, which is w - 25, so the right margin is 25 points at
    // every width. The editable field of the later rows uses the same column.
    classID()->setFrame(kit::Rect(210, 0, w - 235, 65));
    classID()->setTextAlignment(kit::TextAlignment::Right);
    classID()->setText(id);
  } else {
    className()->setFrame(kit::Rect(10, 0, 200, 65));
    className()->setTextAlignment(kit::TextAlignment::Left);
    className()->setText(rowName);
    cellContentFieldOne()->setFrame(kit::Rect(210, 0, w - 235, 65));
    cellContentFieldOne()->setTextAlignment(kit::TextAlignment::Right);
    cellContentFieldOne()->setText(nickName);
  }
  placeLine(64.5);
}

void ClassListTableViewCell::creatClassCardViewItem(const std::string& userName, const std::string& userType,
                                                    const std::string& nickName, const std::string& userId,
                                                    const kit::IndexPath& indexPath) {
  (void)userType;  // not shown
  // The picture is taken from the stored user settings and not from the arguments, so the card
  // shows the address saved under this key. With nothing saved the address is empty.
  const std::string picture = kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or("");
  // The title is fixed, so it heads row 1 and any later row alike.
  classCardRows(userName, userId, nickName, picture, false, "账号信息", indexPath);
}

void ClassListTableViewCell::creatClassCardViewItem(const kit::Json& dic, const kit::IndexPath& indexPath) {
  const std::string picture = kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or("");
  const std::string name = classCellDictText(dic, "cellName");
  const std::string content = classCellDictText(dic, "cellContent");
  // The content is passed both as id and as nickname because the row decides which one is used.
  // With "cellName" "A" and "cellContent" "B", row 0 shows B under A, row 1 shows B at the right,
  // and later rows put B into the editable field.
  classCardRows(name, content, content, picture, true, name, indexPath);
}

void ClassListTableViewCell::creatNewMemberViewItem() {
  // The content never changes, so the label and the image are built once and the label's presence
  // stands for both. Without the check, each reuse would stack another pair on the cell.
  if (!m_newMemberLabel) {
    m_newMemberLabel = std::make_shared<kit::Label>(kit::Rect(60, 13, 200, 40));
    m_newMemberLabel->setBackgroundColor(kit::Color::clear());
    m_newMemberLabel->setFont(kit::Font::system(15));
    m_newMemberLabel->setTextColor(kit::Color::black());
    m_newMemberLabel->setTextAlignment(kit::TextAlignment::Left);
    m_newMemberLabel->setText("新成员");
    contentView()->addSubview(m_newMemberLabel);
    m_newMemberImage = std::make_shared<kit::ImageView>(kit::Rect(10, 13, 40, 40));
    m_newMemberImage->setImage(kit::Image::named("find_more_friend"));
    contentView()->addSubview(m_newMemberImage);
  }
  // Tests the member and does not call lineView(), which would create a line just to hide it.
  if (m_lineView) m_lineView->setHidden(true);
}

// --- Actions -----------------------------------------------------------------------------------------------

void ClassListTableViewCell::cellBtnAction(kit::Button& sender) {
  // Locking keeps the delegate alive for the whole handler, even if one of the calls below drops
  // its last other owner.
  auto target = delegate.lock();
  if (!target) return;
  const std::string carried = studentNumber()->text();
  // The tap is offered to three delegate methods in turn, and the first one that answers true ends
  // the search. A delegate that handles the tap but answers false would see it offered again under
  // the next name.
  if (target->cellBtnActionClassListTableViewCellDelegate(sender, carried)) return;
  if (target->cellBtnActionAddFriendTableViewCellDelegate(sender, carried)) return;
  target->cellBtnActionInvitationFriendTableViewCellDelegate(sender, carried);
}

void ClassListTableViewCell::cancelBarBtnAction(kit::BarButtonItem& sender) {
  (void)sender;
  // Ends the editing without touching the text, so the earlier choice stays in the field although
  // the picker may have been turned.
  cellContentFieldTwo()->resignFirstResponder();
}

void ClassListTableViewCell::doneBarBtnAction(kit::BarButtonItem& sender) {
  // The row is read from the picker when the button is tapped, not collected while it turns. With
  // the choices {"A", "B"}, row 1 gives "B".
  const int row = validationPickerView()->selectedRowInComponent(0);
  // A row outside the choices (none chosen, or a list emptied meanwhile) puts the empty
  // text into the field rather than reading past the list.
  std::string chosen;
  if (row >= 0 && row < static_cast<int>(validationSelectorArr.size())) chosen = validationSelectorArr[row];
  // The text is set before the field gives up focus, so that code reacting to the end of editing
  // reads the new choice and not the old one.
  cellContentFieldTwo()->setText(chosen);
  cellContentFieldTwo()->resignFirstResponder();
  // The delegate hears of the tap even when the chosen text is empty, so it has to be ready for
  // that value.
  if (auto target = delegate.lock()) target->doneBarBtnActionClassListTableViewCellDelegate(sender, chosen);
}

void ClassListTableViewCell::imageExViewDidOk(LumoImageViewEx& view) {
  // Reports the path stored by the last filler that recorded one. A filler whose picture taps
  // matter must therefore set indexP on each fill.
  if (auto target = delegate.lock()) target->imageExViewDidOkClassListTableViewCellDelegate(view, indexP);
}

// --- Text fields -------------------------------------------------------------------------------------------

std::string ClassListTableViewCell::whichTextField(const kit::TextField& field) const {
  // Compares addresses through the member, so asking does not create the field. Any field other
  // than the first is reported as "Two".
  return &field == m_cellContentFieldOne.get() ? "One" : "Two";
}

bool ClassListTableViewCell::textFieldShouldBeginEditing(kit::TextField& field) {
  auto target = delegate.lock();
  // An empty answer means the delegate leaves the matter open, and editing is then allowed, just
  // as when there is no delegate. Only an explicit false refuses.
  return target ? target->textFieldShouldBeginEditingClassListTableViewCellDelegate(field).value_or(true) : true;
}

void ClassListTableViewCell::textFieldDidBeginEditing(kit::TextField& field) {
  if (auto target = delegate.lock()) target->textFieldDidBeginEditingClassListTableViewCellDelegate(field);
}

bool ClassListTableViewCell::textFieldShouldEndEditing(kit::TextField& field) {
  auto target = delegate.lock();
  // Defaults to true, so a missing delegate cannot trap the focus in the field.
  return target ? target->textFieldShouldEndEditingClassListTableViewCellDelegate(field).value_or(true) : true;
}

void ClassListTableViewCell::textFieldDidEndEditing(kit::TextField& field) {
  auto target = delegate.lock();
  if (!target) return;
  // The delegate is told twice, first with the field alone and then with "One" or "Two" as well.
  // One that implements both methods must not save the same edit twice.
  target->textFieldDidEndEditingClassListTableViewCellDelegate(field);
  target->textFieldDidEndEditingClassListTableViewCellDelegateWhichTextField(field, whichTextField(field));
}

bool ClassListTableViewCell::shouldChangeCharactersInRange(kit::TextField& field, kit::TextRange range,
                                                          const std::string& replacement) {
  auto target = delegate.lock();
  // Passes the edit on before it is applied, so the delegate can refuse it, for instance to limit
  // the length. Without an answer the edit goes through.
  return target ? target->textFieldClassListTableViewCellDelegate(field, range, replacement).value_or(true) : true;
}

bool ClassListTableViewCell::textFieldShouldClear(kit::TextField& field) {
  auto target = delegate.lock();
  return target ? target->textFieldShouldClearClassListTableViewCellDelegate(field).value_or(true) : true;
}

bool ClassListTableViewCell::textFieldShouldReturn(kit::TextField& field) {
  auto target = delegate.lock();
  if (!target) return true;
  // Any definite answer ends the search, including false. Only an empty answer leads to the
  // variant that also names the field, and true is the result when neither decides.
  if (auto answer = target->textFieldShouldReturnClassListTableViewCellDelegate(field)) return *answer;
  return target->textFieldShouldReturnClassListTableViewCellDelegateWhichTextField(field, whichTextField(field))
      .value_or(true);
}

// --- Picker ------------------------------------------------------------------------------------------------

int ClassListTableViewCell::numberOfComponentsInPickerView(kit::PickerView& picker) {
  // Without a delegate or an answer the picker has no columns. The verification picker therefore
  // shows choices only if the delegate answers the counting and title questions.
  auto target = delegate.lock();
  return target ? target->numberOfComponentsInPickerViewClassListTableViewCellDelegate(picker).value_or(0) : 0;
}

int ClassListTableViewCell::numberOfRowsInComponent(kit::PickerView& picker, int component) {
  auto target = delegate.lock();
  // This count comes from the delegate, not from validationSelectorArr. If it were larger than
  // that list, the extra rows would yield the empty text on done.
  return target ? target->pickerViewClassListTableViewCellDelegateNumberOfRowsInComponent(picker, component).value_or(0)
                : 0;
}

double ClassListTableViewCell::widthForComponent(kit::PickerView& picker, int component) {
  auto target = delegate.lock();
  // With no answer the width is 0, not a measured default, so a delegate that supplies columns
  // should supply their widths too.
  return target ? target->pickerViewClassListTableViewCellDelegateWidthForComponent(picker, component).value_or(0) : 0;
}

double ClassListTableViewCell::rowHeightForComponent(kit::PickerView& picker, int component) {
  auto target = delegate.lock();
  // Falls back to 0 in the same way as the width.
  return target ? target->pickerViewClassListTableViewCellDelegateRowHeightForComponent(picker, component).value_or(0)
                : 0;
}

std::string ClassListTableViewCell::titleForRow(kit::PickerView& picker, int row, int component) {
  auto target = delegate.lock();
  // The title is only what the picker displays; the text that reaches the field is taken from
  // validationSelectorArr by row.
  return target ? target->pickerViewClassListTableViewCellDelegateTitleForRow(picker, row, component).value_or("")
                : std::string();
}

void ClassListTableViewCell::didSelectRow(kit::PickerView& picker, int row, int component) {
  // Turning the picker only informs the delegate. The text field stays as it is until
  // doneBarBtnAction runs.
  if (auto target = delegate.lock()) {
    target->pickerViewClassListTableViewCellDelegateDidSelectRow(picker, row, component);
  }
}

}  // namespace hl
