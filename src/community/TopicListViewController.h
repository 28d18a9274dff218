#pragma once
// The daily topics ("今日话题"), opened from the message centre's topics entry: a
// grouped list of topics, one section each, fetched ten at a time with "getTopicList".
// A pull-down asks page 1 and replaces the list; a pull-up asks the page after the
// last one that arrived and appends it. The page number rises only with a page that
// arrived, so a failed or refused pull-up is asked again by the next one. The list
// has no end mark: a short or empty page adds fewer rows and the next pull-up asks
// the next page. Opening a topic counts the visit and pushes the topic page.
//
// Also here: the row of one topic, the same list as an embeddable view that its
// delegate feeds, and the empty city-topics page.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "community/topicListDTO.h"
#include "feed/ShareInformationDTO.h"
#include "kit/foundation/Json.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"
#include "ui/SpeCommonTableView.h"

namespace hl {

namespace community {
// A count text of a topic row: below 10 000 "<word>(<text unchanged>)", from 10 000
// on "<word>(<n ÷ 10 000 in single precision, one decimal>万)". A text that is no
// number counts as 0 and shows unchanged.
std::string topicCountText(const std::string& word, const std::string& countText);
// The share record of an opened topic (type "1"); the current child id, "0" for a
// teacher's "-100".
ShareInformationDTO topicShareInformation(const topicListDTO& topic);
}  // namespace community

// One topic: title, time, picture, summary and the comment and read counts.
class TopicListTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "topicListCell";
  static constexpr const char* kPlaceholderImage = "topic_list_view_default_image";

  explicit TopicListTableViewCell(std::string reuseIdentifier = kReuseIdentifier);

  // Fills and lays out the row for `topic`.
  void creatTopicListCellItem(const topicListDTO& topic);
  // Keeps the two counts whole inside the row (see the .cpp).
  void layoutSubviews() override;
  // The row of topic `indexPath.section` in a list of one topic a section, reused
  // from `table` when it has one.
  static std::shared_ptr<TopicListTableViewCell> rowFor(kit::TableView& table, const std::vector<topicListDTO>& topics,
                                                        const kit::IndexPath& indexPath);

  const std::shared_ptr<kit::Label>& topicTitle() const { return m_title; }
  const std::shared_ptr<kit::Label>& topicPublicTime() const { return m_time; }
  const std::shared_ptr<LumoImageView>& topicPicture() const { return m_picture; }
  const std::shared_ptr<kit::Label>& topicContent() const { return m_content; }
  const std::shared_ptr<kit::Label>& peopleCommentNum() const { return m_commentNum; }
  const std::shared_ptr<kit::Label>& peopleReadNum() const { return m_readNum; }
  const std::shared_ptr<kit::View>& peopleCommentNumBackgroundView() const { return m_commentBackground; }
  const std::shared_ptr<kit::View>& peopleReadNumBackgroundView() const { return m_readBackground; }
  const std::shared_ptr<kit::ImageView>& peopleCommentNumImage() const { return m_commentImage; }
  const std::shared_ptr<kit::ImageView>& peopleReadNumImage() const { return m_readImage; }
  const std::shared_ptr<kit::ImageView>& dividerLine() const { return m_divider; }
  const std::shared_ptr<kit::ImageView>& verticalLine() const { return m_verticalLine; }

 private:
  static constexpr double kTopicCountTop = 8;  // a count's top in its half of the strip, beside its icon
  std::shared_ptr<kit::Label> m_title;
  std::shared_ptr<kit::Label> m_time;
  std::shared_ptr<LumoImageView> m_picture;
  std::shared_ptr<kit::Label> m_content;
  std::shared_ptr<kit::ImageView> m_divider;
  std::shared_ptr<kit::View> m_commentBackground;
  std::shared_ptr<kit::View> m_readBackground;
  std::shared_ptr<kit::ImageView> m_commentImage;
  std::shared_ptr<kit::ImageView> m_readImage;
  std::shared_ptr<kit::Label> m_commentNum;
  std::shared_ptr<kit::Label> m_readNum;
  std::shared_ptr<kit::ImageView> m_verticalLine;
};

class TopicListViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr const char* kTitle = "今日话题";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr double kRowHeight = 173;

  TopicListViewController();
  void viewDidLoad() override;

  // Opens one topic: counts the visit.
  void openTopic(const std::string& topicId);

  // --- Paging ------------------------------------------------------------------------------------
  // true: page 1, replacing the list; false: the page after currentPage, appended.
  void requestData(bool refresh) override;
  void parseTopicListData(const kit::Json& answer);
  void parseTopicListLoadData(const kit::Json& answer);

  const std::vector<topicListDTO>& topicListArr() const { return m_topics; }
  // The last page that arrived (0 before any).
  long currentPage() const { return m_currentPage; }

  // --- The table -----------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  // Counts the visit, fills the share record and pushes the topic page.
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

 private:
  std::vector<topicListDTO> m_topics;
  long m_currentPage = 0;
};

// What the embedded list asks of the screen that holds it. Both are optional.
class TopicListViewDelegate {
 public:
  virtual ~TopicListViewDelegate() = default;
  // true for a refresh, false for more rows.
  virtual void requestDataTopicListViewDelegate(bool refresh) { (void)refresh; }
  virtual void tableViewTopicListViewDelegate(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
};

// The topic list as a view: a pull-down refreshable table whose rows the delegate
// sets and whose refreshes and taps go to the delegate. The delegate (the screen
// that holds the view) is held weakly, so the two do not keep each other alive.
class TopicListView : public kit::View, public kit::TableViewDataSource, public kit::TableViewDelegate,
                      public kit::RefreshViewDelegate {
 public:
  static constexpr double kRowHeight = 240;

  explicit TopicListView(const kit::Rect& frame);

  // Made on first use, across the whole view.
  const std::shared_ptr<SpeCommonTableView>& topicListTableView();
  const std::vector<topicListDTO>& topicListDataArr() const { return m_topics; }
  // The screen reloads topicListTableView after setting rows.
  void setTopicListDataArr(std::vector<topicListDTO> topics) { m_topics = std::move(topics); }
  std::shared_ptr<TopicListViewDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<TopicListViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // The table's pull-down control asks for a refresh; any other asks for more.
  void startRequestData(kit::RefreshBaseView& refreshView) override;
  void refreshViewBeginRefreshing(kit::RefreshBaseView& refreshView);
  void requestData(bool refresh);

  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

 private:
  std::shared_ptr<SpeCommonTableView> m_table;
  std::vector<topicListDTO> m_topics;
  std::weak_ptr<TopicListViewDelegate> m_delegate;
};

// The city topics: an empty refreshable page. Nothing in the app opens it.
class TopicCityListViewController : public SpeRefreshAndLoadViewController {
 public:
  TopicCityListViewController();
  void viewDidLoad() override;
};

}  // namespace hl
