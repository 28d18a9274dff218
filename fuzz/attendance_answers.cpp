// The attendance answers the class-platform roll call and the leave screens read:
// the roll-call history (`data` from month keys to entries), a roll call's detail
// (who came), and the records of the leave approvals, the daily attendance detail
// and the class summaries. Any JSON at all must give records, never a crash; the
// months keep only the answer's dictionaries, merging keeps every entry, and the
// detail's rows hold at most five members each.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "attendance/ADTCommentMonthInfo.h"
#include "attendance/AttendanceDetailModel.h"
#include "attendance/AttendanceListModel.h"
#include "attendance/LeaveManageModel.h"
#include "kit/foundation/Json.h"

namespace {

void fuzzAttendanceRecord(const kit::Json& element) {
  (void)hl::LeaveManageModel::initWithData(element);
  (void)hl::AttendanceListModel::initWithData(element);
  auto detail = hl::AttendanceDetailModel::initWithData(element);
  if (detail->signClock().size() > 20 || detail->applyDay().size() > 40) __builtin_trap();
  if (element.is_object()) {
    for (auto it = element.begin(); it != element.end(); ++it) {
      if (it->is_string()) {
        (void)hl::historyFlagLabel(it->get<std::string>());
        (void)hl::historyMonthHeader(it->get<std::string>());
      }
      (void)hl::historyIntValue(*it);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;

  if (auto months = hl::historyMonthsOfAnswer(answer)) {
    std::size_t entries = 0;
    for (const auto& month : *months) {
      entries += month.m_arrComment.size();
      for (const auto& entry : month.m_arrComment) {
        if (!entry.is_object()) __builtin_trap();
        fuzzAttendanceRecord(entry);
      }
    }
    std::vector<hl::ADTCommentMonthInfo> sections;
    hl::historyMergeMonths(sections, *months);
    hl::historyMergeMonths(sections, *months);
    std::size_t merged = 0;
    for (const auto& month : sections) merged += month.m_arrComment.size();
    if (merged != 2 * entries) __builtin_trap();
  }
  for (const auto& row : hl::historyDetailRows(answer)) {
    if (row.empty() || row.size() > 5) __builtin_trap();
  }
  fuzzAttendanceRecord(answer);
  if (answer.is_object() && answer.contains("data") && answer["data"].is_array()) {
    for (const kit::Json& element : answer["data"]) fuzzAttendanceRecord(element);
  }
  return 0;
}
