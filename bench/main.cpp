// The bench's entry: every registered benchmark, then the fair pairs' ratios and the
// standalone figures, one line each.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "Pair.h"
#include "kit/image/ImageCodec.h"

namespace bench {
namespace {

// Benchmarks leave their results in one process-wide record, and a summary is printed from it once
// they have all run. The record functions and the printer take the same mutex, which is not
// recursive, so none of them may call another while holding it. Pair limits come from a fixed
// table searched by name, while limits for figures are text recorded at run time under the
// figure's exact name.
struct Recorded {
  std::mutex mutex;
  std::vector<PairFigures> pairs;
  std::vector<std::pair<std::string, std::string>> figures;
  std::map<std::string, std::string> bounds;
};

Recorded& recorded() {
  static Recorded r;
  return r;
}

// The unit is chosen before rounding: 0.0025 s gives "2.50 ms" and 0.00005 s gives "50.0 us".
std::string duration(double seconds) {
  char text[32];
  if (seconds >= 0.1) {
    std::snprintf(text, sizeof text, "%.0f ms", seconds * 1e3);
  } else if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  } else if (seconds >= 1e-6) {
    std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.0f ns", seconds * 1e9);
  }
  return text;
}

// The bound each pair must keep (the highest median ratio allowed), by the start of
// its name; a pair without one is printed for information. bench/README.md lists the
// same bounds.
struct PairBound {
  const char* namePrefix;
  double bound;
};
// Order matters, because the first matching prefix wins. A longer name must stand before its own
// prefix: otherwise the in-thread baseline pair would take the 1.1 of "signed POST round trip"
// instead of its 0.
constexpr PairBound kPairBounds[] = {
    {"signing", 1.3},
    {"answer reading", 1.2},
    {"signed POST round trip, in-thread baseline", 0},
    {"signed POST round trip", 1.1},
    {"picture pipeline", 1.1},
    {"store insert", 1.2},
    {"store list", 1.3},
    {"store conversation list", 1.3},
    {"IM store", 1.2},
    {"IM receive", 1.3},
    {"payload pack", 1.3},
    {"payload unpack", 1.3},
    {"text view links", 1.5},
    {"year: stores opened at start", 1.2},
    {"year: ", 1.3},
};

// The bound of a pair; 0 when it has none.
double pairBoundOf(const std::string& name) {
  for (const PairBound& b : kPairBounds) {
    if (name.starts_with(b.namePrefix)) return b.bound;
  }
  return 0;
}

}  // namespace

// Takes a copy because nth_element reorders the values. Empty input gives 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  double upper = *middle;
  // For an even count, everything before the middle is now no larger than it, so the greatest of
  // those is the lower middle value: {4, 1, 3, 2} gives 3 and 2, hence 2.5.
  double lower = *std::max_element(values.begin(), middle);
  return (lower + upper) / 2;
}

// CPU time of the calling thread alone: sleeping and work on other threads do not count. Only the
// difference between two readings on the same thread is meaningful.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The library may call a benchmark function several times while it settles the iteration count, so
// a repeated name overwrites its earlier entry and keeps its place in the output.
void recordPair(PairFigures figures) {
  Recorded& r = recorded();
  std::lock_guard lock(r.mutex);
  for (auto& p : r.pairs) {
    if (p.name == figures.name) {
      p = std::move(figures);
      return;
    }
  }
  r.pairs.push_back(std::move(figures));
}

void recordBound(const std::string& name, const std::string& bound) {
  Recorded& r = recorded();
  std::lock_guard lock(r.mutex);
  r.bounds[name] = bound;
}

void recordFigure(const std::string& name, const std::string& text) {
  Recorded& r = recorded();
  std::lock_guard lock(r.mutex);
  for (auto& f : r.figures) {
    if (f.first == name) {
      f.second = text;
      return;
    }
  }
  r.figures.emplace_back(name, text);
}

void printPairs() {
  Recorded& r = recorded();
  std::lock_guard lock(r.mutex);
  if (r.pairs.empty() && r.figures.empty()) return;
  std::printf("\n");
  // Figures that are not pairs (latencies, rates) state their bounds in words.
  auto boundOf = [&](const std::string& name) {
    auto found = r.bounds.find(name);
    return found == r.bounds.end() ? std::string() : "  [bound " + found->second + "]";
  };
  for (const auto& p : r.pairs) {
    char bound[48] = "no bound";
    // The unrounded ratio is compared, so 1.304 against 1.3 prints as 1.30x and ABOVE.
    if (double b = pairBoundOf(p.name); b > 0) {
      std::snprintf(bound, sizeof bound, "bound <= %.2fx: %s", b, p.ratio <= b ? "met" : "ABOVE");
    }
    std::printf("ratio %-28s %5.2fx  [%s]  (%s against %s, median of %zu alternating runs; baseline: %s)\n",
                p.name.c_str(), p.ratio, bound, duration(p.ours).c_str(), duration(p.bare).c_str(), p.iterations,
                p.baseline.c_str());
  }
  for (const auto& [name, text] : r.figures)
    std::printf("figure %-27s %s%s\n", name.c_str(), text.c_str(), boundOf(name).c_str());
  std::fflush(stdout);
}

}  // namespace bench

int main(int argc, char** argv) {
  kit::image::startImageLibrary();  // before any thread: it writes the environment
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so a mistyped one stops here before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::printPairs();
  // A pair above its bound shows only in the printed text; the exit status stays 0.
  return 0;
}
