// The links a read-only text view finds in a text from outside, on a short invitation
// text and on a long text full of addresses: the finder's time grows with the text,
// not with the text times its links.
#include <benchmark/benchmark.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "Pair.h"
#include "kit/foundation/Text.h"
#include "kit/ui/TextView.h"

namespace {

// `count` lines of words and an address each.
std::string textLinksBenchText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "下载地址：http://127.0.0.1:3380/d" + std::to_string(i) + ".html 。";
  return text;
}

// One pass by hand: each "http://", the address up to a blank or a wide character,
// the UTF-16 units counted on from the last address.
std::vector<kit::DetectedLink> textLinksBenchBare(std::string_view text) {
  std::vector<kit::DetectedLink> links;
  std::size_t counted = 0, units = 0;
  for (std::size_t start = text.find("http://"); start != std::string_view::npos;
       start = text.find("http://", start + 7)) {
    std::size_t end = start + 7;
    while (end < text.size() && std::isgraph(static_cast<unsigned char>(text[end]))) ++end;
    units += kit::text::length(text.substr(counted, start - counted));
    counted = start;
    links.push_back({{units, end - start}, std::string(text.substr(start, end - start))});
    start = end - 7;
  }
  return links;
}

void BM_Pair_TextLinks(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string text = textLinksBenchText(count);
  bench::runPair(
      state, "text view links, " + std::to_string(count) + " addresses (" + std::to_string(text.size() / 1024) + " KB)",
      "one find(\"http://\") pass with the UTF-16 count carried on",
      [&] {
        auto links = kit::TextView::detectLinks(text);
        if (links.size() != static_cast<std::size_t>(count)) state.SkipWithError("the links were not all found");
        benchmark::DoNotOptimize(links);
      },
      [&] { benchmark::DoNotOptimize(textLinksBenchBare(text)); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Pair_TextLinks)->Arg(1)->Arg(2000)->UseManualTime();

}  // namespace
