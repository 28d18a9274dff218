/*
 * Shows a user's profile as a table under a banner with the head picture. Each appearance requests
 * the profile; a good answer is decoded into m_personDto, the cached banner is dropped and the
 * table reloads, so cells and banner are drawn from the same record. Until the first answer the
 * rows are filled from an empty record. The banner's edit button and a tap on its head picture
 * both lead to editPersonInfoBtnAction, and a saved head picture leads back to the request.
 */
#include "contacts/PersonalDetailViewController.h"

#include "account/ApplyTeacherViewController.h"
#include "contacts/EditUserDetailViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/Images.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// A text that cannot be read as a colour gives white.
kit::Color ownProfileColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::whiteColor());
}

}  // namespace

PersonalDetailViewController::PersonalDetailViewController()
    : m_personalDetailDataSource{
          {{"cellName", "王小明"}, {"content", "家长"}, {"userImageUrl", ""}},
          {{"cellName", "账号"}, {"content", "13800000000"}},
          {{"cellName", "邮箱"}, {"content", "wangxiaoming@example.com"}},
          {{"cellName", "性别"}, {"content", "男"}},
          {{"cellName", "手机号"}, {"content", "13800000000"}},
          {{"cellName", "孩子信息"}, {"content", "王小红"}},
      } {}

PersonalDetailViewController::~PersonalDetailViewController() = default;

// --- Life cycle ----------------------------------------------------------------------------------------------

void PersonalDetailViewController::viewDidLoad() {
  ProfilePageViewController::viewDidLoad();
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
  // Needs a page that a shared pointer already owns, so this setup cannot move into the
  // constructor.
  auto self = shared_from(this);
  m_userDetailTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_userDetailTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_userDetailTableView->setBackgroundColor(kit::Color::clear());
  view()->addSubview(m_userDetailTableView);
}

void PersonalDetailViewController::viewWillAppear(bool animated) {
  ProfilePageViewController::viewWillAppear(animated);
  // Asked again on every appearance, so coming back from the editor refreshes the page; the
  // earlier record stays on show until the answer arrives.
  requestProfile();
}

void PersonalDetailViewController::viewDidDisappear(bool animated) {
  ProfilePageViewController::viewDidDisappear(animated);
  // Before the first answer there is no name to tell: the menu keeps its own.
  if (!m_personDto) return;
  if (auto target = delegate.lock()) target->updateSidesAcountName(m_personDto->name);
}

std::string PersonalDetailViewController::profileName() const { return m_personDto ? m_personDto->name : ""; }

// --- Profile -------------------------------------------------------------------------------------------------

void PersonalDetailViewController::requestProfile() {
  // An empty m_userid means the id stored under "KEY_REMOTEID"; when that is missing too, the
  // request goes out with an empty id.
  const std::string userId =
      m_userid.empty() ? kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("") : m_userid;
  showWaitingView();
  // Both callbacks hold the page strongly, so it lives until the request ends. Each takes the
  // waiting view away first, whatever the outcome.
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().getPersonalInfo(
      userId,
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        // A refusal shows the platform's message and leaves the record and the table as they were.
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
  // An answer that is no object yields end(), which the next line treats like a missing "data":
  // the page keeps its present record and shows no tip.
  const auto data = answer.is_object() ? answer.find("data") : answer.end();
  if (data == answer.end() || !data->is_object()) return;
  // A new model for each answer, because filling appends to childrenListArr: filling the old one
  // again would turn two children into four.
  PersonalDetailModel profile;
  profile.encodeFromDictionary(*data);
  const kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // Replaces the name only when the tourist flag is set and "KEY_IS_REGISTER_ORGIN" is not. The
  // replacement is stored in the record, so profileName and the name sent to the menu carry it
  // too.
  if (defaults.boolForKey("KEY_IS_TOURIST") && !defaults.boolForKey("KEY_IS_REGISTER_ORGIN")) {
    profile.name = kTouristName;
  }
  m_personDto = std::move(profile);
  // viewForHeaderInSection returns the cached banner while there is one, so without this the
  // reload would keep the old head picture.
  m_header.reset();
  if (m_userDetailTableView) m_userDetailTableView->reloadData();
}

// --- Actions -------------------------------------------------------------------------------------------------

void PersonalDetailViewController::editPersonInfoBtnAction() {
  // Looks at the tourist flag alone, unlike parseReturnData: a tourist with
  // "KEY_IS_REGISTER_ORGIN" set keeps the real name but is still turned away here.
  if (kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST")) {
    tip(kTouristTip);
    return;
  }
  auto navigation = navigationController();
  if (!navigation) return;
  auto editor = std::make_shared<EditUserDetailViewController>();
  // The editor is handed a copy, or an empty record when no profile has arrived yet.
  editor->setPersonDto(m_personDto.value_or(PersonalDetailModel()));
  navigation->pushViewController(editor, true);
}

void PersonalDetailViewController::imageExViewDidOk(LumoImageViewEx&) { editPersonInfoBtnAction(); }

void PersonalDetailViewController::applyTeacherActionUserDetailCellDelegate(kit::Button&) {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ApplyTeacherViewController>(), true);
  }
}

// --- Head-image road -------------------------------------------------------------------------------------------

std::string PersonalDetailViewController::headNickName() const {
  // While there is an input field its text wins, even when empty; then comes the loaded name, then
  // the base page's answer.
  if (m_input) return m_input->text();
  return m_personDto ? m_personDto->name : ProfilePageViewController::headNickName();
}

void PersonalDetailViewController::headSaved() {
  // Must use the address in the record still held, before the request below brings a new record.
  if (m_personDto) forgetHeadPicture(m_personDto->userAvatar);
  requestProfile();
}

// --- Table ---------------------------------------------------------------------------------------------------

int PersonalDetailViewController::numberOfRowsInSection(kit::TableView&, int section) { return section == 0 ? 5 : 1; }

double PersonalDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  return (indexPath.section == 0 && indexPath.row == 0) ? 53 : 45;
}

std::shared_ptr<kit::TableViewCell> PersonalDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = profileCell(table, indexPath, false);
  // Sections after the first keep the cell as profileCell made it; the record fills only the five
  // rows of section 0.
  if (indexPath.section > 0) return cell;
  // A cell that already has its action gets no second one, which would run userEquityClick twice
  // for one tap. The action holds the page weakly, since the page owns the table that shows the
  // cell.
  if (!cell->rankName()->hasActions(kit::controlEvent::TouchUpInside)) {
    std::weak_ptr<PersonalDetailViewController> weak = shared_from(this);
    cell->rankName()->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto page = weak.lock()) page->userEquityClick();
    });
  }
  // Declared outside the choice below so that it outlives the reference bound to it; neither
  // branch copies a record.
  const PersonalDetailModel empty;
  const PersonalDetailModel& record = m_personDto ? *m_personDto : empty;
  if (indexPath.row == 0) {
    cell->setUserImageViewItem(record, indexPath);
  } else {
    cell->setUserDetailViewItem(record, indexPath);
  }
  return cell;
}

std::shared_ptr<kit::View> PersonalDetailViewController::viewForHeaderInSection(kit::TableView&, int section) {
  if (section != 0) return nullptr;
  // Built once per profile: parseReturnData clears it, and other reloads get the same banner with
  // its picture and button.
  if (m_header) return m_header;
  const double width = kit::Screen::mainBounds().width();
  auto self = shared_from(this);
  std::weak_ptr<PersonalDetailViewController> weak = self;
  m_header = makeBanner();
  m_bannerHead = std::make_shared<LumoImageViewEx>(kit::Rect(18, 180, 80, 80));
  // Half of the 80-point side, which together with the clipping makes the picture a circle.
  m_bannerHead->setCornerRadius(40);
  m_bannerHead->setClipsToBounds(true);
  m_bannerHead->setExDelegate(std::static_pointer_cast<LumoImageViewExDelegate>(self));
  m_bannerHead->setImageForAllSDK(m_personDto ? m_personDto->userAvatar : std::string(),
                                  kit::Image::named("defaultHeadImage"));
  m_header->addSubview(m_bannerHead);
  // Lets go of the previous banner's button, so that the member stays null when this banner has
  // none.
  m_editButton.reset();
  // Only "1" hides the button; any other text, the empty one included, shows it.
  if (m_showEditBtnStr != "1") {
    // Ends 10 points from the right edge: on a screen 320 wide it runs from 275 to 310.
    m_editButton = std::make_shared<kit::Button>(kit::Rect(width - 45, 30, 35, 25));
    m_editButton->setTitle(kEditTitle);
    m_editButton->setTitle(kEditTitle, kit::controlState::Highlighted);
    m_editButton->titleLabel()->setFont(kit::Font::system(15));
    m_editButton->setBackgroundColor(kit::Color::clear());
    // The page owns the banner and so this button; a shared pointer in the action would close a
    // cycle and keep the page alive.
    m_editButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto page = weak.lock()) page->editPersonInfoBtnAction();
    });
    m_header->addSubview(m_editButton);
  }
  return m_header;
}

}  // namespace hl
