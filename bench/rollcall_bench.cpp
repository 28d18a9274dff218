// The daily roll call's grid of 60 children: the page fills it from a loaded class
// (every cell made anew with its name and state mark, the grid grown to all its rows)
// and the page is scrolled from top to bottom, laying out each step; beside it a
// paged grid of 60 plain labels, filled and paged through the same way: a fair pair
// (Pair.h).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Pair.h"
#include "attendance/RollCallDayViewController.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/GridView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

namespace {

constexpr int kRollCallBenchChildren = 60;

hl::RollCallStudentList rollCallBenchChildren() {
  hl::RollCallStudentList children;
  for (int i = 0; i < kRollCallBenchChildren; ++i) {
    auto child = std::make_shared<hl::RollCallStudentInfo>();
    child->studentid = std::to_string(100 + i);
    child->name = "学生" + std::to_string(i + 1);
    child->state = i % 7 == 0 ? "2" : i % 11 == 0 ? "3" : "1";
    children.push_back(child);
  }
  return children;
}

// The plain side: a paged grid of labels.
class RollCallBenchLabels : public kit::GridViewDataSource {
 public:
  int numberOfCellsInGridView(kit::GridView&) override { return kRollCallBenchChildren; }
  std::shared_ptr<kit::GridViewCell> cellAtIndex(kit::GridView& grid, int index) override {
    auto cell = std::make_shared<kit::GridViewCell>(grid.frameForCellAtIndex(index));
    auto label = std::make_shared<kit::Label>(cell->bounds());
    label->setText("学生" + std::to_string(index + 1));
    cell->addSubview(label);
    return cell;
  }
};

void rollCallBenchScroll(kit::ScrollView& scroll, double step) {
  scroll.setContentOffset(kit::Point(0, 0));
  scroll.layoutIfNeeded();
  const kit::Size content = scroll.contentSize();
  const bool across = content.width > scroll.frame().width();
  const double end = across ? content.width - scroll.frame().width() : content.height - scroll.frame().height();
  for (double at = 0; at <= end; at += step) {
    scroll.setContentOffset(across ? kit::Point(at, 0) : kit::Point(0, at));
    scroll.layoutIfNeeded();
  }
}

void BM_Pair_RollCallGrid(benchmark::State& state) {
  static const bool home = [] {
    std::string root = (std::filesystem::temp_directory_path() / "hearthline-rollcall-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    kit::paths::setHome(root);
    return true;
  }();
  (void)home;
  auto page = std::make_shared<hl::RollCallDayViewController>(std::vector<hl::MyClassListDTO>{}, 0,
                                                              std::weak_ptr<kit::ViewController>(), false);
  page->view();
  const hl::RollCallStudentList children = rollCallBenchChildren();

  auto labels = std::make_shared<RollCallBenchLabels>();
  auto plain = std::make_shared<kit::GridView>(page->gridView->frame());
  plain->setNumberOfRowsPerPage(6);
  plain->setNumberOfColumnsPerPage(3);
  plain->setLayoutStyle(kit::GridLayoutStyle::Paged);
  plain->setDataSource(labels);

  bench::runPair(
      state, "roll call grid of 60 filled and scrolled", "a paged grid of 60 plain labels filled and paged through",
      [&] {
        page->fillRollCall(children);
        page->gridView->layoutIfNeeded();
        rollCallBenchScroll(*page->outerScrollView, 60);
      },
      [&] {
        plain->reloadData();
        plain->layoutIfNeeded();
        rollCallBenchScroll(*plain->scrollView(), 60);
      });
}
BENCHMARK(BM_Pair_RollCallGrid)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
