// The school, class and friend commands and the older class-server commands
// against the stand-in platform: every method's address, transport, exact keys and
// values and token kind; values that cannot break out of their query; and what the
// stand-in enforces (live tokens, manager-only changes and approvals, members-only
// reads, friend requests answered by the invited user).
#include <gtest/gtest.h>

#include "chat/ADTIMContacter.h"
#include "chat/ADTIMGroup.h"
#include "tests/PlatformCommandsSupport.h"

namespace hl::commands_test {
namespace {

using standin::Service;

class ClassCommandsTest : public PlatformCommandsTest {
 protected:
  // Fills in just the two ids that the remark and roll-call commands put in their query. Both
  // parameters are strings, so swapping them still compiles; the class id comes first, then the
  // child id.
  static ADTIMGroup group(const std::string& groupId, const std::string& childId) {
    ADTIMGroup g;
    g.m_strGroupId = groupId;
    g.m_strChildId = childId;
    return g;
  }
  // A new class managed by the signed-in user; its id.
  std::string newClass(const std::string& name) {
    // Creates the class in school 1 without a picture. A fatal gtest assertion needs a void
    // function, so a failed creation is only recorded here and the test goes on; callers must
    // therefore stop on an empty id themselves before using it.
    Calls created = send([&](auto& m, auto s, auto f) { m.createClassroom(name, "1", std::nullopt, s, f); });
    EXPECT_EQ(created.ret(), 0) << created.msg();
    return created.answer["data"].value("classroomId", "");
  }
  // Looks in "data" and, for the joined-class list, in "data2".
  static bool listHas(const Calls& calls, const char* key, const std::string& value) {
    // A list that is absent or isn't an array is skipped, so a refused command gives false just as
    // a list without the value does. An EXPECT_FALSE on this result therefore says the value
    // wasn't returned, not that the command succeeded.
    for (const char* list : {"data", "data2"}) {
      if (!calls.answer.contains(list) || !calls.answer[list].is_array()) continue;
      for (const kit::Json& row : calls.answer[list]) {
        // A row without the key reads as an empty string, so search for a non-empty value; an
        // empty one would match such rows.
        if (row.value(key, "") == value) return true;
      }
    }
    return false;
  }
};

// Table-driven check of what goes over the wire. A terminal row gives the shared kTerminal address
// and names its command in the next column, while a class-server row gives its own path and leaves
// that column empty. The pairs after that are the form or query fields, and the two picture
// uploads add a token kind and a file part.
TEST_F(ClassCommandsTest, EachCommandSendsExactlyItsForm) {
  // Two different tokens are in play. The /schoolApi, /classroomApi, /friendApi and
  // ClassroomInterfaceApi rows expect this one, and the /api/clazz and /api.UserApi rows expect
  // the im token below. Both are copies taken before the table is built, so they stay tied to the
  // starting user even after the parent signs in at the end of the test.
  const std::string token = session.token;
  const std::string im = session.imToken;
  const ADTIMGroup classGroup = group("1", "1");
  // getCommentsWith accepts either a group or a contacter. Both objects carry the same ids, so the
  // two rows for it should produce the same keys and differ only in the page and size they ask
  // for.
  ADTIMContacter member;
  member.m_strGroupId = "1";
  member.m_strChildId = "1";
  // Short names to keep the rows readable. One row, getAbenseWithKaoqinId, uses neither and names
  // Service::ClassServerSecond instead, so don't fold it into the others.
  const Service t = Service::Terminal;
  const Service c = Service::ClassServer;

  // Several rows pin values the caller never passes. The short forms of searchSchool,
  // findClassroomByCnoAndName and findFriend must fill in id 0 and pageSize 10. Yes and no are not
  // coded alike either: joinOrRejectApproveFriendReq sends isApprove 1 or 2, while dealWith sends
  // state 1 or 0. The paged rows use values other than the defaults, so a command that ignored its
  // paging arguments would fail.
  const CommandCase cases[] = {
      // --- Schools ---
      {"searchSchool",
       [](auto& m, auto s, auto f) { m.searchSchool("示范", "北京", s, f); },
       t,
       "POST",
       kTerminal,
       "searchSchool",
       {{"schoolName", "示范"}, {"region", "北京"}, {"id", "0"}, {"pageSize", "10"}}},
      {"searchSchool paged",
       [](auto& m, auto s, auto f) { m.searchSchool("示范", "北京", "1", "5", s, f); },
       t,
       "POST",
       kTerminal,
       "searchSchool",
       {{"schoolName", "示范"}, {"region", "北京"}, {"id", "1"}, {"pageSize", "5"}}},
      {"newGetSchoolList",
       [](auto& m, auto s, auto f) { m.newGetSchoolList(s, f); },
       t,
       "POST",
       kTerminal,
       "getAllSchoolList",
       {}},
      {"joinSchool", [](auto& m, auto s, auto f) { m.joinSchool(s, f); }, t, "POST", kTerminal, "joinSchool", {}},
      {"logoutSchool",
       [](auto& m, auto s, auto f) { m.logoutSchool("2", s, f); },
       t,
       "POST",
       kTerminal,
       "quitSchool",
       {{"schoolId", "2"}}},
      {"NewGetClassListForSchool",
       [](auto& m, auto s, auto f) { m.NewGetClassListForSchool("1", s, f); },
       t,
       "POST",
       kTerminal,
       "getClassroomListBySchool",
       {{"schoolId", "1"}}},
      {"getSchoolList",
       [](auto& m, auto s, auto f) { m.getSchoolList(s, f); },
       c,
       "GET",
       "/schoolApi/getAllSchoolList",
       "",
       {{"token", token}}},
      {"joinOrLogoutSchool join",
       [](auto& m, auto s, auto f) { m.joinOrLogoutSchool(true, "2", s, f); },
       c,
       "POST",
       "/schoolApi/joinSchool",
       "",
       {{"token", token}, {"schoolId", "2"}}},
      {"joinOrLogoutSchool leave",
       [](auto& m, auto s, auto f) { m.joinOrLogoutSchool(false, "2", s, f); },
       c,
       "POST",
       "/schoolApi/quitSchool",
       "",
       {{"token", token}, {"schoolId", "2"}}},
      {"getSchoolMembers",
       [](auto& m, auto s, auto f) { m.getSchoolMembers("1", s, f); },
       c,
       "POST",
       "/classroomApi/getClassroomListBySchool",
       "",
       {{"token", token}, {"schoolId", "1"}}},
      {"getAllSchools",
       [](auto& m, auto s, auto f) { m.getAllSchools(s, f); },
       c,
       "GET",
       "/api2/user/fetchSchool",
       "",
       {}},

      // --- Classes ---
      {"getJoinedClassroomList",
       [](auto& m, auto s, auto f) { m.getJoinedClassroomList(s, f); },
       t,
       "POST",
       kTerminal,
       "getJoinedClassroomList",
       {}},
      {"findClassroomByClassId",
       [](auto& m, auto s, auto f) { m.findClassroomByClassId("1", s, f); },
       t,
       "POST",
       kTerminal,
       "findClassroomByClassId",
       {{"classId", "1"}}},
      {"findClassroomByCnoAndName paged",
       [](auto& m, auto s, auto f) { m.findClassroomByCnoAndName("一班", "3", "20", s, f); },
       t,
       "POST",
       kTerminal,
       "findClassroomByCnoAndName",
       {{"name", "一班"}, {"id", "3"}, {"pageSize", "20"}}},
      {"findClassroomByCnoAndName",
       [](auto& m, auto s, auto f) { m.findClassroomByCnoAndName("100001", s, f); },
       t,
       "POST",
       kTerminal,
       "findClassroomByCnoAndName",
       {{"name", "100001"}, {"id", "0"}, {"pageSize", "10"}}},
      {"findInterstedClassroomList",
       [](auto& m, auto s, auto f) { m.findInterstedClassroomList(s, f); },
       t,
       "POST",
       kTerminal,
       "findInterstedClassroomList",
       {}},
      {"findClassroomList",
       [](auto& m, auto s, auto f) { m.findClassroomList(s, f); },
       t,
       "POST",
       kTerminal,
       "findClassroomList",
       {}},
      {"createClassroom",
       [](auto& m, auto s, auto f) { m.createClassroom("三年级二班", "1", std::string("LOGO"), s, f); },
       t,
       "POST",
       kTerminal,
       "createClassroom",
       {{"className", "三年级二班"}, {"schoolId", "1"}},
       Extend::AccessToken,
       true,
       FilePart{"fileupload", "pic.jpg", "image/jpg", "LOGO"}},
      {"updateClassroomInfo",
       [](auto& m, auto s, auto f) {
         // The picture must not show up among the form fields: its bytes travel as the fileupload
         // part, under the fixed name pic.jpg. The content differs from the LOGO of the
         // createClassroom row, so the two uploads can't be mistaken for each other.
         m.updateClassroomInfo("1", "一年级一班", "示范班级", std::string("LOGO2"), s, f);
       },
       t,
       "POST",
       kTerminal,
       "updateClassroomInfo",
       {{"classroomId", "1"}, {"classroomName", "一年级一班"}, {"description", "示范班级"}},
       Extend::AccessToken,
       true,
       FilePart{"fileupload", "pic.jpg", "image/jpg", "LOGO2"}},
      {"updateClassroomVisitCard",
       [](auto& m, auto s, auto f) { m.updateClassroomVisitCard("1", "王老师", s, f); },
       t,
       "POST",
       kTerminal,
       "updateClassroomVisitCard",
       {{"classroomId", "1"}, {"visitCard", "王老师"}}},
      {"setIsOpenAutoJoinPermissions",
       [](auto& m, auto s, auto f) { m.setIsOpenAutoJoinPermissions("1", "0", s, f); },
       t,
       "POST",
       kTerminal,
       "setClassroomIsAutoApprove",
       {{"classroomId", "1"}, {"isAuto", "0"}}},
      {"applyJoinClassroom",
       [](auto& m, auto s, auto f) { m.applyJoinClassroom("1", "我是家长", "3", s, f); },
       t,
       "POST",
       kTerminal,
       "applyJoinClassroom",
       {{"classroomId", "1"}, {"applyReason", "我是家长"}, {"type", "3"}}},
      {"logoutClass",
       [](auto& m, auto s, auto f) { m.logoutClass("1", s, f); },
       t,
       "POST",
       kTerminal,
       "quitClassroom",
       {{"classroomId", "1"}}},
      {"classroomWaitAuditList",
       [](auto& m, auto s, auto f) { m.classroomWaitAuditList("1", s, f); },
       t,
       "POST",
       kTerminal,
       "getWaitApproveUserList",
       {{"classroomId", "1"}, {"id", "0"}, {"pageSize", "10"}}},
      {"approveJoinClassroom",
       [](auto& m, auto s, auto f) { m.approveJoinClassroom("1", "1", "1002", s, f); },
       t,
       "POST",
       kTerminal,
       "approveJoinClassroom",
       {{"classroomId", "1"}, {"userId", "1002"}, {"isApprove", "1"}}},
      {"getClassroomMemberListAll",
       [](auto& m, auto s, auto f) { m.getClassroomMemberListAll("1", s, f); },
       t,
       "POST",
       kTerminal,
       "getClassroomRemListByCId",
       {{"classroomId", "1"}}},
      {"getClassroomMemberList",
       [](auto& m, auto s, auto f) { m.getClassroomMemberList("1", s, f); },
       t,
       "POST",
       kTerminal,
       "getClassroomMemberList",
       {{"classroomId", "1"}, {"id", "0"}, {"pageSize", "10"}}},
      {"kickoffClassroomMember",
       [](auto& m, auto s, auto f) { m.kickoffClassroomMember("99", "1", s, f); },
       t,
       "POST",
       kTerminal,
       "kickoffClassroomMember",
       {{"userId", "99"}, {"classroomId", "1"}}},
      {"invitationJoinClassroom",
       [](auto& m, auto s, auto f) { m.invitationJoinClassroom("1", "王老师", s, f); },
       t,
       "POST",
       kTerminal,
       "invitationJoinClassroom",
       {{"classroomId", "1"}, {"visitCard", "王老师"}}},
      {"invitationClassListSuccessedBlock",
       [](auto& m, auto s, auto f) { m.invitationClassListSuccessedBlock(s, f); },
       t,
       "POST",
       kTerminal,
       "invitelist",
       {}},
      {"invitationMessageGroupid",
       [](auto& m, auto s, auto f) { m.invitationMessageGroupid("10621", s, f); },
       t,
       "POST",
       kTerminal,
       "inviteMsg",
       {{"groupid", "10621"}}},
      {"joinOrLogoutClass join",
       [](auto& m, auto s, auto f) { m.joinOrLogoutClass(true, "1", "1", s, f); },
       c,
       "POST",
       "/api/ClassroomInterfaceApi.applyJoinClassroom",
       "",
       {{"token", token}, {"classroomId", "1"}, {"applyReason", ""}, {"type", "1"}}},
      {"joinOrLogoutClass leave",
       [](auto& m, auto s, auto f) { m.joinOrLogoutClass(false, "1", "1", s, f); },
       c,
       "POST",
       "/api/ClassroomInterfaceApi.quitClassroom",
       "",
       {{"token", token}, {"classroomId", "1"}}},
      {"getJoinedSchoolAndFriends",
       [](auto& m, auto s, auto f) { m.getJoinedSchoolAndFriends(s, f); },
       c,
       "POST",
       "/classroomApi/getJoinedClassroomAndFriendList",
       "",
       {{"token", token}}},

      // --- Friends ---
      {"getJoinedFriendList",
       [](auto& m, auto s, auto f) { m.getJoinedFriendList(s, f); },
       t,
       "POST",
       kTerminal,
       "getJoinedFriendList",
       {}},
      {"getFriendList",
       [](auto& m, auto s, auto f) { m.getFriendList("13800000002,13900000000", s, f); },
       t,
       "POST",
       kTerminal,
       "getFriendList",
       {{"userlist", "13800000002,13900000000"}}},
      {"findFriend paged",
       [](auto& m, auto s, auto f) { m.findFriend("李", "5", "20", s, f); },
       t,
       "POST",
       kTerminal,
       "findFriend",
       {{"name", "李"}, {"id", "5"}, {"pageSize", "20"}}},
      {"findFriend",
       [](auto& m, auto s, auto f) { m.findFriend("李", s, f); },
       t,
       "POST",
       kTerminal,
       "findFriend",
       {{"name", "李"}, {"id", "0"}, {"pageSize", "10"}}},
      {"addFriendRegisterUser",
       [](auto& m, auto s, auto f) { m.addFriendRegisterUser("1002", "你好", s, f); },
       t,
       "POST",
       kTerminal,
       "addFriend",
       {{"friendId", "1002"}, {"applyReason", "你好"}}},
      {"approveFriendInvitation",
       [](auto& m, auto s, auto f) { m.approveFriendInvitation("1002", "1", s, f); },
       t,
       "POST",
       kTerminal,
       "approveFriendInvitation",
       {{"friendId", "1002"}, {"isApprove", "1"}}},
      {"deleteFriend",
       [](auto& m, auto s, auto f) { m.deleteFriend("99", s, f); },
       t,
       "POST",
       kTerminal,
       "deleteFriend",
       {{"friendId", "99"}}},
      {"newGetWaitApproveFriendList",
       [](auto& m, auto s, auto f) { m.newGetWaitApproveFriendList(s, f); },
       t,
       "POST",
       kTerminal,
       "getWaitApproveFriendList",
       {{"id", "0"}, {"pageSize", "10"}}},
      {"invitationFriend",
       [](auto& m, auto s, auto f) { m.invitationFriend("张三", "13900000000", s, f); },
       t,
       "POST",
       kTerminal,
       "invitationFriend",
       {{"userName", "张三"}, {"userPhone", "13900000000"}}},
      {"getWaitApproveFriendList",
       [](auto& m, auto s, auto f) { m.getWaitApproveFriendList(s, f); },
       c,
       "POST",
       "/friendApi/getWaitApproveFriendList",
       "",
       {{"token", token}}},
      {"joinOrRejectApproveFriendReq approve",
       [](auto& m, auto s, auto f) { m.joinOrRejectApproveFriendReq(true, "1", s, f); },
       c,
       "POST",
       "/friendApi/getWaitApproveFriendList",
       "",
       {{"classroomId", "1"}, {"userId", "1001"}, {"token", token}, {"isApprove", "1"}}},
      {"joinOrRejectApproveFriendReq reject",
       [](auto& m, auto s, auto f) { m.joinOrRejectApproveFriendReq(false, "1", s, f); },
       c,
       "POST",
       "/friendApi/getWaitApproveFriendList",
       "",
       {{"classroomId", "1"}, {"userId", "1001"}, {"token", token}, {"isApprove", "2"}}},

      // --- Older class-server commands ---
      {"getClassGroup",
       [](auto& m, auto s, auto f) { m.getClassGroup(s, f); },
       c,
       "GET",
       "/api/clazz/list",
       "",
       {{"token", im}, {"role", "2"}}},
      {"loginIClassForGetImTokenWith",
       [](auto& m, auto s, auto f) { m.loginIClassForGetImTokenWith(s, f); },
       c,
       "GET",
       "/api/clazz/list",
       "",
       {{"token", im}, {"role", "2"}}},
      {"addClassWith",
       [](auto& m, auto s, auto f) { m.addClassWith("李明", "1", s, f); },
       c,
       "GET",
       "/api/clazz/add",
       "",
       {{"token", im}, {"clazz", "1"}, {"childname", "李明"}}},
      {"createClassWith",
       [](auto& m, auto s, auto f) { m.createClassWith("二班", "描述", "数学", s, f); },
       c,
       "GET",
       "/api/clazz/create",
       "",
       {{"token", im}, {"name", "二班"}, {"desc", "描述"}, {"keshi", "数学"}, {"school", ""}}},
      {"modifyClassDetailWith",
       [](auto& m, auto s, auto f) { m.modifyClassDetailWith("一年级一班", "示范班级", "语文", "1", s, f); },
       c,
       "GET",
       "/api/clazz/change",
       "",
       {{"token", im},
        {"name", "一年级一班"},
        {"desc", "示范班级"},
        {"keshi", "语文"},
        {"school", ""},
        {"clazzid", "1"}}},
      {"signinWith",
       [](auto& m, auto s, auto f) { m.signinWith("1,2", "1", s, f); },
       c,
       "GET",
       "/api/clazz/addKaoqin",
       "",
       {{"token", im}, {"clazzid", "1"}, {"childids", "1,2"}}},
      {"uploadChildsComments",
       [](auto& m, auto s, auto f) { m.uploadChildsComments(kit::Json{{"0", "good"}, {"1", "late"}}, "1", "1", s, f); },
       c,
       "GET",
       "/api/clazz/addRemark",
       "",
       {{"token", im}, {"clazzid", "1"}, {"childid", "1"}, {"t1", "good"}, {"t2", "late"}}},
      {"getCommentsWith group",
       [classGroup](auto& m, auto s, auto f) { m.getCommentsWith(classGroup, 0, 20, s, f); },
       c,
       "GET",
       "/api/clazz/getRemark",
       "",
       {{"clazzid", "1"}, {"childid", "1"}, {"p", "0"}, {"size", "20"}, {"token", im}}},
      {"getCommentsWith member",
       [member](auto& m, auto s, auto f) { m.getCommentsWith(member, 2, 5, s, f); },
       c,
       "GET",
       "/api/clazz/getRemark",
       "",
       {{"clazzid", "1"}, {"childid", "1"}, {"p", "2"}, {"size", "5"}, {"token", im}}},
      {"getAbenseWith teacher",
       [classGroup](auto& m, auto s, auto f) { m.getAbenseWith(classGroup, 0, 10, s, f); },
       c,
       "GET",
       "/api/clazz/getKaoqinState",
       "",
       {{"clazzid", "1"}, {"p", "0"}, {"size", "10"}, {"token", im}}},
      {"getAbenseWithKaoqinId",
       [](auto& m, auto s, auto f) { m.getAbenseWithKaoqinId("7", s, f); },
       Service::ClassServerSecond,
       "GET",
       "/api.UserApi/getClazzKaoqinDetail",
       "",
       {{"kqid", "7"}, {"token", im}}},
      {"getAllWillDealMsg",
       [](auto& m, auto s, auto f) { m.getAllWillDealMsg("1", s, f); },
       c,
       "GET",
       "/api.UserApi/getClazzAttendApply",
       "",
       {{"token", im}, {"clazzid", "1"}}},
      {"dealWith yes",
       [](auto& m, auto s, auto f) { m.dealWith("5", true, "1", s, f); },
       c,
       "GET",
       "/api/clazz/resolve",
       "",
       {{"token", im}, {"clazzid", "1"}, {"childid", "5"}, {"state", "1"}}},
      {"dealWith no",
       [](auto& m, auto s, auto f) { m.dealWith("5", false, "1", s, f); },
       c,
       "GET",
       "/api/clazz/resolve",
       "",
       {{"token", im}, {"clazzid", "1"}, {"childid", "5"}, {"state", "0"}}},
  };
  // The rows run in table order within one session, and some of them leave a school or class or
  // remove a member or friend. A row that signed in as someone else would put the token copies
  // above out of step with the session for every row after it.
  for (const CommandCase& row : cases) expectRequest(row);

  // A parent asks for the roll-call history of the child.
  signIn(kParentId, false);
  // The same call with the same group now goes to showKaoqin and carries childid, where the
  // teacher's row went to getKaoqinState without it. The token is read from the session here
  // because the im copy above belongs to the teacher.
  expectRequest({"getAbenseWith parent",
                 [classGroup](auto& m, auto s, auto f) { m.getAbenseWith(classGroup, 1, 10, s, f); },
                 c,
                 "GET",
                 "/api/clazz/showKaoqin",
                 "",
                 {{"clazzid", "1"}, {"childid", "1"}, {"p", "1"}, {"size", "10"}, {"token", session.imToken}}});
}

// Checks that values containing query syntax arrive whole. The comparison is with the pairs as the
// platform parsed them, so it covers the escaping on the way out and the splitting on arrival
// together.
TEST_F(ClassCommandsTest, QueryValuesStayOneValue) {
  // Forgets earlier traffic, so that the size check and index 0 below refer to this one request.
  platform.clearReceived();
  // Each special character would do its own damage if sent raw: &token=x would add a second token,
  // &school=9 a second school, and # would end the query and drop the rest as a fragment. The
  // other two arguments try = and & inside a value.
  const std::string hostile = "一班&token=x&school=9#frag?";
  Calls created = send([&](auto& m, auto s, auto f) { m.createClassWith(hostile, "a=b", "c&d", s, f); });
  EXPECT_EQ(created.ret(), 0) << created.msg();
  // Has to be fatal, because the next line indexes the list and would read past its end if nothing
  // had been sent.
  ASSERT_EQ(platform.received().size(), 1u);
  const standin::ReceivedRequest r = platform.received()[0];
  kit::net::FormPairs expected{
      {"token", session.imToken}, {"name", hostile}, {"desc", "a=b"}, {"keshi", "c&d"}, {"school", ""}};
  EXPECT_EQ(r.query, expected);
  // The full round trip: the name in the platform's answer must equal the original text, with no
  // escapes left in it.
  EXPECT_EQ(created.answer["data"].value("name", ""), hostile);

  // Remarks too, with numbers as values.
  platform.clearReceived();
  // A remark's key is a zero-based index that becomes a one-based field name, so "0" is sent as t1
  // and "4" as t5. The gap between them is kept rather than renumbered, and the number 3 is sent
  // as the text "3".
  send([](auto& m, auto s, auto f) { m.uploadChildsComments(kit::Json{{"0", "好&t9=坏"}, {"4", 3}}, "1", "1", s, f); });
  kit::net::FormPairs remarks{
      {"token", session.imToken}, {"clazzid", "1"}, {"childid", "1"}, {"t1", "好&t9=坏"}, {"t5", "3"}};
  EXPECT_EQ(platform.received().at(0).query, remarks);

  // Without remarks the query simply ends after the child.
  platform.clearReceived();
  send([](auto& m, auto s, auto f) { m.uploadChildsComments(kit::Json::object(), "1", "1", s, f); });
  kit::net::FormPairs bare{{"token", session.imToken}, {"clazzid", "1"}, {"childid", "1"}};
  EXPECT_EQ(platform.received().at(0).query, bare);
}

// Follows one application from request to membership, switching between parent and teacher. The
// refusals come before the approval because the parent has to be an outsider for them, and the
// successful reads come after it.
TEST_F(ClassCommandsTest, OnlyTheManagerChangesAClassAndApprovesApplicants) {
  // A class of its own starts with the parent neither a member nor an applicant, which the waiting
  // state and the refusals below depend on. It also keeps the outcome independent of what class 1
  // holds.
  const std::string classId = newClass("审批测试班");
  ASSERT_FALSE(classId.empty());

  signIn(kParentId, false);
  Calls applied = send([&](auto& m, auto s, auto f) { m.applyJoinClassroom(classId, "我是家长", "3", s, f); });
  // Applying does not admit anyone by itself: a new class puts the applicant in the waiting state,
  // and the manager has to approve.
  EXPECT_EQ(applied.answer["data"].value("state", ""), "waiting");
  // The applicant cannot approve, rename the class, or see who waits.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.approveJoinClassroom(classId, "1", kParentId, s, f); }).msg(),
            "只有班级管理员可以操作");
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.updateClassroomVisitCard(classId, "x", s, f); }).msg(),
            "只有班级管理员可以操作");
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.classroomWaitAuditList(classId, s, f); }).msg(),
            "只有班级管理员可以操作");
  // This read is open to members, not just the manager, hence the different message. A pending
  // application doesn't count as membership, and the joined list checked next must not show the
  // class yet either.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.getClassroomMemberListAll(classId, s, f); }).msg(),
            "只有班级成员可以查看");
  EXPECT_FALSE(listHas(send([](auto& m, auto s, auto f) { m.getJoinedClassroomList(s, f); }), "classroomId", classId));

  signIn(kTeacherId, true);
  Calls waiting = send([&](auto& m, auto s, auto f) { m.classroomWaitAuditList(classId, s, f); });
  // Rows of the waiting list carry the applicant's user id, which is the value
  // approveJoinClassroom takes.
  EXPECT_TRUE(listHas(waiting, "userId", kParentId));
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.approveJoinClassroom(classId, "1", kParentId, s, f); }).ret(), 0);
  // Approving uses the application up, so a second identical approval finds nothing to act on and
  // is refused rather than quietly succeeding.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.approveJoinClassroom(classId, "1", kParentId, s, f); }).msg(),
            "没有该申请");

  signIn(kParentId, false);
  EXPECT_TRUE(listHas(send([](auto& m, auto s, auto f) { m.getJoinedClassroomList(s, f); }), "classroomId", classId));
  // Two things at once: the list refused earlier now opens for the parent, and the teacher who
  // created the class is counted among its members.
  EXPECT_TRUE(listHas(send([&](auto& m, auto s, auto f) { m.getClassroomMemberListAll(classId, s, f); }), "userId",
                      kTeacherId));
  // Membership gives the right to read, not to manage; here the new member tries to remove the
  // teacher.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.kickoffClassroomMember(kTeacherId, classId, s, f); }).msg(),
            "只有班级管理员可以操作");
  // Leaving needs no manager. It comes last because the parent needs the membership for the reads
  // above.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.logoutClass(classId, s, f); }).ret(), 0);
}

// The same rules through the older commands, which use their own key names (clazzid, childid) and
// the im token. The steps depend on one another: application, approval, remarks, roll call, then
// the parent reading the results.
TEST_F(ClassCommandsTest, OlderClassCommandsCheckManagerAndMembers) {
  Calls created = send([](auto& m, auto s, auto f) { m.createClassWith("老接口班", "", "语文", s, f); });
  // This reads the raw answer, where success is result 1, whereas ret() for the same command is 0
  // in the test above. The default of 0 makes a missing result fail.
  EXPECT_EQ(created.answer.value("result", 0), 1);
  const std::string classId = created.answer["data"].value("clazzid", "");
  ASSERT_FALSE(classId.empty());

  signIn(kParentId, false);
  // A result of 0 only means the application was filed. The child is still no pupil of the class,
  // as the refused remark read below shows, until the teacher deals with it.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.addClassWith("李明", classId, s, f); }).ret(), 0);
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.modifyClassDetailWith("改名", "", "", classId, s, f); }).msg(),
            "只有班级管理员可以操作");
  // Their own child, not yet a pupil of the class.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.getCommentsWith(group(classId, "1"), 1, 10, s, f); }).msg(),
            "学生不在该班级");

  signIn(kTeacherId, true);
  Calls applications = send([&](auto& m, auto s, auto f) { m.getAllWillDealMsg(classId, s, f); });
  ASSERT_TRUE(applications.answer["data"].is_array());
  // The class is new, so the parent's application is the only one. The check is fatal because the
  // next line reads the first element.
  ASSERT_EQ(applications.answer["data"].size(), 1u);
  // The application is identified by the value under childid, and dealWith sends it back under the
  // same key, with true as state 1.
  std::string applicationId = applications.answer["data"][0].value("childid", "");
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.dealWith(applicationId, true, classId, s, f); }).ret(), 0);
  EXPECT_EQ(send([&](auto& m, auto s, auto f) {
              // Indexes 0 to 3 become t1 to t4, so the single zero, at index 2, is stored as t3.
              // The parent's read further down looks for exactly that value.
              m.uploadChildsComments(kit::Json{{"0", "1"}, {"1", "1"}, {"2", "0"}, {"3", "1"}}, "1", classId, s, f);
            }).ret(),
            0);
  // A roll call names class members (the families' user ids), each with a comma.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.signinWith("1", classId, s, f); }).msg(), "学员不在本班");
  Calls kaoqin = send([&](auto& m, auto s, auto f) { m.signinWith(std::string(kParentId) + ",", classId, s, f); });
  std::string kqid = kaoqin.answer["data"].value("kqid", "");
  // The parent's checks at the end use this id too, so there is no point going on without it.
  ASSERT_FALSE(kqid.empty());
  Calls detail = send([&](auto& m, auto s, auto f) { m.getAbenseWithKaoqinId(kqid, s, f); });
  ASSERT_TRUE(detail.answer["data"].is_array());
  ASSERT_EQ(detail.answer["data"].size(), 1u);
  // In a roll call childid holds the family's user id that was passed to signinWith, unlike the
  // remarks, where the child number 1 is used.
  EXPECT_EQ(detail.answer["data"][0].value("childid", ""), kParentId);
  EXPECT_EQ(detail.answer["data"][0].value("come", 0), 1);

  signIn(kParentId, false);
  // The very call that was refused before the approval now returns the one remark.
  Calls remarks = send([&](auto& m, auto s, auto f) { m.getCommentsWith(group(classId, "1"), 1, 10, s, f); });
  ASSERT_TRUE(remarks.answer.contains("data") && remarks.answer["data"].size() == 1u) << remarks.answer.dump();
  // The default of -1 tells a missing t3 from the stored 0; with a default of 0 the check would
  // pass either way.
  EXPECT_EQ(remarks.answer["data"][0].value("t3", -1), 0);
  // The child's history, by month, pages from 1.
  Calls history = send([&](auto& m, auto s, auto f) { m.getAbenseWith(group(classId, "1"), 1, 10, s, f); });
  // The parent's history is an object with one entry per month, not an array. One roll call gives
  // one month holding one row.
  ASSERT_TRUE(history.answer["data"].is_object());
  ASSERT_EQ(history.answer["data"].size(), 1u);
  // Takes whichever month is there, so the test doesn't depend on the date it runs. The reference
  // points into history.answer, which must stay alive and unchanged while month is in use.
  const kit::Json& month = history.answer["data"].begin().value();
  ASSERT_EQ(month.size(), 1u);
  EXPECT_EQ(month[0].value("come", 0), 1);
  EXPECT_FALSE(month[0].contains("kaoqinStateId"));
  // Page 0 lies before the first page and gets the paging error, not an empty history.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.getAbenseWith(group(classId, "1"), 0, 10, s, f); }).msg(),
            "分页参数错误");
  // A parent may read the child's own history but not the detail of a roll call, even one that
  // lists them.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.getAbenseWithKaoqinId(kqid, s, f); }).msg(), "只有班级管理员可以操作");
  // The whole-class history is the teachers', even for a user whose file says teacher.
  ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", kParentId}, {"type", 2}}));
  // These are the same arguments that worked for the parent above. With type 2 in the local file
  // the client asks for the whole-class history instead, and the platform still refuses, because
  // it goes by the signed-in user and not by what the file claims.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.getAbenseWith(group(classId, "1"), 1, 10, s, f); }).msg(),
            "只有班级管理员可以操作");
}

TEST_F(ClassCommandsTest, ClassServerReadsNeedALiveToken) {
  // The commands below take their token from this stored setting, so replacing it is enough to
  // leave them without a live one; the rest of the sign-in stays as it was.
  kit::UserDefaults::standard().setString("KEY_LOGINID_IMTOKEN", "");
  // Every lambda has a type of its own, so std::function with concrete parameter types is what
  // lets them share a vector. The three reads cover a list, the remarks and, through
  // getAbenseWithKaoqinId, the second class server.
  for (auto call : std::vector<std::function<void(HttpConnctionManager&, SuccessedBlock, FailedBolck)>>{
           [](auto&m, auto s, auto f) { m.getClassGroup(s, f); },
           [](auto&m, auto s, auto f) { m.getCommentsWith(group("1", "1"), 0, 10, s, f); },
           [](auto&m, auto s, auto f) { m.getAbenseWithKaoqinId("1", s, f); }}) {
    platform.clearReceived();
    Calls calls = send(call);
    EXPECT_EQ(calls.answer.value("result", 0), -10000);
    // Confirms that the request reached the platform and was turned down there, not stopped in the
    // client. Clearing before each call makes entry 0 this call's request.
    EXPECT_EQ(platform.received().at(0).outcome, standin::Outcome::ExpiredToken);
  }
}

TEST_F(ClassCommandsTest, FriendRequestsAreAnsweredByTheInvitedUser) {
  // A fresh pair: the parent and a new account.
  auto other = standin::directory::createUser(platform.store(), "13955550000", "X", "3", "新朋友");
  // Must be fatal: other is dereferenced from here on, which is only valid if the account was
  // created.
  ASSERT_TRUE(other);
  signIn(*other, false);
  // 1002 is the parent's id; signed in below, the parent finds this request waiting.
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.addFriendRegisterUser("1002", "认识一下", s, f); }).ret(), 0);
  // The sender cannot approve its own request.
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.approveFriendInvitation("1002", "1", s, f); }).msg(),
            "没有该好友申请");

  signIn(kParentId, false);
  Calls waiting = send([](auto& m, auto s, auto f) { m.newGetWaitApproveFriendList(s, f); });
  EXPECT_TRUE(listHas(waiting, "userId", *other));
  // The invited user names the sender, the reverse of the attempt above, and the request is found.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.approveFriendInvitation(*other, "1", s, f); }).ret(), 0);
  EXPECT_TRUE(listHas(send([](auto& m, auto s, auto f) { m.getJoinedFriendList(s, f); }), "userId", *other));
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.deleteFriend(*other, s, f); }).ret(), 0);
  // The friendship was seen in this same list before the deletion, so its absence now is the
  // effect of deleteFriend.
  EXPECT_FALSE(listHas(send([](auto& m, auto s, auto f) { m.getJoinedFriendList(s, f); }), "userId", *other));
}

TEST_F(ClassCommandsTest, SearchesPageAndTakeWildcardsLiterally) {
  // Empty name and region leave the search unfiltered, and id 0 with page size 1 asks for the
  // first school alone.
  Calls first = send([](auto& m, auto s, auto f) { m.searchSchool("", "", "0", "1", s, f); });
  ASSERT_EQ(first.answer["data"].size(), 1u);
  std::string lastId = first.answer["data"][0].value("id", "");
  Calls next = send([&](auto& m, auto s, auto f) { m.searchSchool("", "", lastId, "1", s, f); });
  ASSERT_EQ(next.answer["data"].size(), 1u);
  EXPECT_NE(next.answer["data"][0].value("id", ""), lastId);
  // As a wildcard, % would match every school; taken literally it matches none, since no school
  // name contains it.
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.searchSchool("%", "", s, f); }).answer["data"].size(), 0u);
  // A cursor that isn't a number is refused with the paging error rather than treated as a start
  // from the beginning.
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.searchSchool("", "", "x", "10", s, f); }).msg(), "分页参数错误");
}

}  // namespace
}  // namespace hl::commands_test
