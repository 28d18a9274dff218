/*
 * Shows one class post in full and lets the user praise it, comment, answer or delete replies, and
 * open its photos or video. Each appearance fetches the post again by its talkID; the answer
 * replaces classTalk, and the post view laid out from it sets the scrolling height. Taps in the
 * post view come back through closures, and a praise, comment or deletion that succeeds triggers
 * another fetch instead of changing the local copy. selectReplyModel carries the chosen reply from
 * the tap to the request, and isReply tells the next successful load to open the comment bar.
 */
#include "feed/DrelClassDynamicDetailViewController.h"

#include "contacts/UserDetailViewController.h"
#include "feed/ClassPlayVideoViewController.h"
#include "feed/DrelClassroomPlusPhotoShowDetailViewController.h"
#include "feed/FeedSupport.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/FileDownload.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

namespace {

// Gives null once the screen is gone, so callers must test the result. The cast is unchecked: pass
// only weak pointers taken from this class.
std::shared_ptr<DrelClassDynamicDetailViewController> postDetailSelf(const std::weak_ptr<kit::ViewController>& weak) {
  return std::static_pointer_cast<DrelClassDynamicDetailViewController>(weak.lock());
}

}  // namespace

// --- The post as the detail lays it out -------------------------------------------------------------

std::string DrelClassDynamicDetailPostView::fullSizeURL(const std::string& small) {
  // Turns a thumbnail's address into that of the full picture: "pics/a_small.jpg" becomes
  // "pics/a.jpg". Looking for the last slash first keeps a dot in a folder name from passing as an
  // extension, so "v1.2/photo" has none.
  const std::size_t slash = small.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = small.rfind('.');
  // An extension is what follows the last "." of the last path part, when that part
  // does not start with it.
  const bool hasExtension = dot != std::string::npos && dot > nameStart;
  std::string base = hasExtension ? small.substr(0, dot) : small;
  // Everything from the marker up to the extension is dropped, so "a_small_2.jpg" also becomes
  // "a.jpg". An address without the marker comes back unchanged.
  const std::size_t cut = base.find("_small");
  if (cut == std::string::npos) return small;
  base.resize(cut);
  return hasExtension ? base + small.substr(dot) : base;
}

void DrelClassDynamicDetailPostView::drawDetailWithTalk(const ClassTalk& talk) {
  // The ordinary drawing runs first because it fills in what the rest adjusts: the labels,
  // showType, imagesArray and the thumbnails.
  drawRectWithTalk(talk);
  nameLabel->setFont(kit::Font::system(kNameFontSize));
  contentLabel->setFont(kit::Font::system(kContentFontSize));
  if (showType == kShowPhotos) {
    // The post is drawn again after every successful load, so the old addresses must go or the
    // list would grow. Its order follows imagesArray, which keeps one index valid for both.
    bigImagesArray.clear();
    for (const std::string& small : imagesArray) bigImagesArray.push_back(fullSizeURL(small));
  }
  if (showType != kShowVideo) return;
  // The thumbnail's only picture child is its play mark.
  for (const auto& thumbnail : infoView->subviews()) {
    for (const auto& child : thumbnail->subviews()) {
      if (auto mark = std::dynamic_pointer_cast<kit::ImageView>(child)) mark->setImage(kit::Image::named(kPlayMark));
    }
  }
}

// Takes the ordinary row height and shortens the section's last row by kLastRowShortening. With
// three rows that is row 2. A row of zero height is left alone, since the subtraction would make
// it negative.
double DrelClassDynamicDetailPostView::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& ip) {
  const double height = ClassRoomDynamicTableViewCell::heightForRowAtIndexPath(table, ip);
  const bool last = ip.row == numberOfRowsInSection(table, ip.section) - 1;
  return last && height > 0 ? height - kLastRowShortening : height;
}

// A section with a single row gets no header, and the footer below follows the same rule;
// otherwise the ordinary heights apply.
double DrelClassDynamicDetailPostView::heightForHeaderInSection(kit::TableView& table, int section) {
  if (numberOfRowsInSection(table, section) == 1) return 0;
  return ClassRoomDynamicTableViewCell::heightForHeaderInSection(table, section);
}

double DrelClassDynamicDetailPostView::heightForFooterInSection(kit::TableView& table, int section) {
  if (numberOfRowsInSection(table, section) == 1) return 0;
  return ClassRoomDynamicTableViewCell::heightForFooterInSection(table, section);
}

// --- The screen ---------------------------------------------------------------------------------------

DrelClassDynamicDetailViewController::DrelClassDynamicDetailViewController(bool reply) : isReply(reply) {}

// The download's callbacks hold the screen weakly, so a running download doesn't keep it alive and
// has to be cancelled here.
DrelClassDynamicDetailViewController::~DrelClassDynamicDetailViewController() {
  if (m_download) m_download->cancel();
}

void DrelClassDynamicDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initUI();
}

void DrelClassDynamicDetailViewController::initUI() {
  const kit::Rect screen = kit::Screen::mainBounds();
  // Before system 7.0 the content starts at 44 points, from 7.0 on at 64. The same value is taken
  // off the scroll view's height so that it ends at the bottom of the screen.
  const double top = kit::Device::compareVersions(kit::Device::systemVersion(), "7.0") < 0 ? 44 : 64;
  bgScrollView = std::make_shared<kit::ScrollView>(kit::Rect(0, top, screen.width(), screen.height() - top));
  bgScrollView->setBackgroundColor(kit::Color::whiteColor());
  bgScrollView->setShowsVerticalScrollIndicator(false);
  bgScrollView->setShowsHorizontalScrollIndicator(false);
  view()->addSubview(bgScrollView);

  postView = std::make_shared<DrelClassDynamicDetailPostView>("detail");
  // The height stays zero until the first answer arrives and layoutPost knows the real one.
  postView->setFrame(kit::Rect(0, 0, screen.width(), 0));
  postView->delegate = std::static_pointer_cast<ClassRoomDynamicTableViewCellDeledate>(
      std::static_pointer_cast<DrelClassDynamicDetailViewController>(shared_from_this()));
  // The screen owns the post view and the comment bar, which own these closures. A strong pointer
  // in them would form a cycle and the screen would never be freed.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  postView->loveClick = [weak](int, bool) {
    if (auto self = postDetailSelf(weak)) self->praise();
  };
  postView->replyClick = [weak](int, const std::optional<ReplyModel>& reply, int state) {
    if (auto self = postDetailSelf(weak)) self->replyTapped(reply, state);
  };
  postView->imageClick = [weak](const std::vector<std::string>& urls, int index, int kind) {
    if (auto self = postDetailSelf(weak)) self->imageTapped(urls, index, kind);
  };
  bgScrollView->addSubview(postView);

  // The hide-keyboard button covers the view, below the comment bar.
  auto hide = hiddenKeyboardBtn();
  hide->setFrame(view()->bounds());
  commentView = FeedCommentBar::make();
  // Evaluated at each call, so the hint follows the current selection: the name of the person
  // being answered, or the general text when no reply is selected.
  commentView->placeholderOnFocus = [weak]() -> std::string {
    auto self = postDetailSelf(weak);
    if (self && self->selectReplyModel) return "回复:" + self->selectReplyModel->fromName.value_or("");
    return "评论";
  };
  commentView->placeholderWhenEmpty = commentView->placeholderOnFocus;
  commentView->send = [weak] {
    if (auto self = postDetailSelf(weak)) self->commentReply();
  };
  // Added after the post, so the bar lies on top of it.
  view()->addSubview(commentView->view());
}

// Also runs on the way back from a photo, the player or a profile, so the post is fresh each time.
// The bar stays hidden unless isReply asks for it.
void DrelClassDynamicDetailViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  setTitle(kTitle);
  commentView->setHidden(!isReply);
  getClassDynamic();
}

// Closes the keyboard and hides the bar before another screen takes over. imageTapped has to note
// the bar's state earlier, because it is lost here.
void DrelClassDynamicDetailViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  commentView->unfocus();
  commentView->setHidden(true);
}

void DrelClassDynamicDetailViewController::tip(const std::string& text, long seconds) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), seconds);
}

// Missing replies, or a value that isn't an array, count as zero, so the limit checks need no test
// of their own.
std::size_t DrelClassDynamicDetailViewController::replyCount() const {
  return classTalk.replyArray && classTalk.replyArray->is_array() ? classTalk.replyArray->size() : 0;
}

// --- Loading ------------------------------------------------------------------------------------

void DrelClassDynamicDetailViewController::getClassDynamic() {
  showMsg("正在加载.....");
  // The callbacks hold the screen strongly, so it stays valid until the answer has been handled,
  // even if the user has left.
  auto self = std::static_pointer_cast<DrelClassDynamicDetailViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().getClassTalkDetail(
      std::to_string(classTalk.talkID), feed::childId("0"),
      [self](const kit::Json& answer) {
        self->removeAllWaitingView();
        // A refusal shows the server's message and leaves the post on screen as it was.
        if (feed::answerRet(answer) != 0) {
          self->tip(DictStringForKey(answer, "msg").value_or(""), 1);
          return;
        }
        self->classTalk = ClassTalk::initWithDetail(answer.value("data", kit::Json::object()));
        self->layoutPost();
        // The bar opens after the layout, and the flag is cleared so that later fetches, such as
        // the one after a praise, don't bring the keyboard up again.
        if (self->isReply) {
          self->commentView->setHidden(false);
          self->commentView->focus();
          self->isReply = false;
        }
      },
      [self](auto&&...) {
        self->removeAllWaitingView();
        self->tip("请求失败", 1);
      });
}

void DrelClassDynamicDetailViewController::layoutPost() {
  // Drawing must come first, because it works out ClassCellHeight, which the frame and the
  // scrolling size below both use.
  postView->drawDetailWithTalk(classTalk);
  // The detail never offers deleting the post.
  if (postView->deleteBtn) postView->deleteBtn->setHidden(true);
  const double W = kit::Screen::mainBounds().width();
  postView->setFrame(kit::Rect(0, 0, W, postView->ClassCellHeight));
  bgScrollView->setContentSize(kit::Size(W, postView->ClassCellHeight));
}

// --- Praise, comments and replies ------------------------------------------------------------------

void DrelClassDynamicDetailViewController::praise() {
  showWaitingView();
  auto self = std::static_pointer_cast<DrelClassDynamicDetailViewController>(shared_from_this());
  // A post already praised sends 2 and any other sends 1, so the same button switches the praise
  // on and off. The shown state changes with the fetch that follows success.
  HttpConnctionManager::sharedInstance().praiseTalk(
      std::to_string(classTalk.talkID), classTalk.isPraise != 0 ? 2 : 1, feed::childId("0"),
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        if (feed::answerRet(answer) == 0) {
          self->getClassDynamic();
        } else {
          self->tip(DictStringForKey(answer, "msg").value_or(""), 1);
        }
      },
      [self](auto&&...) { self->showError(); });
}

// Sorts the taps on the post into three cases: no reply means a comment on the post, state 1 asks
// whether to delete the reply, and any other state starts an answer to it.
void DrelClassDynamicDetailViewController::replyTapped(const std::optional<ReplyModel>& reply, int state) {
  if (!reply) {
    // The comment button: a comment on the post itself, whatever was answered before.
    selectReplyModel.reset();
    // With 100 replies or more the comment button does nothing.
    if (replyCount() > 99) return;
    commentView->setHidden(false);
    commentView->focus();
    return;
  }
  // Stored before the sheet opens, because deleteReply reads it after the user confirms.
  selectReplyModel = reply;
  if (state == 1) {
    std::weak_ptr<kit::ActionSheetDelegate> delegate =
        std::static_pointer_cast<kit::ActionSheetDelegate>(
            std::static_pointer_cast<DrelClassDynamicDetailViewController>(shared_from_this()));
    // The third button text, the destructive one, is empty; the confirmation is an ordinary
    // button, recognised later by its title.
    m_sheet = std::make_shared<kit::ActionSheet>("确定删除此条评论吗", delegate, "取消", "",
                                                 std::vector<std::string>{"确定"});
    m_sheet->showInView(view());
    return;
  }
  // With 99 replies one more can be written; at 100 the tip appears instead.
  if (replyCount() < 100) {
    commentView->setHidden(false);
    commentView->focus();
  } else {
    tip("已超出最大得评论数量", 2);
  }
}

// Sends the typed text as an answer to the selected reply, or as a comment on the post when none
// is selected. Blank text is stopped here with a tip and never reaches the server.
void DrelClassDynamicDetailViewController::commentReply() {
  if (commentView->isBlank()) {
    commentView->showPlaceholder(commentView->placeholderOnFocus());
    tip("回复/评论不能为空", 2);
    return;
  }
  commentView->unfocus();
  const std::string text = commentView->text();
  // Kept as a value for the callback, since another tap may change the selection before the answer
  // arrives.
  const bool answering = selectReplyModel.has_value();
  // A comment on the post itself sends "0" for both the person and the student.
  const std::string toId = answering ? std::to_string(selectReplyModel->fromID) : "0";
  const std::string toStudentId = answering ? std::to_string(selectReplyModel->fromstudentID) : "0";
  auto self = std::static_pointer_cast<DrelClassDynamicDetailViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().classReplyTalk(
      std::to_string(classTalk.talkID), feed::childId(""), toId, toStudentId, text,
      [self, answering](const kit::Json& answer) {
        if (feed::answerRet(answer) != 0) {
          self->tip(DictStringForKey(answer, "msg").value_or(""), 1);
          return;
        }
        self->getClassDynamic();
        // The bar is emptied and hidden only after the server has accepted the text; a refusal
        // returns above and leaves it in place.
        self->commentView->clear();
        self->commentView->showPlaceholder(self->commentView->placeholderWhenEmpty());
        self->commentView->setHidden(true);
        if (answering) {
          self->tip("回复成功", 1);
        } else {
          self->tip("评论成功", 2);
        }
      },
      // The typed text stays: a failed transport must not lose it.
      [self](auto&&...) { self->tip("回复/评论失败", 1); });
}

void DrelClassDynamicDetailViewController::clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) {
  // The cancel button is ruled out by its index and the confirmation recognised by its title, so
  // anything else leaves the reply alone.
  if (buttonIndex == sheet.cancelButtonIndex() || sheet.buttonTitleAtIndex(buttonIndex) != "确定") return;
  deleteReply();
}

void DrelClassDynamicDetailViewController::deleteReply() {
  // Without a selection there is nothing to delete, and reading the id below would be undefined.
  if (!selectReplyModel) return;
  showWaitingView();
  auto self = std::static_pointer_cast<DrelClassDynamicDetailViewController>(shared_from_this());
  // The id sent is the talkID held by the selected reply, not that of the post.
  HttpConnctionManager::sharedInstance().deleteReplyTalk(
      std::to_string(selectReplyModel->talkID), feed::childId("0"),
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        if (feed::answerRet(answer) == 0) {
          self->getClassDynamic();
        } else {
          self->tip(DictStringForKey(answer, "msg").value_or(""), 1);
        }
      },
      [self](auto&&...) {
        self->removeWaitingView();
        self->tip("删除回复失败", 1);
      });
}

// --- Photos, video and people ----------------------------------------------------------------------

void DrelClassDynamicDetailViewController::imageTapped(const std::vector<std::string>& urls, int index, int kind) {
  // Leaving the screen hides the comment bar, so its state is saved first. If it was open, the
  // load after coming back opens it again.
  isReply = !commentView->isHidden();
  if (kind == ClassRoomDynamicTableViewCell::kShowPhotos) {
    std::vector<PhotoShowElement> elements(urls.begin(), urls.end());
    auto pager = DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumberForGeneral(elements, index, false);
    if (auto nav = navigationController()) nav->pushViewController(pager, true);
    return;
  }
  // A video needs a non-empty first address; any other kind of tap ends here.
  if (kind != ClassRoomDynamicTableViewCell::kShowVideo || urls.empty() || urls.front().empty()) return;
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // The handle is kept so that the destructor can cancel a download that is still running.
  m_download = feed::openVideo(
      urls.front(),
      [weak](const std::string& path) {
        auto self = postDetailSelf(weak);
        if (!self) return;
        PubllicMaskViewHelper::hideMaskView();
        // The path must be absolute: its leading slash separates it from the host in the file URL.
        auto player = std::make_shared<ClassPlayVideoViewController>("file://localhost" + path);
        if (auto nav = self->navigationController()) nav->pushViewController(player, true);
      },
      [weak] {
        PubllicMaskViewHelper::hideMaskView();
        if (auto self = postDetailSelf(weak)) self->tip("视频下载失败", 1);
      },
      [] { PubllicMaskViewHelper::showMaskViewIn(std::string("视频下载中")); });
}

void DrelClassDynamicDetailViewController::pushProfile(const std::string& userId, const std::string& name) {
  UserDetailViewController::pushProfile(navigationController(), userId, name);
}

void DrelClassDynamicDetailViewController::clickUserImageDelegate(const ClassTalk& talk) {
  // A post without a creator's name opens the profile with an empty one.
  pushProfile(std::to_string(talk.createrID), talk.createrName.value_or(""));
}

void DrelClassDynamicDetailViewController::clickName(const std::string& name, long ID) {
  pushProfile(std::to_string(ID), name);
}

// --- The keyboard ----------------------------------------------------------------------------------------

void DrelClassDynamicDetailViewController::keyboardWasShown(const kit::Notification& notification) {
  // The hide-keyboard button covers the whole view, so the comment bar is brought to the front
  // after it is shown; otherwise the button would take the bar's taps.
  hiddenKeyboardBtn()->setHidden(false);
  view()->bringSubviewToFront(commentView->view().get());
  commentView->keyboardWillShow(notification);
}

void DrelClassDynamicDetailViewController::keyboardWillBeHidden(const kit::Notification&) {
  commentView->keyboardWillHide();
  hiddenKeyboardBtn()->setHidden(true);
}

void DrelClassDynamicDetailViewController::touchesBegan(const kit::Touch& touch) {
  // A touch can come before the view has loaded, when there is no bar yet.
  if (commentView) commentView->putAwayOnTouchOutside(touch);
}

void DrelClassDynamicDetailViewController::hiddenKeyboardBtnAction(kit::Button&) {
  // The button goes at once, without waiting for the keyboard. keyboardWillBeHidden hides it a
  // second time, which changes nothing.
  hiddenKeyboardBtn()->setHidden(true);
  commentView->unfocus();
}

}  // namespace hl
