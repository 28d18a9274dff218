/*
 * Serves exam results to parents and teachers, together with a set of small terminal, class-server
 * and content commands. The three result handlers share one path: add the demo exams if the store
 * has none, refuse readers without a right to the child or class, then read the exams and work out
 * ranks, averages and shares on the spot. None of these derived figures is stored. The remaining
 * handlers are lambdas in installScoreCommands, which also creates the tables. usageForm turns the
 * bracketed usage upload into nested JSON, both for its signature and for its validation.
 */
#include "standin/ScoreCommands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/media/QRCodeMaker.h"
#include "standin/CatalogueReplies.h"
#include "standin/ContentPages.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "standin/MessageCommands.h"
#include "standin/Platform.h"

namespace standin {
namespace {

using namespace replies;

// The codes of the usage records, in the order the app sends them; 8 and 9 carry
// per-item records, the others a count.
constexpr const char* kUsageCodes[] = {"1", "2", "4", "5", "6", "8", "9", "10", "11", "12", "13", "14", "15"};

// The pages the class commands point at.
constexpr const char* kClassCodePath = "/qr/";
constexpr const char* kDownloadPagePath = "/download/client.html";
constexpr const char* kApplyReviewPagePath = "/apply/review.html";

// An address on one of the stand-in's servers as it listens now ("servers.content",
// "servers.classServer").
std::string scoreServiceAddress(const std::string& server, const std::string& path) {
  // `server` is the prefix of the configuration keys, to which ".host" and ".port" are added. They
  // are read on each call, so an address handed out follows the current settings. The wildcard
  // listen address cannot be connected to and is replaced by loopback.
  const kit::Config& config = kit::Config::shared();
  std::string host = config.string(server + ".host");
  if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
  return "http://" + host + ":" + std::to_string(config.integer(server + ".port")) + path;
}

// A request without a session gives an empty state. That is not "joined", so callers refuse it
// without a session test of their own.
std::string scoreMemberState(const CommandRequest& r, const std::string& classroomId) {
  return r.session ? directory::memberState(r.store, classroomId, r.session->userId) : std::string();
}

bool carriesItems(const std::string& code) { return code == "8" || code == "9"; }

// Whether the usage list is the thirteen records in their order, each with a
// decimal count or a list of items that name their `subid`.
bool validUsage(const kit::Json& data) {
  // Position counts: record i must carry code i of kUsageCodes, so one swapped or missing record
  // fails the whole list. The size test comes first and keeps the index within the array.
  if (!data.is_array() || data.size() != std::size(kUsageCodes)) return false;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const kit::Json& record = data[i];
    if (!record.is_object() || record.value("key", "") != kUsageCodes[i]) return false;
    if (carriesItems(kUsageCodes[i])) {
      // The two shapes exclude each other: a record of items may not have a count, and a count
      // record below may not have items.
      if (record.contains("num")) return false;
      if (!record.contains("data")) continue;  // no items
      for (const kit::Json& item : record["data"]) {
        if (!item.is_object() || !item.contains("subid")) return false;
      }
    } else {
      if (record.contains("data") || !record.contains("num")) return false;
      // Reading a string here relies on usageForm, which stores each form value as text.
      std::string num = record["num"].get<std::string>();
      // One leading minus is cut off before the digit test, so "-3" is accepted and "--3" is not.
      if (!isDigits(num.starts_with('-') ? num.substr(1) : num)) return false;
    }
  }
  return true;
}

// --- The score store ---------------------------------------------------------------------------

constexpr const char* kScoreSchema[] = {
    // Exams of a class: type "0" a daily test, "1" a phase exam; date "yyyy-MM-dd".
    "CREATE TABLE IF NOT EXISTS standin_exams (id INTEGER PRIMARY KEY AUTOINCREMENT, classroomId TEXT NOT NULL, "
    "subjectId TEXT NOT NULL, type TEXT NOT NULL, name TEXT NOT NULL, date TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_exam_results (examId INTEGER NOT NULL, pupilId TEXT NOT NULL, score REAL NOT "
    "NULL, PRIMARY KEY (examId, pupilId))",
};

// Shared by two ways of paging: scoreChildResults continues after an exam id, scoreClassResults
// goes by page number.
constexpr std::size_t kScorePageLength = 20;

// A score as the answers write it: whole numbers without a fraction, else one place.
std::string scoreText(double value) {
  // Rounding comes before the choice of format. 79.96 becomes 80 and is written "80", not "80.0",
  // while 85.25 becomes "85.3".
  const double tenths = std::round(value * 10) / 10;
  char text[32];
  if (tenths == std::floor(tenths)) {
    std::snprintf(text, sizeof text, "%.0f", tenths);
  } else {
    std::snprintf(text, sizeof text, "%.1f", tenths);
  }
  return text;
}

// The share (0-100) of the others that `own` is above.
int scoreShareOutdone(double own, const std::vector<double>& everyone) {
  // `everyone` includes the child, hence the divisor size - 1, and the early 0 for a child alone
  // in the list, where that divisor would be 0. Equal scores are not below: 80 among 90, 80, 70
  // and 60 outdoes 2 of 3 others, 66.7 percent, given as 67.
  if (everyone.size() < 2) return 0;
  std::size_t below = 0;
  for (double other : everyone) below += other < own ? 1 : 0;
  return static_cast<int>(std::lround(100.0 * static_cast<double>(below) / static_cast<double>(everyone.size() - 1)));
}

// The demo's exams: for class 1, 25 daily tests and 3 phase exams of 数学 (2) and 8
// daily tests of 语文 (1), a week apart, each with a score for every pupil. 英语
// (3) and the long-named subject have none.
void seedScoreDemoRows(StandinStore& store) {
  const std::vector<directory::Pupil> pupils = directory::classRoster(store, "1");
  const std::chrono::sys_days first{std::chrono::year{2026} / 5 / 4};
  // Adds one exam `week` weeks after the first date and a result for each pupil on the roster.
  // Counting in sys_days leaves month lengths to the calendar: week 8 is simply 56 days on.
  auto addExam = [&](const char* subject, const char* type, const std::string& name, int week, int salt) {
    const std::chrono::year_month_day day{first + std::chrono::days{7 * week}};
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    store.execute("INSERT INTO standin_exams (classroomId, subjectId, type, name, date) VALUES ('1', ?, ?, ?, ?)",
                  {subject, type, name, std::string(date)});
    // Read at once, because the inserts of the results below each set a new last row id.
    const long long exam = store.lastInsertRowId();
    for (std::size_t i = 0; i < pupils.size(); ++i) {
      // Spread over 55-100 by a fixed mix of exam and pupil.
      const unsigned mix = static_cast<unsigned>((exam * 7919 + static_cast<long long>(i) * 104729 + salt) % 91);
      store.execute("INSERT INTO standin_exam_results (examId, pupilId, score) VALUES (?, ?, ?)",
                    {exam, pupils[i].id, 55.0 + (mix % 46) + (mix % 2 ? 0.5 : 0.0)});
    }
  };
  for (int i = 0; i < 25; ++i) addExam("2", "0", "数学第" + std::to_string(i + 1) + "次测验", i, 3);
  const char* const phases[] = {"数学期中考试", "数学月考", "数学期末考试"};
  // These fall in weeks 8, 16 and 24, on the same dates as daily tests, which run from week 0 to
  // week 24. The type keeps the two apart in a child's list.
  for (int i = 0; i < 3; ++i) addExam("2", "1", phases[i], 8 + 8 * i, 5);
  // The odd weeks 1 to 15, so these tests lie two weeks apart.
  for (int i = 0; i < 8; ++i) addExam("1", "0", "语文第" + std::to_string(i + 1) + "次测验", 2 * i + 1, 11);
}

void seedScoreDemo(StandinStore& store) {
  // A single exam of any class is enough to skip the seeding, so demo rows are not added to a
  // store that already has exams.
  if (!store.query("SELECT id FROM standin_exams LIMIT 1").empty()) return;
  // Returns without writing anything, so a later request tries again once the class exists.
  if (!directory::classroom(store, "1")) return;
  // One transaction: one sync of the file for the seven hundred rows.
  store.transaction([&] {
    seedScoreDemoRows(store);
    return true;
  });
}

// Whether the signed-in user may read the child's scores: a parent their own child,
// a teacher a child of a class they teach; a tourist nobody's.
std::optional<std::string> scoreReadRefusal(const CommandRequest& r, const std::string& childId) {
  // Needs a signed-in request, since the session is read without a test. Returns nullopt when
  // reading is allowed, otherwise the text of the refusal.
  const std::string user = r.session->userId;
  if (accounts::loginProfile(r.store, user).value("orgin", "0") == "1") return "游客不能查看成绩";
  if (!directory::isId(childId)) return "学生不存在";
  auto account = directory::userById(r.store, user);
  const std::string type = account ? account->value("type", "") : std::string();
  if (type == directory::kTeacherType) {
    // The account type decides which rule applies: a teacher is judged by the classes taught and
    // never reaches the parent test below. One class in common with the child is enough.
    const std::set<std::string> taught = messages::teacherClassIds(r.store, user);
    for (const auto& [classroomId, pupil] : directory::classesOfChild(r.store, childId)) {
      if (taught.contains(classroomId)) return std::nullopt;
    }
    return "无权查看该学生成绩";
  }
  // isId has passed by now, so std::stoll gets an id. Child and parent must match in one row, so
  // an unknown child and another parent's child get the same answer.
  if (r.store.query("SELECT id FROM standin_children WHERE id = ? AND parentId = ?", {std::stoll(childId), user})
          .empty()) {
    return "无权查看该学生成绩";
  }
  return std::nullopt;
}

// Collects the child's exams of one subject and type with the scores of the whole class, then cuts
// out one page. Everything is read before the paging, because "examString" compares averages over
// all of these exams while the page shows at most 20.
Reply scoreChildResults(const CommandRequest& r) {
  seedScoreDemo(r.store);
  const std::string childId = r.param("studentid");
  if (auto refused = scoreReadRefusal(r, childId)) return refusal(*refused);
  const std::string subject = r.param("subjectid"), type = r.param("type"), after = r.param("id");

  // One exam that the child sat. `scores` holds the numeric results of the class, the child's own
  // among them, which the rank and the share depend on.
  struct ChildExam {
    kit::Json row;
    std::vector<double> scores;  // the class's
    double own = 0;
  };
  std::vector<ChildExam> exams;
  // Every pupil's scores over the subject and type, for the share outdone overall.
  std::map<std::string, std::vector<double>> totals;
  std::string ownKey;
  for (const auto& [classroomId, pupil] : directory::classesOfChild(r.store, childId)) {
    // Totals are keyed by class and pupil id together, so results from two classes are not mixed
    // into one average.
    if (ownKey.empty()) ownKey = classroomId + "/" + pupil;
    for (const kit::Json& exam : r.store.query(
             "SELECT id, name, date FROM standin_exams WHERE classroomId = ? AND subjectId = ? AND type = ? ORDER BY "
             "date DESC, id DESC",
             {classroomId, subject, type})) {
      const long long examId = exam.value("id", 0LL);
      ChildExam entry;
      bool sat = false;
      for (const kit::Json& result :
           r.store.query("SELECT pupilId, score FROM standin_exam_results WHERE examId = ?", {examId})) {
        if (!result["score"].is_number()) continue;  // an absence has no score
        const double score = result["score"].get<double>();
        const std::string who = directory::text(result, "pupilId");
        entry.scores.push_back(score);
        // Added before the test of `sat`, so an exam the child missed still counts in the averages
        // of the classmates who sat it.
        totals[classroomId + "/" + who].push_back(score);
        if (who == pupil) entry.own = score, sat = true;
      }
      // Without a result of the child there is no score or rank to show, so the exam is left off
      // the list.
      if (!sat) continue;
      entry.row = exam;
      exams.push_back(std::move(entry));
    }
  }

  // The page: the exams after `after` in newest-first order ("0": from the newest).
  std::size_t start = 0;
  if (after != "0") {
    // Starting at the end makes an unknown id give an empty page and not the first page again.
    // With 25 exams and `after` naming the 20th, i is 19, start becomes 20 and the last 5 follow.
    start = exams.size();
    for (std::size_t i = 0; i < exams.size(); ++i) {
      if (directory::text(exams[i].row, "id") == after) start = i + 1;
    }
  }
  kit::Json examlist = kit::Json::array();
  for (std::size_t i = start; i < exams.size() && i < start + kScorePageLength; ++i) {
    const ChildExam& e = exams[i];
    double sum = 0, best = 0;
    int rank = 1;
    for (double s : e.scores) {
      sum += s;
      best = std::max(best, s);
      // Only strictly better scores push the rank down, so equal scores share one: of 95, 90, 90
      // and 80 both 90s are second and 80 is fourth.
      rank += s > e.own ? 1 : 0;
    }
    examlist.push_back({{"id", directory::text(e.row, "id")},
                        {"date", directory::text(e.row, "date")},
                        {"name", directory::text(e.row, "name")},
                        {"score", scoreText(e.own)},
                        {"rank", std::to_string(rank)},
                        {"everage", scoreText(e.scores.empty() ? 0 : sum / static_cast<double>(e.scores.size()))},
                        {"highest", scoreText(best)},
                        {"persent", std::to_string(scoreShareOutdone(e.own, e.scores))}});
  }
  // Overall: each pupil's average over the subject and type.
  std::vector<double> averages;
  double ownAverage = 0;
  // An entry of `totals` comes into being only through a push_back, so there is at least one score
  // and the division never meets a zero.
  for (const auto& [who, scores] : totals) {
    double sum = 0;
    for (double s : scores) sum += s;
    const double average = sum / static_cast<double>(scores.size());
    averages.push_back(average);
    if (who == ownKey) ownAverage = average;
  }
  // Compares averages over the exams, not the share in a single one. A child without any exam here
  // gets "0".
  const std::string examString = exams.empty() ? "0" : std::to_string(scoreShareOutdone(ownAverage, averages));
  return success({{"examString", examString}, {"examlist", std::move(examlist)}});
}

// Whether the signed-in user may read the class's results: only a teacher of the
// class; parents and tourists never.
std::optional<std::string> scoreClassRefusal(const CommandRequest& r, const std::string& classroomId) {
  // Needs a signed-in request, like scoreReadRefusal. Any class the teacher teaches in will do,
  // whether or not they manage it. Other teachers and parents get the same refusal.
  const std::string user = r.session->userId;
  if (accounts::loginProfile(r.store, user).value("orgin", "0") == "1") return "游客不能查看成绩";
  if (!directory::isId(classroomId)) return "班级不存在";
  auto account = directory::userById(r.store, user);
  const std::string type = account ? account->value("type", "") : std::string();
  if (type != directory::kTeacherType || !messages::teacherClassIds(r.store, user).contains(classroomId)) {
    return "无权查看该班级成绩";
  }
  return std::nullopt;
}

// A stored result as the answers write it: a number as its score text, a text (an
// absence, "缺考") as it is.
std::string scoreResultText(const kit::Json& score) {
  // The column is declared REAL, but SQLite keeps a text there that does not read as a number.
  // That is why results are tested for their type here and wherever a sum or an order is made.
  if (score.is_number()) return scoreText(score.get<double>());
  return score.is_string() ? score.get<std::string>() : std::string();
}

// The class's tests in the subject, newest first, a page of 20 by page number from 1,
// each with the class's highest, lowest and average numeric result.
Reply scoreClassResults(const CommandRequest& r) {
  seedScoreDemo(r.store);
  const std::string classroomId = r.param("classid"), page = r.param("page");
  if (auto refused = scoreClassRefusal(r, classroomId)) return refusal(*refused);
  // The digit test and the limit of six digits come before std::stoll, so it can neither fail nor
  // overflow. Page "0" is refused by its value.
  if (!isDigits(page) || page.size() > 6 || std::stoll(page) < 1) return refusal("页码错误");
  // Pages count from 1: page 3 skips (3 - 1) * 20 = 40 tests.
  const long long offset = (std::stoll(page) - 1) * static_cast<long long>(kScorePageLength);
  kit::Json rows = kit::Json::array();
  // The id settles the order of tests with the same date. Without it such tests could change
  // places between two requests and be repeated or lost at a page border.
  for (const kit::Json& exam :
       r.store.query("SELECT id, name, date, type FROM standin_exams WHERE classroomId = ? AND subjectId = ? "
                     "ORDER BY date DESC, id DESC LIMIT ? OFFSET ?",
                     {classroomId, r.param("subjectid"), static_cast<long long>(kScorePageLength), offset})) {
    double sum = 0, best = 0, worst = 0;
    std::size_t count = 0;
    for (const kit::Json& result :
         r.store.query("SELECT score FROM standin_exam_results WHERE examId = ?", {exam.value("id", 0LL)})) {
      const kit::Json& score = result["score"];
      if (!score.is_number()) continue;
      const double value = score.get<double>();
      // The first number sets both ends. Starting from 0 instead would leave the lowest result at
      // 0 for each test whose scores are all positive.
      best = count == 0 ? value : std::max(best, value);
      worst = count == 0 ? value : std::min(worst, value);
      sum += value;
      ++count;
    }
    const std::string type = directory::text(exam, "type");
    // A test without any numeric result gets empty texts for "max", "min" and "average", so it is
    // not mistaken for one where everybody scored 0. A type other than "1" is named a daily test.
    rows.push_back({{"id", directory::text(exam, "id")},
                    {"date", directory::text(exam, "date")},
                    {"name", directory::text(exam, "name")},
                    {"type", type},
                    {"typeName", type == "1" ? "阶段考试" : "日常测验"},
                    {"max", count ? scoreText(best) : std::string()},
                    {"min", count ? scoreText(worst) : std::string()},
                    {"average", count ? scoreText(sum / static_cast<double>(count)) : std::string()}});
  }
  return list(std::move(rows));
}

// Every pupil's result in one test of the class, highest first: numbers compared as
// numbers, results that are no number after them in roll order.
Reply scorePupilResults(const CommandRequest& r) {
  seedScoreDemo(r.store);
  const std::string classroomId = r.param("classid"), examId = r.param("id");
  if (auto refused = scoreClassRefusal(r, classroomId)) return refusal(*refused);
  // The exam must belong to the class that was just checked. With the id alone, a teacher could
  // name a class of their own and be given the results of another class's exam.
  if (!directory::isId(examId) ||
      r.store.query("SELECT id FROM standin_exams WHERE id = ? AND classroomId = ?", {std::stoll(examId), classroomId})
          .empty()) {
    return refusal("考试不存在");
  }
  std::map<std::string, kit::Json> scores;
  for (const kit::Json& result :
       r.store.query("SELECT pupilId, score FROM standin_exam_results WHERE examId = ?", {std::stoll(examId)})) {
    // Kept as Json, since the sort and the answer below treat numbers and texts differently.
    scores[directory::text(result, "pupilId")] = result["score"];
  }
  struct ScoreRow {
    std::string name;
    kit::Json score;
  };
  std::vector<ScoreRow> rows;
  // The roster leads: it sets the starting order, a pupil without a result gets no row, and a
  // result of somebody no longer on the roster is left out.
  for (const directory::Pupil& pupil : directory::classRoster(r.store, classroomId)) {
    auto it = scores.find(pupil.id);
    if (it != scores.end()) rows.push_back({pupil.name, it->second});
  }
  // Two texts compare as equal, so the stable sort leaves them in roll order, and equal numbers
  // keep that order too. Results 缺考, 80, 95 come out as 95, 80, 缺考.
  std::stable_sort(rows.begin(), rows.end(), [](const ScoreRow& a, const ScoreRow& b) {
    if (a.score.is_number() != b.score.is_number()) return a.score.is_number();
    return a.score.is_number() && a.score.get<double>() > b.score.get<double>();
  });
  kit::Json answer = kit::Json::array();
  for (const ScoreRow& row : rows) answer.push_back({{"name", row.name}, {"result", scoreResultText(row.score)}});
  return list(std::move(answer));
}

}  // namespace

// The keys carry no index, so a new record or item is recognised only by a name that comes round
// again, and the pairs must arrive in the order they were sent. data[][key]=1, data[][num]=3,
// data[][data][][subid]=5, data[][key]=8 gives two records: key 1 with num 3, then key 8 with one
// item whose subid is 5.
kit::Json usageForm(const kit::net::FormPairs& pairs) {
  constexpr std::string_view kRecordPrefix = "data[][";
  constexpr std::string_view kItemPrefix = "data[][data][][";
  kit::Json form = kit::Json::object();
  kit::Json data = kit::Json::array();
  for (const auto& [key, value] : pairs) {
    // The signature is taken over this form and cannot cover itself, so it is left out.
    if (key == "sig") continue;
    // The item test must precede the others. The extra 1 is the closing bracket, so the field has
    // at least one character: "data[][data][][subid]" yields "subid".
    if (key.starts_with(kItemPrefix) && key.ends_with("]") && key.size() > kItemPrefix.size() + 1) {
      std::string field = key.substr(kItemPrefix.size(), key.size() - kItemPrefix.size() - 1);
      // A name with further brackets is not taken as an item field. It falls through and is kept
      // at the end as a plain field under its whole key.
      if (field.find_first_of("[]") == std::string::npos) {
        // The item entries come first in a record: one after its key opens the next.
        if (data.empty() || data.back().contains("key") || data.back().contains("num"))
          data.push_back(kit::Json::object());
        kit::Json& items = data.back()["data"];
        if (!items.is_array()) items = kit::Json::array();
        // A field that the current item already has opens the next one: subid=5, num=2, subid=7
        // become two items, the first with both fields.
        if (items.empty() || items.back().contains(field)) items.push_back(kit::Json::object());
        items.back()[field] = value;
        continue;
      }
    }
    if (key == "data[][key]" || key == "data[][num]") {
      // "key" and "num" both have three letters, so one length cuts out either.
      std::string field = key.substr(kRecordPrefix.size(), 3);
      // A record opens when its field repeats, and also when a key follows a count, because the
      // key of a record comes before its count. A key after items alone joins them in the same
      // record.
      if (data.empty() || data.back().contains(field) || (field == "key" && data.back().contains("num"))) {
        data.push_back(kit::Json::object());
      }
      data.back()[field] = value;
      continue;
    }
    // A plain key sent twice keeps its last value.
    form[key] = value;
  }
  // Without records no empty list is added, so callers must be ready for "data" to be missing.
  if (!data.empty()) form["data"] = std::move(data);
  return form;
}

namespace scores {

// Has to run before anything reads or seeds the exams. The score handlers do not call it
// themselves and rely on installScoreCommands having done so.
void prepare(StandinStore& store) {
  for (const char* statement : kScoreSchema) store.execute(statement);
}

}  // namespace scores

// Creates the score and flag tables before it registers the commands that use them. The handlers
// capture nothing and reach the store through the request, so none of them holds on to `platform`.
void installScoreCommands(Platform& platform) {
  const Service t = Service::Terminal;

  // --- Scores ------------------------------------------------------------------------------
  scores::prepare(platform.store());
  platform.registerCommand(
      t, "getChildResults", requiring({"studentid", "subjectid", "type", "id", "page"}, [](const CommandRequest& r) {
        if (r.params.contains("pageSize")) return refusal("参数错误");
        if (r.param("type") != "0" && r.param("type") != "1") {
          return refusal("考试类型错误");
        }
        return scoreChildResults(r);
      }));
  platform.registerCommand(t, "getClassResultBySubject",
                           requiring({"classid", "subjectid", "pageSize", "page"}, scoreClassResults));
  platform.registerCommand(t, "getStuResultList", requiring({"id", "subjectid", "classid"}, scorePupilResults));

  // --- Receive flag, kept per user -------------------------------------------------------------
  platform.store().execute(
      "CREATE TABLE IF NOT EXISTS standin_receive_flags (userId TEXT, smsmessagetype TEXT, flag TEXT, "
      "PRIMARY KEY (userId, smsmessagetype))");
  platform.registerCommand(t, "settingsReceiveFlag", requiring({"flag", "smsmessagetype"}, [](const CommandRequest& r) {
                             if (r.param("flag") != "0" && r.param("flag") != "1") return refusal("参数错误");
                             // User and message type form the primary key, so a repeated setting
                             // replaces its row. The statement names no columns, so the three
                             // values must stay in the order of the table.
                             if (!r.store.execute("INSERT OR REPLACE INTO standin_receive_flags VALUES (?, ?, ?)",
                                                  {r.session->userId, r.param("smsmessagetype"), r.param("flag")})) {
                               return refusal("设置失败");
                             }
                             return success();
                           }));
  platform.registerCommand(t, "getReceiveFlag", [](const CommandRequest& r) {
    auto rows = r.store.query("SELECT flag FROM standin_receive_flags WHERE userId = ? AND smsmessagetype = '6'",
                              {r.session->userId});
    // A user who never set the flag for type '6' gets "1". Flags stored for other types have no
    // influence here.
    return success({{"flag", rows.empty() ? std::string("1") : rows.front().value("flag", "1")}});
  });
  platform.registerCommand(t, "getHomeAndSchoolOpenState", requiring({"type", "studentid"}, [](const CommandRequest&) {
                             return success({{"data", {{"state", "1"}}}});
                           }));

  // --- Classes, adverts, sign-in and friends ------------------------------------------------
  platform.registerCommand(
      t, "reginfoForApply", requiring({"classids"}, [](const CommandRequest& r) {
        if (r.param("classids").empty()) return refusal("请选择班级");
        // Every id must name a class the user is in.
        const std::string ids = r.param("classids");
        std::size_t start = 0;
        // For "3,5" the pieces start at 0 and 2, and then start is 4, past the size of 3. std::min
        // turns a missing comma into the end of the text, and the <= makes an empty piece after a
        // trailing comma be checked like the others.
        while (start <= ids.size()) {
          const std::size_t comma = std::min(ids.find(',', start), ids.size());
          const std::string id = ids.substr(start, comma - start);
          if (!isDigits(id) || scoreMemberState(r, id) != "joined") return refusal("班级不存在");
          start = comma + 1;
        }
        return success({{"url", scoreServiceAddress("servers.classServer", kApplyReviewPagePath)},
                        {"token", StandinStore::randomToken()}});
      }));
  platform.registerCommand(t, "clazzQrcode", requiring({"clazzId"}, [](const CommandRequest& r) {
                             const std::string id = r.param("clazzId");
                             // The digit test comes before the id is put into the picture's
                             // address below, so the path holds nothing but a number.
                             if (!isDigits(id) || scoreMemberState(r, id) != "joined") return refusal("班级不存在");
                             const auto room = directory::classroom(r.store, id);
                             const std::string name = room ? room->value("name", "") : std::string();
                             return success(
                                 {{"data",
                                   {{"qrCodeImgUrl", scoreServiceAddress("servers.content", kClassCodePath + id + ".png")},
                                    {"qrCodeText", "邀请您加入" + name + "，下载客户端后扫码或输入班级号加入：" +
                                                       scoreServiceAddress("servers.content", kDownloadPagePath)}}}});
                           }));
  // The class codes: a PNG of the class id, which the scan screen hands to join by number.
  platform.registerCommand(
      Service::Content, kClassCodePath,
      [](const CommandRequest& r) {
        // The registered path is only a prefix and the rest of the request path names the picture.
        // std::min keeps substr from throwing on a path shorter than the prefix.
        std::string id = r.path.substr(std::min(r.path.size(), std::string(kClassCodePath).size()));
        if (!id.ends_with(".png")) return Reply::raw("not found", "text/plain", 404);
        // Removes ".png", so "/qr/12.png" leaves "12". The code then holds this bare id, and only
        // if such a class exists.
        id.resize(id.size() - 4);
        if (!isDigits(id) || !directory::classroom(r.store, id)) return Reply::raw("not found", "text/plain", 404);
        const std::optional<std::string> png = kit::media::qrCodePNG(id, 8);
        if (!png) return Reply::raw("not found", "text/plain", 404);
        return Reply::raw(*png, "image/png");
      },
      publicCommand());
  platform.registerCommand(
      Service::Content, kDownloadPagePath,
      [](const CommandRequest&) {
        return Reply::raw("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>下载客户端</title></head>"
                          "<body><h1>下载客户端</h1></body></html>\n",
                          "text/html; charset=utf-8");
      },
      publicCommand());
  // The join-request page says whether it was given the token.
  platform.registerCommand(
      Service::ClassServer, kApplyReviewPagePath,
      [](const CommandRequest& r) {
        // The token is tested only for being present. Its value is neither compared with anything
        // nor written into the page.
        const bool signedIn = !r.param("appToken").empty();
        return Reply::raw(std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>邀请审核</title>"
                                      "</head><body><h1>邀请审核</h1><p>") +
                              (signedIn ? "已登录" : "未登录") + "</p></body></html>\n",
                          "text/html; charset=utf-8");
      },
      publicCommand());
  // The advertisements of each place as the app reads them: "url" the picture (none here;
  // the demo school's own ads have pictures), "action" the page a tap opens, "monitorParam" "1" for a page that
  // takes the signed identity. The home-school place has two.
  platform.registerCommand(t, "getRollAds", requiring({"radsType"}, [](const CommandRequest& r) {
                             const std::string place = r.param("radsType");
                             if (place != "1" && place != "2" && place != "5") return refusal("广告位置错误");
                             kit::Json ads = kit::Json::array();
                             const char* const titles[] = {"亲子阅读月", "新学期"};
                             // Must not exceed the number of titles above, since i picks the
                             // title.
                             const int count = place == "1" ? 2 : 1;
                             for (int i = 0; i < count; ++i) {
                               const std::string n = std::to_string(i + 1);
                               // The id joins a fixed start, the place and the position, so places
                               // do not share ids: place "1" gives 9111 and 9112, place "5" gives
                               // 9151.
                               ads.push_back({{"id", "91" + place + n},
                                              {"title", titles[i]},
                                              {"position", n},
                                              {"url", ""},
                                              {"action", scoreServiceAddress("servers.content", kActivityPagePath)},
                                              {"monitorParam", "1"}});
                             }
                             return list(std::move(ads));
                           }));
  // Keeps no record, so a second sign-in gets the same answer as the first.
  platform.registerCommand(t, "signIn", [](const CommandRequest&) { return success({{"msg", "签到成功"}}); });

  // --- Usage upload: the list travels in the bracket form and `sig` covers its description.
  CommandOptions usage;
  // The handler below calls the same function on the raw pairs, so the structure that is signed
  // and the one that is validated cannot differ.
  usage.signedForm = usageForm;
  platform.registerCommand(
      t, "saveUserOperations",
      [](const CommandRequest& r) {
        // An upload without records has no "data"; the null given as default is not an array and
        // fails validUsage.
        if (!validUsage(usageForm(r.pairs).value("data", kit::Json()))) return refusal("数据格式错误");
        return success({{"msg", "保存成功"}});
      },
      usage);

  // --- Content server ---------------------------------------------------------------------------
  CommandOptions open;
  open.access = Access::Public;
  platform.registerCommand(
      Service::Content, "/qe_cms2/api/client/articles",
      [](const CommandRequest& r) {
        const std::string page = r.param("pagenum"), size = r.param("pagesize");
        // Both lengths are limited before std::stoll reads the size below. A bad number is
        // answered with code 1 and an empty list, not with a refusal text.
        if (!isDigits(page) || !isDigits(size) || page.size() > 6 || size.size() > 6) {
          return Reply(kit::Json{{"code", 1}, {"articles", kit::Json::array()}});
        }
        kit::Json articles = kit::Json::array();
        // Only page "1" has articles, three at the most: a size of 2 gives ids 71 and 72, a size
        // of 10 gives 71 to 73. Any other page is answered with code 0 and an empty list.
        for (long long i = 0; page == "1" && i < std::min(std::stoll(size), 3LL); ++i) {
          std::string id = std::to_string(71 + i);
          articles.push_back({{"id", id},
                              {"title", "校园动态" + id},
                              {"content", "本周学校举行了运动会。"},
                              {"imagePath", "http://127.0.0.1/articles/" + id + ".jpg"},
                              {"recommendAt", "2015-01-10 09:00:00"}});
        }
        return Reply(kit::Json{{"code", 0}, {"articles", std::move(articles)}});
      },
      open);
}

}  // namespace standin
