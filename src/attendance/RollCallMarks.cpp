/*
 * Works out how marking a child changes its state and the two counts, and turns roll-call data
 * into sheet titles, JSON, coloured texts, day states and ring shares. A page shows the titles
 * from sheetButtons, hands the chosen one to mark, and passes the returned changes to
 * applyChanges, or posts them, so that its counts follow the children's states. Lists hold shared
 * records, so a child marked through a search result is changed in the full list too. Nothing is
 * kept between calls except whether the totals typeface is installed.
 */
#include "attendance/RollCallMarks.h"

#include <charconv>
#include <cstdint>

#include "kit/foundation/Json.h"
#include "kit/foundation/Text.h"
#include "kit/ui/FontFamilies.h"
#include "ui/UIColorExpanded.h"

namespace hl::RollCallMarks {
namespace {

// The typeface of the daily totals, and its stand-in where it is not installed.
constexpr const char* kRollCallTotalsFamily = "Arial";

kit::Font rollCallTotalsFont(double size) {
  static const bool installed = kit::fontFamilyInstalled(kRollCallTotalsFamily);
  return installed ? kit::Font::named(kRollCallTotalsFamily, size) : kit::Font::boldSystem(size);
}

// Callers pass the hex colour with or without a leading "#". A text that does not parse gives
// black, so the piece stays readable.
kit::TextAttributes rollCallStyle(const char* hex, kit::Font font) {
  kit::TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = Expanded::colorWithHexString(hex).value_or(kit::Color::black());
  return attributes;
}

// A decimal text that reads back the same as a JSON number.
std::optional<std::int64_t> rollCallWireNumber(const std::string& text) {
  // Eighteen digits are at most 999999999999999999, which fits in 64 bits, so the conversion below
  // cannot overflow and its result needs no check.
  if (text.empty() || text.size() > 18) return std::nullopt;
  // A number would lose leading zeros: "007" would come back as 7. Such a text stays a string,
  // while "0" alone passes as a number.
  if (text.size() > 1 && text[0] == '0') return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

kit::Json rollCallWireValue(const std::string& text) {
  if (auto number = rollCallWireNumber(text)) return *number;
  return text;
}

// Adds one style per piece, the pieces following each other from the start.
struct RollCallPiece {
  std::size_t length;
  kit::TextAttributes attributes;
};
// The lengths must add up in text order, since each piece starts where the one before ended:
// lengths 3, 2, 2 give the ranges 0-2, 3-4 and 5-6. One wrong length shifts the styles of the
// pieces after it.
void rollCallStyleRanges(kit::AttributedString& text, const std::vector<RollCallPiece>& pieces) {
  std::size_t at = 0;
  for (const RollCallPiece& piece : pieces) {
    text.addAttributes({at, piece.length}, piece.attributes);
    at += piece.length;
  }
}

}  // namespace

std::vector<std::string> sheetButtons(const RollCallStudentInfo& student) {
  return {student.state == kRollCallLeave ? kCancelLeave : kLeave,
          student.state == kRollCallAbsent ? kCancelAbsence : kAbsence, kCall};
}

// The button title alone picks the branch. "取消请假" and "取消缺勤" take one off a count without looking
// at the state, and "请假" and "缺勤" add one even if the child already has that state, so pass titles
// that sheetButtons gave for the child's present state.
std::vector<CountChange> mark(RollCallStudentInfo& student, std::string_view button) {
  std::vector<CountChange> changes;
  if (button == kLeave) {
    // The old state must be read before the next line overwrites it. An absent child given leave
    // yields absence -1, then leave +1; without the first change it would stay in both counts.
    if (student.state == kRollCallAbsent) changes.push_back({kUpDateRollCallAbsence, -1});
    student.state = kRollCallLeave;
    changes.push_back({kUpDateRollCallLeave, +1});
  } else if (button == kCancelLeave) {
    student.state = kRollCallPresent;
    changes.push_back({kUpDateRollCallLeave, -1});
  } else if (button == kAbsence) {
    if (student.state == kRollCallLeave) changes.push_back({kUpDateRollCallLeave, -1});
    student.state = kRollCallAbsent;
    changes.push_back({kUpDateRollCallAbsence, +1});
  } else if (button == kCancelAbsence) {
    student.state = kRollCallPresent;
    changes.push_back({kUpDateRollCallAbsence, -1});
  }
  return changes;
}

// A change that is not for leave goes to the absence count, so a third kind of notification would
// need its own case here.
void applyChanges(const std::vector<CountChange>& changes, int& leaveNum, int& absenceNum) {
  for (const CountChange& change : changes) {
    (std::string_view(change.notification) == kUpDateRollCallLeave ? leaveNum : absenceNum) += change.delta;
  }
}

int countInState(const RollCallStudentList& students, std::string_view state) {
  int count = 0;
  // Null entries count as 0.
  for (const auto& student : students) count += student && student->state == state ? 1 : 0;
  return count;
}

// An empty text is found in any name, so it returns the whole list without its null entries.
RollCallStudentList search(const RollCallStudentList& students, std::string_view text) {
  RollCallStudentList found;
  for (const auto& student : students) {
    if (student && student->name.find(text) != std::string::npos) found.push_back(student);
  }
  return found;
}

// Null entries are left out, so the array can be shorter than the list.
std::string dataText(const RollCallStudentList& students) {
  kit::Json items = kit::Json::array();
  for (const auto& student : students) {
    if (!student) continue;
    kit::Json item = kit::Json::object();
    item["id"] = rollCallWireValue(student->studentid);
    item["state"] = rollCallWireValue(student->state);
    items.push_back(std::move(item));
  }
  // Keys in name order ("id" before "state"), no spaces; bytes that are not UTF-8
  // become U+FFFD rather than failing the whole text.
  return items.dump(-1, ' ', false, kit::Json::error_handler_t::replace);
}

// The arguments come as total, absence, leave, but the text shows leave before absence. Ranges
// count characters, not bytes, so the three characters of "总人数" take 0-2. With "12", absence "1"
// and leave "2", t = 2 and l = 1: the total is at 3, leave at t + 5 = 7 and absence at t + l + 9 =
// 12. A change of wording must be carried into these offsets.
kit::AttributedString dayTotalsText(const std::string& total, const std::string& absence, const std::string& leave) {
  const std::size_t t = kit::text::length(total);
  const std::size_t l = kit::text::length(leave);
  const std::size_t a = kit::text::length(absence);
  kit::AttributedString text("总人数" + total + "人\n" + leave + "人请假\n" + absence + "人缺勤");
  const kit::TextAttributes grey = rollCallStyle("#8b8b8b", rollCallTotalsFont(15));
  // "总人数" T "人\n" L "人请假\n" A "人缺勤": the words around the numbers are styled
  // by their own ranges; the line breaks between them stay unstyled.
  text.addAttributes({0, 3}, grey);
  text.addAttributes({3, t}, rollCallStyle("7ed215", rollCallTotalsFont(21)));
  text.addAttributes({t + 3, 1}, grey);
  text.addAttributes({t + 5, l}, rollCallStyle("#ed7554", rollCallTotalsFont(21)));
  text.addAttributes({t + 5 + l, 3}, grey);
  text.addAttributes({t + l + 9, a}, rollCallStyle("#f7b551", rollCallTotalsFont(21)));
  text.addAttributes({t + l + 9 + a, 3}, grey);
  return text;
}

kit::AttributedString monthTotalsText(const std::string& total, const std::string& absence,
                                      const std::string& leave) {
  kit::AttributedString text("总人数" + total + "人，" + leave + "人请假，" + absence + "人缺勤");
  const kit::TextAttributes grey15 = rollCallStyle("#5e5e5e", kit::Font::boldSystem(15));
  // The fixed lengths are those of the words between the numbers: "总人数" 3, "人，" 2, "人请假，" 4 with
  // its comma, "人缺勤" 3. Together the pieces cover the whole text.
  rollCallStyleRanges(text, {{3, grey15},
                             {kit::text::length(total), rollCallStyle("74d245", kit::Font::boldSystem(21))},
                             {2, grey15},
                             {kit::text::length(leave), rollCallStyle("#e50d10", kit::Font::boldSystem(21))},
                             {4, grey15},
                             {kit::text::length(absence), rollCallStyle("#f19149", kit::Font::boldSystem(21))},
                             {3, grey15}});
  return text;
}

std::map<std::string, std::string> dayStates(const std::vector<RollCallDayBrief>& days) {
  std::map<std::string, std::string> states;
  for (const RollCallDayBrief& day : days) {
    auto it = states.find(day.kqDate);
    // Only a stored "3" is protected. Entries "1" then "2" give "2", and "2" then "3" give "3",
    // but "3" then "1" stays "3".
    if (it != states.end() && it->second == kRollCallAbsent) continue;
    states[day.kqDate] = day.kqStatus;
  }
  return states;
}

RingShares ringShares(const std::string& total, int leave, int absence) {
  long long t = 0;
  const auto [end, error] = std::from_chars(total.data(), total.data() + total.size(), t);
  RingShares shares;
  // This also keeps the divisions below from dividing by zero; the returned shares keep empty =
  // true.
  if (error != std::errc() || t == 0) return shares;
  shares.empty = false;
  // Both shares are narrowed to float before the rest is taken from them, so the rest matches the
  // values the ring gets. A total of "20" with 2 on leave and 5 absent gives 0.1, 0.25 and 0.65.
  const double leaveShare = static_cast<float>(static_cast<double>(leave) / static_cast<double>(t));
  const double absenceShare = static_cast<float>(static_cast<double>(absence) / static_cast<double>(t));
  shares.leave = static_cast<float>(leaveShare);
  shares.absence = static_cast<float>(absenceShare);
  shares.rest = static_cast<float>(1.0 - leaveShare - absenceShare);
  return shares;
}

}  // namespace hl::RollCallMarks
