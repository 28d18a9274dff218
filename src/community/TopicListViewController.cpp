/*
 * Shows daily topics as a table with one section per topic, both as a page of its own and as a
 * view embedded elsewhere. On the page, requestData fetches one numbered page of topics, the parse
 * methods replace or extend m_topics, and the table is reloaded from it; a tap counts the visit
 * and opens the topic with its share data. The embedded view draws the same rows through
 * TopicListTableViewCell::rowFor but passes loading and taps to its delegate. A row gets fixed
 * frames when it is filled, and layoutSubviews then fits the counts to the row's real height.
 */
#include "community/TopicListViewController.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "community/CommunityCounts.h"
#include "community/TopicDetailViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace community {
namespace {

// The platform's integerValue: leading spaces, a sign and the digits that follow;
// 0 when the text starts with no number.
long topicCountValue(const std::string& text) {
  // strtol sets errno on overflow but does not clear it on success, so a leftover ERANGE would
  // turn a good number into 0.
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return errno == ERANGE ? 0 : value;
}

// A colour text that cannot be read gives a clear colour, not a failure.
kit::Color topicListHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

}  // namespace

// Below 10000 the server's own text is printed, not the parsed number: "9999" gives "阅读(9999)",
// and a text that is no number is shown as it came. From 10000 on the count is given in units of
// ten thousand with one decimal, so "10000" gives "阅读(1.0万)" and "25000" gives "阅读(2.5万)". A
// number too large to parse counts as 0 and is therefore printed in full.
std::string topicCountText(const std::string& word, const std::string& countText) {
  const long n = topicCountValue(countText);
  if (n < 10000) return word + "(" + countText + ")";
  // Single precision, as the platform computed it: 15 500 gives 1.5, not 1.6.
  const float tenThousands = static_cast<float>(n) / 10000.0f;
  // Ample room: even the largest 64-bit count, divided by 10000, prints as 15 digits, a point and
  // one decimal.
  char number[64];
  std::snprintf(number, sizeof number, "%.1f", static_cast<double>(tenThousands));
  return word + "(" + number + "万)";
}

// Takes a snapshot for the share menu. The student id is read from the defaults at this moment, so
// a later change there does not alter the share data of a topic page already open.
ShareInformationDTO topicShareInformation(const topicListDTO& topic) {
  ShareInformationDTO share;
  share.shareId = topic.topicId;
  share.studentId = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  // Only this exact value is replaced; a missing id stays empty.
  if (share.studentId == "-100") share.studentId = "0";
  share.picurl = topic.topicPicUrl;
  share.title = topic.topicName;
  share.sub_title = "";
  share.content = topic.topicSummary;
  share.url = topic.topicDetailUrl;
  share.type = "1";
  return share;
}

}  // namespace community

// --- The row ---------------------------------------------------------------------------------------

TopicListTableViewCell::TopicListTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // The views are made once with empty frames; creatTopicListCellItem sets frames and contents
  // every time the row is used for a topic.
  setSelectionStyle(kit::CellSelectionStyle::None);
  // Makes a label and adds it to the row at once, so the order of these calls is also the stacking
  // order. A null colour leaves the label's default.
  auto label = [this](double size, const char* hex) {
    auto made = std::make_shared<kit::Label>(kit::Rect());
    made->setFont(kit::Font::system(size));
    made->setTextAlignment(kit::TextAlignment::Left);
    if (hex) made->setTextColor(community::topicListHex(hex));
    contentView()->addSubview(made);
    return made;
  };
  // Unlike the label helper, this one does not add the view; the caller must.
  auto line = [](const char* hex) {
    auto made = std::make_shared<kit::ImageView>(kit::Rect());
    made->setBackgroundColor(community::topicListHex(hex));
    return made;
  };
  m_title = label(17, nullptr);
  m_time = label(12, "#a8a8a8");
  m_picture = std::make_shared<LumoImageView>(kit::Rect());
  m_picture->setBackgroundColor(community::topicListHex("#BCBCBC"));
  contentView()->addSubview(m_picture);
  m_content = label(16, nullptr);
  // Zero means no limit on lines, so the summary wraps as far as its 75-point frame allows.
  m_content->setNumberOfLines(0);
  m_content->setLineBreakMode(kit::LineBreak::WordWrap);
  m_divider = line("#E1E1E1");
  contentView()->addSubview(m_divider);
  m_commentBackground = std::make_shared<kit::View>(kit::Rect());
  m_readBackground = std::make_shared<kit::View>(kit::Rect());
  for (const auto& half : {m_commentBackground, m_readBackground}) {
    half->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(half);
  }
  m_commentImage = std::make_shared<kit::ImageView>(kit::Rect());
  m_commentImage->setImage(kit::Image::named("today_topic_comment_image"));
  m_readImage = std::make_shared<kit::ImageView>(kit::Rect());
  m_readImage->setImage(kit::Image::named("today_topic_read_image"));
  m_commentNum = std::make_shared<kit::Label>(kit::Rect());
  m_readNum = std::make_shared<kit::Label>(kit::Rect());
  for (const auto& count : {m_commentNum, m_readNum}) {
    count->setFont(kit::Font::system(15));
    count->setTextColor(community::topicListHex("#787878"));
  }
  // Icons and counts live inside the two halves, so their frames are measured from their half and
  // not from the row.
  m_commentBackground->addSubview(m_commentImage);
  m_commentBackground->addSubview(m_commentNum);
  m_readBackground->addSubview(m_readImage);
  m_readBackground->addSubview(m_readNum);
  m_verticalLine = line("#E1E1E1");
  contentView()->addSubview(m_verticalLine);
}

// Lays the row out from top to bottom, each frame starting from the one above: title 10 to 28,
// time 33 to 43, picture 53 to 128, divider at 137, count strip at 147.5. A change to one height
// moves everything below it, and layoutSubviews depends on where the strip ends up.
void TopicListTableViewCell::creatTopicListCellItem(const topicListDTO& topic) {
  const double W = kit::Screen::mainBounds().width();
  m_title->setFrame(kit::Rect(15, 10, W - 70, 18));
  m_time->setFrame(kit::Rect(15, m_title->frame().maxY() + 5, 200, 10));
  m_picture->setFrame(kit::Rect(15, m_time->frame().maxY() + 10, 120, 75));
  const double pictureRight = m_picture->frame().maxX();
  // On a 320-point screen the picture ends at 135, so the summary starts at 145, is 155 wide and
  // stops 20 points short of the right edge.
  m_content->setFrame(kit::Rect(pictureRight + 10, m_picture->frame().y(), W - pictureRight - 30, 75));
  m_divider->setFrame(kit::Rect(0, m_picture->frame().maxY() + 9, W, 0.5));
  const double stripTop = m_divider->frame().maxY() + 10;
  // The halves leave one point between them for the vertical line: at 320 points wide the left one
  // ends at 159.5 and the right one runs from 160.5 to 320.
  const double half = W / 2 - 0.5;
  m_commentBackground->setFrame(kit::Rect(0, stripTop, half, 36));
  m_verticalLine->setFrame(kit::Rect(half, stripTop + 9, 0.5, 18));
  m_readBackground->setFrame(kit::Rect(half + 1, stripTop, half, 36));
  // Both halves use the same inner frames: the icon from 40 to 60, the count from 70 to 10 points
  // before the half's end, which is 79.5 points wide on a 320-point screen.
  for (const auto& [icon, count] : {std::pair{m_commentImage, m_commentNum}, std::pair{m_readImage, m_readNum}}) {
    icon->setFrame(kit::Rect(40, 8, 20, 20));
    const double left = icon->frame().maxX() + 10;
    count->setFrame(kit::Rect(left, kTopicCountTop, half - 10 - left, 20));
  }

  m_title->setText(topic.topicName);
  m_picture->setImageForAllSDK(topic.topicPicUrl, kit::Image::named(kPlaceholderImage));
  m_content->setText(topic.topicSummary);
  m_time->setText(topic.topicTime);
  m_commentNum->setText(community::topicCountText("评论", topic.topicCommentNum));
  m_readNum->setText(community::topicCountText("阅读", topic.topicClickNum));
  // The count frames have just been put back to their unfitted place and the texts may have
  // changed. A reused row can keep its size, so the layout pass has to be asked for explicitly.
  setNeedsLayout();
}

// The page's rows are 173 points high while the count strip, 36 high, starts at 147.5:
// the row shows only its top 25.5 points. The icons keep their place (cut at the row's
// foot); each count's text is lifted just enough to end at the foot, whole. The
// taller rows of the embedded list leave the counts beside their icons.
void TopicListTableViewCell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  const double rowHeight = bounds().height();
  for (const auto& count : {m_commentNum, m_readNum}) {
    // The strip's top is needed to turn the row's foot into the count's own coordinates; a count
    // without a parent view is skipped.
    const kit::View* strip = count->superviewPtr();
    if (!strip) continue;
    const kit::Rect frame = count->frame();
    // The frame's height is the minimum; a text that measures taller gets the extra height, so it
    // is not clipped.
    const double height = std::max(frame.height(), kit::measureText(count->text(), count->font(), kit::kUnboundedWidth).height);
    // Takes the higher of two places: the normal top, or the one where the text ends at the row's
    // foot. For a 173-point row and a 20-point text the latter is 173 - 147.5 - 20 = 5.5. Because
    // it starts from kTopicCountTop and not from the present frame, repeated layout passes do not
    // shift the text further.
    const double top = std::min(kTopicCountTop, rowHeight - strip->frame().y() - height);
    count->setFrame(kit::Rect(frame.x(), top, frame.width(), height));
  }
}

std::shared_ptr<TopicListTableViewCell> TopicListTableViewCell::rowFor(kit::TableView& table,
                                                                       const std::vector<topicListDTO>& topics,
                                                                       const kit::IndexPath& indexPath) {
  // The cast gives null both when no row is waiting for reuse and when the waiting one is of
  // another class; a new row is made in either case.
  auto cell = std::dynamic_pointer_cast<TopicListTableViewCell>(table.dequeueReusableCell(kReuseIdentifier));
  if (!cell) cell = std::make_shared<TopicListTableViewCell>();
  const auto section = static_cast<std::size_t>(indexPath.section);
  // The section is the topic's index. One outside the list, including a negative one that turns
  // into a huge unsigned value, leaves the row unfilled, but the table still gets a row and never
  // a null.
  if (section < topics.size()) cell->creatTopicListCellItem(topics[section]);
  return cell;
}

// --- The page ------------------------------------------------------------------------------------------

TopicListViewController::TopicListViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Grouped, true, true, false) {}

void TopicListViewController::viewDidLoad() {
  // The base goes first, as the lines below change the table it provides.
  SpeRefreshAndLoadViewController::viewDidLoad();
  if (m_bgView) m_bgView->setHidden(true);
  setTitle(kTitle);
  // Needs a shared_ptr that already owns the page, which is why this is done here and not in the
  // constructor.
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  if (kit::Device::systemVersionNumber() < 7.0) {
    kit::Rect frame = tableView()->frame();
    // Moves the top up 20 points and adds the same to the height, so the bottom edge stays: a
    // table at 64 and 504 high becomes 44 and 524, ending at 568 both times.
    tableView()->setFrame(kit::Rect(frame.x(), frame.y() - 20, frame.width(), frame.height() + 20));
  }
  // Asked for last, when the table already has its data source and delegate.
  requestData(true);
}

void TopicListViewController::openTopic(const std::string& topicId) { community::countTopicVisit(topicId); }

// A refresh asks for page 1, a pull-up for the page after the last one that arrived. With
// m_currentPage at 3 a pull-up asks for 4; if it fails the number stays 3 and the next pull-up
// asks for 4 again.
void TopicListViewController::requestData(bool refresh) {
  // The number rises only when its page has arrived, so a pull-up that failed is
  // asked again rather than skipped.
  const long page = refresh ? 1 : m_currentPage + 1;
  // Held by both handlers, so the page lives until the request has ended.
  auto self = shared_from(this);
  auto tip = [self](const std::string& text) { PubllicMaskViewHelper::showTipViewWith(text, self->view(), 1); };
  HttpConnctionManager::sharedInstance().getTopicList(
      std::to_string(page),
      [self, tip, refresh, page](const kit::Json& answer) {
        // A refused answer only shows its message; the topics and the page number stay as they
        // were.
        if (!envelope::retSucceeded(answer)) {
          tip(envelope::msg(answer));
        } else {
          self->m_currentPage = page;
          if (refresh) {
            self->parseTopicListData(answer);
          } else {
            self->parseTopicListLoadData(answer);
          }
        }
        // Runs for a taken and a refused answer alike, and the failure handler ends with the same
        // two calls, so the waiting view does not stay up on any of these paths.
        self->reloadDeals();
        self->removeAllWaitingView();
      },
      [self, tip](const RequestOperationPtr&, const PlatformError&) {
        tip(kRequestFailed);
        self->reloadDeals();
        self->removeAllWaitingView();
      });
}

void TopicListViewController::parseTopicListData(const kit::Json& answer) {
  // A null answer leaves the old list on screen. Any other answer clears it first, so a refresh
  // that brings no rows empties the list.
  if (answer.is_null()) return;
  m_topics.clear();
  parseTopicListLoadData(answer);
}

void TopicListViewController::parseTopicListLoadData(const kit::Json& answer) {
  // Rows are added behind those already held, which makes this serve both the pull-up and, after
  // the clearing above, the refresh. Without a "data" array nothing is added.
  if (const kit::Json* data = DictArrayForKey(answer, "data")) {
    for (const auto& row : *data) {
      topicListDTO topic;
      topic.encodeFromDictionary(row);
      m_topics.push_back(std::move(topic));
    }
  }
  // Must follow every change of m_topics, since the table's section count is taken from it; it
  // also runs when no row was added, to show a list just cleared.
  tableView()->reloadData();
}

int TopicListViewController::numberOfSectionsInTableView(kit::TableView& table) {
  (void)table;
  return static_cast<int>(m_topics.size());
}

int TopicListViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 1;
}

std::shared_ptr<kit::TableViewCell> TopicListViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                   const kit::IndexPath& indexPath) {
  return TopicListTableViewCell::rowFor(table, m_topics, indexPath);
}

double TopicListViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

double TopicListViewController::heightForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 0;
}

double TopicListViewController::heightForFooterInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  // With one topic per section, this footer stands between one topic's row and the next.
  return kit::TableView::kDefaultHeight;
}

void TopicListViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  const auto section = static_cast<std::size_t>(indexPath.section);
  if (section >= m_topics.size()) return;
  // A copy, so the opened page does not depend on m_topics, which a later refresh clears.
  const topicListDTO topic = m_topics[section];
  // The visit is counted before the page is pushed, and also when there is no navigation
  // controller to push it.
  openTopic(topic.topicId);
  auto page = TopicDetailViewController::initWithParameter(topic, community::topicShareInformation(topic));
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// --- The embedded list ----------------------------------------------------------------------------------

// The table is made on its first use (the embedder asks for it at once), not here.
TopicListView::TopicListView(const kit::Rect& frame) : kit::View(frame) {}

// Makes the table on the first call and returns the same one afterwards. The view must be held by
// a shared_ptr by then, because it hands itself out as data source, delegate and refresh delegate.
const std::shared_ptr<SpeCommonTableView>& TopicListView::topicListTableView() {
  if (m_table) return m_table;
  // The size is taken from the view's frame once, at this first call, so the frame should be set
  // before the table is asked for.
  m_table = std::make_shared<SpeCommonTableView>(kit::Rect(0, 0, frame().width(), frame().height()),
                                                 kit::TableViewStyle::Plain, true, false, false);
  auto self = shared_from(this);
  m_table->setViewController(std::static_pointer_cast<kit::RefreshViewDelegate>(self));
  m_table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_table->setBackgroundColor(community::topicListHex("#F4F4F4"));
  m_table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  addSubview(m_table);
  return m_table;
}

void TopicListView::startRequestData(kit::RefreshBaseView& refreshView) { refreshViewBeginRefreshing(refreshView); }

void TopicListView::refreshViewBeginRefreshing(kit::RefreshBaseView& refreshView) {
  // Only the table's own header means a refresh; any other refresh view means more rows. Before
  // the table exists the answer is false.
  requestData(m_table && &refreshView == m_table->_header().get());
}

void TopicListView::requestData(bool refresh) {
  // The embedded list loads nothing itself. The delegate is held weakly, and once it has gone the
  // request is simply dropped.
  if (auto delegate = m_delegate.lock()) delegate->requestDataTopicListViewDelegate(refresh);
}

int TopicListView::numberOfSectionsInTableView(kit::TableView& table) {
  (void)table;
  return static_cast<int>(m_topics.size());
}

int TopicListView::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 1;
}

std::shared_ptr<kit::TableViewCell> TopicListView::cellForRowAtIndexPath(kit::TableView& table,
                                                                         const kit::IndexPath& indexPath) {
  // The same row as on the topic page; only the row height differs, and layoutSubviews adapts the
  // counts to it.
  return TopicListTableViewCell::rowFor(table, m_topics, indexPath);
}

double TopicListView::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

double TopicListView::heightForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 0;
}

void TopicListView::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  // The delegate decides what a tap opens; the index path's section, not its row, tells it which
  // topic was meant.
  if (auto delegate = m_delegate.lock()) delegate->tableViewTopicListViewDelegate(table, indexPath);
}

// --- The city topics ------------------------------------------------------------------------------------

TopicCityListViewController::TopicCityListViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, true, true, false) {}

void TopicCityListViewController::viewDidLoad() { SpeRefreshAndLoadViewController::viewDidLoad(); }

}  // namespace hl
