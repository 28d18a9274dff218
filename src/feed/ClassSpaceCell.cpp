/*
 * Builds and runs one row of a list of class talks, and holds the photo, video and comment-line
 * helpers it is made of. The constructor makes the views once; setData fills them from a talk,
 * lays them out from top to bottom and closes the comment panel, and can be called again for
 * another talk. Opening or closing that panel changes the row's height and posts a notification
 * for the table. Taps on people, photos and videos and a finished comment go to a weak delegate,
 * while a praise is shown at once and then sent to the server. The row must be owned by a
 * shared_ptr before setData runs, because it hands out links to itself.
 */
#include "feed/ClassSpaceCell.h"

#include <cmath>

#include "feed/ClassSpaceClients.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/ui/Screen.h"
#include "ui/FontSizeUtil.h"
#include "ui/NSStringString.h"

namespace hl {

// --- IndexedImageButton ---------------------------------------------------------------------------

IndexedImageButton::IndexedImageButton(const kit::Rect& frame) : kit::Button(frame) {
  // This grey is what the user sees until a picture is set.
  setBackgroundColor(kit::Color::white(2.0 / 3.0));
}

IndexedImageButton::~IndexedImageButton() {
  // An id of 0 means that no load is under way.
  if (m_loadId != 0) kit::image::ImageDownloadCache::shared().cancel(m_loadId);
}

// Cancelling first matters when a button is used again: otherwise a slow picture for the earlier
// address could arrive later and cover the new one.
void IndexedImageButton::setImageUrl(const std::string& url) {
  if (m_loadId != 0) kit::image::ImageDownloadCache::shared().cancel(m_loadId);
  m_loadId = 0;
  m_url = url;
  if (url.empty()) return;
  // The load is cancelled with the button, so `this` is alive whenever it completes.
  m_loadId = kit::image::ImageDownloadCache::shared().load(
      url, [this](const kit::ImagePtr& image, const auto& error, kit::image::ImageSource) {
        // The load is over, so its id is forgotten and neither the destructor nor the next address
        // tries to cancel it.
        m_loadId = 0;
        if (!error && image) setImage(image);
      });
}

// --- What the row and the detail share ---------------------------------------------------------------

namespace classspace {

void removeSubviews(kit::View& view) {
  const std::vector<std::shared_ptr<kit::View>> subviews = view.subviews();  // removing changes the list
  for (const auto& sub : subviews) sub->removeFromSuperview();
}

std::vector<std::string> photoUrls(const std::string& picUrl) {
  return string::seperateByCharacter(picUrl, u',');
}

// The panel's frame is an input: one photo fills it, and two share its width at full height. For
// no photos or for three and more the panel's height is changed, so callers must read the frame
// again before placing anything below. Button i in the result shows urls[i]; the panel holds the
// buttons too.
std::vector<std::shared_ptr<IndexedImageButton>> fillPhotoGrid(kit::View& panel, const std::vector<std::string>& urls,
                                                               std::function<void(unsigned long)> tapped) {
  std::vector<std::shared_ptr<IndexedImageButton>> out;
  classspace::removeSubviews(panel);
  kit::Rect frame = panel.frame();
  const std::size_t n = urls.size();
  const double W = frame.width();
  if (n == 0) {
    // With no height left, whatever is laid out below the panel moves up.
    panel.setFrame(kit::Rect(frame.x(), frame.y(), W, 0));
    return out;
  }
  auto tile = [&](std::size_t i, const kit::Rect& rect) {
    auto button = std::make_shared<IndexedImageButton>(rect);
    button->index = i;
    button->setImageUrl(urls[i]);
    // The callback and the index are copied into each button, since taps come long after this call
    // has returned.
    button->addAction(kit::controlEvent::TouchUpInside, [tapped, i](kit::Control&) {
      if (tapped) tapped(i);
    });
    panel.addSubview(button);
    out.push_back(button);
  };
  if (n == 1) {
    tile(0, kit::Rect(0, 0, W, frame.height()));
  } else if (n == 2) {
    const double half = (W - kGap) / 2;
    tile(0, kit::Rect(0, 0, half, frame.height()));
    tile(1, kit::Rect(half + kGap, 0, half, frame.height()));
  } else {
    // The cast is needed because whole-number division would drop a part-filled row: 4 photos need
    // 2 rows, but 4 / 3 is 1.
    const double rows = std::ceil(static_cast<double>(n) / 3);
    panel.setFrame(kit::Rect(frame.x(), frame.y(), W, rows * kGridRowHeight));
    const double side = (W - 2 * kGap) / 3;
    for (std::size_t i = 0; i < n; ++i) {
      // Photo 4 lands in column 1 of row 1. A tile is lower than its row by one gap, so the space
      // between rows is part of the row height, and the panel also ends one gap below its last
      // tile.
      tile(i, kit::Rect(static_cast<double>(i % 3) * (side + kGap), static_cast<double>(i / 3) * kGridRowHeight, side,
                        kGridRowHeight - kGap));
    }
  }
  return out;
}

// The tile covers the panel as it stands, so the panel needs its final size beforehand; unlike the
// photo grid, this leaves the height alone.
std::shared_ptr<IndexedImageButton> fillVideoTile(kit::View& panel, const std::string& url,
                                                  std::function<void()> tapped) {
  classspace::removeSubviews(panel);
  auto button = std::make_shared<IndexedImageButton>(kit::Rect(0, 0, panel.frame().width(), panel.frame().height()));
  button->setImageUrl(url);
  button->setImage(kit::Image::named("classroom_plus_play_image.png"));
  button->addAction(kit::controlEvent::TouchUpInside, [tapped](kit::Control&) {
    if (tapped) tapped();
  });
  panel.addSubview(button);
  return button;
}

// An empty toName marks a comment on the talk itself. Zhang answering Li with "ok" reads
// "Zhang回复Li：ok", and without Li it reads "Zhang回复：ok".
std::string commentText(const TalkComment& comment) {
  if (!comment.toName.empty()) return comment.fromName + "回复" + comment.toName + "：" + comment.content;
  return comment.fromName + "回复：" + comment.content;
}

kit::AttributedString commentLine(const TalkComment& comment) {
  kit::AttributedString line(commentText(comment));
  // Ranges count UTF-16 units, not the bytes of the UTF-8 text, where one Chinese character takes
  // three.
  const std::size_t fromLength = kit::text::toUtf16(comment.fromName).size();
  kit::TextAttributes from;
  from.link = "user://" + comment.fromId;
  line.addAttributes({0, fromLength}, from);
  if (!comment.toName.empty()) {
    kit::TextAttributes to;
    to.link = "user://" + comment.toId;
    // The 2 is the length of the verb that commentText puts between the names, so both must change
    // together. For "Zhang回复Li：ok" the links cover {0, 5} and {7, 2}.
    line.addAttributes({fromLength + 2, kit::text::toUtf16(comment.toName).size()}, to);
  }
  return line;
}

std::optional<std::string> userOfLink(const std::string& url) {
  static const std::string scheme = "user://";
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix.
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  return url.substr(scheme.size());
}

}  // namespace classspace

// --- The row ------------------------------------------------------------------------------------------

namespace {

double classSpaceRowWidth() { return kit::Screen::mainBounds().width(); }
// What is left of the screen to the right of the avatar column, less a margin of 10.
double classSpacePanelWidth() { return classSpaceRowWidth() - ClassSpaceCell::kPanelX - 10; }

std::shared_ptr<kit::Label> classSpaceLabel(const kit::Rect& frame, double fontSize) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setFont(kit::Font::system(fontSize));
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

}  // namespace

kit::ImagePtr ClassSpaceCell::praiseImage(bool praised) {
  return kit::Image::named(praised ? "classroom_plus_good_image.png" : "classroom_plus_good_normal_image.png");
}

// The positions below the time label are provisional until setData knows the height of the words.
// No tap actions are wired here, because a weak link to the row does not exist before a shared_ptr
// owns it. The comment panel is built but stays out of the cell until reply opens it.
ClassSpaceCell::ClassSpaceCell() {
  const double W = classSpaceRowWidth();
  const double panelW = classSpacePanelWidth();
  cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "ClassSpaceCell");
  cell->setFrame(kit::Rect(0, 0, W, 100));
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  auto content = cell->contentView();
  headerBtn = std::make_shared<IndexedImageButton>(kit::Rect(10, 10, kAvatarSide, kAvatarSide));
  ownerLabel = classSpaceLabel(kit::Rect(kPanelX, 10, panelW, 20), 15);
  timeLabel = classSpaceLabel(kit::Rect(kPanelX, 30, panelW, 16), 11);
  timeLabel->setTextColor(kit::Color::white(0.5));
  contentLabel = std::make_shared<AttributedLabel>(kit::Rect(kPanelX, 52, panelW, 0));
  contentLabel->setFont(kit::Font::system(14));
  contentLabel->setNumberOfLines(0);
  contentPanel = std::make_shared<kit::View>(kit::Rect(kPanelX, 52, panelW, kContentPanelHeight));
  actionPanel = std::make_shared<kit::View>(kit::Rect(kPanelX, 52, panelW, kActionPanelHeight));
  praiseIcon = std::make_shared<kit::ImageView>(kit::Rect(0, 5, 20, 20));
  praiseIcon->setImage(praiseImage(false));
  praiseCountLabel = classSpaceLabel(kit::Rect(24, 5, 80, 20), 13);
  praiseButton = std::make_shared<kit::Button>(kit::Rect(0, 0, 100, kActionPanelHeight));
  replyCountLabel = classSpaceLabel(kit::Rect(panelW - 80, 5, 80, 20), 13);
  replyCountLabel->setTextAlignment(kit::TextAlignment::Right);
  replyButton = std::make_shared<kit::Button>(kit::Rect(panelW - 100, 0, 100, kActionPanelHeight));
  // The order matters: each button comes after the icon or count it covers, so it lies on top and
  // takes their taps.
  for (auto view : std::vector<std::shared_ptr<kit::View>>{praiseIcon, praiseCountLabel, praiseButton, replyCountLabel,
                                                           replyButton}) {
    actionPanel->addSubview(view);
  }
  commentPanel = std::make_shared<kit::View>(kit::Rect(kPanelX, 0, panelW, kCommentFieldHeight));
  commentPanel->setBackgroundColor(kit::Color::rgb255(242, 242, 242));
  commentField = std::make_shared<kit::TextField>(kit::Rect(0, 0, panelW, kCommentFieldHeight));
  commentField->setBorderStyle(kit::TextBorderStyle::RoundedRect);
  commentField->setFont(kit::Font::system(14));
  commentField->setPlaceholder("评论");
  commentPanel->addSubview(commentField);
  for (auto view : std::vector<std::shared_ptr<kit::View>>{headerBtn, ownerLabel, timeLabel, contentLabel, contentPanel,
                                                           actionPanel}) {
    content->addSubview(view);
  }
  // Lets a praise made elsewhere show on this row. Every living row hears the notification, so the
  // talk id picks the one concerned; only the display changes and no request is sent.
  kit::NotificationCenter::defaultCenter().addObserver(
      this, kClassSpaceCellSwitchPraise, [this](const kit::Notification& notification) {
        const kit::Json& info = notification.userInfo;
        if (info.is_object() && info.value("talkId", std::string()) == talkId) switchPraise();
      });
}

// The observer holds a bare pointer to the row, so it must be gone before the row is.
ClassSpaceCell::~ClassSpaceCell() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

void ClassSpaceCell::setRowHeight(double height) {
  kit::Rect frame = cell->frame();
  cell->setFrame(kit::Rect(frame.x(), frame.y(), frame.width(), height));
}

void ClassSpaceCell::setData(const TalkInfo& talk) {
  // The actions reach the row through weak links, so that a cached row never keeps
  // itself alive.
  if (!m_wired) {
    m_wired = true;
    std::weak_ptr<ClassSpaceCell> weak = weak_from_this();
    headerBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->headerClicked();
    });
    praiseButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->praise();
    });
    replyButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->reply();
    });
    // shared_from_this throws when no shared_ptr owns the row, so a row on the stack cannot be
    // filled.
    contentLabel->setDelegate(std::static_pointer_cast<AttributedLabelDelegate>(shared_from_this()));
    commentField->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
  }
  talkId = talk.talkid;
  m_createrId = talk.createrId;
  ownerLabel->setText(talk.createrName);
  headerBtn->setImageUrl(talk.createrUrl);
  timeLabel->setText(talk.createDate);

  const double panelW = classSpacePanelWidth();
  // Only the label's height follows the words; its place and width stay as the constructor set
  // them, so filling the row again does not make it drift.
  kit::Rect c = contentLabel->frame();
  const double textHeight =
      FontSizeUtil::sizeOfString(talk.content, contentLabel->font(), static_cast<long>(c.width())).height;
  contentLabel->setText(talk.content);
  contentLabel->setFrame(kit::Rect(c.x(), c.y(), c.width(), textHeight));
  const double panelTop = c.y() + textHeight + classspace::kGap;
  // The standard height is put back first, because the photo grid of the previous talk may have
  // changed it and the new tiles take their size from this frame.
  contentPanel->setFrame(kit::Rect(kPanelX, panelTop, panelW, kContentPanelHeight));

  tiles.clear();
  // Emptied here as well as in the helpers, since a talk that is neither photos nor video calls
  // none of them and would keep the old tiles.
  classspace::removeSubviews(*contentPanel);
  std::weak_ptr<ClassSpaceCell> weak = weak_from_this();
  if (talk.url_type == "0") {
    tiles = classspace::fillPhotoGrid(*contentPanel, classspace::photoUrls(talk.picUrl), [weak](unsigned long i) {
      auto self = weak.lock();
      if (!self) return;
      // The row's index is read at the moment of the tap, so a row that has moved since it was
      // filled reports its current place.
      if (auto d = self->delegate.lock()) d->didSelectPic(static_cast<unsigned long>(self->index), i);
    });
  } else if (talk.url_type == "1") {
    tiles.push_back(classspace::fillVideoTile(*contentPanel, talk.videoUrl, [weak] {
      auto self = weak.lock();
      if (!self) return;
      if (auto d = self->delegate.lock()) d->didSelectVideo(static_cast<unsigned long>(self->index));
    }));
  }

  replyCountLabel->setText("回复(" + talk.replyNum + ")");
  praiseCountLabel->setText("赞(" + talk.praiseNum + ")");
  // Text that is no number counts as 0, and a negative count is raised to 0 before the cast, which
  // would otherwise turn -1 into a huge unsigned value.
  praiseCount = static_cast<unsigned long>(std::max(0L, std::strtol(talk.praiseNum.c_str(), nullptr, 10)));
  isPraised = talk.isPraise == "1";
  praiseIcon->setImage(praiseImage(isPraised));

  // Read again, because the photo grid may have changed the panel's height just above.
  const kit::Rect p = contentPanel->frame();
  // A talk of type "-1" has no media, so the actions take the place of the panel. Otherwise they
  // come one gap below it.
  const double actionTop = talk.url_type == "-1" ? p.y() : p.y() + p.height() + classspace::kGap;
  actionPanel->setFrame(kit::Rect(kPanelX, actionTop, panelW, kActionPanelHeight));

  setCommentPanel(talk.replyList);
  // A filled row starts closed, with its answer aimed at the talk itself, which is what the id "0"
  // stands for. The panel keeps the size just worked out for the moment it is opened.
  commentPanel->removeFromSuperview();
  commentShown = false;
  repliedId = "0";
  setRowHeight(actionPanel->frame().y() + actionPanel->frame().height());
}

// Rebuilds the lines below the text field from scratch; the old ones must leave the panel first or
// they would show through the new. Only the panel's size is settled here, as its vertical place
// depends on the actions and is set when it opens.
void ClassSpaceCell::setCommentPanel(const std::vector<TalkComment>& comments) {
  for (auto& line : commentLines) line->removeFromSuperview();
  commentLines.clear();
  const kit::Rect field = commentField->frame();
  double y = field.y() + field.height() + classspace::kGap;
  const kit::Font font = kit::Font::system(classspace::kCommentFontSize);
  for (const TalkComment& comment : comments) {
    const double h = FontSizeUtil::sizeOfString(comment.content, font, static_cast<long>(field.width())).height;
    auto line = std::make_shared<AttributedLabel>(kit::Rect(0, y, field.width(), h));
    line->setFont(font);
    line->setNumberOfLines(0);
    line->setAttributedText(classspace::commentLine(comment));
    line->setDelegate(std::static_pointer_cast<AttributedLabelDelegate>(shared_from_this()));
    line->setUserInteractionEnabled(true);
    auto press = std::make_shared<CustomLongPressGestureRecognizer>();
    press->setMinimumPressDuration(kLongPressSeconds);
    press->property1 = comment.commentid;
    press->property2 = comment.fromName;
    // The row owns the line, the line its recogniser and the recogniser this action, so a strong
    // link back would keep the row alive for good.
    std::weak_ptr<ClassSpaceCell> weak = weak_from_this();
    press->addAction([weak](kit::GestureRecognizer& recognizer) {
      auto self = weak.lock();
      // A long press reports further states as the finger moves and lifts; acting on the first
      // alone picks the comment once.
      if (self && recognizer.state() == kit::GestureState::Began) {
        self->commentAction(static_cast<CustomLongPressGestureRecognizer&>(recognizer));
      }
    });
    line->addGestureRecognizer(press);
    commentPanel->addSubview(line);
    commentLines.push_back(line);
    y += h;
  }
  const kit::Rect panel = commentPanel->frame();
  // Without comments the panel ends at the field, and the gap that would part the field from the
  // first line is left out.
  commentPanel->setFrame(kit::Rect(panel.x(), panel.y(), panel.width(), comments.empty() ? field.y() + field.height() : y));
}

void ClassSpaceCell::headerClicked() {
  if (auto d = delegate.lock()) d->didSelectPerson(m_createrId);
}

// Opens the comment panel or closes it again. Either way the answer is aimed at the talk once
// more, so a comment picked earlier by a long press is forgotten.
void ClassSpaceCell::reply() {
  repliedId = "0";
  commentField->setPlaceholder("评论");
  const kit::Rect action = actionPanel->frame();
  if (commentShown) {
    commentPanel->removeFromSuperview();
    setRowHeight(action.y() + action.height());
  } else {
    const kit::Rect panel = commentPanel->frame();
    // Placed on opening, since the actions sit at a different height for each talk; the panel's
    // own height comes from setCommentPanel.
    commentPanel->setFrame(
        kit::Rect(panel.x(), action.y() + action.height() + classspace::kGap, panel.width(), panel.height()));
    cell->contentView()->addSubview(commentPanel);
    setRowHeight(commentPanel->frame().y() + commentPanel->frame().height());
  }
  commentShown = !commentShown;
  // Posted last, so that whoever reacts to it finds the new row height and commentShown already in
  // place.
  kit::NotificationCenter::defaultCenter().post(kReloadClassSpaceTableView);
}

// Changes the display only. It serves the user's tap, the undoing of that tap and the
// notification, so sending a request from here would repeat it.
void ClassSpaceCell::switchPraise() {
  if (isPraised) {
    // The count is unsigned and would wrap round to a huge number below 0.
    if (praiseCount > 0) --praiseCount;
  } else {
    ++praiseCount;
  }
  isPraised = !isPraised;
  praiseIcon->setImage(praiseImage(isPraised));
  praiseCountLabel->setText("赞(" + std::to_string(praiseCount) + ")");
}

void ClassSpaceCell::praise() {
  switchPraise();
  // A praise the server refuses or that never arrives is undone on the row, so that
  // the row never shows a praise that did not happen.
  std::weak_ptr<ClassSpaceCell> weak = weak_from_this();
  // The row may have been filled with another talk before the answer comes. Comparing the ids
  // keeps a late refusal from switching the praise of the wrong talk.
  const std::string sentFor = talkId;
  auto undo = [weak, sentFor] {
    auto self = weak.lock();
    if (self && self->talkId == sentFor) self->switchPraise();
  };
  PraiseTalkClient::sharedClient().praiseTalk(
      talkId, isPraised ? "1" : "2",
      [undo](const PraiseTalkRet& answer) {
        if (answer.ret != "0") undo();
      },
      [undo](const PlatformError&) { undo(); });
}

// Aims the next answer at the pressed comment and shows its writer's name as the hint. This lasts
// until reply is tapped or the row is filled again.
void ClassSpaceCell::commentAction(CustomLongPressGestureRecognizer& recognizer) {
  commentField->setPlaceholder(recognizer.property2);
  repliedId = recognizer.property1;
}

// A tapped name in a comment arrives here as its user link; links of any other form are ignored.
void ClassSpaceCell::attributedLabelDidSelectLinkWithURL(AttributedLabel&, const std::string& url) {
  if (auto user = classspace::userOfLink(url)) {
    if (auto d = delegate.lock()) d->didSelectPerson(*user);
  }
}

bool ClassSpaceCell::textFieldShouldReturn(kit::TextField& field) {
  // Passes the text as typed, even when empty, with the talk and the comment it answers, "0" for
  // none. The row goes along by reference, so a delegate that needs it after the call must hold it
  // in its own way.
  if (auto d = delegate.lock()) d->sendReply(field.text(), talkId, repliedId, *this);
  return true;
}

}  // namespace hl
