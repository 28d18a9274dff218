/*
 * Turns roll-call answers into month sections, merges further pages into the sections already
 * held, and writes the month and day labels. What historyMonthsOfAnswer returns can be passed to
 * historyMergeMonths as its page, while historyDetailRows reads a separate answer.
 */
#include "attendance/ADTCommentMonthInfo.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/DataBaseModel.h"

namespace hl {
namespace {

// The platform's intValue of a text: leading blanks, a sign and the digits that follow.
long historyTextValue(const std::string& text) {
  // Base 10 is fixed so that a leading zero stays harmless: "08" gives 8, where a detected base
  // would read it as octal. A text without digits gives 0.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return value;
}

}  // namespace

long historyIntValue(const kit::Json& value) {
  // Integers are taken before the general number test, so they never pass through a double.
  // Anything beyond 2147483647 either way reads as 0.
  if (value.is_number_integer()) {
    const auto n = value.get<long long>();
    return n > 2147483647LL || n < -2147483647LL ? 0 : static_cast<long>(n);
  }
  if (value.is_number()) {
    const double d = value.get<double>();
    // The fraction is cut off, not rounded: 1.9 gives 1.
    return d > 2147483647.0 || d < -2147483647.0 ? 0 : static_cast<long>(d);
  }
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return historyTextValue(value.get<std::string>());
  return 0;
}

std::optional<std::vector<ADTCommentMonthInfo>> historyMonthsOfAnswer(const kit::Json& answer) {
  if (!answer.is_object() || !answer.contains("data") || answer["data"].is_null()) return std::nullopt;
  std::vector<ADTCommentMonthInfo> months;
  const kit::Json& data = answer["data"];
  // Data of another type gives an empty list, not nullopt, so a caller can tell it from missing
  // data.
  if (!data.is_object()) return months;
  for (auto it = data.begin(); it != data.end(); ++it) {
    if (!it->is_array()) continue;
    ADTCommentMonthInfo month;
    month.m_month = it.key();
    for (const kit::Json& entry : *it) {
      if (entry.is_object()) month.m_arrComment.push_back(entry);
    }
    months.push_back(std::move(month));
  }
  return months;
}

void historyMergeMonths(std::vector<ADTCommentMonthInfo>& sections, std::vector<ADTCommentMonthInfo> page) {
  for (ADTCommentMonthInfo& month : page) {
    // The search runs afresh for each month, since push_back may invalidate iterators. Joined
    // entries go to the end, so pages must arrive newest first to keep that order.
    auto same = std::find_if(sections.begin(), sections.end(),
                             [&](const ADTCommentMonthInfo& s) { return s.m_month == month.m_month; });
    if (same == sections.end()) {
      sections.push_back(std::move(month));
    } else {
      for (kit::Json& entry : month.m_arrComment) same->m_arrComment.push_back(std::move(entry));
    }
  }
  // Keys of fixed width sort as text in date order: "201504" comes before "201412".
  std::stable_sort(sections.begin(), sections.end(),
                   [](const ADTCommentMonthInfo& a, const ADTCommentMonthInfo& b) { return a.m_month > b.m_month; });
}

std::string historyMonthHeader(const std::string& month) {
  if (month.size() < 6) return month;
  return month.substr(0, 4) + "年" + std::to_string(historyTextValue(month.substr(4, 2))) + "月";
}

std::string historyFlagLabel(const std::string& date) {
  if (date.size() < 10) return date;
  // A date without a time keeps the blank: "2015-04-07" gives "7日 ".
  std::string time = date.size() > 11 ? date.substr(11, 5) : std::string();
  return std::to_string(historyTextValue(date.substr(8, 2))) + "日 " + time;
}

RollCallRows historyDetailRows(const kit::Json& answer) {
  std::vector<RollCallMember> members;
  if (const kit::Json* data = DictArrayForKey(answer, "data")) {
    for (const kit::Json& record : *data) {
      if (!record.is_object()) continue;
      auto member = std::make_shared<ADTIMContacter>();
      // A record without "come" counts as not selected.
      member->m_isSelectToSend = record.contains("come") && historyIntValue(record["come"]) == 1;
      member->m_strName = DictStringForKey(record, "childName").value_or("");
      member->m_strId = DictStringForKey(record, "childid").value_or("");
      members.push_back(std::move(member));
    }
  }
  return rollCallRowsOfFive(members);
}

}  // namespace hl
