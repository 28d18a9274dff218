#pragma once
// The roll-call history's records: one month section (ADTCommentMonthInfo) and the
// readers of the history and detail answers. Entries stay the answer's dictionaries:
// "date" ("yyyy-MM-dd HH:mm:ss"), "come" (1: the flag is full) and, for a teacher,
// "kaoqinStateId". Plain values; main thread only.
#include <optional>
#include <string>
#include <vector>

#include "attendance/RollCallRows.h"
#include "kit/foundation/Json.h"

namespace hl {

struct ADTCommentMonthInfo {
  std::string m_month;                 // "yyyyMM"
  std::vector<kit::Json> m_arrComment;  // the month's entries, newest first
  std::string m_insertId;              // nothing sets it
};

// The months of a history answer's `data` (an object from month key to a list of
// entries); nullopt when `data` is missing. Entries that are not dictionaries and
// months whose value is no list are left out.
std::optional<std::vector<ADTCommentMonthInfo>> historyMonthsOfAnswer(const kit::Json& answer);

// Adds `page` to `sections`: entries of a month already shown join it, new months
// become sections, and the sections are ordered newest month first.
void historyMergeMonths(std::vector<ADTCommentMonthInfo>& sections, std::vector<ADTCommentMonthInfo> page);

// "%@年%d月" of the key's first four characters and the number of its characters 4-5
// ("201504": "2015年4月"); a key shorter than six characters is shown whole.
std::string historyMonthHeader(const std::string& month);

// "%d日 %@" of the date's day (characters 8-9) and time (characters 11-15): "2015-04-07
// 08:30:00" gives "7日 08:30". A shorter date shows as far as it goes: without a
// day it is shown whole.
std::string historyFlagLabel(const std::string& date);

// An entry's "come" as the platform's intValue (a number or a decimal text).
long historyIntValue(const kit::Json& value);

// The detail answer's records as members: "come" 1 selected, "childName" the name,
// "childid" the id, cut into rows of five.
RollCallRows historyDetailRows(const kit::Json& answer);

}  // namespace hl
