#pragma once
// The one row of every home-school message detail: a teacher's or a parent's header,
// the message text, a teacher's picture, a parent's picture grid, the send-channel
// and reply counters, and the options of a vote. A detail screen takes a cell by the
// reuse identifier of the row kind and calls one creator, which lays the row out.
// The cell keeps no state of the message; parts are made on first use. A creator
// that adds views on each fill (channel views, grid tiles) removes the ones of the
// previous fill first, so a reused or reloaded row shows one set. Main thread.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextView.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"
#include "ui/LumoImageView.h"

namespace hl {

// Both optional: a tapped picture of the parent grid (its tag is the picture's index)
// and the expand button of the recipients line.
class CommentDetailTableViewCellDelegate {
 public:
  virtual ~CommentDetailTableViewCellDelegate() = default;
  virtual void bgBtnActionCommentDetailTableViewCellDelegate(kit::Button& button) { (void)button; }
  virtual void spreadLinkmanBtnActionCommentDetailTableViewCellDelegate(kit::Button& button) { (void)button; }
};

class CommentDetailTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kWebImageName = "home_and_school_detail_webclick_iage";
  static constexpr const char* kMessageImageName = "home_and_school_detail_messageclick_iage";
  static constexpr const char* kPhoneImageName = "home_and_school_detail_phoneClick_iage";
  static constexpr const char* kStubImageName = "app_stub_image";
  static constexpr double kGridTileRedrawHeight = 120;

  CommentDetailTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);

  std::shared_ptr<CommentDetailTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<CommentDetailTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- Headers ---------------------------------------------------------------------------------
  void creatCommentDetailSendPersonCellItem(const MessageDetailHomeAndSchoolDTO* detail);
  void creatNotificationDetailSendPersonCellItem(const MessageDetailHomeAndSchoolDTO* detail);
  void creatPCommentDetailSendPersonCellItem(const MessageDetailHomeAndSchoolDTO* detail);

  // --- Bodies ----------------------------------------------------------------------------------
  void creatCommentDetailContentCell(const MessageDetailHomeAndSchoolDTO* detail);
  void creatDetailImageCell(const kit::IndexPath& indexPath, const MessageDetailHomeAndSchoolDTO* detail);
  void creatParentDetailImageCell(const MessageDetailHomeAndSchoolDTO* detail);
  // Row 0: the send-channel row; any other row: the reply counters.
  void creatCommentDetailReadWriteStateCell(const kit::IndexPath& indexPath,
                                            const MessageDetailHomeAndSchoolDTO* detail);
  void creatCommentDetailVoteDetailCell(const kit::IndexPath& indexPath, const MessageDetailHomeAndSchoolDTO* detail);
  // A read counters row with a fixed 60/40 bar; no screen uses it.
  void creatNotificationDetailReadWriteStateCell(const kit::IndexPath& indexPath,
                                                 const MessageDetailHomeAndSchoolDTO* detail);

  // The size of `text` in `font`, word-wrapped in the screen width less 70.
  static kit::Size getStringheight(const kit::Font& font, const std::string& text);
  // The first 16 characters of a time text (date, hour, minute), or the whole text.
  static std::string shortTime(const std::string& time);
  // The reply share r / (r + u) of two count texts; 0.5 when both are 0.
  static float replyShare(const std::string& replyNum, const std::string& unReplyNum);
  // The frame of grid tile `index` with tile width `tile` (the height is 0.75 of it).
  static kit::Rect gridTileFrame(std::size_t index, double tile);
  // The height of the grid's background for `count` pictures: two rows at least,
  // and every row the pictures need, so each tile lies inside it.
  static double gridHeight(std::size_t count, double tile);

  void bgBtnAction(kit::Button& button);
  void spreadLinkmanBtnAction(kit::Button& button);

  // --- Parts (made on first use) -------------------------------------------------------------
  std::shared_ptr<kit::TextView> sendPersonLabel();
  std::shared_ptr<kit::Label> sendTimeLabel();
  std::shared_ptr<kit::Label> readedNumberLabel();
  std::shared_ptr<kit::Label> unReadNumberLabel();
  std::shared_ptr<kit::Label> readedYesLabel();
  std::shared_ptr<kit::Label> readedNoLabel();
  std::shared_ptr<LumoImageView> readedImageView();
  std::shared_ptr<kit::ImageView> unReadImageView();
  std::shared_ptr<kit::View> proportionBackground();
  std::shared_ptr<kit::ImageView> line();
  std::shared_ptr<kit::ImageView> leftLine();
  std::shared_ptr<kit::ImageView> rightLine();
  std::shared_ptr<kit::ImageView> webImage();
  std::shared_ptr<kit::ImageView> phoneImage();
  std::shared_ptr<kit::ImageView> messageImage();
  std::shared_ptr<kit::Button> spreadLinkmanBtn();
  const std::array<std::string, 3>& imageArr() const { return m_imageArr; }

  // What the last fills added: the channel views and the grid tiles.
  const std::vector<std::shared_ptr<kit::View>>& channelViews() const { return m_channelViews; }
  const std::vector<std::shared_ptr<kit::Button>>& gridTiles() const { return m_gridTiles; }

 private:
  void teacherHeader(const MessageDetailHomeAndSchoolDTO& detail, bool clearBackgrounds);
  void channelRow(const MessageDetailHomeAndSchoolDTO& detail);
  void replyRow(const MessageDetailHomeAndSchoolDTO& detail);
  std::shared_ptr<kit::Label> makeLabel(double size, const char* hex, kit::TextAlignment alignment);
  std::shared_ptr<kit::ImageView> makeLine();
  std::shared_ptr<kit::ImageView> makeIcon(const char* name);

  std::weak_ptr<CommentDetailTableViewCellDelegate> m_delegate;
  std::array<std::string, 3> m_imageArr;
  std::shared_ptr<kit::TextView> m_sendPerson;
  std::shared_ptr<kit::Label> m_sendTime, m_readedNumber, m_unReadNumber, m_readedYes, m_readedNo;
  std::shared_ptr<LumoImageView> m_readedImage;
  std::shared_ptr<kit::ImageView> m_unReadImage, m_line, m_leftLine, m_rightLine, m_web, m_phone, m_message;
  std::shared_ptr<kit::View> m_proportion;
  std::shared_ptr<kit::Button> m_spread;
  std::vector<std::shared_ptr<kit::View>> m_channelViews;
  std::vector<std::shared_ptr<kit::Button>> m_gridTiles;
};

}  // namespace hl
