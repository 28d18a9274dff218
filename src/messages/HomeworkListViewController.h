#pragma once
// The teacher's mailbox of sent home-school messages, one month at a time: the month
// bar under the navigation bar and a paged list (ten rows a page, in the server's
// order). A row opens the message's detail, a swipe deletes it and the right button
// opens the composer of the same kind. On its own it is the homework mailbox; the
// notice, comment and office mailboxes refine it through the hooks below.
//
// Paging: a refresh (first display, pull-down, month change, search) asks page 1 and
// replaces the rows; a pull-up asks the page after the last one received. A page that
// does not arrive (transport failure or refusal) is asked again by the next pull-up,
// and so is an empty page past the end of the list.
// A delete answer removes the row of the deleted message's id, wherever it is by
// then. An answer to a list left since (another month, box or search) changes no
// rows. Owned by the navigation controller that shows it; main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/SearchBar.h"
#include "messages/HomeworkListOutboxListDTO.h"
#include "messages/HomeworkListTableViewCell.h"
#include "messages/SelectMonthView.h"

namespace hl {

class HomeworkListViewController : public SpeRefreshAndLoadViewController,
                                   public kit::SearchBarDelegate,
                                   public SelectMonthViewDelegate {
 public:
  static constexpr const char* kTitle = "作业";
  static constexpr const char* kCellIdentifier = "homeworkCell";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr const char* kPageSize = "10";
  static constexpr double kMonthBarTop = 64;
  static constexpr double kMonthBarHeight = 40;

  HomeworkListViewController();
  ~HomeworkListViewController() override;
  void viewDidLoad() override;

  // --- Loading ---------------------------------------------------------------------------------
  // true: page 1, replacing the rows; false: the next page, appended.
  void requestData(bool firstPage) override;
  // A page that arrived: a refresh replaces the rows, a load-more appends them.
  void parseHomeworkListData(const kit::Json* answer);
  void parseHomeworkListLoadData(const kit::Json* answer);

  // --- Month bar and search --------------------------------------------------------------------
  void previousMonthBtnActionSelectMonthViewDelegate(kit::Date month) override;
  void nextMonthBtnActionSelectMonthViewDelegate(kit::Date month) override;
  void searchBarTextDidEndEditing(kit::SearchBar& bar) override;
  void searchBarSearchButtonClicked(kit::SearchBar& bar) override;
  void searchBarCancelButtonClicked(kit::SearchBar& bar) override;
  void textDidChange(kit::SearchBar& bar, const std::string& searchText) override;
  void keyboardWasShown(const kit::Notification& notification) override;
  void keyboardWillBeHidden(const kit::Notification& notification) override;
  void hiddenKeyboardBtnAction(kit::Button& sender) override;

  // --- Table -----------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  bool canEditRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  std::string titleForDeleteConfirmationButton(kit::TableView& table, const kit::IndexPath& indexPath) override;
  // Opens the row's detail.
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  // Deletes the row's message on the server; the answer removes that message's row.
  void commitEditingStyle(kit::TableView& table, kit::CellEditingStyle style, const kit::IndexPath& indexPath) override;

  // The right button: the composer of this mailbox's kind.
  void settingBtnClicked() override;

  // --- State -----------------------------------------------------------------------------------
  std::vector<HomeworkListOutboxListDTO> homeworkListArr;
  std::string currentSelectDate;  // "yyyyMM"
  int currentPage = 0;            // the page last received (or being asked)
  std::string keyValueStr;
  std::string smsMessageTypeStr = "14";
  std::shared_ptr<SelectMonthView> changeMonthView;
  std::shared_ptr<kit::SearchBar> searchBar;  // built and wired, never placed

 protected:
  using Answer = std::function<void(const kit::Json&)>;
  using Failure = std::function<void()>;
  // The mailbox's title, set after the base's viewDidLoad.
  virtual std::string mailboxTitle() const { return kTitle; }
  // The "type" of the list and delete requests: the box ("2" for a teacher's sent box).
  virtual std::string boxType() const;
  // Sends the list request for `page`.
  virtual void sendListRequest(const std::string& page, Answer success, Failure failure);
  // Whether a load-more shows the waiting view.
  virtual bool waitsOnLoadMore() const { return true; }
  // Shows the waiting view of a list request or a delete: the base's waiting view,
  // which goes by itself after half a second (the answer removes it sooner), so the
  // month bar and the list stay in reach while a slow answer is on its way.
  virtual void showListWaitingView() { showWaitingView(); }
  // Fills a row.
  virtual void fillCell(kit::TableView& table, HomeworkListTableViewCell& cell, const HomeworkListOutboxListDTO& item);
  // The detail a row opens, and the composer the right button opens.
  virtual std::shared_ptr<kit::ViewController> makeDetail(const HomeworkListOutboxListDTO& item);
  virtual std::shared_ptr<kit::ViewController> makeComposer();
  // The kind sent with a delete of `item`.
  virtual std::string deleteKind(const HomeworkListOutboxListDTO& item) const;
  // Whether a delete answer means the message is gone.
  virtual bool deleteSucceeded(const kit::Json& answer) const;

  // The list table's frame below the month bar.
  virtual kit::Rect listFrame() const;

 private:
  void deleteAnswered(const std::string& messageId, const kit::Json& answer);

  unsigned m_listGeneration = 0;  // one more at each refresh; older answers are dropped
};

}  // namespace hl
