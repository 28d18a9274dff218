#pragma once
// "编辑个人资料": the signed-in user changes the nick name, sex, birthday, e-mail
// and head image. There is no save button: each accepted change sends all four
// texts (and a newly picked head image) with "updateUserInfo".
//
// One save is in flight at a time: a change made meanwhile goes out after it, with
// every current value. A refusal returns only what it refused: a nick name or
// e-mail the checks refuse goes back to its last value that passed them (the
// other fields, and a save in flight, keep theirs), and a save the platform
// refuses takes back only the values it changed that were not typed again since;
// a change queued behind it still goes out. A picked head image goes with the
// saves until one of them succeeds.
//
// Opened by the own profile page with the fetched record. Owned by the navigation
// controller. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "classes/SearchSchoolViewController.h"
#include "contacts/PersonalDetailModel.h"
#include "contacts/UserDetailTableViewCell.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImagePickerController.h"
#include "ui/LumoImageView.h"

namespace hl {

class EditUserDetailViewController : public BaseViewController,
                                     public UserDetailTableViewCellDelegate,
                                     public SearchSchoolViewDelegate,
                                     public kit::ImagePickerControllerDelegate,
                                     public kit::GestureRecognizerDelegate {
 public:
  static constexpr const char* kTitle = "编辑个人资料";
  static constexpr const char* kNickTooLong = "昵称最多12个字";
  static constexpr const char* kNickEmpty = "昵称不能为空";
  static constexpr const char* kBadEmail = "输入正确邮箱";
  static constexpr const char* kEmailTooLong = "邮箱地址不能超过50个字符";
  static constexpr const char* kSaveFailed = "保存失败";
  static constexpr const char* kNoCamera = "该设备没有拍照功能";
  static constexpr int kHeadImageSide = 120;
  static constexpr double kHeaderHeight = 140;

  EditUserDetailViewController();

  void setPersonDto(PersonalDetailModel record) { m_personDto = std::move(record); }
  const PersonalDetailModel& personDto() const { return m_personDto; }

  // --- Life cycle --------------------------------------------------------------------------------
  void viewDidLoad() override;

  // --- Checks ------------------------------------------------------------------------------------
  // The tip that refuses a nick name or an e-mail, nullopt when both pass.
  static std::optional<std::string> nickNameRefusal(const std::string& nickName);
  static std::optional<std::string> emailRefusal(const std::string& email);
  // The head image as it is sent: at most 120 × 120 pixels as it is, a larger one
  // drawn into 120 × 120 keeping its shape, its middle cut out.
  static kit::ImagePtr headImageFor(const kit::ImagePtr& picked);

  // --- Saving ------------------------------------------------------------------------------------
  // Takes an edited field's value over and saves when it changed.
  void setParamValue(kit::TextField& field);
  // Checks the values and sends them (or queues them behind a save in flight).
  void rightBtnAction();
  // Makes every value a save sends or keeps a text: nothing missing goes out.
  void safetyConsiderations();
  // The values as they stand and as they were last saved.
  const std::string& nickName() const { return m_nickName; }
  const std::string& personSex() const { return m_personSex; }
  const std::string& birthday() const { return m_birthday; }
  const std::string& email() const { return m_email; }
  const std::string& educationSystem() const { return m_educationSystem; }
  const std::string& classroom() const { return m_classroom; }
  const std::string& role() const { return m_role; }
  const std::string& schoolId() const { return m_schoolId; }
  const std::optional<std::string>& imageData() const { return m_imageData; }
  // Kept for the page's layout; no step of the page reads them.
  const std::string& school() const { return m_school; }
  const std::shared_ptr<kit::Button>& rightBtn() const { return m_rightBtn; }
  const std::shared_ptr<kit::TextField>& changContentTextField() const { return m_changContentTextField; }
  bool isSaving() const { return m_inFlight.has_value(); }

  // --- Head image --------------------------------------------------------------------------------
  void changeImageBtnAction();
  void changeImageByCamera();
  void changeImageByPhoto();
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;
  std::shared_ptr<LumoImageView> classHeadImage();
  std::shared_ptr<kit::Button> changeImageBtn();

  // --- The third section (not shown) ---------------------------------------------------------------
  // The position of `text` in the property list's list under `title`, as decimal text.
  std::string parseDic(const std::string& text, const std::string& title);
  // The school row (section 2, row 1; the table does not show that section) opens
  // the school search.
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  // Pushes the school search, with the page as its delegate.
  void openSchoolSearch();
  // Pops the page, animated. Nothing in the page calls it.
  void backPerviousView();
  // Stores the school the school search chose.
  void confirmSelectSchoolDelegate(const SchoolListDTO& school) override;
  // The picker lists of the property list EditUserDetail, read once.
  const kit::Json& editUserDetailDic();

  // --- Cell callbacks ----------------------------------------------------------------------------
  void imageExViewDidOkFromUserDetailCell(UserDetailTableViewCell& cell) override { (void)cell; }
  void textFieldDidBeginEditingForUserDetail(kit::TextField& field, const kit::IndexPath& indexPath) override;
  bool textFieldShouldReturnForUserDetail(kit::TextField& field, const kit::IndexPath& indexPath) override;
  void textFieldDidEndEditingForUserDetail(kit::TextField& field, const kit::IndexPath& indexPath) override;
  void cellDatePickViewActionForUserDetail(kit::DatePicker& picker, kit::TextField& currentContent) override;
  void doneBarBtnActionUserDetailCellDelegate(kit::BarButtonItem& item, kit::TextField& currentContent) override;

  // The page's tap: ends all editing in the page.
  void tapGestureRecognizerAction();
  // The page's tap ends all editing, but not for taps on the rows.
  bool shouldReceiveTouch(kit::GestureRecognizer& recognizer, const kit::Touch& touch) override;

  // --- Keyboard ----------------------------------------------------------------------------------
  void keyboardWasShown(const kit::Notification& notification) override;
  void keyboardWillBeHidden(const kit::Notification& notification) override;
  // Ends editing of every text field and text view in `view`'s tree.
  static void resignKeyBoardInView(const std::shared_ptr<kit::View>& view);

  // --- Table -------------------------------------------------------------------------------------
  std::shared_ptr<kit::TableView> editDetailTableView() const { return m_editDetailTableView; }
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

 private:
  // The four texts a save sends.
  struct ProfileTexts {
    std::string nickName, personSex, birthday, email;
    friend bool operator==(const ProfileTexts&, const ProfileTexts&) = default;
  };
  ProfileTexts currentTexts() const;
  // What the platform will hold once the save in flight is through.
  const ProfileTexts& expectedTexts() const { return m_inFlight ? *m_inFlight : m_confirmed; }
  // A text or a picture that no save has carried yet.
  bool hasUnsentChange() const;
  void sendSave();
  void didSave(const kit::Json& answer);
  void didFailSave();
  // After a refusal from the platform: each value the refused save changed returns
  // to the platform's, unless it was typed again since.
  void takeBackRefused(const ProfileTexts& refused);
  void reloadRows();
  void saveDetail();
  void tip(const std::string& text);

  PersonalDetailModel m_personDto;
  std::string m_nickName, m_birthday, m_personSex, m_email;
  std::string m_educationSystem, m_classroom, m_role, m_schoolId;
  std::string m_school;
  std::shared_ptr<kit::Button> m_rightBtn;
  std::shared_ptr<kit::TextField> m_changContentTextField;
  ProfileTexts m_confirmed;                // as the platform last took them
  std::optional<ProfileTexts> m_inFlight;  // as the save under way sent them
  ProfileTexts m_checked;                  // as they last passed the checks
  kit::ImagePtr m_userImage;
  std::optional<std::string> m_imageData;
  std::optional<std::string> m_inFlightImage;  // the picture the save under way carries
  bool m_savePending = false;   // a change waits for the save in flight
  bool m_resigning = false;     // ending all editing: the fields' own saves are folded into this one
  std::vector<std::vector<kit::Json>> m_userDataArr;
  std::vector<std::string> m_numberArr;
  std::vector<std::string> m_classNumberArr;
  std::optional<kit::Json> m_editUserDetailDic;
  std::weak_ptr<kit::TextField> m_editUserTextField;
  std::shared_ptr<kit::TableView> m_editDetailTableView;
  std::shared_ptr<LumoImageView> m_classHeadImage;
  std::shared_ptr<kit::Button> m_changeImageBtn;
  std::shared_ptr<kit::View> m_header;
};

}  // namespace hl
