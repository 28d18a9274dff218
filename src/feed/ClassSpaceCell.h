#pragma once
// The class-space page's post row: a row controller (a plain object, not a view)
// that owns the table cell of one post and lives in the page's row cache. The row
// shows the author, the time as sent, the words, the photos or the video, the
// praise and comment counts and, when opened, the comment panel with the comment
// field and one line per comment. The photo grid, the video tile and the comment
// lines are shared with the class-space post detail.
//
// Observes "ClassSpaceCellSwitchPraise" for its lifetime: the detail posts it with
// the praised post's id ("talkId" in the user info), and only the row of that post
// switches. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "feed/ClassSpaceRecords.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "ui/AttributedLabel.h"

namespace hl {

class ClassSpaceCell;

// The class-space notifications, all posted with no object.
inline constexpr const char* kReloadClassSpaceTableView = "ReloadClassSpaceTableView";
inline constexpr const char* kReloadClassSpaceData = "ReloadClassSpaceData";
inline constexpr const char* kClassSpaceCellSwitchPraise = "ClassSpaceCellSwitchPraise";

class ClassSpaceCellDelegate {
 public:
  virtual ~ClassSpaceCellDelegate() = default;
  virtual void didSelectPerson(const std::string& userId) = 0;
  virtual void didSelectPic(unsigned long talkIndex, unsigned long picIndex) = 0;
  virtual void didSelectVideo(unsigned long talkIndex) = 0;
  virtual void sendReply(const std::string& text, const std::string& talkId, const std::string& target,
                         ClassSpaceCell& cell) = 0;
};

// A remote image button with an index: the photo and video tiles.
class IndexedImageButton : public kit::Button {
 public:
  explicit IndexedImageButton(const kit::Rect& frame = kit::Rect());
  ~IndexedImageButton() override;
  unsigned long index = 0;
  // Loads `url` into the button's picture (nothing for "").
  void setImageUrl(const std::string& url);
  const std::string& imageUrl() const { return m_url; }

 private:
  std::string m_url;
  std::uint64_t m_loadId = 0;
};

// A long press that carries the comment it was made on.
class CustomLongPressGestureRecognizer : public kit::LongPressGestureRecognizer {
 public:
  using kit::LongPressGestureRecognizer::LongPressGestureRecognizer;
  std::string property1;  // the comment id
  std::string property2;  // the commenter's name
};

// What the row and the post detail share.
namespace classspace {

inline constexpr double kGap = 5;
inline constexpr double kGridRowHeight = 80;
inline constexpr double kCommentFontSize = 14;

// Fills `panel` with the photo grid of `urls` (its earlier tiles removed first): one
// tile filling it; two halves side by side; three or more in three columns, the
// panel ceil(n / 3) × 80 high. An empty list leaves no tile and the panel 0 high.
// A tile's tap calls `tapped` with its index.
std::vector<std::shared_ptr<IndexedImageButton>> fillPhotoGrid(kit::View& panel, const std::vector<std::string>& urls,
                                                               std::function<void(unsigned long)> tapped);
// One video tile filling `panel`; its picture is the video's own address.
std::shared_ptr<IndexedImageButton> fillVideoTile(kit::View& panel, const std::string& url, std::function<void()> tapped);
// Takes every subview out of `view` (the tiles of an earlier build).
void removeSubviews(kit::View& view);
// The post's photo addresses: `picUrl` split at ",". An empty `picUrl` is one empty
// address, so a photo post without photos shows one tile with no picture.
std::vector<std::string> photoUrls(const std::string& picUrl);

// "%@回复%@：%@" with a to-name, else "%@回复：%@".
std::string commentText(const TalkComment& comment);
// The line's text with its links: "user://<fromId>" over the from-name and, with a
// to-name, "user://<toId>" over the to-name.
kit::AttributedString commentLine(const TalkComment& comment);
// The user id of a "user://" link; nullopt for any other link.
std::optional<std::string> userOfLink(const std::string& url);

}  // namespace classspace

class ClassSpaceCell : public std::enable_shared_from_this<ClassSpaceCell>,
                       public AttributedLabelDelegate,
                       public kit::TextFieldDelegate {
 public:
  static constexpr double kAvatarSide = 40;
  static constexpr double kPanelX = 60;
  static constexpr double kContentPanelHeight = 160;  // one or two photos, the video
  static constexpr double kActionPanelHeight = 30;
  static constexpr double kCommentFieldHeight = 30;
  static constexpr double kLongPressSeconds = 0.8;

  ClassSpaceCell();
  ~ClassSpaceCell() override;

  // Shows the post; the comment panel is closed.
  void setData(const TalkInfo& talk);

  // --- Actions ------------------------------------------------------------------------------
  void headerClicked();
  void reply();   // opens or closes the comment panel
  void praise();  // switches at once, then tells the server
  void switchPraise();
  void commentAction(CustomLongPressGestureRecognizer& recognizer);

  // --- Delegates ------------------------------------------------------------------------------
  void attributedLabelDidSelectLinkWithURL(AttributedLabel& label, const std::string& url) override;
  bool textFieldShouldReturn(kit::TextField& field) override;

  std::weak_ptr<ClassSpaceCellDelegate> delegate;
  long index = 0;
  std::string talkId;
  bool isPraised = false;
  unsigned long praiseCount = 0;
  std::string repliedId = "0";
  bool commentShown = false;

  // --- The cell and its outlets ---------------------------------------------------------------
  std::shared_ptr<kit::TableViewCell> cell;
  std::shared_ptr<IndexedImageButton> headerBtn;
  std::shared_ptr<kit::Label> ownerLabel;
  std::shared_ptr<kit::Label> timeLabel;
  std::shared_ptr<AttributedLabel> contentLabel;
  std::shared_ptr<kit::View> contentPanel;
  std::shared_ptr<kit::View> actionPanel;
  std::shared_ptr<kit::View> commentPanel;
  std::shared_ptr<kit::TextField> commentField;
  std::shared_ptr<kit::Label> replyCountLabel;
  std::shared_ptr<kit::Label> praiseCountLabel;
  std::shared_ptr<kit::ImageView> praiseIcon;
  std::shared_ptr<kit::Button> praiseButton;
  std::shared_ptr<kit::Button> replyButton;
  // The tiles and comment lines of the post shown.
  std::vector<std::shared_ptr<IndexedImageButton>> tiles;
  std::vector<std::shared_ptr<AttributedLabel>> commentLines;

  // The praise icon of each state.
  static kit::ImagePtr praiseImage(bool praised);

 private:
  void setCommentPanel(const std::vector<TalkComment>& comments);
  void setRowHeight(double height);
  std::string m_createrId;
  bool m_wired = false;
};

}  // namespace hl
