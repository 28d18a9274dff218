/*
 * Edits the attribute runs of a text while keeping them sorted and free of overlaps. A ranged
 * change fills the gaps with empty runs, cuts the runs at both ends of the range, changes the runs
 * inside it, then joins equal neighbours and drops what carries nothing. That order matters: a cut
 * needs an existing run to work on, and the change relies on no run straddling an end. Appending
 * skips this cycle and shifts the other text's runs behind its own.
 */
#include "kit/ui/AttributedString.h"

#include <algorithm>

#include "kit/foundation/Text.h"

namespace kit {

// Merging can switch underline and strikethrough on but not off, and an unset value leaves the old
// one standing; clearing takes setAttributes.
void TextAttributes::merge(const TextAttributes& other) {
  if (other.font) font = other.font;
  if (other.foregroundColor) foregroundColor = other.foregroundColor;
  if (other.backgroundColor) backgroundColor = other.backgroundColor;
  underline = underline || other.underline;
  strikethrough = strikethrough || other.strikethrough;
  if (other.link) link = other.link;
  if (other.lineSpacing) lineSpacing = other.lineSpacing;
  if (other.objectSize) objectSize = other.objectSize;
  for (const auto& [key, value] : other.custom) custom[key] = value;
}

AttributedString::AttributedString(std::string value, TextAttributes attributes)
    : m_text(std::move(value)), m_length(kit::text::length(m_text)) {
  // An empty text gets no run at all, so no zero-length run starts out in the list.
  if (m_length > 0) m_runs.push_back({{0, m_length}, std::move(attributes)});
}

void AttributedString::coverAll() {
  // Fills the gaps between runs with empty-attribute runs so that every unit has one.
  std::vector<AttributedRun> full;
  std::size_t at = 0;
  for (auto& run : m_runs) {
    // With length 10 and one run over 3–5, the result is 0–3 empty, 3–5 as it was, 5–10 empty.
    if (run.range.location > at) full.push_back({{at, run.range.location - at}, {}});
    full.push_back(run);
    at = run.range.end();
  }
  if (at < m_length) full.push_back({{at, m_length - at}, {}});
  m_runs = std::move(full);
}

void AttributedString::split(std::size_t at) {
  for (std::size_t i = 0; i < m_runs.size(); ++i) {
    auto& run = m_runs[i];
    // Both comparisons are strict: a position already on a boundary, or at the text's end, cuts
    // nothing.
    if (at > run.range.location && at < run.range.end()) {
      // The tail is built before the run is shortened, because end() is computed from the length.
      AttributedRun tail{{at, run.range.end() - at}, run.attributes};
      run.range.length = at - run.range.location;
      m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
      return;
    }
  }
}

void AttributedString::coalesce() {
  std::vector<AttributedRun> out;
  for (auto& run : m_runs) {
    if (run.range.length == 0) continue;
    if (!out.empty() && out.back().range.end() == run.range.location && out.back().attributes == run.attributes) {
      out.back().range.length += run.range.length;
    } else {
      out.push_back(run);
    }
  }
  // Runs without attributes carry nothing.
  out.erase(std::remove_if(out.begin(), out.end(), [](auto& r) { return r.attributes == TextAttributes{}; }),
            out.end());
  m_runs = std::move(out);
}

void AttributedString::addAttributes(TextRange range, const TextAttributes& attributes) {
  // Location 8 with length 5 in a text of 10 becomes 8–10; a range starting past the end comes out
  // empty and changes nothing.
  std::size_t from = std::min(range.location, m_length), to = std::min(range.end(), m_length);
  if (from >= to) return;
  coverAll();
  split(from);
  split(to);
  for (auto& run : m_runs)
    if (run.range.location >= from && run.range.end() <= to) run.attributes.merge(attributes);
  coalesce();
}

void AttributedString::setAttributes(TextRange range, const TextAttributes& attributes) {
  std::size_t from = std::min(range.location, m_length), to = std::min(range.end(), m_length);
  if (from >= to) return;
  coverAll();
  split(from);
  split(to);
  for (auto& run : m_runs)
    if (run.range.location >= from && run.range.end() <= to) run.attributes = attributes;
  coalesce();
}

void AttributedString::append(const AttributedString& other) {
  std::size_t offset = m_length;
  m_text += other.m_text;
  m_length += other.m_length;
  // Both sides are coalesced already (every change coalesces; only a run made by the
  // constructor may carry nothing), so only the seam needs a look: a text built by
  // many appends stays linear instead of re-coalescing all its runs each time.
  auto carriesNothing = [](const AttributedRun& r) { return r.range.length == 0 || r.attributes == TextAttributes{}; };
  if (m_runs.size() == 1 && carriesNothing(m_runs.front())) m_runs.clear();
  for (auto run : other.m_runs) {
    if (carriesNothing(run)) continue;
    // Shifted by the old length: {0, 2} appended to a text of 3 becomes {3, 2}, and joins an equal
    // run {0, 3} into {0, 5}.
    run.range.location += offset;
    if (!m_runs.empty() && m_runs.back().range.end() == run.range.location && m_runs.back().attributes == run.attributes) {
      m_runs.back().range.length += run.range.length;
    } else {
      m_runs.push_back(std::move(run));
    }
  }
}

TextAttributes AttributedString::attributesAt(std::size_t index) const {
  for (const auto& run : m_runs)
    if (index >= run.range.location && index < run.range.end()) return run.attributes;
  return {};
}

}  // namespace kit
