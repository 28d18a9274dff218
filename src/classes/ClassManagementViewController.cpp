/*
 * Edits one class through a three-row table under a picture header, keeping the class as received
 * (m_class) apart from the values being edited (m_editName, m_validationState, m_imageData). Text
 * fields and the picker report back through the delegate methods, which write the edited values;
 * saving sends those and takes the id and description from m_class. The class has to be set before
 * the view loads, since viewDidLoad reads the picture address from it and viewWillAppear decides
 * from it whether to fetch. An absent classDescriptionStr is the mark of a card still to come, and
 * both fetching and saving hang on it.
 */
#include "classes/ClassManagementViewController.h"

#include "classes/ClassPhotoChoice.h"
#include "classes/waitAuditListViewController.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kManagementCellIdentifier = "searchClassViewCell";

}  // namespace

// The order here is the order of the picker's rows: row 0 is kNeedApproval, row 1 kNoApproval.
ClassManagementViewController::ClassManagementViewController() : m_choices{kNeedApproval, kNoApproval} {}

// Overwrites the edited name and approval as well as the class, so a caller that wants to keep
// typed text must copy it first, as fetchClassCard does.
void ClassManagementViewController::setClassDetailListDto(ClassDetailListDTO dto) {
  m_class = std::move(dto);
  m_editName = m_class.classroomNameStr.value_or("");
  // Only "0" means no approval; any other value, an empty one included, falls to kNeedApproval.
  // rightBtnAction maps the texts back the same way, so "0" becomes kNoApproval and is sent as "0"
  // again.
  m_validationState = m_class.isAutoStr == "0" ? kNoApproval : kNeedApproval;
}

void ClassManagementViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  auto self = shared_from(this);
  // The buttons belong to the screen and keep their actions, so a strong capture would make a
  // cycle and the screen would never be freed.
  std::weak_ptr<ClassManagementViewController> weak = self;
  view()->setBackgroundColor(Expanded::colorWithHexString("#EFFAFE").value_or(kit::Color::whiteColor()));
  const kit::Rect screen = kit::Screen::mainBounds();
  auto table = mGeneralTableView();
  // The height loses the same 64 points the table is moved down by, so its lower edge meets the
  // screen's: on a 568-point screen it runs from 64 to 568.
  table->setFrame(kit::Rect(0, 64, screen.width(), screen.height() - 64));
  view()->addSubview(table);

  // Placed from the right edge: on a 320-point screen the button spans 258 to 301. Its top depends
  // on the system version.
  m_saveBtn = std::make_shared<kit::Button>(
      kit::Rect(screen.width() - 62, kit::Device::systemVersionNumber() >= 7.0 ? 30 : 50, 43, 22.5),
      kit::ButtonType::Custom);
  m_saveBtn->setTitle("保存");
  m_saveBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->rightBtnAction();
  });
  // The button sits in the navigation background when there is one, which must then accept touches
  // for the button to get its taps. Otherwise it goes on the view itself, so saving stays within
  // reach.
  if (navigationBG) {
    navigationBG->setUserInteractionEnabled(true);
    navigationBG->addSubview(m_saveBtn);
  } else {
    view()->addSubview(m_saveBtn);
  }

  m_header = std::make_shared<kit::View>(kit::Rect(0, 0, screen.width(), kHeaderHeight));
  m_header->setBackgroundColor(kit::Color::whiteColor());
  // An 80-point square centred across the header, at x = 120 on a 320-point screen. With 10 points
  // above and below it fills kHeaderHeight exactly.
  const kit::Rect avatar((screen.width() - 80) / 2, 10, 80, 80);
  m_classHeadImage = std::make_shared<LumoImageView>(avatar);
  m_classHeadImage->setBackgroundColor(kit::Color::clear());
  m_classHeadImage->setCornerRadius(39);
  // The rounded corners cut the picture only when it is clipped to the view's bounds.
  m_classHeadImage->setClipsToBounds(true);
  m_classHeadImage->setImageForAllSDK(m_class.classImageUrl.value_or(""), kit::Image::named("defaultHeadImage"));
  m_header->addSubview(m_classHeadImage);
  // A clear button with the picture's own frame, added after it so that it lies on top and takes
  // the taps.
  m_changeImageBtn = std::make_shared<kit::Button>(avatar);
  m_changeImageBtn->setBackgroundColor(kit::Color::clear());
  m_changeImageBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->changeImageBtnAction();
  });
  m_header->addSubview(m_changeImageBtn);
}

void ClassManagementViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Runs on every appearance, also on coming back from the approvals screen; the flag keeps a
  // second request from starting while one is under way. Once a card has come, its description is
  // set, if only to "", and this no longer fires.
  if (!m_class.classDescriptionStr && !m_fetchingCard) fetchClassCard();
}

// Needs the view loaded, because it uses m_saveBtn, and callers test m_fetchingCard first. The
// callbacks hold the screen strongly, so it lives until the request ends.
void ClassManagementViewController::fetchClassCard() {
  m_fetchingCard = true;
  m_saveBtn->setEnabled(false);
  auto self = shared_from(this);
  // A card that did not come leaves "保存" enabled: a tap asks again (and says why
  // nothing is saved), as does the screen's next appearance.
  auto fail = [self](const std::string& reason) {
    self->m_fetchingCard = false;
    self->m_saveBtn->setEnabled(true);
    self->showTip(reason);
  };
  HttpConnctionManager::sharedInstance().findClassroomByClassId(
      m_class.classroomIDStr.value_or(""),
      [self, fail](const kit::Json& answer) {
        // A successful answer whose "data" is not an object counts as a failure too. The presence
        // test comes before the lookup.
        if (!envelope::retSucceeded(answer) || !answer.contains("data") || !answer["data"].is_object()) {
          fail(envelope::msg(answer));
          return;
        }
        self->m_fetchingCard = false;
        // Has to be read before setClassDetailListDto replaces m_class, or there would be nothing
        // to compare the typed name with.
        const std::string shownName = self->m_class.classroomNameStr.value_or("");
        ClassDetailListDTO card;
        card.encodeFromDictionary(answer["data"]);
        // A card without a description is a class without one.
        if (!card.classDescriptionStr) card.classDescriptionStr = "";
        // A copy, since setClassDetailListDto resets m_editName. If the row said "A" and the user
        // typed "B", a card saying "C" leaves "B" in the field; an untouched "A" becomes "C".
        const std::string typedName = self->m_editName;
        self->setClassDetailListDto(std::move(card));
        // What the user changed meanwhile stays.
        if (typedName != shownName) self->m_editName = typedName;
        // A picture the user has already picked wins over the one the card names.
        if (!self->m_userImage) {
          self->m_classHeadImage->setImageForAllSDK(self->m_class.classImageUrl.value_or(""),
                                                    kit::Image::named("defaultHeadImage"));
        }
        self->mGeneralTableView()->reloadData();
        self->m_saveBtn->setEnabled(true);
      },
      [fail](const RequestOperationPtr&, const PlatformError&) { fail(kFailedTip); });
}

void ClassManagementViewController::touchesBegan(const kit::Touch& touch) {
  BaseViewController::touchesBegan(touch);
  view()->endEditing(true);
}

// --- The table ---------------------------------------------------------------------------------------

int ClassManagementViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  // The row numbers are fixed: 0 is the name, 1 the approval, 2 the way to the applications.
  // cellForRowAtIndexPath and didSelectRowAtIndexPath rely on them.
  return 3;
}

std::shared_ptr<kit::TableViewCell> ClassManagementViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The cast gives null both when there is no cell to reuse and when the cell is of another type;
  // either way a new one is made.
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell(kManagementCellIdentifier));
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, kManagementCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  cell->delegate = std::static_pointer_cast<ClassListTableViewCellDelegate>(shared_from(this));
  // Must come before the two setText calls below, which put the edited values over those taken
  // from m_class.
  cell->creatClassManagementViewItem(m_class, indexPath, m_choices);
  // The fields show what is being edited, not what the class had.
  if (indexPath.row == 0) cell->cellContentFieldOne()->setText(m_editName);
  if (indexPath.row == 1) cell->cellContentFieldTwo()->setText(m_validationState);
  return cell;
}

double ClassManagementViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

double ClassManagementViewController::heightForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return kHeaderHeight;
}

std::shared_ptr<kit::View> ClassManagementViewController::viewForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  // The same view each time, so a picked picture survives a table reload.
  return m_header;
}

void ClassManagementViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  // Rows 0 and 1 are edited in place; only row 2 opens another screen.
  if (indexPath.row != 2) return;
  auto approvals = std::make_shared<waitAuditListViewController>();
  approvals->setIsAllWaitAudit(false);
  approvals->setClassDetailDto(m_class);
  if (auto navigation = navigationController()) navigation->pushViewController(approvals, true);
}

// --- The fields and the picker --------------------------------------------------------------------------

void ClassManagementViewController::storeFieldText(kit::TextField& textField, const std::string& whichTextField) {
  // "One" marks the name field; every other tag is stored as the approval text.
  if (whichTextField == "One") {
    m_editName = textField.text();
  } else {
    m_validationState = textField.text();
  }
}

std::optional<bool> ClassManagementViewController::textFieldShouldReturnClassListTableViewCellDelegateWhichTextField(
    kit::TextField& textField, const std::string& whichTextField) {
  textField.resignFirstResponder();
  // Stored here as well as when editing ends; storing the same text twice changes nothing.
  storeFieldText(textField, whichTextField);
  return true;
}

void ClassManagementViewController::textFieldDidEndEditingClassListTableViewCellDelegateWhichTextField(
    kit::TextField& textField, const std::string& whichTextField) {
  storeFieldText(textField, whichTextField);
}

std::optional<int> ClassManagementViewController::numberOfComponentsInPickerViewClassListTableViewCellDelegate(
    kit::PickerView& pickerView) {
  (void)pickerView;
  return 1;
}

std::optional<int> ClassManagementViewController::pickerViewClassListTableViewCellDelegateNumberOfRowsInComponent(
    kit::PickerView& pickerView, int component) {
  (void)pickerView;
  (void)component;
  return static_cast<int>(m_choices.size());
}

std::optional<double> ClassManagementViewController::pickerViewClassListTableViewCellDelegateWidthForComponent(
    kit::PickerView& pickerView, int component) {
  (void)pickerView;
  (void)component;
  return kit::Screen::mainBounds().width();
}

std::optional<double> ClassManagementViewController::pickerViewClassListTableViewCellDelegateRowHeightForComponent(
    kit::PickerView& pickerView, int component) {
  (void)pickerView;
  (void)component;
  return 44;
}

std::optional<std::string> ClassManagementViewController::pickerViewClassListTableViewCellDelegateTitleForRow(
    kit::PickerView& pickerView, int row, int component) {
  (void)pickerView;
  (void)component;
  // A row outside the list, such as 2 with two choices, gives an empty title instead of reading
  // past the vector.
  if (row < 0 || static_cast<std::size_t>(row) >= m_choices.size()) return std::string();
  return m_choices[static_cast<std::size_t>(row)];
}

void ClassManagementViewController::doneBarBtnActionClassListTableViewCellDelegate(kit::BarButtonItem& sender,
                                                                                  const std::string& currentContent) {
  (void)sender;
  // The choice is kept as its text and rightBtnAction compares it with kNeedApproval, so the texts
  // in m_choices are values as well as labels.
  m_validationState = currentContent;
}

// --- The picture -------------------------------------------------------------------------------------------

void ClassManagementViewController::changeImageBtnAction() {
  // The sheet's callback runs later, when the screen may be gone; then no picker is shown.
  std::weak_ptr<ClassManagementViewController> weak = shared_from(this);
  classphoto::showSourceSheet([weak](kit::ImagePickerController::SourceType source) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->presentViewController(
        classphoto::makePicker(source, std::static_pointer_cast<kit::ImagePickerControllerDelegate>(screen),
                               kit::ViewController::ModalTransitionStyle::FlipHorizontal),
        true);
  });
}

void ClassManagementViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                                  const MediaInfo& info) {
  // Closed first, so the picker goes away even when no picture can be kept.
  classphoto::closePicker(picker);
  kit::ImagePtr kept = classphoto::keptPicture(info);
  // Without a usable picture the earlier choice and its bytes stay as they were.
  if (!kept) return;
  m_userImage = kept;
  m_classHeadImage->setImage(kept);
  classphoto::clearPictureCache();
  // The bytes are only prepared here; rightBtnAction sends them. Until a picture is picked
  // m_imageData stays empty.
  m_imageData = classphoto::uploadBytes(kept);
}

void ClassManagementViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  classphoto::closePicker(picker);
}

// --- Saving ----------------------------------------------------------------------------------------------

void ClassManagementViewController::rightBtnAction() {
  // The checks run in order, and the first to fail shows its tip and returns before either request
  // is made.
  if (m_editName.empty()) {
    showTip(kNoNameTip);
    return;
  }
  if (m_validationState.empty()) {
    showTip(kNoValidationTip);
    return;
  }
  if (!m_class.classDescriptionStr) {
    // Without the card the description would be sent empty.
    showTip(kCardMissingTip);
    // The button is disabled during a fetch, but this method is public, so the flag is tested here
    // too.
    if (!m_fetchingCard) fetchClassCard();
    return;
  }
  view()->endEditing(true);
  auto self = shared_from(this);
  // Both requests share these handlers and each shows its own tip, so one may report success and
  // the other a failure.
  auto answered = [self](const kit::Json& answer) {
    self->showTip(envelope::retSucceeded(answer) ? std::string(kSavedTip) : envelope::msg(answer));
  };
  auto failed = [self](const RequestOperationPtr&, const PlatformError&) { self->showTip(kFailedTip); };
  const std::string classroomId = m_class.classroomIDStr.value_or("");
  // The class keeps its description.
  HttpConnctionManager::sharedInstance().updateClassroomInfo(classroomId, m_editName,
                                                             m_class.classDescriptionStr.value_or(""), m_imageData,
                                                             answered, failed);
  HttpConnctionManager::sharedInstance().setIsOpenAutoJoinPermissions(
      classroomId, m_validationState == kNeedApproval ? "1" : "0", answered, failed);
}

void ClassManagementViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
