#include "contacts/PersonalDetailViewController.h"

#include "account/ApplyTeacherViewController.h"
#include "contacts/EditUserDetailViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/Images.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kOwnProfileCellIdentifier = "userDetailCell";
constexpr const char* kOwnProfileChildCellIdentifier = "addChildrenCell";

kit::Color ownProfileColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::whiteColor());
}

}  // namespace

PersonalDetailViewController::PersonalDetailViewController() = default;

PersonalDetailViewController::~PersonalDetailViewController() = default;

// --- Life cycle ----------------------------------------------------------------------------------------------

void PersonalDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initView();
}

void PersonalDetailViewController::initView() {
  setTitle(kTitle);
  // The banner draws the page's own bar.
  navigationBG->setHidden(true);
  hideBtns();
  view()->setBackgroundColor(ownProfileColour("#F2FBFE"));
  const bool modern = kit::Device::systemVersionNumber() >= 7.0;
  m_userDetailTableView = std::make_shared<kit::TableView>(
      kit::Screen::mainBounds(), modern ? kit::TableViewStyle::Grouped : kit::TableViewStyle::Plain);
  auto self = shared_from(this);
  m_userDetailTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_userDetailTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_userDetailTableView->setBackgroundColor(kit::Color::clear());
  view()->addSubview(m_userDetailTableView);
}

void PersonalDetailViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  requestProfile();
}

void PersonalDetailViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // Before the first answer there is no name to tell: the menu keeps its own.
  if (!m_personDto) return;
  if (auto target = delegate.lock()) target->updateSidesAcountName(m_personDto->name);
}

std::string PersonalDetailViewController::profileName() const { return m_personDto ? m_personDto->name : ""; }

// --- Profile -------------------------------------------------------------------------------------------------

void PersonalDetailViewController::tip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

void PersonalDetailViewController::requestProfile() {
  const std::string userId =
      m_userid.empty() ? kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("") : m_userid;
  showWaitingView();
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().getPersonalInfo(
      userId,
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        if (!envelope::retSucceeded(answer)) {
          self->tip(envelope::msg(answer));
          return;
        }
        self->parseReturnData(answer);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        self->tip(kRequestFailed);
      });
}

void PersonalDetailViewController::parseReturnData(const kit::Json& answer) {
  const auto data = answer.is_object() ? answer.find("data") : answer.end();
  if (data == answer.end() || !data->is_object()) return;
  PersonalDetailModel profile;
  profile.encodeFromDictionary(*data);
  const kit::UserDefaults& defaults = kit::UserDefaults::standard();
  if (defaults.boolForKey("KEY_IS_TOURIST") && !defaults.boolForKey("KEY_IS_REGISTER_ORGIN")) {
    profile.name = kTouristName;
  }
  m_personDto = std::move(profile);
  m_header.reset();
  if (m_userDetailTableView) m_userDetailTableView->reloadData();
}

// --- Actions -------------------------------------------------------------------------------------------------

void PersonalDetailViewController::editPersonInfoBtnAction() {
  if (kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST")) {
    tip(kTouristTip);
    return;
  }
  auto navigation = navigationController();
  if (!navigation) return;
  auto editor = std::make_shared<EditUserDetailViewController>();
  editor->setPersonDto(m_personDto.value_or(PersonalDetailModel()));
  navigation->pushViewController(editor, true);
}

void PersonalDetailViewController::backToBtn() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void PersonalDetailViewController::imageExViewDidOk(LumoImageViewEx&) { editPersonInfoBtnAction(); }

void PersonalDetailViewController::applyTeacherActionUserDetailCellDelegate(kit::Button&) {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ApplyTeacherViewController>(), true);
  }
}

void PersonalDetailViewController::imageExViewDidOkFromUserDetailCell(UserDetailTableViewCell&) { updateBtnClicked(); }

// --- Head-image road -------------------------------------------------------------------------------------------

void PersonalDetailViewController::updateBtnClicked() {
  auto sheet = std::make_shared<kit::ActionSheet>("选择来源", std::weak_ptr<kit::ActionSheetDelegate>(), "取消",
                                                  std::string(), std::vector<std::string>{"图库", "拍照"});
  std::weak_ptr<PersonalDetailViewController> weak = shared_from(this);
  sheet->setCompletion([weak](kit::ActionSheet& shown, int index) {
    auto page = weak.lock();
    if (!page) return;
    const std::string choice = shown.buttonTitleAtIndex(index);
    if (choice == "图库") LocalImageHelper::selectPhotoFromLibray(page);
    if (choice == "拍照") LocalImageHelper::selectPhotoFromCamera(page);
  });
  sheet->showInView(view());
}

void PersonalDetailViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void PersonalDetailViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                                 const MediaInfo& info) {
  picker.dismissViewController(false);
  // The picture as taken, not an edited crop.
  const kit::ImagePtr image = info.originalImage ? info.originalImage : info.editedImage;
  const std::optional<std::string> jpeg = image ? kit::image::jpegRepresentation(*image, 1.0) : std::nullopt;
  if (!jpeg) return;
  uploadHead(*jpeg);
}

void PersonalDetailViewController::uploadHead(const std::string& jpeg) {
  showWaitingView();
  auto self = shared_from(this);
  // The page has no nick-name field of its own: the stored name goes with the picture.
  const std::string nickName = m_personDto ? m_personDto->name : LoginUserUtil::nameOfCurrentLoginer().value_or("");
  HttpConnctionManager::sharedInstance().updateHead(
      jpeg, nickName,
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        // A refusal is shown as a refusal, a success as a success.
        if (!envelope::retSucceeded(answer)) {
          self->tip(envelope::msg(answer));
          return;
        }
        kit::NotificationCenter::defaultCenter().post("UpdateUseImage");
        const std::string msg = envelope::msg(answer);
        self->tip(msg.empty() ? std::string(kHeadSaved) : msg);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        self->tip(kHeadFailed);
      });
}

// --- Table ---------------------------------------------------------------------------------------------------

int PersonalDetailViewController::numberOfSectionsInTableView(kit::TableView&) {
  return 1 + (m_personDto ? static_cast<int>(m_personDto->childrenListArr.size()) : 0);
}

int PersonalDetailViewController::numberOfRowsInSection(kit::TableView&, int section) { return section == 0 ? 5 : 1; }

double PersonalDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  return (indexPath.section == 0 && indexPath.row == 0) ? 53 : 45;
}

std::shared_ptr<kit::TableViewCell> PersonalDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  const bool child = indexPath.section > 0;
  const char* identifier = child ? kOwnProfileChildCellIdentifier : kOwnProfileCellIdentifier;
  auto cell = std::dynamic_pointer_cast<UserDetailTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    cell = std::make_shared<UserDetailTableViewCell>(identifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    if (child) cell->setBackgroundColor(ownProfileColour("#F6FCFE"));
    cell->delegate = std::static_pointer_cast<UserDetailTableViewCellDelegate>(shared_from(this));
  }
  const PersonalDetailModel empty;
  const PersonalDetailModel& record = m_personDto ? *m_personDto : empty;
  if (child) {
    cell->setAddChildrenUserImageViewItem(record, indexPath);
  } else if (indexPath.row == 0) {
    cell->setUserImageViewItem(record, indexPath);
  } else {
    cell->setUserDetailViewItem(record, indexPath);
  }
  return cell;
}

double PersonalDetailViewController::heightForHeaderInSection(kit::TableView&, int section) {
  return section == 0 ? kHeaderHeight : 0.01;
}

std::shared_ptr<kit::View> PersonalDetailViewController::viewForHeaderInSection(kit::TableView&, int section) {
  if (section != 0) return nullptr;
  if (m_header) return m_header;
  const double width = kit::Screen::mainBounds().width();
  auto self = shared_from(this);
  std::weak_ptr<PersonalDetailViewController> weak = self;
  m_header = std::make_shared<kit::View>(kit::Rect(0, 0, width, kHeaderHeight));
  m_header->setBackgroundColor(kit::Color::clear());
  auto background = std::make_shared<kit::ImageView>(kit::Image::named("person_info_bg.jpg"));
  background->setFrame(m_header->bounds());
  m_header->addSubview(background);
  m_bannerBack = std::make_shared<kit::Button>(kit::Rect(15, 30, 25, 25));
  m_bannerBack->setImage(kit::Image::named("back"));
  m_bannerBack->setBackgroundColor(kit::Color::clear());
  m_bannerBack->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->backToBtn();
  });
  m_header->addSubview(m_bannerBack);
  m_bannerHead = std::make_shared<LumoImageViewEx>(kit::Rect(18, 180, 80, 80));
  m_bannerHead->setCornerRadius(40);
  m_bannerHead->setClipsToBounds(true);
  m_bannerHead->setExDelegate(std::static_pointer_cast<LumoImageViewExDelegate>(self));
  m_bannerHead->setImageForAllSDK(m_personDto ? m_personDto->userAvatar : std::string(),
                                  kit::Image::named("defaultHeadImage"));
  m_header->addSubview(m_bannerHead);
  auto title = std::make_shared<kit::Label>(kit::Rect(50, 30, width - 105, 20));
  title->setText(kTitle);
  title->setTextColor(kit::Color::whiteColor());
  title->setFont(kit::Font::system(14));
  title->setTextAlignment(kit::TextAlignment::Center);
  m_header->addSubview(title);
  m_editButton.reset();
  if (m_showEditBtnStr != "1") {
    m_editButton = std::make_shared<kit::Button>(kit::Rect(width - 45, 30, 35, 25));
    m_editButton->setTitle(kEditTitle);
    m_editButton->setTitle(kEditTitle, kit::controlState::Highlighted);
    m_editButton->titleLabel()->setFont(kit::Font::system(15));
    m_editButton->setBackgroundColor(kit::Color::clear());
    m_editButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto page = weak.lock()) page->editPersonInfoBtnAction();
    });
    m_header->addSubview(m_editButton);
  }
  return m_header;
}

double PersonalDetailViewController::heightForFooterInSection(kit::TableView&, int section) {
  return (section == 0 && m_personDto && !m_personDto->childrenListArr.empty()) ? 45 : 0.01;
}

std::shared_ptr<kit::View> PersonalDetailViewController::viewForFooterInSection(kit::TableView&, int section) {
  if (section != 0 || !m_personDto || m_personDto->childrenListArr.empty()) return nullptr;
  const double width = kit::Screen::mainBounds().width();
  auto band = std::make_shared<kit::View>(kit::Rect(0, 0, width, 45));
  band->setBackgroundColor(ownProfileColour("#F4F4F4"));
  auto label = std::make_shared<kit::Label>(kit::Rect(25, 0, width - 50, 45));
  label->setText(kChildrenFooter);
  label->setFont(kit::Font::boldSystem(18));
  label->setTextColor(kit::Color::black());
  label->setTextAlignment(kit::TextAlignment::Center);
  band->addSubview(label);
  return band;
}

}  // namespace hl
