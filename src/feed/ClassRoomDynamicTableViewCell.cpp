/*
 * Draws one feed post as a table cell and passes the user's taps on to its owner. The subviews are
 * built once in the constructor; drawRectWithTalk then stores a post and lays the cell out from
 * top to bottom, each part placed from the frame of the one above, and leaves the total in
 * ClassCellHeight. Replies sit in a nested table for which the cell is both delegate and data
 * source. Taps leave through callbacks or the weakly held delegate, and they read the stored post,
 * showType and row, so a draw has to come first. Drawing replies and asking for a delete also need
 * the cell to be owned by a shared pointer.
 */
#include "feed/ClassRoomDynamicTableViewCell.h"

#include <cstdio>

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextMeasure.h"
#include "store/LoginUserUtil.h"
#include "ui/FontSizeUtil.h"
#include "ui/LumoImageView.h"
#include "ui/NSDateParser.h"

namespace hl {
namespace {

// The layout measures from the screen's width, not from the cell's own bounds, so the cell is
// expected to span the whole screen.
double postCellScreenWidth() { return kit::Screen::mainBounds().width(); }

kit::Color postCellNameColor() { return kit::Color::rgb255(68, 200, 243); }
kit::Color postCellHairlineColor() { return kit::Color::rgb255(239, 239, 239); }

constexpr double kPostAvatarBottom = 35;  // avatar y 5 + height 30
constexpr double kPostButtonHeight = 45;
constexpr double kPostLinkCardHeight = 62;
constexpr double kPostOnePhotoHeight = 170;
constexpr double kPostPhotoGap = 11;
constexpr double kPostVideoSide = 120;

// A number as "%f" prints it without its last seven characters: its whole part
// (after the six-decimal rounding of "%f").
std::string postCellWholeText(double value) {
  // "%f" prints six decimals and a point, seven characters in all, so cutting them leaves the
  // whole part: 5.9 prints as "5.900000" and gives "5". Rounding happens first, so 59.9999999
  // gives "60". A result too short to cut, such as that of an infinity, or too long for the buffer
  // gives "0".
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%f", value);
  if (n <= 7 || n >= static_cast<int>(sizeof buffer)) return "0";
  return std::string(buffer, static_cast<std::size_t>(n - 7));
}

// Runs the action once, when the tap ends, and ignores the recognizer's other states. The cell
// passes lambdas that capture a plain this: its own recognizers then don't keep it alive, but they
// must not outlive it.
std::shared_ptr<kit::TapGestureRecognizer> postCellTap(std::function<void()> action) {
  return std::make_shared<kit::TapGestureRecognizer>([action = std::move(action)](kit::GestureRecognizer& r) {
    if (r.state() == kit::GestureState::Ended) action();
  });
}

}  // namespace

// --- Creation ----------------------------------------------------------------------------------

ClassRoomDynamicTableViewCell::ClassRoomDynamicTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // Walks a copy of the list, because removing a view changes the parent's list of subviews.
  for (auto& view : std::vector<std::shared_ptr<kit::View>>(contentView()->subviews())) view->removeFromSuperview();
  setBackgroundColor(kit::Color::whiteColor());
  CreateCellUI();
}

// Builds the views that stay for the cell's whole life. Frames that depend on the post are left
// empty or at zero here and set in drawRectWithTalk; only the header has its final places. The
// handlers capture this, since a shared pointer to the cell can't be had while the constructor is
// still running.
void ClassRoomDynamicTableViewCell::CreateCellUI() {
  const double W = postCellScreenWidth();
  auto content = contentView();

  userHeaderImageView = std::make_shared<LumoImageView>(kit::Rect(10, 5, 30, 30));
  // Half of the 30-point side, which makes the picture a circle; clipping is what cuts the image
  // to that shape.
  userHeaderImageView->setCornerRadius(15);
  userHeaderImageView->setClipsToBounds(true);
  userHeaderImageView->setBorderWidth(1);
  userHeaderImageView->setBorderColor(kit::Color::whiteColor());
  userHeaderImageView->setContentMode(kit::ContentMode::ScaleAspectFill);
  userHeaderImageView->setUserInteractionEnabled(true);
  userHeaderImageView->addGestureRecognizer(postCellTap([this] { pushUserDetail(); }));
  content->addSubview(userHeaderImageView);

  nameLabel = std::make_shared<kit::Label>(kit::Rect(48, 7, W - 200, 14));
  nameLabel->setFont(kit::Font::system(13));
  nameLabel->setTextColor(postCellNameColor());
  nameLabel->setTextAlignment(kit::TextAlignment::Left);
  nameLabel->setUserInteractionEnabled(true);
  nameLabel->addGestureRecognizer(postCellTap([this] { pushUserDetail(); }));
  content->addSubview(nameLabel);

  linkLabel = std::make_shared<kit::Label>(kit::Rect(0, 0, 95, 13));
  linkLabel->setText("分享了一个链接");
  linkLabel->setFont(kit::Font::system(13));
  linkLabel->setTextColor(kit::Color::rgb255(200, 200, 200));
  linkLabel->setHidden(true);
  content->addSubview(linkLabel);

  publishTimeLabel = std::make_shared<kit::Label>(kit::Rect(48, 24, W - 200, 12));
  publishTimeLabel->setFont(kit::Font::system(11));
  publishTimeLabel->setTextColor(kit::Color::rgb255(182, 182, 182));
  content->addSubview(publishTimeLabel);

  // Takes its y from the name label, 7 - 2 = 5, so the label has to be created first. The 40-point
  // width ends 15 points from the right edge.
  deleteBtn = std::make_shared<kit::Button>(kit::Rect(W - 55, nameLabel->frame().y() - 2, 40, 20));
  deleteBtn->setTitle("删除");
  deleteBtn->titleLabel()->setFont(kit::Font::system(14));
  deleteBtn->setTitleColor(postCellNameColor());
  deleteBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { ClickDelete(); });
  content->addSubview(deleteBtn);

  contentLabel = std::make_shared<kit::Label>();
  contentLabel->setFont(kit::Font::system(14));
  contentLabel->setTextColor(kit::Color::black());
  content->addSubview(contentLabel);

  // Holds the link card, the photos or the video thumbnail. The view itself is reused from post to
  // post, while its children are thrown away and rebuilt on each draw.
  infoView = std::make_shared<kit::View>(kit::Rect());
  content->addSubview(infoView);

  lineView = std::make_shared<kit::View>(kit::Rect(0, 0, W, 0.5));
  lineView->setBackgroundColor(postCellHairlineColor());
  content->addSubview(lineView);
  bottomLineView = std::make_shared<kit::View>(kit::Rect(0, 0, W, 0.5));
  bottomLineView->setBackgroundColor(postCellHairlineColor());
  content->addSubview(bottomLineView);

  loveButton = std::make_shared<PraiseAndCommentsButton>();
  loveButton->setImage(kit::Image::named("classroom_plus_good_normal_image.png"));
  loveButton->setTitleColor(kit::Color::rgb255(184, 184, 184));
  loveButton->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { clickLove(); });
  content->addSubview(loveButton);

  commentButton = std::make_shared<PraiseAndCommentsButton>();
  commentButton->setImage(kit::Image::named("classroom_plus_comment_image.png"));
  commentButton->setTitleColor(kit::Color::rgb255(184, 184, 184));
  commentButton->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { clickComment(); });
  content->addSubview(commentButton);

  verticalView = std::make_shared<kit::View>(kit::Rect(0, 0, 0.5, 25));
  verticalView->setBackgroundColor(postCellHairlineColor());
  content->addSubview(verticalView);
}

// --- Drawing a post ---------------------------------------------------------------------------

void ClassRoomDynamicTableViewCell::drawRectWithTalk(const ClassTalk& talk) {
  const double W = postCellScreenWidth();
  // Stored before anything is drawn: the link card reads its title from here, layoutReplies its
  // replies, and the tap handlers the post they report.
  m_classTalk = talk;

  // 1. Header.
  userHeaderImageView->setImageForAllSDK(talk.createrUrl.value_or(""),
                                         kit::Image::named("classroom_plus_default_user_image.png"));
  nameLabel->setNumberOfLines(1);
  nameLabel->setLineBreakMode(kit::LineBreak::TruncateTail);
  nameLabel->setText(talk.createrName.value_or(""));
  // Measured in the 14-point font of calcRectWithString while the label draws in 13, so the frame
  // comes out slightly wider than the text.
  kit::Rect measured = calcRectWithString(nameLabel->text(), nameLabel->frame(), 7, true);
  // The avatar ends at x 40, so the limit is the screen width less 200. On a 320-point screen a
  // name measured at 80 keeps 80 and one of 150 is cut to 120 with an ellipsis. The link tag is
  // placed from the resulting right edge, so this must come before it.
  double nameLimit = W - (userHeaderImageView->frame().maxX() + 160);
  nameLabel->setFrame(kit::Rect(48, 7, measured.width() < nameLimit ? measured.width() : nameLimit, 14));
  // The post counts its share types from 1, while linkUrl hands them on counted from 0.
  if (talk.share_type == 1) shareType = 0;
  if (talk.share_type == 2) shareType = 1;
  // A post without a readable time shows none (the label keeps nothing of the
  // post it showed before).
  publishTimeLabel->setText(talk.createDate ? stringWith(*talk.createDate) : std::string());

  // 2. Link tag and delete button.
  if (talk.opt_type == 1) {
    showType = kShowLink;
    linkLabel->setFrame(kit::Rect(nameLabel->frame().maxX() + 6, nameLabel->frame().y() + 1, 95, 13));
    linkLabel->setHidden(false);
  } else {
    linkLabel->setHidden(true);
  }
  // Only the author of the post sees the delete button.
  deleteBtn->setHidden(talk.createrID != static_cast<long>(LoginUserUtil::loginUserId()));

  // 3. Words.
  bool hasText = talk.content && !talk.content->empty();
  if (hasText) {
    contentLabel->setNumberOfLines(0);
    contentLabel->setLineBreakMode(kit::LineBreak::CharWrap);
    // Measured with the same font, width and character wrapping as the label uses; if one of them
    // changes alone, the words no longer fit the frame. The y of 50 is the avatar's bottom, 35,
    // plus a gap of 15, the same sum the cell height uses.
    kit::Rect textRect = calcRectWithString(*talk.content, kit::Rect(10, 50, W - 20, 0), 50, false);
    contentLabel->setFrame(kit::Rect(10, 50, W - 20, textRect.height()));
    contentLabel->setText(*talk.content);
  } else {
    contentLabel->setText("");
    // Borrows the avatar's frame so that the next block can be placed from this label as usual:
    // its bottom is 35, and with the gap of 15 the block starts at y 50, where the words would
    // have been.
    contentLabel->setFrame(userHeaderImageView->frame());
  }

  // 4. Media block.
  for (auto& view : std::vector<std::shared_ptr<kit::View>>(infoView->subviews())) view->removeFromSuperview();
  // The card's tap sits on infoView itself, so removing the children doesn't remove it. Left in
  // place, it would open the link from a later photo post and pile up with each new card.
  if (m_cardTap) {
    infoView->removeGestureRecognizer(m_cardTap.get());
    m_cardTap.reset();
  }
  kit::Point blockOrigin{contentLabel->frame().x(), contentLabel->frame().maxY() + 15};
  // Only the origin is final here; the size is still that of the post drawn before.
  // createImageViewWithArray reads this origin back and sets the new size.
  infoView->setFrame(kit::Rect(blockOrigin.x, blockOrigin.y, infoView->frame().width(), infoView->frame().height()));
  std::vector<std::string> photos = photoURLs(talk);
  bool blockUnderText = false;  // the hairline follows the words, as for a words-only post
  // A shared link wins over url_type, so a link post shows its card whatever media type it
  // carries.
  if (talk.opt_type == 1) {
    imagesArray = {talk.share_pic.value_or("")};
    createImageViewWithArray(imagesArray, kShowLink);
  } else if (talk.url_type == 0) {
    if (photos.empty()) {
      // No picUrl at all: no block, and nothing of the post shown before is kept.
      infoView->setFrame(kit::Rect());
      blockUnderText = true;
    } else {
      imagesArray = photos;
      // Kept in the same order as the thumbnails, because a tapped photo passes its index straight
      // into this list.
      bigImagesArray = getBigImageArrayWithSmallArray(photos);
      createImageViewWithArray(photos, kShowPhotos);
    }
  } else if (talk.url_type == 1) {
    videoUrl = talk.videoUrl.value_or("");
    if (!photos.empty()) imagesArray = photos;
    createImageViewWithArray(photos, kShowVideo);
  } else {
    infoView->setFrame(kit::Rect());
  }

  // 5. Hairline.
  bool wordsOnly = (talk.url_type == -1 && talk.opt_type != 1) || blockUnderText;
  // With words 34 high the label ends at 50 + 34 = 84 and a video block runs from 99 to 219. The
  // hairline then lies at 234 and the buttons start at 234.5.
  double above = wordsOnly ? contentLabel->frame().maxY() : infoView->frame().maxY();
  lineView->setFrame(kit::Rect(0, above + 15, W, 0.5));

  // 6. Buttons.
  loveButton->setFrame(kit::Rect(0, lineView->frame().maxY(), W / 2, kPostButtonHeight));
  loveButton->setImage(kit::Image::named(talk.isPraise != 0 ? "classroom_plus_good_image.png"
                                                            : "classroom_plus_good_normal_image.png"));
  // A count below 1 shows the bare word, without "(0)"; three likes show "赞(3)". The comment
  // button follows the same rule.
  loveButton->setTitle(talk.praiseNum < 1 ? std::string("赞") : "赞(" + std::to_string(talk.praiseNum) + ")");
  kit::Rect love = loveButton->frame();
  commentButton->setFrame(kit::Rect(W / 2, love.y(), love.width(), love.height()));
  commentButton->setTitle(talk.replyNum < 1 ? std::string("评论") : "评论(" + std::to_string(talk.replyNum) + ")");
  verticalView->setFrame(kit::Rect(W / 2, lineView->frame().maxY() + 10, 0.5, 25));
  bottomLineView->setFrame(kit::Rect(0, love.maxY(), W, 0.5));

  // 7. Replies.
  layoutReplies(bottomLineView->frame().y() + 0.5);

  // 8. Own height.
  double R = replyTable ? replyTable->frame().height() : 0;
  double P = kPostButtonHeight;
  // An empty frame is the sign that there is no media block, which is why the steps above reset
  // infoView to a zero rectangle. Words 34 high with a 120-point video and no replies give 35 + 15
  // + 34 + 15 + 120 + 15 + 45 = 279. Without words, their height and one gap drop out. R is the
  // height of the reply table, so layoutReplies has to run before this sum.
  if (infoView->frame() == kit::Rect())
    ClassCellHeight = kPostAvatarBottom + 15 + contentLabel->frame().height() + 15 + P + R;
  else if (hasText)
    ClassCellHeight =
        kPostAvatarBottom + 15 + contentLabel->frame().height() + 15 + infoView->frame().height() + 15 + P + R;
  else
    ClassCellHeight = kPostAvatarBottom + 15 + infoView->frame().height() + 15 + P + R;
}

// Fills infoView for one kind of media, keeping its origin and setting its size. The caller must
// already have moved the view and cleared its old children, because this only adds. It also sets
// showType, by which magnifyImage later decides what to open.
void ClassRoomDynamicTableViewCell::createImageViewWithArray(const std::vector<std::string>& urls, int type) {
  const double W = postCellScreenWidth();
  kit::Point origin = infoView->frame().origin;
  switch (type) {
    case kShowLink: {
      showType = kShowLink;
      // The words' label has x 10 with or without text, so the card gets equal margins of 10 on
      // both sides.
      double width = W - 2 * contentLabel->frame().x();
      infoView->setFrame(kit::Rect(origin.x, origin.y, width, kPostLinkCardHeight));
      infoView->setBackgroundColor(kit::Color::rgb255(242, 242, 242));
      auto picture = std::make_shared<LumoImageView>(kit::Rect(6, 6, 50, 50));
      infoView->addSubview(picture);
      picture->setImageForAllSDK(urls.empty() ? std::string() : urls.front(),
                                 kit::Image::named("classroom_plus_default_image.png"));
      auto title = std::make_shared<kit::Label>();
      title->setNumberOfLines(2);
      title->setFont(kit::Font::system(14));
      title->setLineBreakMode(kit::LineBreak::CharWrap);
      std::string text = m_classTalk ? m_classTalk->share_title.value_or("") : std::string();
      title->setText(text);
      // The text starts at 66, the picture's 6 + 50 plus a gap of 10, and has the rest of the
      // card's width. The height is measured without a line limit, while the label itself shows at
      // most two lines.
      double height = calcRectWithString(text, kit::Rect(66, 11, width - 66, 0), 11, false).height();
      title->setFrame(kit::Rect(66, 11, width - 66, height));
      infoView->addSubview(title);
      // Kept in a member so that the next draw can take it off infoView again.
      m_cardTap = postCellTap([this] { linkUrl(); });
      infoView->addGestureRecognizer(m_cardTap);
      break;
    }
    case kShowPhotos: {
      showType = kShowPhotos;
      infoView->setBackgroundColor(kit::Color::whiteColor());
      if (urls.empty()) break;
      // The helper captures by reference because it is used only within this call. The tap inside
      // it runs much later, so it copies the index and leaves the URL list alone.
      auto addPhoto = [&](int index, const kit::Rect& frame) {
        auto photo = std::make_shared<LumoImageView>(frame);
        photo->setTag(index);
        photo->setUserInteractionEnabled(true);
        photo->addGestureRecognizer(postCellTap([this, index] { magnifyImage(index); }));
        infoView->addSubview(photo);
        photo->setImageForAllSDK(urls[static_cast<std::size_t>(index)], nullptr);
        return photo;
      };
      if (urls.size() == 1) {
        infoView->setFrame(kit::Rect(origin.x, origin.y, W - 30, kPostOnePhotoHeight));
        // The one photo keeps its shape inside its box (a portrait photo is not stretched).
        addPhoto(0, kit::Rect(0, 0, W - 30, kPostOnePhotoHeight))->setContentMode(kit::ContentMode::ScaleAspectFit);
        break;
      }
      // Three squares and two gaps of 11 fill the block's width of W - 30, hence 30 + 22 = 52. On
      // a 320-point screen a side is 89.33, and 3 * 89.33 + 22 = 290.
      double side = (W - 52) / 3;
      for (std::size_t i = 0; i < urls.size(); ++i) {
        double column = static_cast<double>(i % 3), line = static_cast<double>(i / 3);
        addPhoto(static_cast<int>(i),
                 kit::Rect(column * (side + kPostPhotoGap), line * (side + kPostPhotoGap), side, side));
      }
      // One row for up to three photos, two for four to six, three from seven on: 89.33, 189.67
      // and 290 points at a width of 320.
      double height = urls.size() <= 3 ? side : urls.size() <= 6 ? 2 * side + kPostPhotoGap
                                                                  : 3 * side + 2 * kPostPhotoGap;
      infoView->setFrame(kit::Rect(origin.x, origin.y, W - 30, height));
      break;
    }
    case kShowVideo: {
      showType = kShowVideo;
      infoView->setBackgroundColor(kit::Color::whiteColor());
      // Sized before the list of pictures is checked, so the hairline and buttons below land in
      // the same place with or without a thumbnail.
      infoView->setFrame(kit::Rect(origin.x, origin.y, kPostVideoSide, kPostVideoSide));
      if (urls.empty()) break;
      auto thumbnail = std::make_shared<LumoImageView>(kit::Rect(0, 0, kPostVideoSide, kPostVideoSide));
      thumbnail->setTag(0);
      thumbnail->setUserInteractionEnabled(true);
      // The index means nothing for a video; magnifyImage sends videoUrl, not the thumbnail's
      // address.
      thumbnail->addGestureRecognizer(postCellTap([this] { magnifyImage(0); }));
      infoView->addSubview(thumbnail);
      thumbnail->setImageForAllSDK(urls.front(), nullptr);
      // Centred on the thumbnail: (120 - 30) / 2 = 45. It is a child of the thumbnail, which
      // carries the tap.
      auto play = std::make_shared<kit::ImageView>(kit::Rect(45, 45, 30, 30));
      play->setImage(kit::Image::named("classroom_plus_play_image.png"));
      play->setCornerRadius(15);
      play->setClipsToBounds(true);
      play->setBorderWidth(0.5);
      play->setBorderColor(kit::Color::whiteColor());
      thumbnail->addSubview(play);
      break;
    }
    default:
      break;
  }
}

// Replaces the reply table with one for the stored post, with its top edge at the given y. A post
// without replies ends with no table, no row data and no heights, which drawRectWithTalk counts as
// a height of 0.
void ClassRoomDynamicTableViewCell::layoutReplies(double top) {
  const double W = postCellScreenWidth();
  if (replyTable) {
    replyTable->removeFromSuperview();
    replyTable.reset();
  }
  m_replyCellHeight.clear();
  if (!m_classTalk || !m_classTalk->replyArray || m_classTalk->replyArray->empty()) {
    m_replyData.reset();
    return;
  }
  m_replyData = m_classTalk->replyArray;
  double height = 0;
  // One height for each reply, in row order, so heightForRowAtIndexPath can look them up by row
  // while the sum sizes the table.
  for (const auto& entry : *m_replyData) {
    double rowHeight = ReplyTableViewCell::rowHeight(ReplyModel::initWithData(entry));
    m_replyCellHeight.push_back(rowHeight);
    height += rowHeight;
  }
  // With two or more replies the header and footer take 10 points each. This 20 has to match
  // heightForHeaderInSection and heightForFooterInSection, or the last row is cut off or followed
  // by a gap.
  height += m_replyData->size() == 1 ? 0 : 20;
  replyTable = std::make_shared<kit::TableView>(kit::Rect(0, top, W, height), kit::TableViewStyle::Plain);
  replyTable->setShowsVerticalScrollIndicator(false);
  replyTable->setShowsHorizontalScrollIndicator(false);
  // The table is as tall as its rows, so there is nothing to scroll, and drags are left to the
  // list around it.
  replyTable->setScrollEnabled(false);
  replyTable->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  // Rows and heights are filled in above, before the table gets a data source it may question at
  // once.
  auto self = kit::shared_from(this);
  replyTable->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  replyTable->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  contentView()->addSubview(replyTable);
}

// Measures text in one of two ways, always in the 14-point font. For a name it finds the width on
// a single line and keeps the given height; otherwise it keeps the given width and finds the
// height of the wrapped text. originY replaces the rectangle's own y.
kit::Rect ClassRoomDynamicTableViewCell::calcRectWithString(const std::string& text, const kit::Rect& rect,
                                                            double originY, bool isName) {
  kit::Font font = kit::Font::system(14);
  if (isName) {
    kit::Size size = kit::measureTextExact(text, font, kit::kUnboundedWidth);
    return kit::Rect(rect.x(), originY, size.width, rect.height());
  }
  kit::Size size = kit::measureTextExact(text, font, rect.width(), kit::LineBreak::CharWrap);
  return kit::Rect(rect.x(), originY, rect.width(), size.height);
}

std::optional<kit::Date> ClassRoomDynamicTableViewCell::dateFromString(const std::string& time) {
  return Parser::dateWithString(time);
}

// Turns a post's time into words relative to now; a time that can't be parsed gives an empty
// string. Parts of a unit are dropped, so 90 seconds read "1分钟前" and 10.9 days "10天前". From 11
// days on the month and day are shown.
std::string ClassRoomDynamicTableViewCell::stringWith(const std::string& time, kit::Date now) {
  auto date = dateFromString(time);
  if (!date) return {};
  double seconds = now.sinceEpoch - date->sinceEpoch;
  double hours = seconds / 3600, days = seconds / 86400;
  if (hours < 1) {
    double minutes = seconds / 60;
    // A time in the future gives a negative number of minutes and so also ends up here.
    if (minutes <= 1) return "刚刚";
    return postCellWholeText(minutes) + "分钟前";
  }
  if (days < 1) return postCellWholeText(hours) + "小时前";
  if (days < 11) return postCellWholeText(days) + "天前";
  return kit::DateFormatter("MM-dd").format(*date);
}

// Makes the full-size address from each thumbnail address by cutting out "_small": "a_small.jpg"
// becomes "a.jpg". An address without it passes unchanged, so both lists keep the same length and
// order.
std::vector<std::string> ClassRoomDynamicTableViewCell::getBigImageArrayWithSmallArray(
    const std::vector<std::string>& small) {
  std::vector<std::string> big;
  big.reserve(small.size());
  for (std::string url : small) {
    // Searches on from the place of the cut, where the rest of the text has moved up, so two marks
    // in a row are both removed. The 6 is the length of "_small".
    for (std::size_t at = url.find("_small"); at != std::string::npos; at = url.find("_small", at)) url.erase(at, 6);
    big.push_back(std::move(url));
  }
  return big;
}

// Splits picUrl at its commas and keeps empty pieces: "a,b" gives two entries, and "a," gives "a"
// and an empty one. The list is empty only when the post has no picUrl, which drawRectWithTalk
// takes as a post without photos.
std::vector<std::string> ClassRoomDynamicTableViewCell::photoURLs(const ClassTalk& talk) {
  std::vector<std::string> urls;
  if (!talk.picUrl) return urls;
  const std::string& text = *talk.picUrl;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string::npos ? text.size() : comma;
    urls.push_back(text.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return urls;
}

// Measures the reply's text afresh at the screen width less 20 and adds 15 points of padding,
// without using the heights stored by layoutReplies. An index outside the replies gives just the
// padding.
double ClassRoomDynamicTableViewCell::heightForRow(int index) const {
  if (!m_replyData || index < 0 || static_cast<std::size_t>(index) >= m_replyData->size()) return 15;
  ReplyModel reply = ReplyModel::initWithData((*m_replyData)[static_cast<std::size_t>(index)]);
  std::string text = ReplyTableViewCell::replyText(reply);
  return calcRectWithString(text, kit::Rect(10, 0, postCellScreenWidth() - 20, 0), 0, false).height() + 15;
}

// --- Reply table ------------------------------------------------------------------------------------

int ClassRoomDynamicTableViewCell::numberOfRowsInSection(kit::TableView&, int) {
  return m_replyData ? static_cast<int>(m_replyData->size()) : 0;
}

std::shared_ptr<kit::TableViewCell> ClassRoomDynamicTableViewCell::cellForRowAtIndexPath(kit::TableView& table,
                                                                                        const kit::IndexPath& ip) {
  // The cast gives null both when no cell is waiting for reuse and when the waiting one is of
  // another type; either way a new one is made.
  auto cell = std::dynamic_pointer_cast<ReplyTableViewCell>(table.dequeueReusableCell("replyCell"));
  if (!cell) cell = std::make_shared<ReplyTableViewCell>("replyCell");
  // Set on reused cells too, so that a tapped name comes back to this cell's ClickName.
  cell->setDelegate(std::static_pointer_cast<ReplyCellDeledate>(kit::shared_from(this)));
  if (m_replyData && ip.row >= 0 && static_cast<std::size_t>(ip.row) < m_replyData->size())
    cell->drawUIWithData(ReplyModel::initWithData((*m_replyData)[static_cast<std::size_t>(ip.row)]));
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  return cell;
}

double ClassRoomDynamicTableViewCell::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& ip) {
  if (ip.row < 0 || static_cast<std::size_t>(ip.row) >= m_replyCellHeight.size()) return 0;
  return m_replyCellHeight[static_cast<std::size_t>(ip.row)];
}

// A single reply gets practically no margin, two or more get 10 points. layoutReplies counts on
// these values, so the two change together.
double ClassRoomDynamicTableViewCell::heightForHeaderInSection(kit::TableView&, int) {
  return m_replyData && m_replyData->size() == 1 ? 0.01 : 10;
}

double ClassRoomDynamicTableViewCell::heightForFooterInSection(kit::TableView&, int) {
  return m_replyData && m_replyData->size() == 1 ? 0.01 : 10;
}

std::shared_ptr<kit::View> ClassRoomDynamicTableViewCell::sectionSpacer() const {
  double height = m_replyData && m_replyData->size() == 1 ? 0 : 10;
  auto view = std::make_shared<kit::View>(kit::Rect(0, 0, postCellScreenWidth(), height));
  view->setBackgroundColor(kit::Color::whiteColor());
  return view;
}

std::shared_ptr<kit::View> ClassRoomDynamicTableViewCell::viewForHeaderInSection(kit::TableView&, int) {
  return sectionSpacer();
}

std::shared_ptr<kit::View> ClassRoomDynamicTableViewCell::viewForFooterInSection(kit::TableView&, int) {
  return sectionSpacer();
}

// Reports a tapped reply together with a flag, 1 if the logged-in user wrote it and 0 if not. A
// row outside the current replies is ignored.
void ClassRoomDynamicTableViewCell::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& ip) {
  if (!m_replyData || ip.row < 0 || static_cast<std::size_t>(ip.row) >= m_replyData->size()) return;
  ReplyModel reply = ReplyModel::initWithData((*m_replyData)[static_cast<std::size_t>(ip.row)]);
  longPressState = static_cast<std::int64_t>(reply.fromID) == LoginUserUtil::loginUserId() ? 1 : 0;
  if (replyClick) replyClick(row, reply, longPressState);
}

void ClassRoomDynamicTableViewCell::ClickName(const std::string& name, long ID) {
  // The delegate is held weakly, so it is locked for the call, and the tap is dropped if the owner
  // has gone.
  if (auto d = delegate.lock()) d->clickName(name, ID);
}

// --- Actions --------------------------------------------------------------------------------------------

void ClassRoomDynamicTableViewCell::pushUserDetail() {
  auto d = delegate.lock();
  if (d && m_classTalk) d->clickUserImageDelegate(*m_classTalk);
}

void ClassRoomDynamicTableViewCell::clickLove() {
  // Passes the state from before the tap: true means the post was already liked. Neither the
  // stored post nor the button changes here; the new look comes with the next draw.
  if (loveClick && m_classTalk) loveClick(row, m_classTalk->isPraise != 0);
}

void ClassRoomDynamicTableViewCell::clickComment() {
  // Clears the flag that a tap on one's own reply may have left at 1. The empty reply says that
  // the comment is meant for the post itself.
  longPressState = 0;
  if (replyClick) replyClick(row, std::nullopt, 0);
}

// Photos open as the full-size list at the tapped index, a video as a list holding its one
// address. Link posts do nothing here, as their card has its own tap.
void ClassRoomDynamicTableViewCell::magnifyImage(int index) {
  if (!imageClick) return;
  if (showType == kShowPhotos) imageClick(bigImagesArray, index, kShowPhotos);
  else if (showType == kShowVideo) imageClick({videoUrl}, 0, kShowVideo);
}

void ClassRoomDynamicTableViewCell::linkUrl() {
  if (linkClick && m_classTalk) linkClick(*m_classTalk, shareType);
}

// Only asks; the answer arrives in clickedButtonAtIndex, for which the cell is the alert's
// delegate. The member keeps the alert until then.
void ClassRoomDynamicTableViewCell::ClickDelete() {
  m_deleteAlert = std::make_shared<kit::AlertView>("温馨提示", "你确定删除吗",
                                                   std::static_pointer_cast<kit::AlertViewDelegate>(kit::shared_from(this)),
                                                   "返回", std::vector<std::string>{"确定"});
  m_deleteAlert->show();
}

void ClassRoomDynamicTableViewCell::clickedButtonAtIndex(kit::AlertView&, int buttonIndex) {
  // This may drop the last reference to the alert, so its parameter stays unnamed and must not be
  // used below this point.
  m_deleteAlert.reset();
  // Index 1 is "确定"; any other answer leaves the post alone. The cell deletes nothing itself, it
  // only tells the delegate which row was confirmed.
  if (buttonIndex != 1) return;
  if (auto d = delegate.lock()) d->clickDeleteDelegate(row);
}

}  // namespace hl
