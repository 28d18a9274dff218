// The main thread's longest stall when a screen takes one large answer: the answer
// has been deciphered and parsed on the network thread; what the screen does with it
// on the main run loop — its answer handler and the layout that follows, which nothing
// can interrupt — is timed as one piece. The parent's check-in month with 10 000 day
// lists, the teacher's class day with 10 000 children, and the parent's score page
// with a first page of 10 000 exams (its trend chart and rows), each on its page in a
// window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "Pair.h"
#include "attendance/PCheckInViewController.h"
#include "attendance/TCheckInViewController.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "scores/PScoreShowViewController.h"

namespace {

constexpr int kStallBenchRows = 10000;

// A broken month answer: one day list per row, over the days of this month.
kit::Json stallBenchMonth() {
  const kit::calendar::Components now = kit::calendar::components(kit::Date::now());
  kit::Json days = kit::Json::array();
  for (int i = 0; i < kStallBenchRows; ++i) {
    char day[16];
    std::snprintf(day, sizeof day, "%04d%02d%02d", now.year, now.month, 1 + i % 28);
    days.push_back(kit::Json::array({{{"recordDay", day}, {"recordType", "0"}, {"recordDate", "07:45"}}}));
  }
  return {{"ret", 0}, {"recordList", std::move(days)}};
}

kit::Json stallBenchClassDay() {
  kit::Json with = kit::Json::array(), without = kit::Json::array();
  for (int i = 0; i < kStallBenchRows; ++i) {
    with.push_back({{"studentName", "学生" + std::to_string(i)}, {"recordCount", 1 + i % 3},
                    {"studentId", std::to_string(100 + i)}});
    without.push_back({{"studentName", "缺卡" + std::to_string(i)}});
  }
  return {{"ret", 0}, {"noRecordList", std::move(without)}, {"recordList", std::move(with)},
          {"data", {{"today", "20261216"}, {"displayKqState", "0"}, {"displayKqPhoto", ""}, {"kqList", kit::Json::array()}}}};
}

// A broken first page of a child's exams: one exam per row, newest first.
kit::Json stallBenchScores() {
  kit::Json exams = kit::Json::array();
  for (int i = 0; i < kStallBenchRows; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
    exams.push_back({{"id", std::to_string(kStallBenchRows - i)}, {"date", date}, {"name", "测验" + std::to_string(i)},
                     {"score", 60 + i % 40}, {"everage", "80"}, {"highest", "99"}, {"persent", i % 100}});
  }
  return {{"ret", 0}, {"examString", "50"}, {"examlist", std::move(exams)}};
}

// Pushes `page` in a window and times `take` followed by the window's layout: the
// longest of the runs is the stall reported.
template <class Page>
void stallBenchRun(benchmark::State& state, const char* name, const std::shared_ptr<Page>& page,
                   const std::function<void(Page&)>& take) {
  kit::Application::shared().reset();
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto navigation = std::make_shared<kit::NavigationController>(page);
  window->setRootViewController(navigation);
  window->layoutIfNeeded();
  kit::RunLoop::main().drain();
  double longest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    take(*page);
    window->layoutIfNeeded();
    page->view()->layoutIfNeeded();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    longest = std::max(longest, took);
  }
  window->setRootViewController(nullptr);
  kit::RunLoop::main().drain();
  kit::Application::shared().reset();
  char text[96];
  std::snprintf(text, sizeof text, "longest main-thread stall %.1f ms for %d rows", longest * 1e3, kStallBenchRows);
  bench::recordFigure(name, text);
}

void BM_AnswerStall_CheckInMonth(benchmark::State& state) {
  const kit::Json answer = stallBenchMonth();
  stallBenchRun<hl::PCheckInViewController>(state, "answer stall: check-in month",
                                            std::make_shared<hl::PCheckInViewController>(),
                                            [&](hl::PCheckInViewController& page) { page.parseCheckInData(answer); });
}
BENCHMARK(BM_AnswerStall_CheckInMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AnswerStall_ClassDay(benchmark::State& state) {
  const kit::Json answer = stallBenchClassDay();
  stallBenchRun<hl::TCheckInViewController>(state, "answer stall: class check-in day",
                                            std::make_shared<hl::TCheckInViewController>(),
                                            [&](hl::TCheckInViewController& page) { page.parseCheckInData(answer); });
}
BENCHMARK(BM_AnswerStall_ClassDay)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AnswerStall_Scores(benchmark::State& state) {
  const kit::Json answer = stallBenchScores();
  stallBenchRun<hl::PScoreShowViewController>(state, "answer stall: child's scores",
                                              std::make_shared<hl::PScoreShowViewController>(),
                                              [&](hl::PScoreShowViewController& page) { page.parseChilerenResult(&answer); });
}
BENCHMARK(BM_AnswerStall_Scores)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
