/*
 * Shows the outcome of a roll call, split once in the constructor into rows of chosen members and
 * a text for the absent ones. viewDidLoad frames the table and then calls initData, which hangs
 * the absence view under it, so that order has to stay. The cells are the roll call's own cells
 * filled in review mode, and they get no delegate because they take no taps. Confirming only pops
 * the screen; nothing is sent or written back from here.
 */
#include "attendance/RollcallReviewViewController.h"

#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace hl {

// The split is made here and not repeated, so a tick changed later moves nobody between the rows
// and the absence text. The argument named month is the text that the header shows as the day.
RollcallReviewViewController::RollcallReviewViewController(const RollCallRows& students, std::string month)
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, false, false, false),
      m_title(std::move(month)),
      m_students(students) {
  RollCallReview review = rollCallReview(m_students);
  m_arrDataSource = std::move(review.selected);
  m_absence = std::move(review.absence);
}

void RollcallReviewViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  titleLabel()->setTextColor(kit::Color::black());
  const kit::Color background = kit::Color::rgb255(248, 248, 240);
  if (navigationBG) navigationBG->setBackgroundColor(background);
  view()->setBackgroundColor(background);
  useDarkBarContent();
  auto self = shared_from(this);
  auto table = tableView();
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  table->setBackgroundColor(kit::Color::whiteColor());
  const kit::Rect screen = kit::Screen::mainBounds();
  const double top = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  // Leaves 131 points for the absence view, plus 20 more from system 7.0 on. With a 568-point
  // screen and top = 64 the table is 353 high, and the absence view gets the 151 points from 417
  // down.
  double height = screen.height() - top - 131;
  if (kit::Device::systemVersionNumber() >= 7.0) height -= 20;
  table->setFrame(kit::Rect(0, top, screen.width(), height));
  // Comes last because initData reads the table's final frame and reloads it through the data
  // source set above.
  initData();
}

void RollcallReviewViewController::initData() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double top = tableView()->frame().maxY();
  // Taking the old view out first lets initData run again without stacking a second absence view
  // over the first.
  if (m_absenceView) m_absenceView->removeFromSuperview();
  m_absenceView =
      std::make_shared<AbsenceInfoView>(kit::Rect(0, top, screen.width(), screen.height() - top), m_absence);
  view()->addSubview(m_absenceView);
  tableView()->reloadData();
}

void RollcallReviewViewController::confirmBtnClicked() {
  // Without a navigation controller the tap does nothing.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

int RollcallReviewViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(m_arrDataSource.size());
}

std::shared_ptr<kit::TableViewCell> RollcallReviewViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<RollcallTableViewCell>(table.dequeueReusableCell("spe"));
  if (!cell) cell = std::make_shared<RollcallTableViewCell>("spe");
  const auto row = static_cast<std::size_t>(indexPath.row);
  // The bound check guards the index; a row outside the data leaves the cell as it came.
  if (row < m_arrDataSource.size()) cell->setReviewData(m_arrDataSource[row]);
  return cell;
}

double RollcallReviewViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return RollcallTableViewCell::kRowHeight;
}

// The same 110 as the header view's height: the button fills 0 to 71 and the day 80 to 100, which
// leaves 10 points above the first row.
double RollcallReviewViewController::heightForHeaderInSection(kit::TableView&, int) { return 110; }

std::shared_ptr<kit::View> RollcallReviewViewController::viewForHeaderInSection(kit::TableView&, int) {
  const double w = kit::Screen::mainBounds().width();
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, w, 110));
  header->setBackgroundColor(kit::Color::clear());
  auto confirm = std::make_shared<kit::Button>(kit::Rect(110, 0, 100, 71));
  confirm->setBackgroundImage(kit::Image::named("reviewBg"));
  confirm->setTitle(kConfirm);
  confirm->setTitleEdgeInsets(kit::EdgeInsets{-20, 0, 0, 0});
  // The button sits inside this screen's own table, so its action holds the screen weakly; a
  // strong pointer could keep the screen alive through its own views.
  std::weak_ptr<RollcallReviewViewController> weak = std::static_pointer_cast<RollcallReviewViewController>(shared_from(this));
  confirm->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->confirmBtnClicked();
  });
  header->addSubview(confirm);
  auto day = std::make_shared<kit::Label>(kit::Rect(0, 80, w, 20));
  day->setBackgroundColor(kit::Color::clear());
  day->setTextAlignment(kit::TextAlignment::Center);
  day->setTextColor(kit::Color::white(0.5));
  day->setFont(kit::Font::system(14));
  day->setText(m_title);
  header->addSubview(day);
  return header;
}

}  // namespace hl
