#pragma once
// "刷卡考勤记录": one child's card swipes of one day, opened from the teacher's
// check-in page. A blue band shows the day and the child's name; under it the swipes
// stand two a row, each with its entry or exit icon and time, in the answer's order.
//
// setWithInfoDic is called once before the page is pushed and sends the request.
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Json.h"
#include "kit/ui/CollectionView.h"

namespace hl {

class StudentKaiqinViewController : public SpeRefreshAndLoadViewController,
                                    public kit::CollectionViewDataSource,
                                    public kit::CollectionViewDelegate {
 public:
  static constexpr const char* kTitle = "刷卡考勤记录";

  StudentKaiqinViewController();

  // The child record of the class answer and the day.
  void setWithInfoDic(kit::Json record, kit::Date andDate);
  void getDataByDic(const kit::Json& answer);
  void viewDidLoad() override;

  int numberOfItemsInSection(kit::CollectionView& view, int section) override;
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView& view,
                                                                  const kit::IndexPath& indexPath) override;

  const kit::Json& infoDic() const { return m_infoDic; }
  const std::string& date() const { return m_date; }
  const kit::Json& qiandaoArr() const { return m_qiandaoArr; }
  const std::shared_ptr<kit::CollectionView>& collection() const { return m_collection; }

 private:
  kit::Json m_infoDic = kit::Json::object();
  std::string m_date;
  kit::Json m_qiandaoArr = kit::Json::array();
  std::shared_ptr<kit::CollectionView> m_collection;
};

}  // namespace hl
