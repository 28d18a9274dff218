// The six class and school records: the text rule over every text key, member lists
// appended (class card) or replaced (address-book block), nil dictionaries.
#include <gtest/gtest.h>

#include <functional>

#include "classes/ClassDetailListDTO.h"
#include "classes/ClassroomGroupDTO.h"
#include "classes/MyClassListDTO.h"
#include "classes/SchoolListDTO.h"

namespace hl {
namespace {

using ClassRecordText = std::function<std::optional<std::string>(const kit::Json&)>;

// Turns a pointer to a text field into a reader: dictionary in, stored text out. A fresh record is
// made on every call, so no value from an earlier dictionary can reach the next case. `Record` has
// to be named by the caller because the lambda constructs it; `Field` is deduced from the
// argument.
template <class Record, class Field>
ClassRecordText classRecordField(Field field) {
  return [field](const kit::Json& d) {
    Record r;
    r.encodeFromDictionary(d);
    return r.*field;
  };
}

// One text key of one record. `key` is both written into the test dictionary and printed in the
// trace; `record` serves the trace alone, so a wrong name there misleads a reader but fails no
// test.
struct ClassRecordKey {
  const char* record;
  const char* key;
  ClassRecordText read;
};

// Pairs each dictionary key with the field it must land in. The two names often differ ("id" fills
// `dataId`, "memCount" fills `memberNumber`), so a field renamed or wired to another key shows up
// here. The text rule is checked only for the rows listed: a new text key needs its own row.
std::vector<ClassRecordKey> classRecordKeys() {
  return {
      {"MyClassListDTO", "avatar", classRecordField<MyClassListDTO>(&MyClassListDTO::classImageUrl)},
      {"MyClassListDTO", "classLevel", classRecordField<MyClassListDTO>(&MyClassListDTO::classLevelStr)},
      {"MyClassListDTO", "className", classRecordField<MyClassListDTO>(&MyClassListDTO::classNameStr)},
      {"MyClassListDTO", "classNumber", classRecordField<MyClassListDTO>(&MyClassListDTO::classNumberStr)},
      {"MyClassListDTO", "classroomId", classRecordField<MyClassListDTO>(&MyClassListDTO::classroomIdStr)},
      {"MyClassListDTO", "schoolId", classRecordField<MyClassListDTO>(&MyClassListDTO::schoolIdStr)},
      {"MyClassListDTO", "schoolName", classRecordField<MyClassListDTO>(&MyClassListDTO::schoolNameStr)},
      {"MyClassListDTO", "taskid", classRecordField<MyClassListDTO>(&MyClassListDTO::taskid)},
      {"ClassDetailListDTO", "avatar", classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::classImageUrl)},
      {"ClassDetailListDTO", "change_teacherID",
       classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::changTeacherIDStr)},
      {"ClassDetailListDTO", "change_teacherName",
       classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::changeTeacherNameStr)},
      {"ClassDetailListDTO", "classroomId", classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::classroomIDStr)},
      {"ClassDetailListDTO", "classroomName",
       classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::classroomNameStr)},
      {"ClassDetailListDTO", "classroom_popId",
       classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::classroomPopIDStr)},
      {"ClassDetailListDTO", "description",
       classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::classDescriptionStr)},
      {"ClassDetailListDTO", "isAuto", classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::isAutoStr)},
      {"ClassDetailListDTO", "isJoin", classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::isJoinStr)},
      {"ClassDetailListDTO", "mycard", classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::classMyCardStr)},
      {"ClassDetailListDTO", "redion", classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::classRedionStr)},
      {"ClassDetailListDTO", "schoolName", classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::schoolNameStr)},
      {"ClassDetailListDTO", "waitapplynum",
       classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::waitApplyNumStr)},
      {"ClassDetailListDTO", "memCount", classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::memberNumber)},
      {"ClassDetailListDTO", "classNumber", classRecordField<ClassDetailListDTO>(&ClassDetailListDTO::classNumber)},
      {"ClassDetailMemberListDTO", "avatar",
       classRecordField<ClassDetailMemberListDTO>(&ClassDetailMemberListDTO::classMemberUrl)},
      {"ClassDetailMemberListDTO", "isSelector",
       classRecordField<ClassDetailMemberListDTO>(&ClassDetailMemberListDTO::isSelector)},
      {"ClassDetailMemberListDTO", "nickName",
       classRecordField<ClassDetailMemberListDTO>(&ClassDetailMemberListDTO::classMemberNameStr)},
      {"ClassDetailMemberListDTO", "userId",
       classRecordField<ClassDetailMemberListDTO>(&ClassDetailMemberListDTO::classroomMemberUserId)},
      {"ClassDetailMemberListDTO", "userRole",
       classRecordField<ClassDetailMemberListDTO>(&ClassDetailMemberListDTO::classroomMemberRole)},
      {"ClassroomGroupDTO", "className", classRecordField<ClassroomGroupDTO>(&ClassroomGroupDTO::className)},
      {"ClassroomGroupDTO", "classLevel", classRecordField<ClassroomGroupDTO>(&ClassroomGroupDTO::classLevel)},
      {"ClassroomGroupDTO", "classNumber", classRecordField<ClassroomGroupDTO>(&ClassroomGroupDTO::classNumber)},
      {"ClassroomGroupDTO", "avatar", classRecordField<ClassroomGroupDTO>(&ClassroomGroupDTO::avatar)},
      {"ClassroomGroupDTO", "classroomId", classRecordField<ClassroomGroupDTO>(&ClassroomGroupDTO::classroomId)},
      {"ClassroomGroupDTO", "taskid", classRecordField<ClassroomGroupDTO>(&ClassroomGroupDTO::taskid)},
      {"ClassroomMemberDTo", "nickName", classRecordField<ClassroomMemberDTo>(&ClassroomMemberDTo::nickName)},
      {"ClassroomMemberDTo", "userId", classRecordField<ClassroomMemberDTo>(&ClassroomMemberDTo::userId)},
      {"ClassroomMemberDTo", "userRole", classRecordField<ClassroomMemberDTo>(&ClassroomMemberDTo::userRole)},
      {"ClassroomMemberDTo", "id", classRecordField<ClassroomMemberDTo>(&ClassroomMemberDTo::dataId)},
      {"ClassroomMemberDTo", "avatar", classRecordField<ClassroomMemberDTo>(&ClassroomMemberDTo::avatar)},
      {"ClassroomMemberDTo", "phone", classRecordField<ClassroomMemberDTo>(&ClassroomMemberDTo::phone)},
      {"SchoolListDTO", "address", classRecordField<SchoolListDTO>(&SchoolListDTO::address)},
      {"SchoolListDTO", "schoolId", classRecordField<SchoolListDTO>(&SchoolListDTO::schoolId)},
      {"SchoolListDTO", "schoolName", classRecordField<SchoolListDTO>(&SchoolListDTO::schoolName)},
  };
}

// The rule for one text value: text is stored unchanged, a number becomes its digits, and null, an
// array, a dictionary or a missing key all become the empty text. So after a fill from a real
// dictionary the field holds a value, and an unset field means that the record was not filled.
TEST(ClassRecordsTest, EveryTextKeyFollowsTheTextRule) {
  struct Case {
    const char* what;
    std::optional<kit::Json> value;  // nullopt: the key is missing
    std::string stored;
  };
  // The trailing space in the first case shows that text is not trimmed, and 1203 must come out as
  // "1203", with no decimal part. Every case runs against every key of the table.
  const Case cases[] = {
      {"text", kit::Json("一年级 一班 "), "一年级 一班 "},
      {"number", kit::Json(1203), "1203"},
      {"null", kit::Json(nullptr), ""},
      {"array", kit::Json::array({1, 2}), ""},
      {"dictionary", kit::Json::object({{"a", "b"}}), ""},
      {"missing", std::nullopt, ""},
      {"empty", kit::Json(""), ""},
  };
  for (const ClassRecordKey& k : classRecordKeys()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.record) + " " + k.key + " " + c.what);
      // The unrelated entry keeps the dictionary from being empty in the "missing" case, so that
      // case tests an absent key and not an empty dictionary.
      kit::Json d = kit::Json::object({{"unrelated", "x"}});
      if (c.value) d[k.key] = *c.value;
      // The reader returns an optional, so an unset field fails here even where the expected text
      // is empty.
      EXPECT_EQ(k.read(d), c.stored);
    }
  }
}

// A value that is no dictionary must change nothing: not the texts, not the member list, not the
// flags that the screens set. This differs from a dictionary with its keys missing, which
// overwrites the texts with empty ones. The array case mentions a class name, yet `classNameStr`
// must stay unset.
TEST(ClassRecordsTest, ANilDictionaryLeavesEveryRecordAsItWas) {
  for (const kit::Json& nil : {kit::Json(), kit::Json(nullptr), kit::Json::array({{{"className", "x"}}})}) {
    MyClassListDTO mine;
    // The flag is set before the fill, since its survival could not be told from a default value
    // otherwise.
    mine.unSelected = true;
    mine.encodeFromDictionary(nil);
    EXPECT_FALSE(mine.classNameStr);
    EXPECT_TRUE(mine.unSelected);
    ClassDetailListDTO card;
    // The card is filled first, so the nil fill after it has something to lose: the name and the
    // one member must both still be there.
    card.encodeFromDictionary({{"classroomName", "一班"}, {"memberInfoList", {{{"userId", "1"}}}}});
    card.encodeFromDictionary(nil);
    EXPECT_EQ(card.classroomNameStr, "一班");
    EXPECT_EQ(card.classMemberList.size(), 1u);
    ClassroomGroupDTO group;
    group.opened = true;
    group.encodeFromDictionary(nil);
    EXPECT_FALSE(group.className);
    EXPECT_TRUE(group.isOpened());
    SchoolListDTO school;
    school.encodeFromDictionary(nil);
    EXPECT_FALSE(school.schoolName);
  }
}

// A class card adds to its member list on every fill and does not clear it. Code that fills the
// same card twice with one answer therefore gets each member twice; a fresh list needs a fresh
// card.
TEST(ClassRecordsTest, AClassCardAppendsTheMembersOfEveryFill) {
  ClassDetailListDTO card;
  EXPECT_TRUE(card.classMemberList.empty());
  // Null, text, an empty array and an empty dictionary in place of the list add no member. The
  // same card goes through all four, so a member slipped in by one of them would still show in the
  // next.
  for (const kit::Json& none : {kit::Json(nullptr), kit::Json("1,2"), kit::Json::array(), kit::Json::object()}) {
    card.encodeFromDictionary({{"memberInfoList", none}});
    EXPECT_TRUE(card.classMemberList.empty());
  }
  // An argument without the member key adds nothing either.
  card.encodeFromDictionary({});
  EXPECT_TRUE(card.classMemberList.empty());
  // Two members here and two elements in the next fill make four, in the order they came. The
  // first `userId` is the number 1 and is read back as "1", so members follow the text rule too.
  card.encodeFromDictionary({{"memberInfoList", {{{"userId", 1}, {"nickName", "王老师"}}, {{"userId", "2"}}}}});
  card.encodeFromDictionary({{"memberInfoList", {{{"userId", "3"}, {"avatar", nullptr}}, "not a member"}}});
  ASSERT_EQ(card.classMemberList.size(), 4u);
  EXPECT_EQ(card.classMemberList[0].classroomMemberUserId, "1");
  EXPECT_EQ(card.classMemberList[0].classMemberNameStr, "王老师");
  EXPECT_EQ(card.classMemberList[1].classroomMemberUserId, "2");
  EXPECT_EQ(card.classMemberList[2].classroomMemberUserId, "3");
  // The avatar was present but null, so it is the empty text, unlike the unset fields of the last
  // element.
  EXPECT_EQ(card.classMemberList[2].classMemberUrl, "");
  // A list element that is no dictionary gives a member with nothing filled.
  EXPECT_FALSE(card.classMemberList[3].classroomMemberUserId);
}

// The address-book block starts its member list anew on each fill, the opposite of the class card:
// the sizes go 2, 1, 0 and not 2, 3, 3. Anything kept on the old members, such as their selection,
// goes with them.
TEST(ClassRecordsTest, AnAddressBookBlockReplacesItsMembersOnEveryFill) {
  ClassroomGroupDTO group;
  group.encodeFromDictionary({{"classmemberdata", {{{"id", 7}, {"phone", "139"}}, {{"id", "8"}}}}});
  ASSERT_EQ(group.classMemberList.size(), 2u);
  // The numeric id 7 is stored as "7", and a new member starts out unselected.
  EXPECT_EQ(group.classMemberList[0].dataId, "7");
  EXPECT_FALSE(group.classMemberList[0].isSelsected());
  group.encodeFromDictionary({{"classmemberdata", {{{"id", "9"}}}}});
  ASSERT_EQ(group.classMemberList.size(), 1u);
  EXPECT_EQ(group.classMemberList[0].dataId, "9");
  // A text in place of the list still empties the block: the old member "9" must not outlive a
  // fill whose list can't be read.
  group.encodeFromDictionary({{"classmemberdata", "a text"}});
  EXPECT_TRUE(group.classMemberList.empty());
}

}  // namespace
}  // namespace hl
