#pragma once
// What the teacher's message details share: one "getMessageDetailNew" (or, for the
// office detail, "getOfficeMessageDetail") per screen, on its first appearance; a
// grouped table of detail rows whose sections each detail lists; taps to the
// delivery list, the reply list, the vote voters and the picture viewer; the copy
// menu of the text row; the recipients panel behind the header's expand button.
// The voice row is one cell for the screen's life, so reloading the table never
// fetches the note again. Before the answer arrives the detail is null: the rows
// draw nothing and the list sections have no rows.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/MenuController.h"
#include "messages/CommentDetailTableViewCell.h"
#include "messages/HomeworkTableViewCell.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"
#include "messages/SpreadLinkmanView.h"

namespace kit {
class GestureRecognizer;
}

namespace hl {

class TeacherMessageDetailViewController : public SpeRefreshAndLoadViewController,
                                           public CommentDetailTableViewCellDelegate,
                                           public kit::EditMenuResponder {
 public:
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr const char* kCopyTitle = "复制";
  static constexpr const char* kCopyAction = "copyStr:";

  // The kinds of section a detail is made of.
  enum class Section {
    Header,       // one row: recipients or sender, send and timed time
    States,       // two rows: the send channels, the reply counters
    Vote,         // one row per vote option
    Content,      // one row: the text, with the copy menu
    Voice,        // one row, 0 high without a voice note
    Pictures,     // one row per picture
    PictureGrid,  // one row: the four-column grid
  };

  TeacherMessageDetailViewController();
  void viewDidLoad() override;
  // Loads the detail on the first appearance only.
  void viewWillAppear(bool animated) override;

  const std::string& dataMarkId() const { return m_dataMarkId; }
  void setDataMarkId(std::string id) { m_dataMarkId = std::move(id); }
  // The loaded detail; null until the answer arrives.
  const std::shared_ptr<MessageDetailHomeAndSchoolDTO>& messageDetailHomeAndSchoolDto() const { return m_detail; }

  // Keeps the answer's "data" as the detail and fills the recipients panel.
  void parseHomeworkDetailData(const kit::Json* answer);

  // --- Table -----------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- Cell delegate ---------------------------------------------------------------------------
  // Shows the recipients panel.
  void spreadLinkmanBtnActionCommentDetailTableViewCellDelegate(kit::Button& button) override;
  // A tile of the picture grid: the viewer at the tile's index.
  void bgBtnActionCommentDetailTableViewCellDelegate(kit::Button& button) override;

  // --- Copy menu -------------------------------------------------------------------------------
  void longPress(kit::GestureRecognizer& recognizer);
  bool canBecomeFirstResponder() const override { return true; }
  bool canPerformAction(const std::string& action) const override { return action == kCopyAction; }
  void performMenuAction(const std::string& action) override;
  // Puts the message text on the general pasteboard.
  void copyStr();

  // The recipients panel, made hidden on first use over the screen below the bar.
  std::shared_ptr<SpreadLinkmanView> spreadView();
  // The full-screen viewer over every picture of the message, at `index`.
  void showPictures(int index);
  // The section kind of a table section.
  Section sectionKind(int section) const;
  // Whether a timed-send time is present (not "" and not " ").
  static bool hasTiming(const std::string& presendTime);

 protected:
  using Answer = std::function<void(const kit::Json&)>;
  using Failure = std::function<void()>;
  virtual std::string detailTitle() const = 0;
  virtual std::vector<Section> sections() const = 0;
  // The request of the detail; by default "getMessageDetailNew" with detailKind().
  virtual void sendDetailRequest(Answer success, Failure failure);
  virtual std::string detailKind() const { return "14"; }
  // Fills the header row.
  virtual void fillHeader(CommentDetailTableViewCell& cell);
  // Section headers: homework style ("状态", "内容"); others replace them.
  virtual double sectionHeaderHeight(Section kind) const;
  virtual std::shared_ptr<kit::View> sectionHeaderView(Section kind) const;
  // A detail was taken in (messageDetailHomeAndSchoolDto() holds it).
  virtual void detailDidArrive() {}

  std::shared_ptr<CommentDetailTableViewCell> detailCell(kit::TableView& table, const char* identifier);

 private:
  std::string m_dataMarkId;
  std::shared_ptr<MessageDetailHomeAndSchoolDTO> m_detail;
  std::shared_ptr<SpreadLinkmanView> m_spreadView;
  std::shared_ptr<HomeworkTableViewCell> m_voiceCell;  // one for the screen's life
};

}  // namespace hl
