#pragma once
// One class-feed post with all its replies, on a screen of its own: praise, a
// comment or a reply to a comment, deleting one's own reply, its photos in the
// pager and its video in the player. The photo pager opens it in reply mode on an
// album photo's post. It fetches the post itself and lays it out by the feed cell's
// rules inside a scrolling view, without the delete button and with a few
// differences of its own (DrelClassDynamicDetailPostView).
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "feed/ClassRoomDynamicTableViewCell.h"
#include "feed/FeedCommentBar.h"
#include "feed/FeedRecords.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ScrollView.h"

namespace kit::net {
class FileDownload;
}

namespace hl {

// The post as the detail lays it out: the feed cell's rules, with the name in 14
// points, the words in 13, the play mark "video_play.png", no header or footer
// around a single reply, and the last reply row 3 points shorter than the rows
// above it (the table's own height still counts the full 15 for every row).
class DrelClassDynamicDetailPostView : public ClassRoomDynamicTableViewCell {
 public:
  static constexpr double kNameFontSize = 14;
  static constexpr double kContentFontSize = 13;
  static constexpr const char* kPlayMark = "video_play.png";
  static constexpr double kLastRowShortening = 3;

  using ClassRoomDynamicTableViewCell::ClassRoomDynamicTableViewCell;

  // drawRectWithTalk: of the cell, then the detail's own fonts, play mark and
  // full-size photo URLs.
  void drawDetailWithTalk(const ClassTalk& talk);
  // The detail's full-size URL of a photo: the URL without its extension is cut
  // just before its first "_small" and joined with the extension again
  // (".../a_small_2.jpg" gives ".../a.jpg"); a URL without "_small" is unchanged.
  static std::string fullSizeURL(const std::string& small);

  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
};

class DrelClassDynamicDetailViewController : public BaseViewController,
                                             public ClassRoomDynamicTableViewCellDeledate,
                                             public kit::ActionSheetDelegate {
 public:
  static constexpr const char* kTitle = "详情";

  // init (reply false) and initWithReply:.
  explicit DrelClassDynamicDetailViewController(bool reply = false);
  ~DrelClassDynamicDetailViewController() override;

  void viewDidLoad() override;
  // The views: the scrolling post, its replies and the comment bar's place.
  void initUI();
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- Requests -------------------------------------------------------------------------------
  void getClassDynamic();
  void praise();
  void commentReply();
  void deleteReply();

  // --- The keyboard and the comment bar ---------------------------------------------------------
  // A touch that reaches the screen itself, outside the comment bar: the keyboard
  // closes and the bar hides.
  void touchesBegan(const kit::Touch& touch) override;
  void keyboardWasShown(const kit::Notification& notification) override;
  void keyboardWillBeHidden(const kit::Notification& notification) override;
  void hiddenKeyboardBtnAction(kit::Button& sender) override;

  // --- The post cell's delegate and the deletion sheet --------------------------------------------
  void clickDeleteDelegate(int row) override { (void)row; }
  void clickUserImageDelegate(const ClassTalk& talk) override;
  void clickName(const std::string& name, long ID) override;
  void clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) override;

  ClassTalk classTalk;
  bool isReply = false;
  std::optional<ReplyModel> selectReplyModel;
  std::shared_ptr<kit::ScrollView> bgScrollView;
  std::shared_ptr<DrelClassDynamicDetailPostView> postView;
  std::shared_ptr<FeedCommentBar> commentView;

 private:
  void layoutPost();
  void replyTapped(const std::optional<ReplyModel>& reply, int state);
  void imageTapped(const std::vector<std::string>& urls, int index, int kind);
  void pushProfile(const std::string& userId, const std::string& name);
  std::size_t replyCount() const;
  void tip(const std::string& text, long seconds);

  std::shared_ptr<kit::net::FileDownload> m_download;
  std::shared_ptr<kit::ActionSheet> m_sheet;
};

}  // namespace hl
