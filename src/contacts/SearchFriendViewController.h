#pragma once
// The find-friend screen ("查找好友"): a search field with a search button, and the
// people the platform suggests to this user ("你可能认识的好友"), fetched afresh each
// time the screen is shown. The button searches by phone number or nickname and
// always opens the result screen with the first page, sharing the array. The
// keyboard's search key only closes the keyboard. A person opens the user detail
// page, from which the friend request is sent.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "contacts/AddFriendListDTO.h"
#include "contacts/InterestFriendDTO.h"

namespace hl {

using FriendSearchList = std::vector<AddFriendListDTO>;

class SearchFriendViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr int kMaxSearchLength = 100;  // UTF-16 units
  static constexpr const char* kPageSize = "10";
  static constexpr const char* kTitle = "查找好友";
  static constexpr const char* kBadText = "搜索文字不能大于100或者为空";

  SearchFriendViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // --- Actions -------------------------------------------------------------------------------
  void searchBtnAction();
  bool textFieldShouldReturn(kit::TextField& field) override;
  void touchesBegan(const kit::Touch& touch) override;

  // --- The suggestion list --------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  const std::shared_ptr<kit::TextField>& searchTextField() const { return m_searchTextField; }
  const std::shared_ptr<kit::Button>& searchBtn() const { return m_searchBtn; }
  const std::vector<InterestFriendDTO>& interestFriendList() const { return m_interestFriendList; }
  const std::shared_ptr<FriendSearchList>& searchResult() const { return m_searchResult; }

 private:
  std::vector<InterestFriendDTO> m_interestFriendList;
  std::shared_ptr<FriendSearchList> m_searchResult = std::make_shared<FriendSearchList>();
  std::shared_ptr<kit::TextField> m_searchTextField;
  std::shared_ptr<kit::Button> m_searchBtn;
};

// The result screen ("好友查找结果"): the matches, 10 a page. Pulling up once 10 or
// more are shown asks for the page after the last match's user id. The platform
// gives no end mark: after an empty page the next pull-up asks with the same cursor.
class FriendSearchResultViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr const char* kTitle = "好友查找结果";

  FriendSearchResultViewController();

  void setSearchContent(std::string content) { m_searchContent = std::move(content); }
  void setSearchResultList(std::shared_ptr<FriendSearchList> list) { m_searchResultList = std::move(list); }
  const std::string& searchContent() const { return m_searchContent; }
  const std::shared_ptr<FriendSearchList>& searchResultList() const { return m_searchResultList; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  // false (pull-up): the next page; true: only ends the refresh state.
  void requestData(bool isRefresh) override;

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

 private:
  std::string m_searchContent;
  std::shared_ptr<FriendSearchList> m_searchResultList = std::make_shared<FriendSearchList>();
};

}  // namespace hl
