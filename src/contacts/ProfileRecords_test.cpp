// The profile records under the text rule: every text field reads a text as it is
// and a number as its decimal text; null, a list, an object or nothing give "".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/PersonalDetailModel.h"

namespace hl {
namespace {

// One answer value with the text a field must hold after reading it. `name` only labels the
// failure trace.
struct ProfileTextCase {
  const char* name;
  kit::Json value;  // null stands for a missing key where `missing` is set
  bool missing;
  std::string text;
};

// The number 1062 must come out as "1062", while an array holding one text still gives "": its
// element is not unwrapped.
std::vector<ProfileTextCase> profileTextCases() {
  return {{"text", "abc", false, "abc"},          {"number", 1062, false, "1062"},
          {"null", nullptr, false, ""},           {"array", kit::Json::array({"a"}), false, ""},
          {"object", kit::Json{{"a", 1}}, false, ""}, {"missing", nullptr, true, ""}};
}

// Runs 6 cases against 8 fields, 48 checks in all. A text field added to the record is covered
// only once it has a row in `fields`.
TEST(PersonalDetailModel, EveryTextFieldFollowsTheTextRule) {
  // Each field with its key; "brith" is the birthday's key as the answer spells it.
  struct Field {
    const char* key;
    // A pointer to member lets one loop read whichever field the row names, through
    // profile.*(f.member).
    std::string PersonalDetailModel::*member;
  };
  const Field fields[] = {{"accountID", &PersonalDetailModel::accountID},
                          {"auditStatus", &PersonalDetailModel::auditStatus},
                          {"brith", &PersonalDetailModel::birthday},
                          {"email", &PersonalDetailModel::email},
                          {"name", &PersonalDetailModel::name},
                          {"useravatar", &PersonalDetailModel::userAvatar},
                          {"ruf_auditStatus", &PersonalDetailModel::ruf_auditStatus},
                          {"phone", &PersonalDetailModel::userPhone}};
  for (const ProfileTextCase& c : profileTextCases()) {
    for (const Field& f : fields) {
      SCOPED_TRACE(std::string(c.name) + " " + f.key);
      kit::Json answer = kit::Json::object();
      // Assigning the null here as well would only repeat the "null" case; leaving the key out
      // tests its absence.
      if (!c.missing) answer[f.key] = c.value;
      // A new profile each round, so a text read in an earlier round cannot pass for this round's
      // result.
      PersonalDetailModel profile;
      profile.encodeFromDictionary(answer);
      EXPECT_EQ(profile.*(f.member), c.text);
    }
  }
}

// Each value goes under both "usertype" and "sex", so a row pins two mappings at once. "3" gives
// "家长" and the other codes tried give "教师"; "1" gives "男" and the others "女". So "0" ends as "教师"
// and "女", and the number 1 acts like "1". An empty text, null, a missing key or an array leaves
// both empty.
TEST(PersonalDetailModel, RoleAndSexBecomeTheirTexts) {
  struct CodeCase {
    kit::Json value;
    bool missing;
    std::string role, sex;
  };
  const CodeCase cases[] = {{"3", false, "家长", "女"},  {"1", false, "教师", "男"}, {"2", false, "教师", "女"},
                            {1, false, "教师", "男"},    {"0", false, "教师", "女"}, {"", false, "", ""},
                            {nullptr, false, "", ""},    {nullptr, true, "", ""},   {kit::Json::array(), false, "", ""}};
  for (const CodeCase& c : cases) {
    // A null value and a missing key both dump as "null"; the suffix tells them apart in a
    // failure.
    SCOPED_TRACE(c.value.dump() + (c.missing ? " missing" : ""));
    kit::Json answer = kit::Json::object();
    if (!c.missing) {
      answer["usertype"] = c.value;
      answer["sex"] = c.value;
    }
    PersonalDetailModel profile;
    profile.encodeFromDictionary(answer);
    EXPECT_EQ(profile.userType, c.role);
    EXPECT_EQ(profile.sex, c.sex);
  }
}

TEST(PersonalDetailModel, ABirthdayUnderAnotherKeyIsNotRead) {
  PersonalDetailModel profile;
  profile.encodeFromDictionary(kit::Json{{"birthday", "2001-02-03"}});
  EXPECT_EQ(profile.birthday, "");
  // The same profile is read again: only the key differs from the first answer, so the key alone
  // decides.
  profile.encodeFromDictionary(kit::Json{{"brith", "2001-02-03"}});
  EXPECT_EQ(profile.birthday, "2001-02-03");
}

// Five entries give three children: the text and the null are skipped without leaving a gap, so
// ids 7, 8 and 9 land at indexes 0, 1 and 2. An unusable "studentExtend" costs a child its
// extension texts, not its place.
TEST(PersonalDetailModel, StudentsAreReadInOrderWithTheirExtension) {
  PersonalDetailModel profile;
  profile.encodeFromDictionary(kit::Json::parse(R"({"students": [
      {"id": 7, "name": "李明", "picture": "p.jpg",
       "studentExtend": {"eductionalystme": "11", "gradeType": 1, "gradename": "一年级", "schoolId": "1",
                         "schoolName": "示范小学"}},
      "not an object", null,
      {"id": "8", "name": null, "studentExtend": "not an object"},
      {"id": "9", "studentExtend": null}]})"));
  // ASSERT stops the test here; with fewer children the indexing below would run past the vector.
  ASSERT_EQ(profile.childrenListArr.size(), 3u);
  const ChildrenDetailModel& first = profile.childrenListArr[0];
  EXPECT_EQ(first.childrenId, "7");
  EXPECT_EQ(first.childrenName, "李明");
  EXPECT_EQ(first.childrenPicture, "p.jpg");
  EXPECT_EQ(first.educationSystem, "11");
  EXPECT_EQ(first.gradeType, "1");
  EXPECT_EQ(first.gradename, "一年级");
  EXPECT_EQ(first.schoolId, "1");
  EXPECT_EQ(first.schoolName, "示范小学");
  for (std::size_t i = 1; i < 3; ++i) {
    const ChildrenDetailModel& c = profile.childrenListArr[i];
    EXPECT_EQ(c.childrenId, i == 1 ? "8" : "9");
    EXPECT_EQ(c.childrenName, "");
    // The joined text is empty only when all five parts are.
    EXPECT_EQ(c.educationSystem + c.gradeType + c.gradename + c.schoolId + c.schoolName, "");
  }
}

// A lone student object is not taken for a list of one, and a bad "students" value does not stop
// the name from being read.
TEST(PersonalDetailModel, StudentsThatAreNoListGiveNoChildren) {
  for (const kit::Json& students : {kit::Json("x"), kit::Json(nullptr), kit::Json{{"id", "1"}}, kit::Json(3)}) {
    PersonalDetailModel profile;
    profile.encodeFromDictionary(kit::Json{{"students", students}, {"name", "王老师"}});
    EXPECT_TRUE(profile.childrenListArr.empty()) << students.dump();
    EXPECT_EQ(profile.name, "王老师");
  }
  // An answer that is itself null or an array leaves the record as it stood instead of clearing
  // it.
  PersonalDetailModel untouched;
  untouched.name = "kept";
  untouched.encodeFromDictionary(kit::Json(nullptr));
  untouched.encodeFromDictionary(kit::Json::array());
  EXPECT_EQ(untouched.name, "kept");
}

}  // namespace
}  // namespace hl
