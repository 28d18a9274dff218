/*
 * Shows one class-space post as a table of five fixed cells, built once in viewDidLoad and
 * refilled by layOutRows. An accepted answer to fetch is stored in `detail`, laid out into the
 * cells and then shown by reloading the table; the order matters, as the row heights are read from
 * the cell frames. Praise and delete go to the server first and are announced to the class-space
 * page by notification only when accepted; praise then fetches again, while delete leaves the page
 * after a delay. Callbacks hold the page weakly and do nothing once it is gone.
 */
#include "feed/ClassSpaceDetailViewController.h"

#include "contacts/AddFriendListDTO.h"
#include "contacts/UserDetailViewController.h"
#include "feed/ClassPlayVideoViewController.h"
#include "feed/ClassSpaceClients.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/DetailImageViewController.h"
#include "ui/FontSizeUtil.h"

namespace hl {

namespace {

// The cast is unchecked, so `weak` must come from a page of this class. Gives null once the page
// is gone; otherwise the returned pointer keeps it alive while the callback runs.
std::shared_ptr<ClassSpaceDetailViewController> classSpaceDetail(const std::weak_ptr<kit::ViewController>& weak) {
  return std::static_pointer_cast<ClassSpaceDetailViewController>(weak.lock());
}

// The frame height set here is also the row's height, which heightForRowAtIndexPath reads back; 0
// collapses the row.
void classSpaceDetailHeight(kit::TableViewCell& cell, double height) {
  const kit::Rect f = cell.frame();
  cell.setFrame(kit::Rect(f.x(), f.y(), f.width(), height));
}

std::shared_ptr<kit::TableViewCell> classSpaceDetailCell(const char* name, double width, double height) {
  auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, name);
  cell->setFrame(kit::Rect(0, 0, width, height));
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  return cell;
}

}  // namespace

ClassSpaceDetailViewController::ClassSpaceDetailViewController(std::string talkId) : talkId(std::move(talkId)) {}

ClassSpaceDetailViewController::~ClassSpaceDetailViewController() {
  // 0 means that no return is pending; the timer's own callback sets it back to 0 when it fires.
  if (m_backTimer != 0) kit::RunLoop::main().cancel(m_backTimer);
}

void ClassSpaceDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("详情");
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width();
  // The buttons belong to the page, so a strong pointer in their actions would form a cycle and
  // the page would never be freed.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto button = [&](const char* title, double x, void (ClassSpaceDetailViewController::*action)()) {
    auto b = std::make_shared<kit::Button>(kit::Rect(x, 15, 44, 30));
    b->setTitle(title);
    b->setTitleColor(kit::Color::rgb255(0, 121, 254));
    b->addAction(kit::controlEvent::TouchUpInside, [weak, action](kit::Control&) {
      if (auto self = classSpaceDetail(weak)) ((*self).*action)();
    });
    return b;
  };

  headerCell = classSpaceDetailCell("header", W, 60);
  headerBtn = std::make_shared<IndexedImageButton>(kit::Rect(10, 10, 40, 40));
  headerBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = classSpaceDetail(weak)) self->headerClicked();
  });
  // The width keeps the name clear of the buttons: at W = 320 the label runs from 60 to 170, and
  // the three buttons start at 176, 224 and 272, the last ending at 316.
  createrLabel = std::make_shared<kit::Label>(kit::Rect(60, 10, W - 210, 20));
  createrLabel->setFont(kit::Font::system(15));
  timeLabel = std::make_shared<kit::Label>(kit::Rect(60, 32, W - 210, 16));
  timeLabel->setFont(kit::Font::system(11));
  timeLabel->setTextColor(kit::Color::white(0.5));
  praiseButton = button("赞", W - 144, &ClassSpaceDetailViewController::praise);
  replyButton = button("评论", W - 96, &ClassSpaceDetailViewController::reply);
  deleteButton = button("删除", W - 48, &ClassSpaceDetailViewController::deleteTalk);
  for (auto v : std::vector<std::shared_ptr<kit::View>>{headerBtn, createrLabel, timeLabel, praiseButton, replyButton,
                                                        deleteButton}) {
    headerCell->contentView()->addSubview(v);
  }
  contentCell = classSpaceDetailCell("content", W, 0);
  contentLabel = std::make_shared<kit::Label>(kit::Rect(10, 5, W - 20, 0));
  contentLabel->setFont(kit::Font::system(15));
  contentLabel->setNumberOfLines(0);
  contentCell->contentView()->addSubview(contentLabel);
  imageCell = classSpaceDetailCell("image", W, 0);
  imagePanel = std::make_shared<kit::View>(kit::Rect(10, 0, W - 20, kImagePanelHeight));
  imageCell->contentView()->addSubview(imagePanel);
  praiseCell = classSpaceDetailCell("praise", W, 0);
  praiseIcon = std::make_shared<kit::ImageView>(kit::Rect(10, 5, 20, 20));
  praisersLabel = std::make_shared<AttributedLabel>(kit::Rect(35, 5, W - 45, 0));
  praisersLabel->setFont(kit::Font::system(14));
  praisersLabel->setNumberOfLines(0);
  praisersLabel->setDelegate(std::static_pointer_cast<AttributedLabelDelegate>(shared_from(this)));
  praiseCell->contentView()->addSubview(praiseIcon);
  praiseCell->contentView()->addSubview(praisersLabel);
  commentCell = classSpaceDetailCell("comment", W, 5);

  tableview = std::make_shared<kit::TableView>(kit::Rect(0, kBarHeight, W, screen.height() - kBarHeight));
  tableview->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(shared_from(this)));
  tableview->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(shared_from(this)));
  view()->addSubview(tableview);
  // Run once without a post, so that every cell has its height before the first answer: the header
  // 60, the comment row 5 and the others 0.
  layOutRows();
  fetch();
}

// --- Requests and actions ------------------------------------------------------------------------------

void ClassSpaceDetailViewController::fetch() {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  GetClassTalkDetailClient::sharedClient().getClassTalkDetail(
      talkId,
      [weak](const GetClassTalkDetailRet& answer) {
        auto self = classSpaceDetail(weak);
        // An answer with another `ret` leaves the page showing what it had, as does a transport
        // failure, for which no callback is given.
        if (!self || answer.ret != "0") return;
        self->detail = answer.data;
        self->layOutRows();
        self->tableview->reloadData();
      },
      nullptr);
}

void ClassSpaceDetailViewController::praise() {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // Before the first answer there is no `detail`, and the post counts as not praised. The choice
  // between "2" and "1" doesn't reach the server, since PraiseTalkClient leaves it out of the
  // command.
  const bool praised = detail && detail->isPraise == "1";
  PraiseTalkClient::sharedClient().praiseTalk(
      talkId, praised ? "2" : "1",
      [weak](const PraiseTalkRet& answer) {
        auto self = classSpaceDetail(weak);
        if (!self || answer.ret != "0") return;
        // Posted only after the server has accepted, because the matching row flips its own state
        // on receipt; a post for a refused request would leave that row wrong.
        kit::NotificationCenter::defaultCenter().post(kClassSpaceCellSwitchPraise, nullptr,
                                                      kit::Json{{"talkId", self->talkId}});
        self->fetch();
      },
      nullptr);
}

void ClassSpaceDetailViewController::deleteTalk() {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  DeleteTalkClient::sharedClient().deleteTalk(
      talkId,
      [weak](const CommonRet& answer) {
        auto self = classSpaceDetail(weak);
        if (!self || answer.ret != "0") return;
        self->showMsg("删除成功");
        kit::NotificationCenter::defaultCenter().post(kReloadClassSpaceData);
        // The page stays up for kBackDelay with the message on it. The timer id is kept so that
        // the destructor can cancel the return if the page goes away sooner.
        self->m_backTimer = kit::RunLoop::main().after(kBackDelay, [weak] {
          if (auto later = classSpaceDetail(weak)) {
            // Cleared before going back, so that the destructor doesn't cancel a timer that has
            // already fired.
            later->m_backTimer = 0;
            later->backBtnToClicked();
          }
        });
      },
      [weak](const PlatformError&) {
        if (auto self = classSpaceDetail(weak)) self->showError();
      });
}

void ClassSpaceDetailViewController::pushUser(const std::string& userId) {
  auto nav = navigationController();
  if (!nav) return;
  AddFriendListDTO person;
  // Only the user id is filled in; the profile page gets no name or picture from here.
  person.friendUserId = userId;
  auto profile = std::make_shared<UserDetailViewController>();
  profile->setMyNewFriendListDTO(person);
  nav->pushViewController(profile, true);
}

void ClassSpaceDetailViewController::headerClicked() {
  // A tap before the first answer does nothing, as the author isn't known yet.
  if (detail) pushUser(detail->createrId);
}

void ClassSpaceDetailViewController::attributedLabelDidSelectLinkWithURL(AttributedLabel&, const std::string& url) {
  if (auto user = classspace::userOfLink(url)) pushUser(*user);
}

// --- Rows -------------------------------------------------------------------------------------------------

kit::AttributedString ClassSpaceDetailViewController::praisersText(const std::vector<PraiseInfo>& praisers,
                                                                   const std::string& praiseNum) {
  std::string text;
  std::vector<std::pair<kit::TextRange, std::string>> links;
  // Counts UTF-16 units, not the bytes of `text`: a name of two Chinese characters moves it by 2,
  // though it takes 6 bytes in UTF-8. Using text.size() would shift every link after such a name.
  std::size_t at = 0;
  for (std::size_t i = 0; i < praisers.size(); ++i) {
    const std::string piece = i == 0 ? praisers[i].name : "、" + praisers[i].name;
    // Skips the "、", which is one unit. For the names "AB" and "CD" the text starts "AB、CD": the
    // first link is at 0 with length 3, `at` becomes 2, and the second link is at 3 with length 2.
    const std::size_t nameStart = i == 0 ? at : at + 1;
    const std::size_t nameLength = kit::text::toUtf16(praisers[i].name).size();
    // Every name but the last takes the "、" that follows it into its link.
    const std::size_t linkLength = nameLength + (i + 1 < praisers.size() ? 1 : 0);
    links.push_back({{nameStart, linkLength}, "user://" + praisers[i].praiserid});
    text += piece;
    at += kit::text::toUtf16(piece).size();
  }
  // The number is the server's own count, not the number of names listed, so the two may differ.
  // Appending after the names leaves the ranges gathered above valid.
  text += "等" + praiseNum + "人觉得很赞";
  kit::AttributedString out(text);
  for (const auto& [range, url] : links) {
    kit::TextAttributes link;
    link.link = url;
    out.addAttributes(range, link);
  }
  return out;
}

void ClassSpaceDetailViewController::layOutRows() {
  const double W = kit::Screen::mainBounds().width();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // Stands in while there is no post, so the lines below need no check of their own. `d` is good
  // only during this call; the tap callbacks therefore capture copies of the addresses.
  const TalkDetail empty;
  const TalkDetail& d = detail ? *detail : empty;
  // Row 0.
  headerBtn->setImageUrl(d.createrUrl);
  createrLabel->setText(d.createrName);
  timeLabel->setText(d.createDate);
  // Row 1.
  const double textHeight =
      d.content.empty() ? 0 : FontSizeUtil::sizeOfString(d.content, contentLabel->font(), static_cast<long>(W - 20)).height;
  contentLabel->setText(d.content);
  contentLabel->setFrame(kit::Rect(10, 5, W - 20, textHeight));
  // A loaded post without words still gets a row 10 high; a text 36 high gives 46.
  classSpaceDetailHeight(*contentCell, detail ? 5 + textHeight + 5 : 0);
  // Row 2: tiles of an earlier build go first.
  tiles.clear();
  // Done for every type, so that a post without pictures also loses earlier tiles.
  classspace::removeSubviews(*imagePanel);
  // The height is reset before filling, because a grid of three or more photos resizes the panel,
  // while one or two tiles and the video take the height they find.
  imagePanel->setFrame(kit::Rect(10, 0, W - 20, kImagePanelHeight));
  // "-1" has neither photos nor video, and "0" has photos; any other type is taken as a video.
  if (!detail || d.type == "-1") {
    classSpaceDetailHeight(*imageCell, 0);
  } else {
    if (d.type == "0") {
      const std::vector<std::string> urls = classspace::photoUrls(d.picUrl);
      tiles = classspace::fillPhotoGrid(*imagePanel, urls, [weak, urls](unsigned long i) {
        auto self = classSpaceDetail(weak);
        if (!self) return;
        self->presentViewController(DetailImageViewController::initWith(urls, kit::Json(static_cast<std::uint64_t>(i))),
                                    true, nullptr);
      });
    } else {
      const std::string video = d.videoUrl;
      tiles.push_back(classspace::fillVideoTile(*imagePanel, video, [weak, video] {
        auto self = classSpaceDetail(weak);
        if (!self) return;
        if (auto nav = self->navigationController()) {
          nav->pushViewController(std::make_shared<ClassPlayVideoViewController>(video), true);
        }
      }));
    }
    // Read after filling, when the panel has its final height: seven photos make three rows of 80,
    // so the panel is 240 and the row 245 high.
    const kit::Rect p = imagePanel->frame();
    classSpaceDetailHeight(*imageCell, p.y() + p.height() + 5);
  }
  // Row 3.
  if (d.praiseTop.empty()) {
    praisersLabel->setAttributedText(kit::AttributedString());
    praisersLabel->setFrame(kit::Rect(35, 5, W - 45, 0));
    classSpaceDetailHeight(*praiseCell, 0);
  } else {
    praiseIcon->setImage(ClassSpaceCell::praiseImage(d.isPraise == "1"));
    const kit::AttributedString line = praisersText(d.praiseTop, d.praiseNum);
    // Measured with the label's own font and width; change one without the other and the text is
    // cut off or leaves a gap.
    const double h =
        FontSizeUtil::sizeOfString(line.string(), praisersLabel->font(), static_cast<long>(W - 45)).height;
    praisersLabel->setAttributedText(line);
    praisersLabel->setFrame(kit::Rect(35, 5, W - 45, h));
    classSpaceDetailHeight(*praiseCell, 5 + h + 5);
  }
  // Row 4: lines of an earlier build go first.
  for (auto& line : commentLines) line->removeFromSuperview();
  // Emptied only after the loop above, since this list is how the old labels are found; any left
  // in the cell would show under the new ones.
  commentLines.clear();
  const kit::Font font = kit::Font::system(classspace::kCommentFontSize);
  // Top of the next line, and in the end the height of the row. Two comments 17 and 34 high sit at
  // 5 and 24 and give a row of 60; without comments it stays 5.
  double y = 5;
  for (const TalkComment& comment : d.replyList) {
    const double h =
        FontSizeUtil::sizeOfString(classspace::commentText(comment), font, static_cast<long>(W - 10)).height;
    auto line = std::make_shared<AttributedLabel>(kit::Rect(5, y, W - 10, h));
    line->setFont(font);
    line->setNumberOfLines(0);
    line->setAttributedText(classspace::commentLine(comment));
    // Sends taps on the names to attributedLabelDidSelectLinkWithURL, the same way as the
    // praisers' names.
    line->setDelegate(std::static_pointer_cast<AttributedLabelDelegate>(shared_from(this)));
    commentCell->contentView()->addSubview(line);
    commentLines.push_back(line);
    y += h + 2;
  }
  classSpaceDetailHeight(*commentCell, y);
}

// Must agree with the cases of cellForRowAtIndexPath, where a row past the fourth would get the
// comment cell again.
int ClassSpaceDetailViewController::numberOfRowsInSection(kit::TableView&, int) { return 5; }

std::shared_ptr<kit::TableViewCell> ClassSpaceDetailViewController::cellForRowAtIndexPath(kit::TableView&,
                                                                                           const kit::IndexPath& indexPath) {
  // Hands out the page's own cells instead of reusing queued ones, so the views layOutRows fills
  // are the very ones on screen.
  switch (indexPath.row) {
    case 0:
      return headerCell;
    case 1:
      return contentCell;
    case 2:
      return imageCell;
    case 3:
      return praiseCell;
    default:
      return commentCell;
  }
}

double ClassSpaceDetailViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  // Goes through the cell lookup, so that the row order is written down in one place only.
  return cellForRowAtIndexPath(table, indexPath)->frame().height();
}

}  // namespace hl
