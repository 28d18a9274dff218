/*
 * Turns the server's answers about a message's recipients into rows for the state lists, and holds
 * the two text rules those lists rely on. sendStates and readStates run one shared template, which
 * makes a record per dictionary and has encodeFromDictionary fill it through that record's
 * decodeFields. No state is kept between calls.
 */
#include "messages/MemberStateRecords.h"

#include "kit/foundation/Text.h"

namespace hl {

void MemberSendStateModel::decodeFields(const kit::Json& dictionary) {
  userName = textFor(dictionary, "userName");
  userId = textFor(dictionary, "userId");
  picture = textFor(dictionary, "picture");
  phone = textFor(dictionary, "phone");
  webflag = textFor(dictionary, "webflag");
  smsflag = textFor(dictionary, "smsflag");
  phoneflag = textFor(dictionary, "phoneflag");
}

void MemberReadStateModel::decodeFields(const kit::Json& dictionary) {
  userName = textFor(dictionary, "userName");
  userId = textFor(dictionary, "userId");
  picture = textFor(dictionary, "picture");
  phone = textFor(dictionary, "phone");
  flag = textFor(dictionary, "flag");
  // Derived from the flag read just above, so the order matters; "2" or "" leaves it false.
  isreaded = flag == "1";
  // Decoding closes the row's strip, so a caller that wants it open sets this afterwards.
  isSelected = false;
}

void MemberFlagRecord::decodeFields(const kit::Json& dictionary) {
  userId = textFor(dictionary, "userId");
  userName = textFor(dictionary, "userName");
  picture = textFor(dictionary, "picture");
  phone = textFor(dictionary, "phone");
  flag = textFor(dictionary, "flag");
}

namespace memberstate {
namespace {

// The dictionaries of the answer's "data" in order; an element that is no
// dictionary is skipped.
template <class Record>
std::vector<Record> memberStateRows(const kit::Json& answer) {
  std::vector<Record> rows;
  // Tested before the key lookup, so an answer such as [] or null ends here with no rows.
  if (!answer.is_object()) return rows;
  const kit::Json* list = DictArrayForKey(answer, "data");
  if (list == nullptr) return rows;
  for (const kit::Json& element : *list) {
    if (!element.is_object()) continue;
    Record record;
    record.encodeFromDictionary(element);
    rows.push_back(std::move(record));
  }
  return rows;
}

}  // namespace

std::vector<MemberSendStateModel> sendStates(const kit::Json& answer) {
  return memberStateRows<MemberSendStateModel>(answer);
}

std::vector<MemberReadStateModel> readStates(const kit::Json& answer) {
  return memberStateRows<MemberReadStateModel>(answer);
}

std::string monthKey(const std::string& sendTime) {
  if (kit::text::length(sendTime) < 7) return {};
  // Index 4, the separator, is skipped unchecked: "2026-12-14" gives "2026" + "12" = "202612".
  return kit::text::substringTo(sendTime, 4) + kit::text::substring(sendTime, 5, 2);
}

bool isDialable(const std::string& phone) {
  std::size_t start = !phone.empty() && phone[0] == '+' ? 1 : 0;
  // Refuses both "" (start 0, size 0) and a lone "+" (start 1, size 1).
  if (start == phone.size()) return false;
  for (std::size_t i = start; i < phone.size(); ++i) {
    if (phone[i] < '0' || phone[i] > '9') return false;
  }
  return true;
}

}  // namespace memberstate
}  // namespace hl
