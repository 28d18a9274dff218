/*
 * Keeps the counters and the two record lists as entries of the user defaults, with every key
 * formed by statisticsKey. The named getters, setters and add methods are thin wrappers that pass
 * one key name to counter, setCounter or addOne; the list methods do the same with records and
 * addRecord. Each change reads the stored value, alters it and writes it back, so two changes to
 * one key must not overlap. The reset depends on order: the lists name further keys to remove, so
 * they are read before they are dropped.
 */
#include "app/Global.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "kit/foundation/UserDefaults.h"
#include "platform/Description.h"

namespace hl {
namespace {

// These names become stored keys once statisticsKey has added its ending. Renaming one leaves the
// count already saved under the old key unread.
constexpr std::string_view kActivityList = "activityList_num";
constexpr std::string_view kTodayTopic = "todayTopic_num";
constexpr std::string_view kFeedback = "feedback_num";
constexpr std::string_view kAbout = "about_num";
constexpr std::string_view kChangePwd = "changePwd_num";
constexpr std::string_view kHomework = "homework_num";
constexpr std::string_view kNotice = "notice_num";
constexpr std::string_view kComment = "comment_num";
constexpr std::string_view kWork = "work_num";
constexpr std::string_view kScore = "score_num";
constexpr std::string_view kTemplate = "template_num";
constexpr std::string_view kHelp = "help_num";

// allSetClearForStatics walks this table, so a counter missing from it would keep its count
// through a reset.
constexpr std::string_view kCounters[] = {kActivityList, kTodayTopic, kFeedback, kAbout, kChangePwd, kHomework,
                                          kNotice,       kComment,    kWork,     kScore, kTemplate,  kHelp};

// The list names stay out of kCounters because their records must be read for item ids before the
// lists themselves are removed.
constexpr std::string_view kActivitySub = "activitySub_num";
constexpr std::string_view kTodayTopicSub = "todayTopicSub_num";

// The integer a counter text starts with, as the platform's integer reading of a
// text did: leading blanks, an optional sign, then digits; anything else reads 0.
// Saturates instead of overflowing.
std::int64_t leadingInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // At most one sign is taken: "-3" reads -3, while "+-3" stops at the second sign and reads 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    int digit = text[i] - '0';
    // Tests before multiplying, so the product cannot overflow. With value 922337203685477580, a
    // digit 7 gives a limit of 922337203685477580 and still fits; a digit 8 lowers the limit to
    // 922337203685477579, and the value saturates.
    if (value > (kMax - digit) / 10) {
      value = kMax;
      break;
    }
    value = value * 10 + digit;
  }
  // The magnitude never exceeds kMax, so negating it cannot overflow; the lowest result is -kMax,
  // one above the type's minimum.
  return negative ? -value : value;
}

// A record's "subid" as text: texts as they are, numbers in decimal.
std::optional<std::string> subidText(const kit::Json& record) {
  auto it = record.find("subid");
  if (it == record.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  // Gives a numeric 12 the same text as a stored "12", so the two count as one id in addRecord.
  if (auto number = description::number(*it)) return number;
  // An id of another kind counts as no id, just like a missing one.
  return std::nullopt;
}

}  // namespace

Global& Global::shareInstance() {
  // Built on the first call and kept until the program ends; the language runs this initialisation
  // once.
  static Global global;
  return global;
}

std::string Global::statisticsKey(std::string_view name) { return std::string(name) + "ForStatistics"; }

// --- Counters ----------------------------------------------------------------------------

std::string Global::counter(std::string_view name) const {
  // The text comes back as stored, without a check: a stored "abc" is returned as "abc" until
  // addOne rewrites it.
  return kit::UserDefaults::standard().stringForKey(statisticsKey(name)).value_or("0");
}

void Global::setCounter(std::string_view name, const std::optional<std::string>& value) {
  // A nullopt leaves the key present with "0", whereas the reset removes the key. Both read as "0"
  // through counter.
  kit::UserDefaults::standard().setString(statisticsKey(name), value.value_or("0"));
}

// Goes through leadingInteger, so "7x" becomes "8" and "abc" becomes "1". At the largest 64-bit
// value the count stays put instead of wrapping round.
void Global::addOne(std::string_view name) {
  std::int64_t value = leadingInteger(counter(name));
  if (value < std::numeric_limits<std::int64_t>::max()) ++value;
  setCounter(name, std::to_string(value));
}

// A new counter needs its name above, an entry in kCounters, and its own getter, setter and add
// method wired to that same name.
std::string Global::activityList_num() const { return counter(kActivityList); }
std::string Global::todayTopic_num() const { return counter(kTodayTopic); }
std::string Global::feedback_num() const { return counter(kFeedback); }
std::string Global::about_num() const { return counter(kAbout); }
std::string Global::changePwd_num() const { return counter(kChangePwd); }
std::string Global::homework_num() const { return counter(kHomework); }
std::string Global::notice_num() const { return counter(kNotice); }
std::string Global::comment_num() const { return counter(kComment); }
std::string Global::work_num() const { return counter(kWork); }
std::string Global::score_num() const { return counter(kScore); }
std::string Global::template_num() const { return counter(kTemplate); }
std::string Global::help_num() const { return counter(kHelp); }

// The setters store any text unchecked; a text that is no number matters first when addOne reads
// it.
void Global::setActivityList_num(const std::optional<std::string>& v) { setCounter(kActivityList, v); }
void Global::setTodayTopic_num(const std::optional<std::string>& v) { setCounter(kTodayTopic, v); }
void Global::setFeedback_num(const std::optional<std::string>& v) { setCounter(kFeedback, v); }
void Global::setAbout_num(const std::optional<std::string>& v) { setCounter(kAbout, v); }
void Global::setChangePwd_num(const std::optional<std::string>& v) { setCounter(kChangePwd, v); }
void Global::setHomework_num(const std::optional<std::string>& v) { setCounter(kHomework, v); }
void Global::setNotice_num(const std::optional<std::string>& v) { setCounter(kNotice, v); }
void Global::setComment_num(const std::optional<std::string>& v) { setCounter(kComment, v); }
void Global::setWork_num(const std::optional<std::string>& v) { setCounter(kWork, v); }
void Global::setScore_num(const std::optional<std::string>& v) { setCounter(kScore, v); }
void Global::setTemplate_num(const std::optional<std::string>& v) { setCounter(kTemplate, v); }
void Global::setHelp_num(const std::optional<std::string>& v) { setCounter(kHelp, v); }

void Global::activityNumAdd1() { addOne(kActivityList); }
void Global::todayTopicNumAdd1() { addOne(kTodayTopic); }
void Global::feedbackNumAdd1() { addOne(kFeedback); }
void Global::aboutNumAdd1() { addOne(kAbout); }
void Global::changPwdNumAdd1() { addOne(kChangePwd); }
void Global::homeworkNumAdd1() { addOne(kHomework); }
void Global::noticeNumAdd1() { addOne(kNotice); }
void Global::commentNumAdd1() { addOne(kComment); }
void Global::workNumAdd1() { addOne(kWork); }
void Global::scoreNumAdd1() { addOne(kScore); }
void Global::templateNumAdd1() { addOne(kTemplate); }
void Global::helpNumAdd1() { addOne(kHelp); }

// --- Record lists ------------------------------------------------------------------------

kit::Json Global::records(std::string_view listName) const {
  kit::Json out = kit::Json::array();
  // A missing list gives an empty array, and elements that are no objects are skipped. As
  // addRecord writes this filtered list back, the next successful add also drops them from the
  // store.
  if (auto stored = kit::UserDefaults::standard().arrayForKey(statisticsKey(listName))) {
    for (const kit::Json& record : *stored) {
      if (record.is_object()) out.push_back(record);
    }
  }
  return out;
}

void Global::addRecord(std::string_view listName, const kit::Json& record) {
  if (!record.is_object()) return;
  kit::Json list = records(listName);
  // Without a usable id the record can match nothing, so it is appended even if an equal one is
  // already stored.
  std::optional<std::string> subid = subidText(record);
  bool replaced = false;
  if (subid) {
    for (kit::Json& stored : list) {
      // Ids are compared as text. Subid is known to hold a value here, so a stored record without
      // an id never matches.
      if (subidText(stored) == subid) {
        stored = record;
        replaced = true;
        // Stops at the first match; a later record with the same id, if the store holds one, is
        // left as it is.
        break;
      }
    }
  }
  if (!replaced) list.push_back(record);
  // The whole list is written back under its key, replaced record or appended one alike.
  kit::UserDefaults::standard().setObject(statisticsKey(listName), list);
}

void Global::addActivitySub(const kit::Json& record) { addRecord(kActivitySub, record); }
void Global::addTodayTopicSub(const kit::Json& record) { addRecord(kTodayTopicSub, record); }
kit::Json Global::getActivitySub_num() const { return records(kActivitySub); }
kit::Json Global::getTodayTopicSub_num() const { return records(kTodayTopicSub); }

// --- Reset --------------------------------------------------------------------------------

void Global::allSetClearForStatics() {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  for (std::string_view name : kCounters) defaults.removeObjectForKey(statisticsKey(name));
  for (std::string_view listName : {kActivitySub, kTodayTopicSub}) {
    // The ids have to be collected while the lists still exist. A record with subid "31" leads to
    // the removal of "31ForStatistics"; records without an id name no further key.
    for (const kit::Json& record : records(listName)) {
      if (auto subid = subidText(record)) defaults.removeObjectForKey(statisticsKey(*subid));
    }
  }
  // Last, because once the lists are gone nothing tells which item counts belong to them.
  defaults.removeObjectForKey(statisticsKey(kActivitySub));
  defaults.removeObjectForKey(statisticsKey(kTodayTopicSub));
}

}  // namespace hl
