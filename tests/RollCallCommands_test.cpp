// The stand-in's roll calls through the request manager's commands: who may read
// and confirm them, what a confirmation must hold, and what the reads answer once a
// day is taken.
#include <gtest/gtest.h>

#include <string>

#include "kit/image/TestPictures.h"
#include "standin/DemoSchool.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "standin/MessageCommands.h"
#include "standin/RollCallStore.h"
#include "tests/PlatformCommandsSupport.h"

namespace hl::commands_test {
namespace {

constexpr const char* kRollCallTestDay = "20261103";  // a day no demo roll call uses

class RollCallCommandsTest : public PlatformCommandsTest {
 protected:
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    standin::StandinStore& store = platform.store();
    standin::demo::prepare(store);
    standin::rollcall::prepare(store);
    // The states go first, because they are found through the roll calls of that day. Deleting the
    // roll calls first would leave the subquery empty and the states behind.
    store.execute("DELETE FROM standin_rollcall_states WHERE rollcallId IN (SELECT id FROM standin_rollcalls WHERE "
                  "day = ?)",
                  {kRollCallTestDay});
    store.execute("DELETE FROM standin_rollcalls WHERE day = ?", {kRollCallTestDay});
    // The id of another teacher than the one signed in, needed for a photo that was issued to
    // somebody else.
    zhao = standin::directory::userByAccount(store, standin::accounts::kTeacherAccount)->value("userId", "");
    auto second = store.query("SELECT id FROM standin_classrooms WHERE name = '一年级二班'");
    ASSERT_FALSE(second.empty());
    secondClass = standin::directory::text(second.front(), "id");
    // The roster's order matters to the tests: pupils[0] is the one on leave and pupils[1] the one
    // absent in fullRollCall().
    for (const auto& pupil : standin::directory::classRoster(store, "1")) pupils.push_back(pupil.id);
    // With three pupils or more, the full roll call holds each of the three states at least once.
    ASSERT_GE(pupils.size(), 3u);
    otherPupil = standin::directory::classRoster(store, secondClass).front().id;
  }

  // The roll call of class 1 with every pupil present but the first on leave and the
  // second absent.
  std::string fullRollCall() const {
    std::string text = "[";
    for (std::size_t i = 0; i < pupils.size(); ++i) {
      // Ids are written without quotes, since an id sent as a string is refused. For pupils 7, 8
      // and 9 the text is [{"id":7,"state":2},{"id":8,"state":3},{"id":9,"state":1}].
      text += (i ? "," : "") + std::string("{\"id\":") + pupils[i] + ",\"state\":" + (i == 0 ? "2" : i == 1 ? "3" : "1") + "}";
    }
    return text + "]";
  }

  Calls confirm(const std::string& classId, const std::string& photo, const std::string& data,
                const std::string& total, const std::string& leave, const std::string& absent) {
    return send([&](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
      // createKaoqin takes the counts before the day and the data, in another order than this
      // helper. All of them are strings, so a mix-up would compile.
      m.createKaoqin(classId, photo, total, leave, absent, kRollCallTestDay, data, std::move(s), std::move(f));
    });
  }

  // A photo uploaded by the signed-in user; its path as the answer gave it.
  std::string uploadPhoto() {
    Calls upload = send([](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
      m.sendMessageAttachment(kit::image::testing::jpegOf(40, 30), std::move(s), std::move(f));
    });
    EXPECT_EQ(upload.ret(), 0);
    // An answer without a path gives an empty text here; the first test stops on that, as its
    // photo cases would otherwise prove nothing.
    return upload.answer.value("path", "");
  }

  std::string zhao;
  std::string secondClass;
  std::vector<std::string> pupils;
  std::string otherPupil;
};

TEST_F(RollCallCommandsTest, ConfirmationsThatBreakARuleAreRefusedAndKeepNothing) {
  const std::string total = std::to_string(pupils.size());
  const std::string photo = uploadPhoto();
  ASSERT_FALSE(photo.empty());
  // Put into the store directly under the other teacher's id, without signing in as that user. The
  // path is therefore a genuine one, and only its owner is wrong.
  const std::string zhaosPhoto =
      standin::messages::keepUpload(platform.store(), zhao, "pic.jpg", kit::image::testing::jpegOf(4, 4));
  struct Case {
    const char* name;
    bool asParent;
    std::string classId;
    std::string photo;
    std::string data;
    std::string total, leave, absent;
  };
  // A well-formed list of one pupil present, matching the counts 1, 0 and 0, so that the parent's
  // row is not refused over its data.
  const std::string one = "[{\"id\":" + pupils[0] + ",\"state\":1}]";
  // The counts fit the data in each row but "counts disagree", where one pupil is on leave while
  // the leave count says 0. The total includes those away, and "a pupil twice" gives 2 for its two
  // entries.
  const Case cases[] = {
      {"a parent confirms", true, "1", "", one, "1", "0", "0"},
      {"a teacher confirms another class", false, secondClass, "",
       "[{\"id\":" + otherPupil + ",\"state\":1}]", "1", "0", "0"},
      {"a pupil of another class", false, "1", "", "[{\"id\":" + otherPupil + ",\"state\":1}]", "1", "0", "0"},
      {"a pupil twice", false, "1", "", "[{\"id\":" + pupils[0] + ",\"state\":1},{\"id\":" + pupils[0] + ",\"state\":1}]",
       "2", "0", "0"},
      {"state 4", false, "1", "", "[{\"id\":" + pupils[0] + ",\"state\":4}]", "1", "0", "0"},
      {"an id as a string", false, "1", "", "[{\"id\":\"" + pupils[0] + "\",\"state\":1}]", "1", "0", "0"},
      {"counts disagree", false, "1", "", fullRollCall(), total, "0", "1"},
      {"a photo never issued", false, "1", "/upload/message?id=nope&name=pic.jpg", fullRollCall(), total, "1", "1"},
      {"a photo issued to another teacher", false, "1", zhaosPhoto, fullRollCall(), total, "1", "1"},
      {"a photo path from elsewhere", false, "1", "http://elsewhere/x.jpg", fullRollCall(), total, "1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asParent) signIn(kParentId, false);
    Calls answer = confirm(c.classId, c.photo, c.data, c.total, c.leave, c.absent);
    // A refusal still arrives as an answer: a nonzero ret with a message to show.
    EXPECT_NE(answer.ret(), 0);
    EXPECT_FALSE(answer.msg().empty());
    // The rows after this one and the confirmation below the loop need the teacher signed in
    // again.
    if (c.asParent) signIn(kTeacherId, true);
  }
  // Checks the store itself. Had a refused row been kept, the valid confirmation below would also
  // fail, as the day would count as taken.
  EXPECT_FALSE(standin::rollcall::rollCallOf(platform.store(), "1", kRollCallTestDay));

  // The same roll call with the teacher's own photo is kept, once.
  Calls kept = confirm("1", photo, fullRollCall(), total, "1", "1");
  EXPECT_EQ(kept.ret(), 0) << kept.msg();
  // Sent without the photo this time; the message shows that it is refused because the day is
  // already taken.
  Calls again = confirm("1", "", fullRollCall(), total, "1", "1");
  EXPECT_NE(again.ret(), 0);
  EXPECT_NE(again.msg().find("今天已考勤"), std::string::npos);
}

TEST_F(RollCallCommandsTest, ReadsFollowTheDayFromNotTakenToTaken) {
  auto members = [&](const std::string& classId) {
    return send([&](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
      m.getKaoqinMembers(classId, kRollCallTestDay, std::move(s), std::move(f));
    });
  };
  auto byDate = [&] {
    return send([&](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
      m.getKaoqinByDate("1", kRollCallTestDay, std::move(s), std::move(f));
    });
  };
  Calls before = members("1");
  ASSERT_EQ(before.ret(), 0);
  ASSERT_EQ(before.answer["data"].size(), pupils.size());
  for (const kit::Json& pupil : before.answer["data"]) {
    // Before the roll call each pupil is listed as present. The reads give the state as text,
    // whereas a confirmation sends it as a number.
    EXPECT_EQ(pupil["state"], "1");
    EXPECT_TRUE(pupil.contains("id") && pupil.contains("name") && pupil.contains("phone"));
  }
  // The demo's pupil without a known phone.
  EXPECT_EQ(before.answer["data"].back()["phone"], "null");
  // A pupil whose family has an account is called on the number the notices' reply
  // lists call: the family's account.
  bool liMingSeen = false;
  for (const kit::Json& pupil : before.answer["data"]) {
    if (pupil["name"] != "李明") continue;
    liMingSeen = true;
    EXPECT_EQ(pupil["phone"], standin::directory::kDemoParentAccount);
  }
  // The loop above checks nothing when the name is missing from the roster, so this makes sure
  // that the check really ran.
  EXPECT_TRUE(liMingSeen);
  EXPECT_EQ(byDate().msg(), "查询成功,未考勤！");
  EXPECT_NE(byDate().ret(), 0);

  const std::string photo = uploadPhoto();
  ASSERT_EQ(confirm("1", photo, fullRollCall(), std::to_string(pupils.size()), "1", "1").ret(), 0);

  Calls after = members("1");
  // The member list serves only the taking of a roll call: once the day is taken, the same read is
  // refused.
  EXPECT_NE(after.ret(), 0);
  EXPECT_NE(after.msg().find("今天已考勤"), std::string::npos);
  Calls day = byDate();
  ASSERT_EQ(day.ret(), 0);
  const kit::Json& data = day.answer["data"];
  EXPECT_EQ(data["displayKqCount"], std::to_string(pupils.size()));
  EXPECT_EQ(data["displayKqQj"], "1");
  EXPECT_EQ(data["displayKqQq"], "1");
  EXPECT_EQ(data["displayKqPhoto"], photo);
  // Only pupils who are not present are listed, in roster order: pupils[0] with state 2, then
  // pupils[1] with state 3. The count above still covers the whole class.
  ASSERT_EQ(data["kqList"].size(), 2u);  // the two away
  EXPECT_EQ(data["kqList"][0]["id"], pupils[0]);
  EXPECT_EQ(data["kqList"][0]["state"], "2");
  EXPECT_EQ(data["kqList"][1]["state"], "3");

  Calls month = send([](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
    // The month is the first six digits of the day: 202611 contains 20261103, while 202610, asked
    // for below, has no roll call.
    m.getKaoqinByMonth("1", "202611", std::move(s), std::move(f));
  });
  ASSERT_EQ(month.ret(), 0);
  EXPECT_EQ(month.answer["data"]["kqList"], kit::Json::array({{{"kqDate", kRollCallTestDay}, {"kqStatus", "3"}}}));
  Calls empty = send([](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
    m.getKaoqinByMonth("1", "202610", std::move(s), std::move(f));
  });
  EXPECT_EQ(empty.ret(), -1);
  // Even with ret -1 the answer carries a kqList, an empty one, so a reader can go through it
  // without a special case.
  EXPECT_TRUE(empty.answer["data"]["kqList"].empty());
}

TEST_F(RollCallCommandsTest, ParentsAndOtherTeachersReadNothing) {
  // Sends the three reads for one class, so that the member list, the day and the month are held
  // to the same refusal.
  auto reads = [&](const std::string& classId) {
    std::vector<Calls> out;
    out.push_back(send([&](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
      m.getKaoqinMembers(classId, kRollCallTestDay, std::move(s), std::move(f));
    }));
    out.push_back(send([&](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
      m.getKaoqinByDate(classId, kRollCallTestDay, std::move(s), std::move(f));
    }));
    out.push_back(send([&](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
      m.getKaoqinByMonth(classId, "202611", std::move(s), std::move(f));
    }));
    return out;
  };
  for (const Calls& c : reads(secondClass)) {
    EXPECT_EQ(c.ret(), 1);
    EXPECT_EQ(c.msg(), "您不是该班级的班主任");
  }
  signIn(kParentId, false);
  // Class 1 is the one the teacher of the tests above can read, so here the refusal comes from the
  // parent's role and not from the choice of class.
  for (const Calls& c : reads("1")) EXPECT_EQ(c.msg(), "只有老师可以点名");
}

}  // namespace
}  // namespace hl::commands_test
