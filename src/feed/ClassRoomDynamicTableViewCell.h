#pragma once
// The cell of one class-feed post (a ClassTalk): the author's round avatar, name
// and relative time, a delete button on the user's own posts, the words, one
// media block (a photo grid, a video thumbnail or a shared-link card), the praise
// and comment buttons, and the post's replies in a non-scrolling table inside the
// cell. The owner sets row, delegate and the four blocks, then calls
// drawRectWithTalk: each time the cell is shown; the cell lays every element out
// from the record, measures its own height into ClassCellHeight and reports taps.
// It sends no request and changes no record.
//
// W below is the width of the main screen. Made and reused by the feed's table;
// the delegate is weak. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "feed/FeedRecords.h"
#include "feed/PraiseAndCommentsButton.h"
#include "feed/ReplyTableViewCell.h"
#include "kit/foundation/Date.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

namespace kit {
class GestureRecognizer;
}

namespace hl {

class LumoImageView;

class ClassRoomDynamicTableViewCellDeledate {
 public:
  virtual ~ClassRoomDynamicTableViewCellDeledate() = default;
  // Declared for the owner; the cell never sends it.
  virtual void clickCommentDelegate(const ClassTalk& talk) { (void)talk; }
  virtual void clickDeleteDelegate(int row) = 0;
  virtual void clickUserImageDelegate(const ClassTalk& talk) = 0;
  // clickName:andID: — a name tapped inside a reply.
  virtual void clickName(const std::string& name, long ID) = 0;
};

class ClassRoomDynamicTableViewCell : public kit::TableViewCell,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate,
                                      public kit::AlertViewDelegate,
                                      public ReplyCellDeledate {
 public:
  // Kinds of media block (showType).
  static constexpr int kShowPhotos = 0;
  static constexpr int kShowVideo = 1;
  static constexpr int kShowLink = 2;

  using LoveClick = std::function<void(int row, bool praised)>;
  // The reply tapped (none for the comment button) and 1 when it is the user's own.
  using ReplyClick = std::function<void(int row, const std::optional<ReplyModel>& reply, int state)>;
  using ImageClick = std::function<void(const std::vector<std::string>& urls, int index, int showType)>;
  using LinkClick = std::function<void(const ClassTalk& talk, int shareType)>;

  // --- Creation ----------------------------------------------------------------------------
  // initWithStyle:reuseIdentifier: — white, with the fixed elements of CreateCellUI.
  explicit ClassRoomDynamicTableViewCell(std::string reuseIdentifier = {});
  void CreateCellUI();

  // --- Drawing a post ---------------------------------------------------------------------------
  void drawRectWithTalk(const ClassTalk& talk);
  // Fills the info view with the media block of `type` (0 photos, 1 video, 2 link).
  void createImageViewWithArray(const std::vector<std::string>& urls, int type);
  // A text's rectangle in the 14-point font: one unbounded line for a name
  // (rect x, originY, measured width, rect height), else wrapped at the rect's
  // width (rect x, originY, rect width, measured height); unrounded.
  static kit::Rect calcRectWithString(const std::string& text, const kit::Rect& rect, double originY, bool isName);
  // The relative time of a "yyyy-MM-dd HH:mm:ss" text, in the device's time zone:
  // "刚刚", "%@分钟前", "%@小时前", "%@天前" up to 10 days, else "MM-dd"; "" for a
  // text that does not parse.
  static std::string stringWith(const std::string& time, kit::Date now = kit::Date::now());
  static std::optional<kit::Date> dateFromString(const std::string& time);
  // Every "_small" removed from each URL.
  static std::vector<std::string> getBigImageArrayWithSmallArray(const std::vector<std::string>& small);
  // The photo (or thumbnail) URLs of a post: its picUrl split at ",", every part
  // kept (an empty part is a tile without a picture); none without a picUrl.
  static std::vector<std::string> photoURLs(const ClassTalk& talk);
  // Height of reply `index` in the 14-point font at W − 20, plus 15 (unused by the
  // rows, which use the 15-point rule).
  double heightForRow(int index) const;

  // --- Reply table ---------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void ClickName(const std::string& name, long ID) override;

  // --- The delete alert ------------------------------------------------------------------------------
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;

  // --- Elements, in the order they are declared --------------------------------------------------------
  std::shared_ptr<LumoImageView> userHeaderImageView;
  std::shared_ptr<kit::Label> nameLabel;
  std::shared_ptr<kit::Label> linkLabel;
  std::shared_ptr<kit::Button> deleteBtn;
  std::shared_ptr<kit::Label> publishTimeLabel;
  std::shared_ptr<kit::Label> contentLabel;
  std::shared_ptr<kit::View> infoView;
  std::shared_ptr<kit::View> lineView;
  std::shared_ptr<PraiseAndCommentsButton> loveButton;
  std::shared_ptr<PraiseAndCommentsButton> commentButton;
  std::shared_ptr<kit::View> verticalView;
  std::shared_ptr<kit::TableView> replyTable;  // null while the post has no replies
  std::shared_ptr<kit::View> bottomLineView;

  // --- State the owner sets or reads ------------------------------------------------------------------
  int row = 0;
  std::string videoUrl;
  int showType = 0;
  LoveClick loveClick;
  ReplyClick replyClick;
  ImageClick imageClick;
  LinkClick linkClick;
  std::weak_ptr<ClassRoomDynamicTableViewCellDeledate> delegate;
  double ClassCellHeight = 0;
  int longPressState = 0;  // 1 when the last reply tap was on the user's own reply
  std::vector<std::string> imagesArray;
  std::vector<std::string> bigImagesArray;
  int shareType = 0;  // 0 topic, 1 activity

  const std::optional<ClassTalk>& classTalk() const { return m_classTalk; }

 private:
  // --- Actions ------------------------------------------------------------------------------------------
  void pushUserDetail();
  void clickLove();
  void clickComment();
  void magnifyImage(int index);
  void linkUrl();
  void ClickDelete();

  void layoutReplies(double top);
  std::shared_ptr<kit::View> sectionSpacer() const;

  std::optional<ClassTalk> m_classTalk;
  std::optional<kit::Json> m_replyData;   // the post's replyArray; none without replies
  std::vector<double> m_replyCellHeight;  // one row height per reply
  std::shared_ptr<kit::GestureRecognizer> m_cardTap;  // on the info view while it is a link card
  std::shared_ptr<kit::AlertView> m_deleteAlert;
};

}  // namespace hl
