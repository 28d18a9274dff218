/*
 * Fills a table cell with one row of a message detail: sender or recipient header, text, pictures,
 * send channels, reply share, votes or read state. A creator takes the detail, asks the lazy
 * accessors for the parts it needs and gives them frames and texts; a part is built and attached
 * on first access and then kept. The same few parts serve different rows under names that fit just
 * some of them, so a creator must set whatever a previous fill may have left. Picture tiles and
 * channel views are instead thrown away and rebuilt on each fill. Taps go out through the
 * delegate.
 */
#include "messages/CommentDetailTableViewCell.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/NSStringSize.h"
#include "ui/UIColorExpanded.h"
#include "ui/UIImageCS_Extensions.h"

namespace hl {
namespace {

// A colour text that cannot be parsed gives a clear colour instead of failing.
kit::Color detailCellColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::clear());
}

// Frames are computed from the screen width, not from the cell's bounds, so a creator can run
// before the table has sized the cell. It also means the layout assumes a cell as wide as the
// screen.
double detailCellScreenWidth() { return kit::Screen::mainBounds().size.width; }

// The leading integer of a count text ("12", " 3", "-1"); 0 for none.
long detailCellInteger(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// A grid tile's picture: once loaded, redrawn 120 points high with its shape kept.
// The placeholder is shown as it is.
class DetailGridTileImageView : public LumoImageView {
 public:
  // The placeholder is kept so that setImage can recognise it by pointer.
  DetailGridTileImageView(const kit::Rect& frame, kit::ImagePtr stub) : LumoImageView(frame), m_stub(std::move(stub)) {}
  // Scales a loaded picture to the fixed height with the width in proportion: at a height of 120,
  // 400 x 300 becomes 160 x 120. The height check prevents a division by zero. A null image, the
  // placeholder and a picture without height go on unchanged.
  void setImage(kit::ImagePtr image) override {
    if (image && image != m_stub && image->size().height > 0) {
      const kit::Size size = image->size();
      const double h = CommentDetailTableViewCell::kGridTileRedrawHeight;
      image = CS_Extensions::imageByScalingToSize(image, kit::Size(h * size.width / size.height, h));
    }
    LumoImageView::setImage(std::move(image));
  }

 private:
  kit::ImagePtr m_stub;
};

}  // namespace

// The image names are in the order web, message, phone. channelRow() pairs them with the counts by
// index, so the two orders must change together.
CommentDetailTableViewCell::CommentDetailTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)),
      m_imageArr{kWebImageName, kMessageImageName, kPhoneImageName} {}

// --- Helpers -------------------------------------------------------------------------------------

std::string CommentDetailTableViewCell::shortTime(const std::string& time) {
  // Sixteen characters reach to the minutes: "2026-12-15 08:30:00" becomes "2026-12-15 08:30".
  // Shorter text, empty included, is returned as it is.
  if (kit::text::length(time) <= 16) return time;
  return kit::text::substringTo(time, 16);
}

// Replies as a part of all recipients: "3" and "1" give 3 / 4 = 0.75. A total of zero gives one
// half, which also avoids dividing by zero. Text without a leading number counts as 0.
float CommentDetailTableViewCell::replyShare(const std::string& replyNum, const std::string& unReplyNum) {
  const long r = detailCellInteger(replyNum);
  const long u = detailCellInteger(unReplyNum);
  if (r + u == 0) return 0.5F;
  return static_cast<float>(static_cast<double>(r) / static_cast<double>(r + u));
}

// Four tiles to a row, 10 points apart, each three quarters as high as wide. For index 5 and a
// tile of 60, column 1 and row 1 give x = 10 + 10 + 60 = 80 and y = 10 + 10 + 45 = 65, with a size
// of 60 x 45.
kit::Rect CommentDetailTableViewCell::gridTileFrame(std::size_t index, double tile) {
  const double k = static_cast<double>(index % 4);
  const double j = static_cast<double>(index / 4);
  return kit::Rect(10 + 10 * k + k * tile, 10 + 10 * j + j * 0.75 * tile, tile, 0.75 * tile);
}

double CommentDetailTableViewCell::gridHeight(std::size_t count, double tile) {
  // Room for two rows at least, and for every row the pictures need.
  const double rows = static_cast<double>(std::max<std::size_t>(2, (count + 3) / 4));
  // One gap more than there are rows, for the top and bottom edges. With a tile of 60, nine
  // pictures need 3 rows: 3 x 45 + 4 x 10 = 175; a single picture still gets 2 rows: 90 + 30 =
  // 120.
  return rows * 0.75 * tile + (rows + 1) * 10;
}

// Measures with 70 points off the screen width, while the content text view is just 40 points
// narrower than the screen. The text therefore wraps sooner here, and the height leans to the tall
// side.
kit::Size CommentDetailTableViewCell::getStringheight(const kit::Font& font, const std::string& text) {
  return Size::ios67sizeWithFont(text, font,
                                 kit::Size(detailCellScreenWidth() - 70, std::numeric_limits<double>::max()));
}

// --- Parts ---------------------------------------------------------------------------------------

std::shared_ptr<kit::Label> CommentDetailTableViewCell::makeLabel(double size, const char* hex,
                                                                  kit::TextAlignment alignment) {
  // The label is attached at once, so each call adds another one to the cell; the accessors call
  // this only while their field is empty. A null colour means black.
  auto label = std::make_shared<kit::Label>();
  label->setFont(kit::Font::system(size));
  label->setTextColor(hex ? detailCellColour(hex) : kit::Color::black());
  label->setTextAlignment(alignment);
  contentView()->addSubview(label);
  return label;
}

std::shared_ptr<kit::ImageView> CommentDetailTableViewCell::makeLine() {
  auto view = std::make_shared<kit::ImageView>();
  view->setBackgroundColor(detailCellColour("#BCBCBC"));
  contentView()->addSubview(view);
  return view;
}

std::shared_ptr<kit::ImageView> CommentDetailTableViewCell::makeIcon(const char* name) {
  auto view = std::make_shared<kit::ImageView>();
  view->setImage(kit::Image::named(name));
  contentView()->addSubview(view);
  return view;
}

// Serves as recipient or sender line, message text, row title and vote option. The font, colour
// and alignment set here are just the starting values: they are not restored on later calls, so a
// creator that needs others sets them itself.
std::shared_ptr<kit::TextView> CommentDetailTableViewCell::sendPersonLabel() {
  if (!m_sendPerson) {
    m_sendPerson = std::make_shared<kit::TextView>();
    m_sendPerson->setFont(kit::Font::system(18));
    m_sendPerson->setTextColor(detailCellColour("#888888"));
    m_sendPerson->setEditable(false);
    m_sendPerson->setTextAlignment(kit::TextAlignment::Left);
    contentView()->addSubview(m_sendPerson);
  }
  return m_sendPerson;
}

// Holds the time in the headers and the number of votes in a vote row.
std::shared_ptr<kit::Label> CommentDetailTableViewCell::sendTimeLabel() {
  if (!m_sendTime) m_sendTime = makeLabel(16, "#BBBBBB", kit::TextAlignment::Left);
  return m_sendTime;
}
// Asking for this label creates it. Code that merely wants to know whether it exists has to test
// m_readedNumber instead.
std::shared_ptr<kit::Label> CommentDetailTableViewCell::readedNumberLabel() {
  if (!m_readedNumber) m_readedNumber = makeLabel(16, nullptr, kit::TextAlignment::Left);
  return m_readedNumber;
}
std::shared_ptr<kit::Label> CommentDetailTableViewCell::unReadNumberLabel() {
  if (!m_unReadNumber) m_unReadNumber = makeLabel(16, nullptr, kit::TextAlignment::Right);
  return m_unReadNumber;
}
std::shared_ptr<kit::Label> CommentDetailTableViewCell::readedYesLabel() {
  if (!m_readedYes) m_readedYes = makeLabel(16, nullptr, kit::TextAlignment::Left);
  return m_readedYes;
}
std::shared_ptr<kit::Label> CommentDetailTableViewCell::readedNoLabel() {
  if (!m_readedNo) m_readedNo = makeLabel(16, nullptr, kit::TextAlignment::Right);
  return m_readedNo;
}

// Carries the picture grid in one kind of row and the share bar in others, so each user sets its
// frame anew.
std::shared_ptr<kit::View> CommentDetailTableViewCell::proportionBackground() {
  if (!m_proportion) {
    m_proportion = std::make_shared<kit::View>();
    m_proportion->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_proportion);
  }
  return m_proportion;
}

// Sits inside proportionBackground(), not directly in the content view, so its frames are relative
// to that background. The first access creates the background too if it is not there yet.
std::shared_ptr<LumoImageView> CommentDetailTableViewCell::readedImageView() {
  if (!m_readedImage) {
    m_readedImage = std::make_shared<LumoImageView>();
    m_readedImage->setBackgroundColor(detailCellColour("#92E1ff"));
    proportionBackground()->addSubview(m_readedImage);
  }
  return m_readedImage;
}

std::shared_ptr<kit::ImageView> CommentDetailTableViewCell::unReadImageView() {
  if (!m_unReadImage) {
    m_unReadImage = std::make_shared<kit::ImageView>();
    m_unReadImage->setBackgroundColor(detailCellColour("#60CDF6"));
    proportionBackground()->addSubview(m_unReadImage);
  }
  return m_unReadImage;
}

std::shared_ptr<kit::ImageView> CommentDetailTableViewCell::line() {
  if (!m_line) m_line = makeLine();
  return m_line;
}
std::shared_ptr<kit::ImageView> CommentDetailTableViewCell::leftLine() {
  if (!m_leftLine) m_leftLine = makeLine();
  return m_leftLine;
}
std::shared_ptr<kit::ImageView> CommentDetailTableViewCell::rightLine() {
  if (!m_rightLine) m_rightLine = makeLine();
  return m_rightLine;
}
std::shared_ptr<kit::ImageView> CommentDetailTableViewCell::webImage() {
  if (!m_web) m_web = makeIcon(kWebImageName);
  return m_web;
}
std::shared_ptr<kit::ImageView> CommentDetailTableViewCell::messageImage() {
  if (!m_message) m_message = makeIcon(kMessageImageName);
  return m_message;
}
std::shared_ptr<kit::ImageView> CommentDetailTableViewCell::phoneImage() {
  if (!m_phone) m_phone = makeIcon(kPhoneImageName);
  return m_phone;
}

std::shared_ptr<kit::Button> CommentDetailTableViewCell::spreadLinkmanBtn() {
  if (!m_spread) {
    m_spread = std::make_shared<kit::Button>();
    m_spread->setTitle("展开");
    m_spread->setTitleColor(detailCellColour("#60CDF6"));
    // The cell owns the button and the button owns this handler, so a strong pointer here would
    // keep the cell alive for good. The weak one lets the cell go and turns a late tap into
    // nothing. It needs a shared_ptr owner, which is why the button is made on demand and not in
    // the constructor.
    std::weak_ptr<kit::View> weakSelf = weak_from_this();
    m_spread->addAction(kit::controlEvent::TouchUpInside, [this, weakSelf](kit::Control& sender) {
      if (weakSelf.lock()) spreadLinkmanBtnAction(static_cast<kit::Button&>(sender));
    });
    contentView()->addSubview(m_spread);
  }
  return m_spread;
}

// --- Taps ----------------------------------------------------------------------------------------

void CommentDetailTableViewCell::bgBtnAction(kit::Button& button) {
  // The delegate gets the button itself and can read the picture's index from its tag. Without a
  // delegate the tap is dropped.
  if (auto d = delegate()) d->bgBtnActionCommentDetailTableViewCellDelegate(button);
}

void CommentDetailTableViewCell::spreadLinkmanBtnAction(kit::Button& button) {
  if (auto d = delegate()) d->spreadLinkmanBtnActionCommentDetailTableViewCellDelegate(button);
}

// --- Headers -------------------------------------------------------------------------------------

void CommentDetailTableViewCell::teacherHeader(const MessageDetailHomeAndSchoolDTO& detail, bool clearBackgrounds) {
  // The shared header of the teacher's details. The texts end 110 points before the right edge to
  // leave room for the expand button: on a width of 320 they span 20 to 210 and the button 260 to
  // 310.
  const double w = detailCellScreenWidth();
  auto person = sendPersonLabel();
  person->setFrame(kit::Rect(20, 0, w - 130, 30));
  person->setFont(kit::Font::system(16));
  person->setText("收件人:" + detail.recvName);
  auto time = sendTimeLabel();
  time->setFrame(kit::Rect(20, 30, w - 130, 30));
  time->setFont(kit::Font::system(14));
  time->setText("发送时间:" + shortTime(detail.sendTime));
  spreadLinkmanBtn()->setFrame(kit::Rect(w - 60, 0, 50, 60));
  if (clearBackgrounds) {
    person->setBackgroundColor(kit::Color::clear());
    time->setBackgroundColor(kit::Color::clear());
  }
  // A single blank also means that no timing is set. Only a timed message asks for the label
  // through its accessor; the other branch tests the field, so an untimed header doesn't create a
  // label just to hide it.
  const bool timed = !detail.presendTime.empty() && detail.presendTime != " ";
  if (timed) {
    auto presend = readedNumberLabel();
    presend->setFrame(kit::Rect(20, 60, w - 130, 30));
    presend->setFont(kit::Font::system(14));
    presend->setTextColor(detailCellColour("#BBBBBB"));
    presend->setText("定时时间:" + shortTime(detail.presendTime));
    // Needed on a reused cell, where an untimed fill may have hidden the label.
    presend->setHidden(false);
    if (clearBackgrounds) presend->setBackgroundColor(kit::Color::clear());
  } else if (m_readedNumber) {
    // A reused header of a timed message keeps no stale timed line.
    m_readedNumber->setText("");
    m_readedNumber->setHidden(true);
  }
}

// A null detail leaves the cell as it was, and the same goes for the other creators that return
// early on null.
void CommentDetailTableViewCell::creatCommentDetailSendPersonCellItem(const MessageDetailHomeAndSchoolDTO* detail) {
  if (detail) teacherHeader(*detail, false);
}

void CommentDetailTableViewCell::creatNotificationDetailSendPersonCellItem(
    const MessageDetailHomeAndSchoolDTO* detail) {
  if (detail) teacherHeader(*detail, true);
}

// The parent's header names the sender and shows the bare time. It creates no expand button, so
// the texts may run to 20 points before the right edge.
void CommentDetailTableViewCell::creatPCommentDetailSendPersonCellItem(const MessageDetailHomeAndSchoolDTO* detail) {
  if (!detail) return;
  const double w = detailCellScreenWidth();
  auto person = sendPersonLabel();
  person->setFrame(kit::Rect(20, 0, w - 40, 30));
  person->setFont(kit::Font::system(16));
  person->setText("发件人:" + detail->sendName);
  auto time = sendTimeLabel();
  time->setFrame(kit::Rect(20, 30, w - 40, 30));
  time->setFont(kit::Font::system(14));
  time->setText(shortTime(detail->sendTime));
}

// --- Bodies --------------------------------------------------------------------------------------

void CommentDetailTableViewCell::creatCommentDetailContentCell(const MessageDetailHomeAndSchoolDTO* detail) {
  if (!detail) return;
  // Measured at size 18, the font sendPersonLabel() is created with; this creator sets no font of
  // its own. The height never falls below 60.
  const double h = getStringheight(kit::Font::system(18), detail->msgContent).height;
  auto text = sendPersonLabel();
  text->setFrame(kit::Rect(20, 0, detailCellScreenWidth() - 40, h > 60 ? h : 60));
  text->setTextColor(kit::Color::black());
  text->setText(detail->msgContent);
}

void CommentDetailTableViewCell::creatDetailImageCell(const kit::IndexPath& indexPath,
                                                      const MessageDetailHomeAndSchoolDTO* detail) {
  if (!detail) return;
  auto image = readedImageView();
  image->setFrame(kit::Rect(detailCellScreenWidth() - 140, 10, 120, 80));
  image->setBackgroundColor(kit::Color::clear());
  image->setContentMode(kit::ContentMode::ScaleAspectFit);
  const auto& pictures = detail->msgAttachmentPicture;
  // The sign is tested before the cast, since a negative row would turn into a huge unsigned
  // index. A row without a picture starts no load.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= pictures.size()) return;
  image->setImageForAllSDK(pictures[static_cast<std::size_t>(indexPath.row)].attachmentUrl,
                           kit::Image::named(kStubImageName));
}

void CommentDetailTableViewCell::creatParentDetailImageCell(const MessageDetailHomeAndSchoolDTO* detail) {
  if (!detail) return;
  // The old tiles leave the background before new ones are built, otherwise each reload would
  // stack another grid on top. This comes before the empty check, so a detail that lost its
  // pictures also loses its tiles.
  for (auto& tile : m_gridTiles) tile->removeFromSuperview();
  m_gridTiles.clear();
  const auto& pictures = detail->msgAttachmentPicture;
  if (pictures.empty()) return;
  const double w = detailCellScreenWidth();
  // On a width of 320 the tile is 60 wide. Four tiles, three gaps and the left margin take 240 +
  // 30 + 10 = 280 of the background's 290 points, which leaves 10 on the right.
  const double t = (w - 80) / 4;
  auto background = proportionBackground();
  background->setFrame(kit::Rect(15, 0, w - 30, gridHeight(pictures.size(), t)));
  // One pointer is used both for the tile's own comparison and for the load below. With two
  // different ones the tile would take the placeholder for a loaded picture and scale it.
  const kit::ImagePtr stub = kit::Image::named(kStubImageName);
  std::weak_ptr<kit::View> weakSelf = weak_from_this();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    auto button = std::make_shared<kit::Button>(kit::Rect(gridTileFrame(i, t)));
    // The tag is the index in msgAttachmentPicture and the one thing that tells the delegate which
    // picture was tapped.
    button->setTag(static_cast<int>(i));
    button->addAction(kit::controlEvent::TouchUpInside, [this, weakSelf](kit::Control& sender) {
      if (weakSelf.lock()) bgBtnAction(static_cast<kit::Button&>(sender));
    });
    background->addSubview(button);
    auto image = std::make_shared<DetailGridTileImageView>(kit::Rect(0, 0, t, 0.75 * t), stub);
    image->setContentMode(kit::ContentMode::ScaleAspectFit);
    button->addSubview(image);
    const std::string& url = pictures[i].attachmentUrl;
    // Without an address just the picture is hidden. The button stays, so tile positions and tags
    // keep matching the picture list.
    if (url.empty()) {
      image->setHidden(true);
    } else {
      image->setImageForAllSDK(url, stub);
    }
    m_gridTiles.push_back(button);
  }
}

void CommentDetailTableViewCell::channelRow(const MessageDetailHomeAndSchoolDTO& detail) {
  const double w = detailCellScreenWidth();
  auto title = sendPersonLabel();
  title->setFrame(kit::Rect(0, 0, w, 40));
  title->setTextColor(kit::Color::black());
  title->setTextAlignment(kit::TextAlignment::Center);
  title->setText("发送方式");
  // The channel views are built anew on every fill, so the previous ones must be detached first;
  // clearing the list alone would leave them on the cell.
  for (auto& view : m_channelViews) view->removeFromSuperview();
  m_channelViews.clear();
  const double c = w / static_cast<double>(m_imageArr.size());
  for (std::size_t i = 0; i < m_imageArr.size(); ++i) {
    auto channel = std::make_shared<kit::View>(kit::Rect(static_cast<double>(i) * c, 40 + 15, c, 50));
    channel->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(channel);
    // Icon, gap and count take 20 + 5 + 35 = 60 points, and (c - 60) / 2 centres that block in the
    // column. On a width of 320, c is about 106.7 and the icon starts at about 23.3.
    auto icon = std::make_shared<kit::ImageView>(kit::Rect((c - 60) / 2, (50 - 20) / 2, 20, 20));
    icon->setImage(kit::Image::named(m_imageArr[i]));
    channel->addSubview(icon);
    const kit::Rect iconFrame = icon->frame();
    auto count = std::make_shared<kit::Label>(
        kit::Rect(iconFrame.origin.x + iconFrame.size.width + 5, iconFrame.origin.y, 35, 20));
    // Follows the order of m_imageArr: web, message, and phone for any later index.
    count->setText(i == 0 ? detail.webNum : i == 1 ? detail.smsNum : detail.phoneNum);
    channel->addSubview(count);
    m_channelViews.push_back(channel);
  }
}

void CommentDetailTableViewCell::replyRow(const MessageDetailHomeAndSchoolDTO& detail) {
  const double w = detailCellScreenWidth();
  const long r = detailCellInteger(detail.replyNum);
  const long u = detailCellInteger(detail.unReplyNum);
  const float share = replyShare(detail.replyNum, detail.unReplyNum);
  auto title = sendPersonLabel();
  title->setFrame(kit::Rect((w - 100) / 2, 0, 100, 40));
  title->setTextColor(kit::Color::black());
  title->setTextAlignment(kit::TextAlignment::Center);
  // Shows replies over all recipients: "3" and "1" give "回复(3/4)". The first number is the text as
  // received, while the total is computed from the parsed counts.
  title->setText("回复(" + detail.replyNum + "/" + std::to_string(r + u) + ")");
  readedNumberLabel()->setFrame(kit::Rect(30, 40, 80, 20));
  unReadNumberLabel()->setFrame(kit::Rect(w - 110, 40, 80, 20));
  // The background colour stands for the missing replies and the filled view on top for those
  // received. On a width of 320 the bar is 260 wide, and a share of 0.75 fills 195 of it.
  auto background = proportionBackground();
  background->setFrame(kit::Rect(30, 60, w - 60, 14));
  background->setBackgroundColor(detailCellColour("#60CDF6"));
  background->setCornerRadius(8);
  auto filled = readedImageView();
  filled->setFrame(kit::Rect(0, 0, static_cast<double>(share) * (w - 60), 14));
  filled->setCornerRadius(8);
  readedYesLabel()->setFrame(kit::Rect(30, 74, 80, 20));
  readedYesLabel()->setText("已回复(" + detail.replyNum + ")");
  readedNoLabel()->setFrame(kit::Rect(w - 110, 74, 80, 20));
  readedNoLabel()->setText("未回复(" + detail.unReplyNum + ")");
}

void CommentDetailTableViewCell::creatCommentDetailReadWriteStateCell(const kit::IndexPath& indexPath,
                                                                      const MessageDetailHomeAndSchoolDTO* detail) {
  if (!detail) return;
  // Row 0 is the row of send channels; any other row shows the replies.
  if (indexPath.row == 0) {
    channelRow(*detail);
  } else {
    replyRow(*detail);
  }
}

void CommentDetailTableViewCell::creatCommentDetailVoteDetailCell(const kit::IndexPath& indexPath,
                                                                  const MessageDetailHomeAndSchoolDTO* detail) {
  if (!detail) return;
  // A row beyond the options leaves the cell unchanged, so it keeps what an earlier fill put
  // there.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= detail->voteJson.size()) return;
  const auto& option = detail->voteJson[static_cast<std::size_t>(indexPath.row)];
  const double w = detailCellScreenWidth();
  sendPersonLabel()->setFrame(kit::Rect(20, 0, 200, 44));
  // Rows count from 0 but the options are numbered from 1, so row 0 reads "1,同意".
  sendPersonLabel()->setText(std::to_string(indexPath.row + 1) + "," + option.voteContent);
  // A tap on the option's text selects the row (it opens the option's voters): the
  // text view, which takes touches for its text, must not keep it.
  sendPersonLabel()->setUserInteractionEnabled(false);
  auto votes = sendTimeLabel();
  // Starts where the option's text ends, at 20 + 200, and stops 20 points before the right edge:
  // 80 points wide on a screen of 320.
  votes->setFrame(kit::Rect(220, 0, w - 240, 44));
  votes->setText(option.voteNum + "人");
  votes->setTextColor(detailCellColour("#2AA41B"));
  votes->setTextAlignment(kit::TextAlignment::Right);
  // Half a point high and ending at 44, the bottom of the two texts.
  line()->setFrame(kit::Rect(0, 43.5, w, 0.5));
}

void CommentDetailTableViewCell::creatNotificationDetailReadWriteStateCell(
    const kit::IndexPath& indexPath, const MessageDetailHomeAndSchoolDTO* detail) {
  // Unlike the other creators, this one goes on with a null detail: the frames and titles are
  // still set, and the two counts become empty, so a reused cell doesn't keep old numbers.
  const double w = detailCellScreenWidth();
  auto title = sendPersonLabel();
  title->setFrame(kit::Rect(0, 0, w, 40));
  title->setTextColor(kit::Color::black());
  title->setTextAlignment(kit::TextAlignment::Center);
  // The same layout serves two rows: row 0 is titled as read, any other as replied.
  title->setText(indexPath.row == 0 ? "已读" : "回复");
  readedNumberLabel()->setFrame(kit::Rect(20, 40, 80, 20));
  readedNumberLabel()->setText(detail ? detail->readNum : "");
  unReadNumberLabel()->setFrame(kit::Rect(w - 100, 40, 80, 20));
  unReadNumberLabel()->setText(detail ? detail->unReadNum : "");
  proportionBackground()->setFrame(kit::Rect(20, 60, w - 40, 30));
  // Both parts are children of the background, so x starts at 0 here and not at the background's
  // 20. The second begins exactly where the first ends.
  readedImageView()->setFrame(kit::Rect(0, 0, 0.6 * (w - 40), 30));
  unReadImageView()->setFrame(kit::Rect(0.6 * (w - 40), 0, 0.4 * (w - 40), 30));
  readedYesLabel()->setFrame(kit::Rect(20, 90, 80, 20));
  readedYesLabel()->setText("是");
  readedNoLabel()->setFrame(kit::Rect(w - 100, 90, 80, 20));
  readedNoLabel()->setText("否");
  // Ends at 120, ten points below the labels of the last line.
  line()->setFrame(kit::Rect(0, 119.5, w, 0.5));
}

}  // namespace hl
