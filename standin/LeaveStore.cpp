/*
 * Keeps leave requests as rows of one SQL table and finds those that cover a given day. Each
 * function runs prepare first, so callers need no set-up order. Days are compared as text, which
 * agrees with calendar order only while every stored and asked day has the fixed-width form.
 * pupilsOnLeave builds on reasonOn for the text and on the directory for the class.
 */
#include "standin/LeaveStore.h"

#include <vector>

#include "standin/Directory.h"

namespace standin::leaves {

void prepare(StandinStore& store) {
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_leaves (id INTEGER PRIMARY KEY AUTOINCREMENT, childId TEXT NOT NULL, "
      "fromDay TEXT NOT NULL, toDay TEXT NOT NULL, reason TEXT NOT NULL)");
}

void add(StandinStore& store, const std::string& childId, const std::string& fromDay, const std::string& toDay,
         const std::string& reason) {
  prepare(store);
  store.execute("INSERT INTO standin_leaves (childId, fromDay, toDay, reason) VALUES (?, ?, ?, ?)",
                {childId, fromDay, toDay, reason});
}

int removeCovering(StandinStore& store, const std::string& childId, const std::string& day) {
  prepare(store);
  // Counted before the DELETE, whose condition must stay the same as this one. A leave from the
  // 3rd to the 7th, removed for the 5th, goes whole, its other days too.
  const auto before = store.query("SELECT id FROM standin_leaves WHERE childId = ? AND fromDay <= ? AND toDay >= ?",
                                  {childId, day, day});
  store.execute("DELETE FROM standin_leaves WHERE childId = ? AND fromDay <= ? AND toDay >= ?", {childId, day, day});
  return static_cast<int>(before.size());
}

std::optional<std::string> reasonOn(StandinStore& store, const std::string& childId, const std::string& day) {
  prepare(store);
  // Ids grow with each insert, so where leaves overlap the one added last gives the reason.
  const auto rows = store.query(
      "SELECT reason FROM standin_leaves WHERE childId = ? AND fromDay <= ? AND toDay >= ? ORDER BY id DESC LIMIT 1",
      {childId, day, day});
  if (rows.empty() || !rows[0].contains("reason") || !rows[0]["reason"].is_string()) return std::nullopt;
  return rows[0]["reason"].get<std::string>();
}

std::map<std::string, std::string> pupilsOnLeave(StandinStore& store, const std::string& classroomId,
                                                 const std::string& day) {
  prepare(store);
  std::map<std::string, std::string> out;
  for (const kit::Json& row : store.query(
           "SELECT DISTINCT childId FROM standin_leaves WHERE fromDay <= ? AND toDay >= ? ORDER BY childId", {day, day})) {
    if (!row.contains("childId") || !row["childId"].is_string()) continue;
    const std::string childId = row["childId"].get<std::string>();
    auto reason = reasonOn(store, childId, day);
    if (!reason) continue;
    // Leaves know only the child, so its classes are looked up to get the pupil id used in this
    // class.
    for (const auto& [classroom, pupil] : directory::classesOfChild(store, childId)) {
      if (classroom == classroomId) out[pupil] = *reason;
    }
  }
  return out;
}

}  // namespace standin::leaves
