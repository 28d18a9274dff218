#pragma once
// The class-space post detail: one post in five fixed rows (author and time, words,
// photos or video, praisers with links, comments) with buttons to praise and to
// delete it. The post is fetched on opening and again after each praise; rows are
// empty until it arrives. After a praise it tells the page's row of the post
// ("ClassSpaceCellSwitchPraise", the post's id as "talkId" in the user info); after
// deleting its post it tells the page ("ReloadClassSpaceData") and leaves 0.5 s
// later. Opened by the class-space page. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "feed/ClassSpaceCell.h"
#include "feed/ClassSpaceRecords.h"
#include "kit/ui/TableView.h"

namespace hl {

class ClassSpaceDetailViewController : public BaseViewController, public AttributedLabelDelegate {
 public:
  static constexpr double kImagePanelHeight = 160;
  static constexpr double kBackDelay = 0.5;

  // initWithTalkId:
  explicit ClassSpaceDetailViewController(std::string talkId);
  ~ClassSpaceDetailViewController() override;

  void viewDidLoad() override;

  // --- Requests and actions ----------------------------------------------------------------------
  void fetch();
  void praise();
  void reply() {}  // the detail offers no way to comment
  void deleteTalk();
  void headerClicked();

  // --- Rows ----------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void attributedLabelDidSelectLinkWithURL(AttributedLabel& label, const std::string& url) override;

  // The praisers' line: names joined with "、", then "等<n>人觉得很赞", each name a
  // "user://<id>" link that also covers the "、" after it.
  static kit::AttributedString praisersText(const std::vector<PraiseInfo>& praisers, const std::string& praiseNum);

  std::string talkId;
  std::optional<TalkDetail> detail;

  // --- The table and its five cells ------------------------------------------------------------------
  std::shared_ptr<kit::TableView> tableview;
  std::shared_ptr<kit::TableViewCell> headerCell;
  std::shared_ptr<IndexedImageButton> headerBtn;
  std::shared_ptr<kit::Label> createrLabel;
  std::shared_ptr<kit::Label> timeLabel;
  std::shared_ptr<kit::Button> praiseButton;
  std::shared_ptr<kit::Button> replyButton;
  std::shared_ptr<kit::Button> deleteButton;
  std::shared_ptr<kit::TableViewCell> contentCell;
  std::shared_ptr<kit::Label> contentLabel;
  std::shared_ptr<kit::TableViewCell> imageCell;
  std::shared_ptr<kit::View> imagePanel;
  std::shared_ptr<kit::TableViewCell> praiseCell;
  std::shared_ptr<kit::ImageView> praiseIcon;
  std::shared_ptr<AttributedLabel> praisersLabel;
  std::shared_ptr<kit::TableViewCell> commentCell;
  std::vector<std::shared_ptr<IndexedImageButton>> tiles;
  std::vector<std::shared_ptr<AttributedLabel>> commentLines;

 private:
  void layOutRows();
  void pushUser(const std::string& userId);
  std::uint64_t m_backTimer = 0;  // the run loop timer of the way back
};

}  // namespace hl
