#pragma once
// The friend requests waiting for the user's answer ("新的朋友"): the first page of at
// most ten, fetched on opening and on every pull-down. A row's "接受" asks "取消",
// "添加" or "拒绝"; an answered request leaves the list, which is fetched again, so
// the requests past the first ten come up as these are answered. Nothing is kept
// locally: the address book's own refresh brings a new friend.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/ClassListTableViewCell.h"
#include "kit/ui/AlertView.h"

namespace hl {

class AddNewFriendsViewController : public SpeRefreshAndLoadViewController,
                                    public ClassListTableViewCellDelegate,
                                    public kit::AlertViewDelegate {
 public:
  static constexpr const char* kTitle = "新的朋友";
  static constexpr const char* kAlertTitle = "提示处理操作";
  static constexpr const char* kLoadFailed = "获取待审核好友失败";
  static constexpr double kRowHeight = 65;

  AddNewFriendsViewController();

  void viewDidLoad() override;
  void initView() override;
  // The pull-down (and the first refresh) load the list.
  void requestData(bool isRefresh) override;
  void initData() override;

  // A row's "接受": the button's tag is the row.
  bool cellBtnActionClassListTableViewCellDelegate(kit::Button& sender, const std::string& userId) override;
  // 0 "取消", 1 "添加", 2 "拒绝".
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  const kit::Json& m_arrData() const { return m_requests; }
  const kit::Json& m_currentDic() const { return m_current; }

 private:
  void decide(const std::string& isApprove);
  void showTip(const std::string& text);

  kit::Json m_requests = kit::Json::array();
  kit::Json m_current;
};

}  // namespace hl
