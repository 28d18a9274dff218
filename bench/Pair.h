#pragma once
// Fair pairs: our code beside the bare library calls doing the same work on the same
// input. Every iteration runs both sides once, the order alternating, and the pair's
// figure is the median of the per-iteration ratios ours / bare. Whatever the machine
// is doing (another build, a frequency step, a cold cache after the other side) hits
// both sides of an iteration alike, and one disturbed iteration barely moves a median.
//
// A side is a callable. One that returns nothing is timed whole; one that needs set-up
// it should not be charged for (emptying a table, say) does it first and returns the
// seconds of its measured part, e.g. `return bench::timed([&] { ... });`.
//
// The benchmark's reported time is our side's; the counters carry both sides' medians
// and the ratio, and the bench prints every pair on one line of its own when all
// benchmarks have run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bench {

struct PairFigures {
  std::string name;      // what is measured
  std::string baseline;  // what it is compared against
  double ratio = 0;      // median of ours / bare
  double ours = 0;       // median seconds of our side
  double bare = 0;       // median seconds of the bare side
  std::size_t iterations = 0;
};

// The last figures of the pair `name` (a benchmark runs several times while its
// iteration count is found; the last, longest run stands).
void recordPair(PairFigures figures);
// One line per recorded pair, in the order they first ran.
void printPairs();
// The bound a pair or figure is held to ("<= 1.2x"), printed on its line.
void recordBound(const std::string& name, const std::string& bound);
// A standalone figure that is no ratio (a time per frame, say), printed with the pairs.
void recordFigure(const std::string& name, const std::string& text);

double median(std::vector<double> values);

template <class F>
double timed(F&& f) {
  auto start = std::chrono::steady_clock::now();
  std::forward<F>(f)();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// This thread's processor time so far, in seconds: on a loaded machine the wall
// time of a frame includes waiting for a core, its processor time does not.
double threadSeconds();

template <class F>
double runSide(F& side) {
  if constexpr (std::is_same_v<std::invoke_result_t<F&>, double>) {
    return side();
  } else {
    return timed(side);
  }
}

template <class Ours, class Bare>
void runPair(benchmark::State& state, std::string name, std::string baseline, Ours&& ours, Bare&& bare) {
  std::vector<double> ratios, oursTimes, bareTimes;
  bool oursFirst = true;
  for (auto _ : state) {
    double o = 0, b = 0;
    if (oursFirst) {
      o = runSide(ours);
      b = runSide(bare);
    } else {
      b = runSide(bare);
      o = runSide(ours);
    }
    oursFirst = !oursFirst;
    if (state.error_occurred()) break;
    state.SetIterationTime(o);
    oursTimes.push_back(o);
    bareTimes.push_back(b);
    if (b > 0) ratios.push_back(o / b);
  }
  if (ratios.empty()) return;
  PairFigures figures{std::move(name), std::move(baseline), median(ratios), median(oursTimes), median(bareTimes),
                      ratios.size()};
  state.counters["ratio"] = figures.ratio;
  state.counters["ours_us"] = figures.ours * 1e6;
  state.counters["bare_us"] = figures.bare * 1e6;
  recordPair(std::move(figures));
}

}  // namespace bench
