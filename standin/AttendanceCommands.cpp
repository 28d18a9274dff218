/*
 * Answers the terminal's questions about card swipes, takes and removes leave, and installs the
 * roll-call commands beside them. The check-in handlers share one order of steps: the form, the
 * tourist check, the right to read, then the demo swipes, and only then the query. As the seeding
 * is tried on each allowed read, the demo swipes follow the current day without a timer. A teacher
 * reads the classes they teach, a parent their own children; leave goes through the leave store,
 * for the user's own child only.
 */
#include "standin/AttendanceCommands.h"

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/foundation/Date.h"
#include "standin/CatalogueReplies.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "standin/MessageCommands.h"
#include "kit/foundation/Text.h"
#include "standin/CatalogueReplies.h"
#include "standin/LeaveStore.h"
#include "standin/Platform.h"
#include "standin/RollCallStore.h"

namespace standin {
namespace {

using namespace replies;

// Comparing the parts as text is the same as comparing numbers here, because the size and digit
// checks before it fix their width. The day may be 01 to 31 in each month.
bool isDay(const std::string& text) {
  return text.size() == 8 && isDigits(text) && text.substr(4, 2) >= "01" && text.substr(4, 2) <= "12" &&
         text.substr(6, 2) >= "01" && text.substr(6, 2) <= "31";
}

bool isMonth(const std::string& text) {
  return text.size() == 6 && isDigits(text) && text.substr(4, 2) >= "01" && text.substr(4, 2) <= "12";
}

// --- Card swipes ---------------------------------------------------------------------------
// Every swipe of a pupil's school card: type "0" entry, "1" exit, "2" another record,
// at a local time "yyyy-MM-dd HH:mm:ss". The demo class's swipes are made for the
// school days of this month and the last, and for today, and made again on another
// day.

void checkInPrepare(StandinStore& store) {
  // Rows with demo = 1 are the made ones, which each new seeding deletes; rows with demo = 0
  // outlive it.
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_card_swipes (id INTEGER PRIMARY KEY AUTOINCREMENT, classroomId TEXT NOT "
      "NULL, pupilId TEXT NOT NULL, type TEXT NOT NULL, swipedAt TEXT NOT NULL, demo INTEGER NOT NULL DEFAULT 0)");
  store.execute("CREATE INDEX IF NOT EXISTS standin_card_swipes_pupil ON standin_card_swipes (pupilId, swipedAt)");
  // Holds one key, "seededFor", with the day the demo swipes were last made for.
  store.execute("CREATE TABLE IF NOT EXISTS standin_card_demo (key TEXT PRIMARY KEY, value TEXT)");
}

// The zero padding matters: the queries sort these stamps as text and match them by prefix, and
// checkInSwipe() cuts them at fixed positions.
std::string checkInStamp(const kit::calendar::Components& day, int hour, int minute, int second) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", day.year, day.month, day.day, hour, minute, second);
  return text;
}

// The demo swipes of 一年级一班 (class 1), for the day the stand-in runs on.
void checkInSeedDemo(StandinStore& store) {
  checkInPrepare(store);
  const kit::Date now = kit::Date::now();
  const std::string today = kit::DateFormatter("yyyyMMdd").format(now);
  auto seeded = store.query("SELECT value FROM standin_card_demo WHERE key = 'seededFor'");
  // Already made for today, so the other reads of the day cost one query.
  if (!seeded.empty() && directory::text(seeded.front(), "value") == today) return;
  const std::vector<directory::Pupil> pupils = directory::classRoster(store, "1");
  // Returns without marking the day, so a class that gets its pupils later is seeded by the next
  // read.
  if (pupils.empty()) return;
  // The delete, the new swipes and the day's mark belong together: a mark without its swipes would
  // stop the seeding until tomorrow.
  store.transaction([&] {
    store.execute("DELETE FROM standin_card_swipes WHERE demo = 1");
    const kit::calendar::Components todayParts = kit::calendar::components(now);
    int year = todayParts.year, month = todayParts.month - 1;
    // Both assignments hang on the test: in January 2025 the month before is 0, which becomes
    // December 2024.
    if (month < 1) month = 12, --year;
    bool otherRecordMade = false;
    // The first round makes the whole of last month, the second this month up to and including
    // today.
    for (int m = 0; m < 2; ++m) {
      const int y = m == 0 ? year : todayParts.year, mo = m == 0 ? month : todayParts.month;
      const int last = m == 0 ? kit::calendar::daysInMonth(y, mo) : todayParts.day;
      for (int d = 1; d <= last; ++d) {
        kit::calendar::Components c;
        c.year = y, c.month = mo, c.day = d, c.hour = 12;
        auto date = kit::calendar::dateFrom(c);
        if (!date) continue;
        // Turning the date back into components fills in the weekday, which the parts set by hand
        // lack.
        const kit::calendar::Components day = kit::calendar::components(*date);
        const bool isToday = m == 1 && d == todayParts.day;
        // Today is exempt from the weekend test, so the class has swipes for today on a Saturday
        // or Sunday too.
        if (!isToday && (day.weekday == 1 || day.weekday == 7)) continue;  // school days only
        for (std::size_t i = 0; i < pupils.size(); ++i) {
          // Some pupils have no swipe on some days; the first pupil always has.
          if (i > 0 && (d + static_cast<int>(i)) % 7 == 0) continue;
          // Spreads the minutes over 30 to 54, the same on each run. The third pupil (i = 2) on
          // the 9th gets 30 + (14 + 9) % 25 = 53, and so enters at 07:53:02.
          const int minute = 30 + static_cast<int>((i * 7 + static_cast<std::size_t>(d)) % 25);
          auto swipe = [&](const char* type, int hour, int min) {
            store.execute(
                "INSERT INTO standin_card_swipes (classroomId, pupilId, type, swipedAt, demo) VALUES ('1', ?, ?, ?, 1)",
                {pupils[i].id, type, checkInStamp(day, hour, min, static_cast<int>(i % 60))});
          };
          swipe("0", 7, minute);
          // Today has entries but no afternoon exit; the first pupil also goes out at 11:50 and
          // comes back at 13:20.
          if (isToday) {
            if (i == 0) {
              swipe("1", 11, 50);
              swipe("0", 13, 20);
            }
            continue;
          }
          swipe("1", 16, minute);
          // One type "2" record in all, on the first 10th that is a school day: last month's, or
          // else this month's once it is past.
          if (!otherRecordMade && i == 0 && d == 10) {
            swipe("2", 12, 5);
            otherRecordMade = true;
          }
        }
      }
    }
    store.execute("INSERT OR REPLACE INTO standin_card_demo (key, value) VALUES ('seededFor', ?)", {today});
    return true;
  });
}

// The checks of the signed-in user's right to read check-ins: nullopt when allowed,
// else the refusal's text.
bool checkInIsTourist(const CommandRequest& r) {
  // An "orgin" of "1" marks a tourist; a profile without the key counts as "0" and goes on to the
  // next checks.
  return accounts::loginProfile(r.store, r.session->userId).value("orgin", "0") == "1";
}

// A user whose account is not found counts as no teacher, so the parent's rule decides for them.
bool checkInIsTeacher(const CommandRequest& r) {
  auto account = directory::userById(r.store, r.session->userId);
  return account && account->value("type", "") == directory::kTeacherType;
}

// The (class, pupil) pairs of a child the user may read: a parent their own child, a
// teacher the child in the classes they teach.
std::optional<std::vector<std::pair<std::string, std::string>>> checkInChildPupils(const CommandRequest& r,
                                                                                  const std::string& childId) {
  // Comes before std::stoll below, which throws on text that is no number.
  if (!directory::isId(childId)) return std::nullopt;
  auto pairs = directory::classesOfChild(r.store, childId);
  if (checkInIsTeacher(r)) {
    const std::set<std::string> taught = messages::teacherClassIds(r.store, r.session->userId);
    // A teacher sees only the part of the child's classes that they teach; when nothing is left
    // the answer is a refusal, not an empty list.
    std::erase_if(pairs, [&](const auto& pair) { return !taught.contains(pair.first); });
    if (pairs.empty()) return std::nullopt;
    return pairs;
  }
  // The query asks for child and parent together, so another parent's child is refused just like
  // an unknown one. An own child without a class gives an empty list, which is allowed.
  if (r.store.query("SELECT id FROM standin_children WHERE id = ? AND parentId = ?",
                    {std::stoll(childId), r.session->userId})
          .empty())
    return std::nullopt;
  return pairs;
}

// The class of a pupil the user may read: a teacher of its class, or the parent of
// the child it is.
std::optional<std::string> checkInPupilClass(const CommandRequest& r, const std::string& pupilId) {
  // Takes a pupil's id, where checkInChildPupils() takes a child's: a pupil belongs to one class,
  // a child may be a pupil in several.
  if (!directory::isId(pupilId)) return std::nullopt;
  auto rows = r.store.query("SELECT classroomId FROM standin_pupils WHERE id = ?", {std::stoll(pupilId)});
  if (rows.empty()) return std::nullopt;
  const std::string classroomId = directory::text(rows.front(), "classroomId");
  if (checkInIsTeacher(r)) {
    if (messages::teacherClassIds(r.store, r.session->userId).contains(classroomId)) return classroomId;
    return std::nullopt;
  }
  // A parent has no direct link to a pupil, so the search goes through each own child's classes
  // until the pupil's id turns up.
  for (const kit::Json& child :
       r.store.query("SELECT id FROM standin_children WHERE parentId = ?", {r.session->userId}))
    for (const auto& [classId, pupil] : directory::classesOfChild(r.store, directory::text(child, "id")))
      if (pupil == pupilId) return classroomId;
  return std::nullopt;
}

// Turns "20240506" into "2024-05-06", the form the swipes are stored in. The caller must have
// passed the text through isDay(), since substr throws when it starts past the end.
std::string checkInDash(const std::string& day) {
  return day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2);
}

// One swipe as the answers give it; "recordDate" is the time of day.
kit::Json checkInSwipe(const kit::Json& row) {
  // Cuts by position: "2024-05-06 07:53:02" gives the day "20240506" and the time "07:53".
  const std::string at = directory::text(row, "swipedAt");
  return {{"recordDay", at.substr(0, 4) + at.substr(5, 2) + at.substr(8, 2)},
          {"recordType", directory::text(row, "type")},
          {"recordDate", at.size() >= 16 ? at.substr(11, 5) : at}};
}

// A refusal that the parent's page (which reads `msg`) and the teacher's (`desc`) both show.
Reply checkInRefusalBoth(const std::string& text) { return Reply(kit::Json{{"ret", 1}, {"desc", text}, {"msg", text}}); }

// Answers a month as a list of days, each a list of swipes. Here "studentId" is a child's id, so
// the swipes of all the classes the user may read are gathered.
Reply checkInByStudent(const CommandRequest& r) {
  if (missingKey(r, {"studentId", "recordMonth"})) return checkInRefusalBoth("参数不完整");
  if (!isMonth(r.param("recordMonth"))) return checkInRefusalBoth("月份格式错误");
  if (checkInIsTourist(r)) return checkInRefusalBoth("游客不能查看考勤");
  auto pupils = checkInChildPupils(r, r.param("studentId"));
  if (!pupils) return checkInRefusalBoth("无权查看该学生考勤");
  checkInSeedDemo(r.store);
  const std::string month = r.param("recordMonth");
  const std::string like = month.substr(0, 4) + "-" + month.substr(4, 2) + "-%";
  kit::Json days = kit::Json::array();
  std::string currentDay;
  for (const auto& [classroomId, pupil] : *pupils) {
    for (const kit::Json& row : r.store.query(
             "SELECT type, swipedAt FROM standin_card_swipes WHERE classroomId = ? AND pupilId = ? AND swipedAt LIKE ? "
             "ORDER BY swipedAt, id",
             {classroomId, pupil, like})) {
      kit::Json swipe = checkInSwipe(row);
      // The rows come in time order, so a change of day opens a new group. The day starts out
      // empty, so the first swipe opens one too and back() has something to return.
      if (swipe["recordDay"] != currentDay) {
        currentDay = swipe["recordDay"].get<std::string>();
        days.push_back(kit::Json::array());
      }
      days.back().push_back(std::move(swipe));
    }
  }
  return success({{"recordList", std::move(days)}});
}

// Here "studentId" is a pupil's id, as getAttendanceRecord gives it in its "recordList".
Reply checkInStudentDay(const CommandRequest& r) {
  if (missingKey(r, {"studentId", "recordDate"})) return checkInRefusal("参数不完整");
  if (!isDay(r.param("recordDate"))) return checkInRefusal("日期格式错误");
  if (checkInIsTourist(r)) return checkInRefusal("游客不能查看考勤");
  auto classroomId = checkInPupilClass(r, r.param("studentId"));
  if (!classroomId) return checkInRefusal("无权查看该学生考勤");
  checkInSeedDemo(r.store);
  kit::Json swipes = kit::Json::array();
  for (const kit::Json& row : r.store.query(
           "SELECT type, swipedAt FROM standin_card_swipes WHERE classroomId = ? AND pupilId = ? AND swipedAt LIKE ? "
           "ORDER BY swipedAt, id",
           {*classroomId, r.param("studentId"), checkInDash(r.param("recordDate")) + " %"})) {
    kit::Json swipe = checkInSwipe(row);
    // Dropped because each swipe is of the day that was asked for.
    swipe.erase("recordDay");
    swipes.push_back(std::move(swipe));
  }
  return success({{"recordList", std::move(swipes)}});
}

Reply checkInClassDay(const CommandRequest& r) {
  if (missingKey(r, {"classId", "recordDate"})) return checkInRefusal("参数不完整");
  if (!isDay(r.param("recordDate"))) return checkInRefusal("日期格式错误");
  if (checkInIsTourist(r)) return checkInRefusal("游客不能查看考勤");
  const std::string classroomId = r.param("classId");
  // Only a teacher of the class passes; a parent is refused even for their own child's class.
  if (!checkInIsTeacher(r) || !directory::isId(classroomId) ||
      !messages::teacherClassIds(r.store, r.session->userId).contains(classroomId))
    return checkInRefusal("无权查看该班级考勤");
  checkInSeedDemo(r.store);
  kit::Json without = kit::Json::array(), with = kit::Json::array();
  // Goes by the roster and not by the swipes, as a pupil without a swipe that day must be listed
  // too.
  for (const directory::Pupil& pupil : directory::classRoster(r.store, classroomId)) {
    auto count = r.store.query(
        "SELECT COUNT(*) AS n FROM standin_card_swipes WHERE classroomId = ? AND pupilId = ? AND swipedAt LIKE ?",
        {classroomId, pupil.id, checkInDash(r.param("recordDate")) + " %"});
    const long long n = count.empty() ? 0 : count.front().value("n", 0LL);
    if (n == 0) {
      without.push_back({{"studentName", pupil.name}});
    } else {
      with.push_back({{"studentName", pupil.name}, {"recordCount", n}, {"studentId", pupil.id}});
    }
  }
  kit::Json data = {{"today", kit::DateFormatter("yyyyMMdd").format(kit::Date::now())},
                    {"displayKqState", "0"},
                    {"displayKqPhoto", ""},
                    {"kqList", kit::Json::array()}};
  Reply reply = success({{"noRecordList", std::move(without)}, {"recordList", std::move(with)}, {"data", std::move(data)}});
  return reply;
}

void installCheckInCommands(Platform& platform) {
  const Service t = Service::Terminal;
  checkInPrepare(platform.store());
  // Registered without requiring(): these handlers look for missing keys themselves, so that such
  // a refusal has the same form as their others.
  platform.registerCommand(t, "getRecordByStudent", checkInByStudent);
  platform.registerCommand(t, "getStudentRecord", checkInStudentDay);
  platform.registerCommand(t, "getAttendanceRecord", checkInClassDay);
}

// --- Leave ---------------------------------------------------------------------------------
//
// A parent asks leave for an own child only; the days are "yyyyMMdd", the last not
// before the first, and the reason 1 to 40 UTF-16 units, as the form cuts it.

bool leaveForOwnChild(const CommandRequest& r) {
  const std::string& id = r.param("studentid");
  // Eighteen digits always fit the 64 bits that std::stoll reads into; nineteen may not, and it
  // would throw.
  if (!isDigits(id) || id.size() > 18) return false;
  return !r.store.query("SELECT id FROM standin_children WHERE id = ? AND parentId = ?", {std::stoll(id), r.session->userId})
              .empty();
}

Reply createLeave(const CommandRequest& r) {
  if (!isDay(r.param("fromDate")) || !isDay(r.param("toDate"))) return refusal("日期格式错误");
  // Days written as "yyyyMMdd" sort as text in calendar order, "20240131" before "20240201". Equal
  // days pass, as a leave of one day.
  if (r.param("fromDate") > r.param("toDate")) return refusal("结束日期早于开始日期");
  // Counts UTF-16 units, not bytes or characters: a Chinese character in common use counts one,
  // most emoji two, so 21 such emoji make 42 and are refused.
  const std::size_t units = kit::text::toUtf16(r.param("reason")).size();
  if (units == 0) return refusal("请填写请假原因");
  if (units > 40) return refusal("请假原因不能超过40个字");
  if (!leaveForOwnChild(r)) return refusal("只能为自己的孩子请假");
  leaves::add(r.store, r.param("studentid"), r.param("fromDate"), r.param("toDate"), r.param("reason"));
  return success();
}

Reply deleteLeave(const CommandRequest& r) {
  if (!isDay(r.param("date"))) return refusal("日期格式错误");
  if (!leaveForOwnChild(r)) return refusal("只能为自己的孩子请假");
  // The store tells how many leaves it removed; none is answered as a refusal, so deleting the
  // same leave twice fails the second time.
  if (leaves::removeCovering(r.store, r.param("studentid"), r.param("date")) == 0) return refusal("没有该请假记录");
  return success();
}

void installLeaveCommands(Platform& platform) {
  leaves::prepare(platform.store());
  platform.registerCommand(Service::Terminal, "createAttendance",
                           requiring({"studentid", "classid", "fromDate", "toDate", "reason"}, createLeave));
  platform.registerCommand(Service::Terminal, "delAttendance",
                           requiring({"studentid", "classid", "date"}, deleteLeave));
}

}  // namespace

void installAttendanceCommands(Platform& platform) {
  const Service t = Service::Terminal;

  installRollCallCommands(platform);
  platform.registerCommand(
      t, "getStudentAttendanceByMonth", requiring({"studentid", "classid", "month"}, [](const CommandRequest& r) {
        if (!isMonth(r.param("month"))) return refusal("月份格式错误");
        // A fixed answer that reads nothing from the store: one record on the 6th of the month
        // asked for, so "202405" gives "20240506".
        return list(kit::Json::array(
            {{{"date", r.param("month") + "06"}, {"state", "2"}, {"studentid", r.param("studentid")}}}));
      }));

  // --- Card check-ins (camel-case keys; refusals under `desc`) --------------------------------
  installCheckInCommands(platform);

  // --- Leave ---------------------------------------------------------------------------------
  installLeaveCommands(platform);
}

}  // namespace standin
