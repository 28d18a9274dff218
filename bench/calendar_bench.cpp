// The attendance calendar stepped a month forward and back with a swipe mark on every
// day of both months (the parent's page after its answers), beside a collection view
// of 42 plain labels reloaded and laid out twice: what the calendar's month pages and
// day cells cost over the plain grid they sit on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Pair.h"
#include "attendance/CheckInCalendarView.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/Label.h"

namespace {

// The swipe records of the month of `month` and the next, one a day.
kit::Json calendarBenchRecords(kit::Date month) {
  kit::Json records = kit::Json::array();
  const kit::calendar::Components c = kit::calendar::components(month);
  for (int m = 0; m < 2; ++m) {
    int year = c.year, mon = c.month + m;
    if (mon > 12) mon -= 12, ++year;
    for (int d = 1; d <= kit::calendar::daysInMonth(year, mon); ++d) {
      char day[40];
      std::snprintf(day, sizeof day, "%04d%02d%02d", year, mon, d);
      records.push_back({{"recordDay", day}, {"recordType", "0"}, {"recordDate", "07:45"}});
    }
  }
  return records;
}

class CalendarBenchLabels : public kit::CollectionViewDataSource {
 public:
  int numberOfItemsInSection(kit::CollectionView&, int) override { return 42; }
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView& view,
                                                                  const kit::IndexPath& indexPath) override {
    auto cell = view.dequeueReusableCell("label", indexPath);
    std::shared_ptr<kit::Label> label;
    if (cell->contentView()->subviews().empty()) {
      label = std::make_shared<kit::Label>(cell->contentView()->bounds());
      cell->contentView()->addSubview(label);
    } else {
      label = std::static_pointer_cast<kit::Label>(cell->contentView()->subviews().front());
    }
    label->setText(std::to_string(indexPath.item() + 1));
    return cell;
  }
};

void BM_Pair_CalendarMonthStep(benchmark::State& state) {
  const kit::Date month = kit::Date::now();
  auto calendar = hl::CheckInCalendarView::create(kit::Rect(2.5, 40, 315, 247.5));
  calendar->setCalendarArr(calendarBenchRecords(month));
  calendar->setCurrentPage(month);
  calendar->layoutIfNeeded();

  kit::CollectionViewFlowLayout layout;
  layout.setItemSize({45, 37});
  layout.setMinimumInteritemSpacing(0);
  layout.setMinimumLineSpacing(0);
  auto plain = std::make_shared<kit::CollectionView>(kit::Rect(2.5, 65, 315, 222), layout);
  auto source = std::make_shared<CalendarBenchLabels>();
  plain->registerCell("label", [] { return std::make_shared<kit::CollectionViewCell>(); });
  plain->setDataSource(source);

  bench::runPair(
      state, "calendar month step with marks", "a collection view of 42 plain labels reloaded twice",
      [&] {
        calendar->movePages(1);
        calendar->collectionView()->layoutIfNeeded();
        calendar->movePages(-1);
        calendar->collectionView()->layoutIfNeeded();
        kit::RunLoop::main().drain();  // the two month-change reports
      },
      [&] {
        plain->reloadData();
        plain->layoutIfNeeded();
        plain->reloadData();
        plain->layoutIfNeeded();
      });
}
BENCHMARK(BM_Pair_CalendarMonthStep)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
