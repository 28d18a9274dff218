/*
 * Supplies what profile pages have in common: the banner, the section layout, the reusable cells
 * and the replacement of the user's head image. The optional record m_personDto drives the table,
 * with section 0 for the user and one further section per child. A new head image passes from the
 * source sheet through the picker to a JPEG upload. After an accepted answer the cached pictures
 * are dropped first, then the rest of the app is notified, and last the page's own headSaved hook
 * runs. Subclasses steer the upload through that hook and headNickName.
 */
#include "contacts/ProfilePageViewController.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/ImagePipeline.h"
#include "kit/image/Images.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"
#include "ui/LumoImageView.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

std::shared_ptr<kit::View> ProfilePageViewController::makeBanner() {
  const double width = kit::Screen::mainBounds().width();
  auto banner = std::make_shared<kit::View>(kit::Rect(0, 0, width, kHeaderHeight));
  banner->setBackgroundColor(kit::Color::clear());
  auto background = std::make_shared<kit::ImageView>(kit::Image::named("person_info_bg.jpg"));
  background->setFrame(banner->bounds());
  banner->addSubview(background);
  m_bannerBack = std::make_shared<kit::Button>(kit::Rect(15, 30, 25, 25));
  m_bannerBack->setImage(kit::Image::named("back"));
  m_bannerBack->setBackgroundColor(kit::Color::clear());
  // The page keeps the button and the button keeps its action, so a strong pointer here would form
  // a cycle and the page would not be released. shared_from needs the page to be owned by a
  // shared_ptr already, so the banner cannot be made in a constructor.
  std::weak_ptr<ProfilePageViewController> weak = shared_from(this);
  m_bannerBack->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->backToBtn();
  });
  banner->addSubview(m_bannerBack);
  // On a 320-point screen the title runs from 50 to 265, clear of the back button, which ends at
  // 40.
  auto title = std::make_shared<kit::Label>(kit::Rect(50, 30, width - 105, 20));
  title->setText(kTitle);
  title->setTextColor(kit::Color::whiteColor());
  title->setFont(kit::Font::system(14));
  title->setTextAlignment(kit::TextAlignment::Center);
  banner->addSubview(title);
  return banner;
}

void ProfilePageViewController::backToBtn() {
  // A page that is not inside a navigation controller stays where it is.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// --- Table -----------------------------------------------------------------------------------------------------

int ProfilePageViewController::numberOfSectionsInTableView(kit::TableView&) {
  // A record with two children gives three sections; without a record only the user's own section
  // remains.
  return 1 + (m_personDto ? static_cast<int>(m_personDto->childrenListArr.size()) : 0);
}

double ProfilePageViewController::heightForHeaderInSection(kit::TableView&, int section) {
  return section == 0 ? kHeaderHeight : 0.01;
}

double ProfilePageViewController::heightForFooterInSection(kit::TableView&, int section) {
  // The condition must stay the same as in viewForFooterInSection, or the band would get no room
  // or an empty gap would appear.
  return (section == 0 && m_personDto && !m_personDto->childrenListArr.empty()) ? kChildrenFooterHeight : 0.01;
}

std::shared_ptr<kit::View> ProfilePageViewController::viewForFooterInSection(kit::TableView&, int section) {
  if (section != 0 || !m_personDto || m_personDto->childrenListArr.empty()) return nullptr;
  const double width = kit::Screen::mainBounds().width();
  auto band = std::make_shared<kit::View>(kit::Rect(0, 0, width, kChildrenFooterHeight));
  band->setBackgroundColor(Expanded::colorWithHexString("#F4F4F4").value_or(kit::Color::whiteColor()));
  auto label = std::make_shared<kit::Label>(kit::Rect(25, 0, width - 50, kChildrenFooterHeight));
  label->setText(kChildrenFooter);
  label->setFont(kit::Font::boldSystem(18));
  label->setTextColor(kit::Color::black());
  label->setTextAlignment(kit::TextAlignment::Center);
  band->addSubview(label);
  return band;
}

// Finds or makes a cell. Child rows come back filled, while rows of section 0 are left for the
// caller to fill.
std::shared_ptr<UserDetailTableViewCell> ProfilePageViewController::profileCell(kit::TableView& table,
                                                                                const kit::IndexPath& indexPath,
                                                                                bool tintEveryRow) {
  const bool child = indexPath.section > 0;
  // Two identifiers keep the reuse pools apart. Background and delegate are set only when a cell
  // is made, so a tinted child cell must not turn up as a plain detail row.
  const char* identifier = child ? "addChildrenCell" : "userDetailCell";
  auto cell = std::dynamic_pointer_cast<UserDetailTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    cell = std::make_shared<UserDetailTableViewCell>(identifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    if (child || tintEveryRow) {
      cell->setBackgroundColor(Expanded::colorWithHexString("#F6FCFE").value_or(kit::Color::whiteColor()));
    }
    cell->delegate = std::static_pointer_cast<UserDetailTableViewCellDelegate>(shared_from(this));
  }
  // Without a record an empty one is used, which leaves the child row without a name.
  if (child) cell->setAddChildrenUserImageViewItem(m_personDto.value_or(PersonalDetailModel()), indexPath);
  return cell;
}

void ProfilePageViewController::tip(const std::string& text, double seconds) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), seconds);
}

void ProfilePageViewController::forgetHeadPicture(const std::string& url) {
  // With no address there is no single picture to forget, but the memory cache below is still
  // emptied, for all pictures and not just this one.
  if (!url.empty()) {
    // Both loaders keep pictures: the remote image view's and the download cache's.
    // Loads of the old picture still under way keep nothing.
    kit::image::ImageLoader::sharedImageLoader().forget(url, LumoImageView::kDefaultNameSpace);
    kit::image::ImagePipeline::shared().forget(url, kit::image::ImageDownloadCache::kNameSpace);
  }
  kit::image::ImageCache::shared().clearMemory();
}

std::string ProfilePageViewController::headNickName() const {
  // Pages that show a name of their own override this, since the upload sends it along with the
  // picture.
  return LoginUserUtil::nameOfCurrentLoginer().value_or("");
}

// --- Head-image road -------------------------------------------------------------------------------------------

void ProfilePageViewController::imageExViewDidOkFromUserDetailCell(UserDetailTableViewCell&) { updateBtnClicked(); }

void ProfilePageViewController::updateBtnClicked() {
  auto sheet = std::make_shared<kit::ActionSheet>(kSourceSheetTitle, std::weak_ptr<kit::ActionSheetDelegate>(), "取消",
                                                  std::string(),
                                                  std::vector<std::string>{kLibraryEntry, kCameraEntry});
  // The sheet may be answered after the page has gone; the weak pointer then makes the choice do
  // nothing.
  std::weak_ptr<ProfilePageViewController> weak = shared_from(this);
  sheet->setCompletion([weak](kit::ActionSheet& shown, int index) {
    auto page = weak.lock();
    if (!page) return;
    // The choice is compared by title, so reordering the entries is harmless. "取消" matches neither
    // entry and starts nothing.
    const std::string choice = shown.buttonTitleAtIndex(index);
    if (choice == kLibraryEntry) LocalImageHelper::selectPhotoFromLibray(page);
    if (choice == kCameraEntry) LocalImageHelper::selectPhotoFromCamera(page);
  });
  sheet->showInView(view());
}

void ProfilePageViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  // No light status bar is set here: the picker gives back, on closing, the style it
  // found, which is the app's light one.
  picker.dismissViewController(true);
}

void ProfilePageViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                              const MediaInfo& info) {
  // The status bar as on cancelling (above).
  picker.dismissViewController(false);
  // The picture as taken, not the picker's crop.
  const kit::ImagePtr image = info.originalImage ? info.originalImage : info.editedImage;
  // No picture, or one that cannot be encoded, ends here without a message; the picker is closed
  // by then.
  const std::optional<std::string> jpeg = image ? kit::image::jpegRepresentation(*image, 1.0) : std::nullopt;
  if (!jpeg) return;
  uploadHead(*jpeg);
}

void ProfilePageViewController::uploadHead(const std::string& jpeg) {
  showWaitingView();
  // The callbacks hold the page strongly, so it lives until the answer arrives. Each of them takes
  // the waiting view down before it shows its tip.
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().updateHead(
      jpeg, headNickName(),
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        // The platform's word, whatever the answer; only an accepted picture is shown.
        self->tip(envelope::msg(answer));
        if (!envelope::retSucceeded(answer)) return;
        // The address of the new picture may be the old one's: what is cached under
        // the signed-in user's head address is stale.
        forgetHeadPicture(kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or(""));
        // Posted after the cache is emptied: a listener that reloads the picture at once would
        // otherwise get the old one.
        kit::NotificationCenter::defaultCenter().post("UpdateUseImage");
        self->headSaved();
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        self->tip(kHeadFailed);
      });
}

}  // namespace hl
