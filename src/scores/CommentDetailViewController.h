#pragma once
// The teacher's evaluation of one pupil, "点评表现". Under a header with the pupil's
// picture and name, a ring of today's positive share and today's date, two tabs switch
// a pager the user cannot scroll:
//   - "今日表现": the four criteria, each positive or negative (only a teacher changes
//     them; all positive at first), and the upload row that sends them to the class
//     server as one evaluation;
//   - "历史表现": the pupil's earlier evaluations, ten a page from page 1, refreshed
//     each time the tab is opened, further pages by pulling up; a row opens the review.
// The choices live only in the screen.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "app/TabbarBaseViewController.h"
#include "chat/ADTIMContacter.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "scores/CommentTableViewCell.h"
#include "scores/EvaluateCircleView.h"
#include "ui/SpeCommonTableView.h"

namespace hl {

class LumoImageView;

class CommentDetailViewController : public TabbarBaseViewController,
                                    public CommentTableViewCellDelegate,
                                    public kit::RefreshViewDelegate {
 public:
  static constexpr const char* kTitle = "点评表现";
  static constexpr const char* kTodayTab = "今日表现";
  static constexpr const char* kHistoryTab = "历史表现";
  static constexpr const char* kUploaded = "点评成功";
  static constexpr const char* kUploadFailed = "点评失败";
  static constexpr const char* kNoRecord = "无此学员记录";
  // The history's transport failure, in the text this screen has always shown.
  static constexpr const char* kHistoryFailed = "获取点名记录失败";
  static constexpr int kPageSize = 10;
  static constexpr double kReloadDelay = 1.0;
  static constexpr double kSwitchDuration = 0.3;

  // What this screen and the review share: the rule between the history's dates and
  // bars, and a reload of the page shown (the history's pull controls end first).
  static void addHistoryDivider(kit::ScrollView& pager, double width);
  static void reloadPageShown(bool isToday, kit::TableView* today, SpeCommonTableView* history);

  // --- Creation and loading ---------------------------------------------------------------------
  // initWithStudent:
  explicit CommentDetailViewController(ADTIMContacter student);
  const ADTIMContacter& student() const { return m_student; }

  void viewDidLoad() override;
  void initView() override;
  // Reloads the shown list; on the history page it first ends both pull controls.
  void reloadData();

  // --- User actions -------------------------------------------------------------------------------
  void switchClicked(kit::Button& tab);
  // A tab's colours: active RGB(141, 199, 216) with a black title, else RGB(248, 247,
  // 242) with a grey one (the review's tabs look the same).
  static void paintTab(kit::Button& tab, bool active);
  void OnRefreshPerWithTag(long tag, bool withFalg) override;
  void OnUploadCpmmentDic() override;

  // --- History requests ---------------------------------------------------------------------------
  void startRequestData(kit::RefreshBaseView& refreshView) override;
  // One page of the history: page 1 when refreshing, else the next.
  void requestData(bool refresh);

  // --- Lists -------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- State -------------------------------------------------------------------------------------
  kit::Json m_commentDic;  // "0"-"3" to "1" (positive) or "0"
  int m_index0fMonth = 1;  // the history page last asked for
  bool m_isToday = true;
  kit::Json m_arrHistory = kit::Json::array();

  const std::shared_ptr<EvaluateCircleView>& circle() const { return m_circle; }
  // Where the header picture is loaded from.
  const std::string& pictureAddress() const { return m_pictureAddress; }
  const std::shared_ptr<kit::Label>& nameLabel() const { return m_name; }
  const std::shared_ptr<kit::Label>& dateLabel() const { return m_date; }
  const std::shared_ptr<kit::ScrollView>& m_scroller() const { return m_pager; }
  const std::shared_ptr<kit::TableView>& m_todayTableView() const { return m_today; }
  const std::shared_ptr<SpeCommonTableView>& m_historyTableView() const { return m_history; }
  const std::shared_ptr<kit::Button>& leftBtn() const { return m_left; }
  const std::shared_ptr<kit::Button>& rightBtn() const { return m_right; }

 private:
  void reloadDataLater();

  ADTIMContacter m_student;
  std::string m_pictureAddress;
  std::shared_ptr<EvaluateCircleView> m_circle;
  std::shared_ptr<LumoImageView> m_picture;
  std::shared_ptr<kit::Label> m_name;
  std::shared_ptr<kit::Label> m_date;
  std::shared_ptr<kit::ScrollView> m_pager;
  std::shared_ptr<kit::TableView> m_today;
  std::shared_ptr<SpeCommonTableView> m_history;
  std::shared_ptr<kit::Button> m_left;
  std::shared_ptr<kit::Button> m_right;
};

}  // namespace hl
