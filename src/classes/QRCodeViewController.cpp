/*
 * Shows the invitation QR code and text of one of the user's classes, and lets the user switch
 * class, save the picture, copy the text or open an invitation page. viewDidLoad reads the classes
 * from the local store, builds the parts and requests the first class's code. Each request notes
 * its class in m_requestedClassId, which its answer must still match. A good answer goes to
 * showQrcodeAnswer, which lays out the page again from the top down; a bad one goes to
 * requestClazzQrcodeFailed. m_codeLoaded, set when the picture arrives, decides whether saving is
 * allowed.
 */
#include "classes/QRCodeViewController.h"

#include <utility>

#include "kit/foundation/UserDefaults.h"
#include "kit/image/PhotoAlbum.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/TextView.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"
#include "ui/WebViewViewController.h"

namespace hl {
namespace {

constexpr const char* kQrChooserCellIdentifier = "class";
constexpr double kQrTextFontSize = 14;
constexpr double kQrButtonFontSize = 12;

// Makes the common look of the save and copy buttons. Each background is checked by itself, so a
// missing picture only leaves that state without one.
std::shared_ptr<kit::Button> qrCodePageButton(const kit::Rect& frame, const char* title) {
  auto button = std::make_shared<kit::Button>(frame);
  button->setTitle(title);
  button->titleLabel()->setFont(kit::Font::system(kQrButtonFontSize));
  // The caps mark the borders that keep their shape while the middle of the picture stretches to
  // the button's width.
  const kit::EdgeInsets caps{40, 26, 40, 26};
  if (auto normal = kit::Image::named("login_button_image")) button->setBackgroundImage(normal->resizable(caps));
  if (auto pressed = kit::Image::named("login_button_image_s")) {
    button->setBackgroundImage(pressed->resizable(caps), kit::controlState::Highlighted);
  }
  return button;
}

}  // namespace

// Cuts the platform's text at the first two marks. With # as the mark, "ab#cd#ef" gives the words
// "ab" and the link "#cd"; what follows the second mark is dropped. "ab#cd" gives the same result,
// and a text without a mark is all words with an empty link. A link that is not empty begins with
// the mark, which showQrcodeAnswer relies on when it cuts the mark off.
QRCodeViewController::InvitationText QRCodeViewController::splitInvitationText(const std::string& text) {
  const std::string mark = kLinkMark;
  const std::size_t first = text.find(mark);
  if (first == std::string::npos) return {text, ""};
  // The second search starts behind the first mark, or it would find that same mark again.
  const std::size_t start = first + mark.size();
  const std::size_t second = text.find(mark, start);
  const std::string rest = second == std::string::npos ? text.substr(start) : text.substr(start, second - start);
  return {text.substr(0, first), mark + rest};
}

// Puts one space between the parts, and none when there is no link: "ab" and "#cd" become "ab
// #cd".
std::string QRCodeViewController::copyTextFor(const InvitationText& text) {
  if (text.link.empty()) return text.words;
  return text.words + " " + text.link;
}

// Up to five classes the chooser is as tall as its rows, and with none it has no height. From six
// on it keeps the fixed maximum, and the remaining rows are reached by scrolling.
double QRCodeViewController::chooserHeightFor(std::size_t classCount) {
  if (classCount > 5) return kChooserMaxHeight;
  return kChooserRowHeight * static_cast<double>(classCount);
}

void QRCodeViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();
  const double h = screen.height();
  auto self = std::static_pointer_cast<QRCodeViewController>(shared_from_this());
  // The buttons made below belong to this screen, so their actions hold it weakly; a strong
  // capture would form a cycle.
  std::weak_ptr<QRCodeViewController> weak = self;

  m_classroomListArr =
      sqliteADO::queryUserAllClassListWithUserId(kit::UserDefaults::standard().stringForKey("KEY_REMOTEID"));
  // With no classes m_dto stays as constructed, without an id, and the check at the end of this
  // method closes the screen.
  if (!m_classroomListArr.empty()) m_dto = m_classroomListArr.front();
  // Builds the comma-separated list that inviteBtnClick sends: ids 3 and 8 become "3,8". The comma
  // is skipped while the string is still empty, so none leads the list.
  for (const MyClassListDTO& room : m_classroomListArr) {
    if (!m_classroomIds.empty()) m_classroomIds += ",";
    m_classroomIds += room.classroomIdStr.value_or("");
  }
  setTitle(kTitle);

  m_backView = std::make_shared<kit::ScrollView>(kit::Rect(0, kPageTop, w, h - kPageTop));
  // A provisional height; both outcomes of the code request set it again from the real frames.
  m_backView->setContentSize(kit::Size(w, 642));
  m_backView->setShowsVerticalScrollIndicator(true);
  m_backView->setShowsHorizontalScrollIndicator(false);
  view()->addSubview(m_backView);

  m_inviteBtn = std::make_shared<kit::Button>(kit::Rect(w - 70, 32, 70, 20));
  m_inviteBtn->setTitle(kInviteTitle);
  m_inviteBtn->titleLabel()->setFont(kit::Font::system(14));
  m_inviteBtn->setBackgroundColor(kit::Color::clear());
  m_inviteBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screenVC = weak.lock()) screenVC->inviteBtnClick();
  });
  view()->addSubview(m_inviteBtn);

  // The dimmed cover holds the class chooser, so showing or hiding the cover does the same to the
  // table inside it.
  m_tableviewview = std::make_shared<kit::View>(kit::Rect(0, kPageTop, w, h - kPageTop));
  m_tableviewview->setBackgroundColor(kit::Color::black().withAlpha(0.5));
  m_tableviewview->setHidden(true);
  view()->addSubview(m_tableviewview);

  m_nameLbl = std::make_shared<kit::Label>(kit::Rect(20, kNameRowY, w - 70, kNameRowHeight));
  m_nameLbl->setText(m_dto.classNameStr.value_or(""));
  view()->addSubview(m_nameLbl);
  m_switchBtn = std::make_shared<kit::Button>(kit::Rect(w - 50, kNameRowY, 50, kNameRowHeight));
  m_switchBtn->setTitle(kSwitchTitle);
  m_switchBtn->setTitleColor(Expanded::colorWithHexString("#60CDF6").value_or(kit::Color::black()));
  m_switchBtn->titleLabel()->setFont(kit::Font::system(17));
  m_switchBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screenVC = weak.lock()) screenVC->swiBtnClcik();
  });
  view()->addSubview(m_switchBtn);

  // The height is fixed here from the number of classes just read, so the list must be filled
  // before this point.
  m_switchTableview = std::make_shared<kit::TableView>(
      kit::Rect(0, 0, m_tableviewview->frame().width(), chooserHeightFor(m_classroomListArr.size())),
      kit::TableViewStyle::Grouped);
  m_switchTableview->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_switchTableview->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_tableviewview->addSubview(m_switchTableview);

  m_imageView = std::make_shared<LumoImageView>(kit::Rect(40, 0, w - 80, w - 80));
  m_imageView->setPlaceholderImage(nullptr);
  m_imageView->setImage(nullptr);
  m_imageView->setDelegate(std::static_pointer_cast<LumoImageViewDelegate>(self));
  m_backView->addSubview(m_imageView);

  // From here each frame starts from the bottom of the one above, so the parts must be made in
  // this order. On a 320-point screen the picture is 240 square, this label spans 245 to 280, the
  // save button 285 to 315, and the words start at 320.
  m_explainLbl = std::make_shared<kit::Label>(kit::Rect(40, m_imageView->frame().maxY() + 5, w - 80, 35));
  m_explainLbl->setNumberOfLines(0);
  m_explainLbl->setFont(kit::Font::system(kQrTextFontSize));
  m_explainLbl->setText(kExplainText);
  m_backView->addSubview(m_explainLbl);

  m_savePicBtn = qrCodePageButton(kit::Rect(30, m_explainLbl->frame().maxY() + 5, w - 60, 30), kSaveTitle);
  m_savePicBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screenVC = weak.lock()) screenVC->savePicBtnClick();
  });
  m_backView->addSubview(m_savePicBtn);

  // Height 0 until an answer brings a text to measure.
  m_httplbl = std::make_shared<kit::Label>(kit::Rect(40, m_savePicBtn->frame().maxY() + 5, w - 80, 0));
  m_httplbl->setNumberOfLines(0);
  m_httplbl->setFont(kit::Font::system(kQrTextFontSize));
  m_backView->addSubview(m_httplbl);

  // A text view instead of a label, so that link detection can make the address tappable.
  // Scrolling is off because the view is sized to its whole text.
  m_downloadLbl = std::make_shared<kit::TextView>(kit::Rect(40, m_httplbl->frame().maxY(), w - 80, 0));
  m_downloadLbl->setFont(kit::Font::system(kQrTextFontSize));
  m_downloadLbl->setEditable(false);
  m_downloadLbl->setScrollEnabled(false);
  m_downloadLbl->setDataDetectorTypes(kit::DataDetectorTypes::Link);
  m_backView->addSubview(m_downloadLbl);

  m_copyBtn = qrCodePageButton(kit::Rect(30, m_downloadLbl->frame().maxY() + 5, w - 60, 30), kCopyTitle);
  // There is nothing to copy yet; showQrcodeAnswer reveals the button and requestClazzQrcodeFailed
  // hides it again.
  m_copyBtn->setHidden(true);
  m_copyBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screenVC = weak.lock()) screenVC->copyBtnClick();
  });
  m_backView->addSubview(m_copyBtn);

  // The name row was added after the cover and would otherwise lie above it.
  view()->bringSubviewToFront(m_tableviewview.get());

  // The request comes last because its answer fills and moves the views made above. An empty id
  // means either no class at all or a first class without one; both end with the message and leave
  // the screen.
  const std::string firstId = m_dto.classroomIdStr.value_or("");
  if (!firstId.empty()) {
    requestClazzQrcode(firstId);
  } else {
    showMsg(kNoClassMsg);
    if (auto nav = navigationController()) nav->popViewController(true);
  }
}

void QRCodeViewController::requestClazzQrcode(const std::string& classroomId) {
  // Noted before the request starts, because the answer is compared with it. If the user picks A
  // and then B, A's late answer finds B here and is dropped, so it cannot put A's code under B's
  // name.
  m_requestedClassId = classroomId;
  // Cleared at once, so the previous class's picture cannot be saved under the new name while the
  // request runs.
  m_codeLoaded = false;
  showWaitingView();
  std::weak_ptr<QRCodeViewController> weak = std::static_pointer_cast<QRCodeViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().clazzQrcode(
      classroomId,
      [weak, classroomId](const kit::Json& answer) {
        auto self = weak.lock();
        // An answer for a class no longer shown is dropped.
        if (!self || self->m_requestedClassId != classroomId) return;
        if (!envelope::retSucceeded(answer)) {
          self->showMsg(envelope::msg(answer));
          self->requestClazzQrcodeFailed();
        } else {
          // Only an object can be searched for a key, so any other answer goes straight to end().
          // A missing or non-object "data" becomes an empty object, and its fields then read as
          // missing.
          const auto data = answer.is_object() ? answer.find("data") : answer.end();
          self->showQrcodeAnswer(data != answer.end() && data->is_object() ? *data : kit::Json::object());
        }
        self->removeWaitingView();
      },
      [weak, classroomId](const RequestOperationPtr&, const PlatformError&) {
        auto self = weak.lock();
        if (!self || self->m_requestedClassId != classroomId) return;
        self->requestClazzQrcodeFailed();
      });
}

void QRCodeViewController::showQrcodeAnswer(const kit::Json& data) {
  const double w = kit::Screen::mainBounds().width();
  // The old picture goes first, so the previous class's code does not stay on view while the new
  // one loads.
  m_imageView->setImage(nullptr);
  m_imageView->setImageURL(DictStringForKey(data, "qrCodeImgUrl").value_or(""));
  const InvitationText text = splitInvitationText(DictStringForKey(data, "qrCodeText").value_or(""));
  const kit::Font font = kit::Font::system(kQrTextFontSize);

  // Measured with the label's own font and width, the 80 being its two margins of 40; a change to
  // either must be made in both places.
  const double wordsHeight = kit::measureText(text.words, font, w - 80).height;
  m_httplbl->setText(text.words);
  m_httplbl->setFrame(kit::Rect(40, m_savePicBtn->frame().maxY() + 5, w - 80, wordsHeight));

  // The mark is cut off for measuring only; the view below still shows the link with it, and
  // copyBtnClick reads it from there.
  const std::string bare = text.link.empty() ? std::string() : text.link.substr(std::string(kLinkMark).size());
  const double linkHeight = kit::measureText(bare, font, w - 80).height + 5;
  m_downloadLbl->setText(text.link);
  m_downloadLbl->setFrame(kit::Rect(40, m_httplbl->frame().maxY(), w - 80, linkHeight));
  // Must come before the copy button is placed, since that button starts from the bottom edge this
  // call settles.
  m_downloadLbl->sizeToFit();

  m_copyBtn->setFrame(kit::Rect(30, m_downloadLbl->frame().maxY() + 5, w - 60, 30));
  m_copyBtn->setHidden(false);
  // The 30 covers the four 5-point gaps between the parts, 20 in all. The other 10 and the name
  // row's height remain free below the copy button.
  m_backView->setContentSize(kit::Size(
      w, kNameRowHeight + m_imageView->frame().height() + m_explainLbl->frame().height() +
             m_savePicBtn->frame().height() + m_downloadLbl->frame().height() + m_httplbl->frame().height() +
             m_copyBtn->frame().height() + 30));
}

void QRCodeViewController::requestClazzQrcodeFailed() {
  const double w = kit::Screen::mainBounds().width();
  m_codeLoaded = false;
  // Cancelled before the failure picture is set, lest a load still running replace it later and
  // mark a code as loaded.
  m_imageView->cancelImageLoad();
  m_imageView->setImage(kit::Image::named(kFailedImageName));
  m_httplbl->setText("");
  m_downloadLbl->setText("");
  // Only the picture, the explanation and the save button remain; the 10 is the two gaps of 5
  // between them.
  m_backView->setContentSize(kit::Size(w, kNameRowHeight + m_imageView->frame().height() +
                                              m_explainLbl->frame().height() + m_savePicBtn->frame().height() + 10));
  m_copyBtn->setHidden(true);
}

// The failure picture is set directly and not through a load, so m_codeLoaded tells a real code
// from it where a test for an image alone could not.
void QRCodeViewController::imageViewLoadedImage(LumoImageView& imageView) {
  if (&imageView == m_imageView.get()) m_codeLoaded = true;
}

// The same button opens and closes the chooser; picking a row closes it too.
void QRCodeViewController::swiBtnClcik() { m_tableviewview->setHidden(!m_tableviewview->isHidden()); }

// Asks about all of the user's classes through m_classroomIds, not just the one shown. The address
// and token are read from the top level of the answer, not from "data" as in requestClazzQrcode.
void QRCodeViewController::inviteBtnClick() {
  std::weak_ptr<QRCodeViewController> weak = std::static_pointer_cast<QRCodeViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().checkClassesWithClassids(
      m_classroomIds,
      [weak](const kit::Json& answer) {
        auto self = weak.lock();
        if (!self) return;
        if (!envelope::retSucceeded(answer)) {
          self->showMsg(envelope::msg(answer));
          return;
        }
        const std::string url = DictStringForKey(answer, "url").value_or("");
        const std::string token = DictStringForKey(answer, "token").value_or("");
        // The token goes only to the platform's own hosts, in the address and posted;
        // a page elsewhere opens without it.
        const bool trusted = HttpConnctionManager::isPlatformURL(url);
        auto web = std::make_shared<WebViewViewController>(trusted ? url + "?token=" + token : url, "", false);
        if (trusted) web->setAppToken(token);
        web->setTitleText(std::string(kInviteTitle));
        if (auto nav = self->navigationController()) nav->pushViewController(web, true);
      },
      [weak](const RequestOperationPtr&, const PlatformError&) {
        if (auto self = weak.lock()) self->showMsg(kNetworkFailedTip);
      });
}

void QRCodeViewController::savePicBtnClick() {
  // Only a code that has loaded is saved; the failure picture or an empty view is not.
  if (!m_codeLoaded || !m_imageView->image()) return;
  std::weak_ptr<QRCodeViewController> weak = std::static_pointer_cast<QRCodeViewController>(shared_from_this());
  kit::image::saveImageToPhotosAlbum(m_imageView->image(), [weak](const std::optional<std::string>& error) {
    if (auto self = weak.lock()) self->imageSavedToPhotosAlbum(error);
  });
}

// An empty optional means the picture was saved; the alert appears only then.
void QRCodeViewController::imageSavedToPhotosAlbum(const std::optional<std::string>& error) {
  if (error) return;
  showAlert(kSaveTitle, kSavedMessage);
}

void QRCodeViewController::copyBtnClick() {
  // Read back from the views, so the copy matches what is on screen and no second record of the
  // text has to be kept in step.
  const InvitationText text{m_httplbl->text(), m_downloadLbl->text()};
  kit::Pasteboard::generalPasteboard().setString(copyTextFor(text));
  showAlert(kCopyTitle, kCopiedMessage);
}

void QRCodeViewController::showAlert(const char* title, const char* message) {
  auto alert = std::make_shared<kit::AlertView>(
      title, message, std::static_pointer_cast<kit::AlertViewDelegate>(
                          std::static_pointer_cast<QRCodeViewController>(shared_from_this())),
      kOkTitle);
  alert->show();
}

int QRCodeViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(m_classroomListArr.size());
}

std::shared_ptr<kit::TableViewCell> QRCodeViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                const kit::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(kQrChooserCellIdentifier);
  if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, kQrChooserCellIdentifier);
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row < m_classroomListArr.size()) cell->textLabel()->setText(m_classroomListArr[row].classNameStr.value_or(""));
  return cell;
}

void QRCodeViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  // A negative row turns into a very large number here, so the single comparison below rejects
  // both ends of the range.
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= m_classroomListArr.size()) return;
  const MyClassListDTO& room = m_classroomListArr[row];
  // Only the label and the requested id follow the choice; m_dto keeps the first class, so the
  // class on view is told by m_requestedClassId.
  m_nameLbl->setText(room.classNameStr.value_or(""));
  requestClazzQrcode(room.classroomIdStr.value_or(""));
  m_tableviewview->setHidden(true);
  m_switchTableview->reloadData();
}

}  // namespace hl
