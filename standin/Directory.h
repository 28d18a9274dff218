#pragma once
// The stand-in platform's people and groups: accounts with their passwords and
// children, SMS codes, schools, classes with their manager and members (joined or
// waiting for approval), friendships and friend requests, and the older class
// server's roll calls and remarks. Kept in the stand-in's SQLite store; every
// value is a bound parameter. A small demo school is seeded once: a teacher who
// manages a class and a parent with one child.
//
// Free functions over the store; safe on the servers' threads (the store locks each
// statement).
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Json.h"
#include "standin/StandinStore.h"

namespace standin::directory {

// The demo accounts (passwords are sent as the upper-case MD5 of "123456").
inline constexpr const char* kDemoTeacherAccount = "13800000001";
inline constexpr const char* kDemoParentAccount = "13800000002";
inline constexpr const char* kDemoPassword = "123456";
// 周老师, a teacher of the demo school who is nobody's friend (the demo school adds him).
inline constexpr const char* kDemoStaffAccount = "13800000003";

// The first id of a self-made chat group, far above the classes' ids (both are chats
// "1062" + id).
inline constexpr long long kTempGroupFirstId = 100000;

// Account types as the login's `user_type` names them.
inline constexpr const char* kTeacherType = "1";
inline constexpr const char* kParentType = "3";

// Creates the tables (once) and seeds the demo school when the store has no user.
void prepare(StandinStore& store);

// --- Users -------------------------------------------------------------------------------
// A user row with every column as text: userId, account, password, type, nickName,
// sex, birthday, mail, avatar, trueName.
std::optional<kit::Json> userById(StandinStore& store, const std::string& userId);
std::optional<kit::Json> userByAccount(StandinStore& store, const std::string& account);
// The new user's id; nullopt when the account exists.
std::optional<std::string> createUser(StandinStore& store, const std::string& account, const std::string& password,
                                      const std::string& type, const std::string& nickName);
bool setPassword(StandinStore& store, const std::string& userId, const std::string& password);
// The `data` of a login answer for a user and a new session's token.
kit::Json loginData(StandinStore& store, const kit::Json& user, const std::string& token);
// A user as the profile and friend lists show one.
kit::Json profileRow(const kit::Json& user);
// A user's profile as "findUserMassge" answers it to `callerId`: the account, role
// code, birthday ("brith"), name, sex, head image address, the friendship state from
// the caller's side ("0" none, "1" friends, "2" a request waiting either way) and
// the children with their school. E-mail and phone are given only to the person
// themselves and to their friends; to anyone else they are "".
kit::Json personalProfile(StandinStore& store, const kit::Json& user, const std::string& callerId);

// --- Head images ------------------------------------------------------------------------------
// Where a user's uploaded head image is served on the content server.
inline constexpr const char* kAvatarPath = "/avatar/";
// A stored head image path ("/avatar/<id>.jpg") as an address on the content
// server; any other value unchanged.
std::string avatarAddress(const std::string& stored);
// Keeps `jpeg` as the user's head image and points the user's row at it.
bool keepAvatar(StandinStore& store, const std::string& userId, const std::string& jpeg);
// The user's kept head image, nullopt when none.
std::optional<std::string> avatarJpeg(StandinStore& store, const std::string& userId);

// --- SMS codes -----------------------------------------------------------------------------
// A new six-digit code for the account (replacing any earlier one).
std::string issueSmsCode(StandinStore& store, const std::string& account, const std::string& type);
// Whether `code` is the account's current code (and not older than ten minutes). A
// new code is printed to the log in place of an SMS; five wrong guesses spend it.
bool checkSmsCode(StandinStore& store, const std::string& account, const std::string& code);
void forgetSmsCode(StandinStore& store, const std::string& account);
// The account's current code (tests and the demo's console), nullopt when none.
// How many wrong guesses a code survives.
inline constexpr int kSmsCodeAttempts = 5;
std::optional<std::string> currentSmsCode(StandinStore& store, const std::string& account);

// --- Schools and classes ---------------------------------------------------------------------
std::optional<kit::Json> school(StandinStore& store, const std::string& schoolId);
kit::Json schoolRow(const kit::Json& school);
std::optional<kit::Json> classroom(StandinStore& store, const std::string& classroomId);
// A class as the class lists show it (the keys of the class records).
kit::Json classRow(StandinStore& store, const kit::Json& classroom);
// The new class's id; the creator manages it and is its first member.
std::string createClassroom(StandinStore& store, const std::string& managerId, const std::string& name,
                            const std::string& schoolId, const std::string& description);
bool isManager(StandinStore& store, const std::string& classroomId, const std::string& userId);
// "joined", "waiting" or "" (not a member).
std::string memberState(StandinStore& store, const std::string& classroomId, const std::string& userId);

// --- Friends ------------------------------------------------------------------------------------
// "friend", "waiting" (a request from `userId` to `otherId`) or "".
std::string friendState(StandinStore& store, const std::string& userId, const std::string& otherId);

// The local time as "yyyy-MM-dd HH:mm:ss", as the platform stamps its rows.
// --- Class rosters: the pupils of a class, made on first use ----------------------------------
inline constexpr int kRosterSize = 20;
struct Pupil {
  std::string id;
  std::string name;
};
// The pupils in roll order: the children the class's families joined with, and, for
// a roster made now, classmates up to kRosterSize. Empty for no such class.
std::vector<Pupil> classRoster(StandinStore& store, const std::string& classroomId);
// (class, pupil) for each class the child is in: where its parent joined with it.
std::vector<std::pair<std::string, std::string>> classesOfChild(StandinStore& store, const std::string& childId);

// --- Remarks ------------------------------------------------------------------------------
// Keeps one evaluation of a pupil (the child's id) in a class: `criteria` t1-t4, each 1
// or 0, dated `time` ("yyyy-MM-dd HH:mm:ss").
void recordRemark(StandinStore& store, const std::string& classroomId, const std::string& childId,
                  const std::array<int, 4>& criteria, const std::string& byUser, const std::string& time);

std::string localNow();
// A decimal id text of at most 18 digits.
bool isId(const std::string& text);
// A page size from "1" to "100".
bool isPageSize(const std::string& text);
// A LIKE pattern that finds `text` anywhere, its own wildcards taken literally.
std::string containing(const std::string& text);
// An integer column's value as text ("" for null).
std::string text(const kit::Json& row, const char* key);

}  // namespace standin::directory
