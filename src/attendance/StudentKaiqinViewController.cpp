/*
 * Fetches one child's swipes for one day and shows them in a two-column collection under a band
 * with the day and the name. setWithInfoDic stores the record and the day's text and sends the
 * request; viewDidLoad builds the views from those fields; getDataByDic stores the answer's list.
 * The answer and the views may come in either order, since the list is kept in m_qiandaoArr, which
 * the data source methods read.
 */
#include "attendance/StudentKaiqinViewController.h"

#include "attendance/CheckInAnswers.h"
#include "attendance/SignCollectionViewCell.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

StudentKaiqinViewController::StudentKaiqinViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Plain, false, false, false) {}

// Needs a page already held by a shared_ptr, because shared_from_this is used here. The record and
// the day must be in place before viewDidLoad, which copies them into the labels once.
void StudentKaiqinViewController::setWithInfoDic(kit::Json record, kit::Date andDate) {
  // Anything but an object becomes an empty object, so the lookups of studentId and studentName
  // fall back to empty text.
  m_infoDic = record.is_object() ? std::move(record) : kit::Json::object();
  m_date = kit::DateFormatter("yyyy年MM月dd日").format(andDate);
  showWaitingView();
  // The callbacks hold the page strongly, so it outlives a pop until the request lets go of them.
  auto self = std::static_pointer_cast<StudentKaiqinViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().parentGetKaoqinDataByDay(
      kit::DateFormatter("yyyyMMdd").format(andDate), DictStringForKey(m_infoDic, "studentId").value_or(""),
      [self](const kit::Json& answer) {
        self->removeAllWaitingView();
        self->getDataByDic(answer);
      },
      [self](auto&&...) {
        self->removeAllWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string("请求失败"), self->view(), 1);
      });
}

void StudentKaiqinViewController::getDataByDic(const kit::Json& answer) {
  // Whatever the answer's "ret", its list is shown.
  m_qiandaoArr = checkin::readSwipes(answer);
  // Without a collection yet the list just waits in m_qiandaoArr; the collection built later reads
  // it from there.
  if (m_collection) m_collection->reloadData();
}

void StudentKaiqinViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  const double W = kit::Screen::mainBounds().width(), H = kit::Screen::mainBounds().height();
  const kit::Color blue = Expanded::colorWithHexString("#66CCFF").value_or(kit::Color::clear());
  // The inherited table is not used for the swipes; the collection takes its place.
  tableView()->setHidden(true);

  auto line = std::make_shared<kit::View>(kit::Rect(0, 64, W, 1));
  line->setBackgroundColor(kit::Color::whiteColor());
  view()->addSubview(line);
  // Line and band stack up as 64 + 1 + 80 = 145, the top of the collection below. Changing one
  // height means moving the collection too.
  auto band = std::make_shared<kit::View>(kit::Rect(0, 65, W, 80));
  band->setBackgroundColor(blue);
  view()->addSubview(band);
  auto day = std::make_shared<kit::Label>(kit::Rect(60, 0, W - 120, 80));
  day->setText(m_date);
  auto name = std::make_shared<kit::Label>(kit::Rect(W - 60, 0, 60, 80));
  name->setText(DictStringForKey(m_infoDic, "studentName").value_or(""));
  for (auto& label : {day, name}) {
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTextColor(kit::Color::whiteColor());
    label->setBackgroundColor(kit::Color::clear());
    band->addSubview(label);
  }

  kit::CollectionViewFlowLayout layout;
  // Two items must fit beside the side insets of 0 and 1: at a width of 320 they take 2 × 158 =
  // 316 of 319. A wider item would drop the grid to one a row.
  layout.setItemSize({W / 2 - 2, 60});
  layout.setMinimumInteritemSpacing(0);
  layout.setMinimumLineSpacing(0);
  layout.setSectionInset(kit::EdgeInsets{10, 0, 0, 1});
  m_collection = std::make_shared<kit::CollectionView>(kit::Rect(0, 145, W, H - 145), layout);
  m_collection->setBackgroundColor(kit::Color::whiteColor());
  m_collection->registerCell(SignCollectionViewCell::kReuseIdentifier,
                             [] { return std::make_shared<SignCollectionViewCell>(); });
  auto self = std::static_pointer_cast<StudentKaiqinViewController>(shared_from_this());
  m_collection->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(self));
  m_collection->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(self));
  view()->addSubview(m_collection);
}

int StudentKaiqinViewController::numberOfItemsInSection(kit::CollectionView& view, int section) {
  (void)view;
  (void)section;
  return static_cast<int>(m_qiandaoArr.size());
}

std::shared_ptr<kit::CollectionViewCell> StudentKaiqinViewController::cellForItemAtIndexPath(
    kit::CollectionView& view, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SignCollectionViewCell>(
      view.dequeueReusableCell(SignCollectionViewCell::kReuseIdentifier, indexPath));
  // The table of cells must always get a cell, so a failed cast yields a plain empty one.
  if (!cell) return std::make_shared<kit::CollectionViewCell>();
  const auto item = static_cast<std::size_t>(indexPath.item());
  // A negative item turns into a huge unsigned number and fails this test as well.
  if (item < m_qiandaoArr.size()) cell->showRecord(m_qiandaoArr[item]);
  return cell;
}

}  // namespace hl
