#pragma once
// The facade of the local database: every screen and service reads and writes the
// store only through these class methods, which run on the one connection of
// SqliteDataManager. When the database file could not be opened, every operation
// does nothing and gives its empty result (false, 0, nullopt, an empty list).
//
// Values are always bound, never spliced into statement text; the log shows each
// statement with its placeholders. Rows belong to the signed-in account: tables
// with an owner column are read, changed and deleted only for the signed-in owner
// (the login id, KEY_REMOTEID or the id the caller passes, per table). Passwords
// are kept in the keychain, not in the database.
//
// Threads: any; operations never overlap on the connection.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "account/AutoLoginInfoDTO.h"
#include "account/LoginReturnInfoDTO.h"
#include "account/LoginUserChildrenInfoDTO.h"
#include "app/BPushModel.h"
#include "appcentre/AuthorizationInfoDTO.h"
#include "appcentre/InternalApplicationDTO.h"
#include "chat/ADTChatMessage.h"
#include "chat/ADTIMContacter.h"
#include "chat/ADTIMGroup.h"
#include "classes/MyClassListDTO.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/AddFriendListDTO.h"
#include "kit/foundation/Json.h"
#include "messages/HomeAndSchoolSendInfoDTO.h"

namespace hl {

class sqliteADO {
 public:
  sqliteADO() = delete;

  // Optional text arguments: nullopt stands for the platform's nil and NSNull.
  using Text = std::optional<std::string>;

  // --- Connection and schema -------------------------------------------------------
  // Opens the database (once, at launch) and, when it opened, creates the tables.
  static void initDatabase();
  // Runs the schema: the first seventeen CREATE statements, the one ALTER (its result
  // ignored; it fails from the second launch on), then the last six CREATE statements
  // and the indexes. Every statement is tried even after one failed (each failure is
  // logged), so one broken table leaves the others usable; false when any CREATE
  // failed.
  static bool createTable();
  static void releasesharedInstance() {}
  // True when the message table has a cellTimeStamp column (it never has); otherwise
  // empties the message table of the signed-in user and returns that result.
  static bool checkcellTimeStamp();

  // Runs `body` as one transaction: all its writes are kept when it returns true and
  // none when it returns false (or when the store is not open). Callers that replace a
  // record (delete, then save) wrap both in it so that a failed save loses nothing.
  static bool transaction(const std::function<bool()>& body);
  // The same for a background job: the rows belong to `owner` (the login id read when
  // the work was handed over, LoginUserUtil::loginUserId), whoever is signed in when
  // the job runs. The connection is held for the whole of `body`, so keep it short.
  static bool transactionForOwner(std::int64_t owner, const std::function<bool()>& body);

  // Records that `userId` signed in on this device. When it differs from the
  // account that signed in last, the table that carries no owner (class members) is
  // emptied, so one account never sees another's rows. The session set-up
  // calls it once per successful login, before it stores the new session's rows.
  static bool switchOwnerTo(const std::string& userId);

  // --- Chat messages (messageTable, unreadMsgTable) --------------------------------
  // Sets the minute bucket and time-label state, skips a received message whose
  // server id is already stored, and stores the message for the signed-in user.
  static bool insertMessage(ADTChatMessage message);
  // The instant-messaging library's id of the newest received message copied into
  // messageTable for the signed-in user (0: none yet), and setting it (inside the
  // transaction that stores the rows it covers).
  static std::uint64_t receivedImMark();
  static bool setReceivedImMark(std::uint64_t mid);
  // Whether the signed-in user has a message row of this local id.
  static bool hasMessageWithId(const std::string& localId);
  static bool updateMsgStatusToWithCid(std::int32_t status, const std::string& withCid);
  // Every unread (status 3) message of the chat.
  static bool updateMsgStatusToWithChatid(std::int32_t status, const std::string& withChatid);
  static bool updateMsgUrlWith(const std::string& body, const std::string& withCid);
  static bool deleteAllMessagesWith(const std::string& chatId);
  static bool deleteAnMsgWith(const std::string& localId);
  static bool updateMessageMediaPath(const ADTChatMessage& message);
  static bool updateTimeTitleState(std::int32_t state, const std::string& withCid);
  static bool updateAllHomeworkMsgStateTo(std::int32_t status);
  // Name a column the table lacks: always false.
  static bool updateMessageBody(const std::string& body, const std::string& SmallPicUrl, const std::string& MediaPath,
                                const std::string& withTimestamp);
  static bool updateMsgStatusToWithTimestamp(std::int32_t status, const std::string& withTimestamp);
  static void setMsgToReaded(const std::string& msgId);

  // The newest message of each conversation (greatest numeric id); nullopt when the
  // chat list cannot be read.
  static std::optional<std::vector<ADTChatMessage>> queryCellChatLastMsg(std::int32_t unused = 0);
  static std::optional<std::vector<ADTChatMessage>> queryAllMessagesWithChatId(const std::string& chatId);
  static std::optional<std::vector<ADTChatMessage>> queryAllMessagesWithChatMsg(const ADTChatMessage& message);
  static std::optional<ADTChatMessage> queryFinalMessageWithChatId(const std::string& chatId);
  // Kind 0 or 9: every message; 6: homework notices; 10: content types 1, 2, 3, 6;
  // any other kind: nullopt.
  static std::optional<std::vector<ADTChatMessage>> queryAllMessages(std::int32_t kind);
  static std::int32_t numOfUnreadedMessage();
  // Unread (3) messages of the record's chat: a one-to-one chat (type 0) by its chat id,
  // a group chat by chat id, type and group id.
  static std::int32_t numOfUnreadedMessageWithMsg(const ADTChatMessage& message);
  static std::int32_t numOfUnreadedMsgWith(const ADTIMGroup& group);
  static std::int32_t numOfUnreadHomeworkNoti();
  static bool isHaveExistedShowtimeLabelMsg(const std::string& bucket);
  static std::int32_t checkTimeTitleStateWtiCid(const std::string& localId);  // last row; 0 when none
  static std::int32_t timeLabelStateWith(const std::string& localId);         // first row; 1 when none
  // The greatest local id of the signed-in owner's messages, compared as numbers:
  // the ids are decimal texts, and a text comparison would rank "9" above "10".
  // 0 when the owner has none.
  static std::int64_t getMaxDBId();
  static bool isReadedMsg(const std::string& msgId);

  // --- Chat groups and members (contactGroupTable, contactGroupMemeberTable) -------
  static bool clearContactTable();
  static bool saveGroupToDB(const ADTIMGroup& group);
  // Member dictionaries ("type", "childName", "id", "childid", "childPicture");
  // members of type "2" are skipped. False for an empty list, else true.
  static bool saveContactToDB(const kit::Json& members, std::int32_t withGroupID);
  static bool updateGroupName(const ADTIMGroup& group);
  static bool deleteGroupWith(const std::string& groupId);
  static bool clearContactTableWithGroupId(std::int64_t groupId);
  static bool clearGroupTableWithGroupId(std::int64_t groupId);
  static std::vector<ADTIMGroup> queryAllGroupFromDB();
  static std::vector<ADTIMGroup> queryAllChilds();
  static std::optional<ADTIMGroup> queryGroupWith(const std::string& groupId);
  static std::optional<std::vector<ADTIMGroup>> queryGroupWithCreaterId(std::int64_t createrId,
                                                                         std::int64_t withGroupId);
  static std::vector<ADTIMContacter> queryAllContactFromDBWith(const std::string& groupId);
  static std::optional<ADTIMContacter> queryChaterWithUserId(const std::string& userId);
  static std::optional<std::string> nameOfGroup(const std::string& groupId);
  static std::vector<std::string> queryAlllChildName();
  static bool isExistedGroupWith(const std::string& groupId);
  static bool isNeedQueryContactsAndGroupData();
  static std::int32_t numOfGroupMember(const std::string& groupId);  // always 0

  // --- Friends (friendTable) --------------------------------------------------------
  static bool saveFriendInfoToDB(const ADT_JoinedFriendInfo& info);
  static bool deleteFriendTable();  // the signed-in user's friends
  // The signed-in user's friends become `friends`, in answer order, in one
  // transaction (all or nothing).
  static bool replaceFriendTable(const std::vector<ADT_JoinedFriendInfo>& friends);
  static bool deleteFriendInfoWithFriendId(const std::string& friendId);
  static bool deleteMyFriendInfoWithUseType(const std::string& userType);
  static std::vector<ADT_JoinedFriendInfo> queryFriendInfoFromFriendTable();
  static ADT_JoinedFriendInfo querySomeoneFriendInfoFromFriendTable(const std::string& friendId);
  static ADT_JoinedFriendInfo querySomeoneFriendInfoFromFriendTableForChat(const std::string& id);
  static bool isExistFriendInfoWithFriendId(const std::string& friendId);
  static std::optional<std::string> queryFriendHeadImageUrl(const Text& friendId, const Text& userId);
  static std::optional<std::string> queryFriendNameWithFriendId(const Text& friendId, const Text& userId);
  // The matching friends grouped by index letter, groups in letter order, "#" last.
  static std::vector<std::vector<ADT_JoinedFriendInfo>> queryFriendWithNameOrFriendPhone(const Text& text,
                                                                                         const Text& userId);

  // --- Classes (myManageClassTable, myJoinedClassTable, userAllClassRoomTable) ------
  static bool saveMyManageClassInfoToDB(const MyClassListDTO& info);
  static bool saveMyJoinedClassInfoToDB(const MyClassListDTO& info);
  static bool saveUserAllClassInfoToDB(const MyClassListDTO& info);
  static bool deleteMymanageClassTable();
  static bool deleteMyjoinedClassTable();
  static bool deleteUserAllClassTable();
  static std::vector<MyClassListDTO> queryMyManageClassWithNameSchoolNameOrClassLevel(const Text& text,
                                                                                      const Text& userId);
  static std::vector<MyClassListDTO> queryMyjoinedClassWithNameSchoolNameOrClassLevel(const Text& text,
                                                                                      const Text& userId);
  static std::optional<std::string> queryClassNameWithTaskid(const Text& taskid);
  static std::vector<MyClassListDTO> queryUserAllClassListWithUserId(const Text& userId);
  static std::optional<MyClassListDTO> queryUserAllClassListWithTaskId(const std::string& taskId);
  static std::string queryUserAllClassWithTaskId(const Text& taskId, const Text& userId);
  static std::optional<MyClassListDTO> queryUserSomeoneClassroomWithUserId(const Text& userId,
                                                                           const std::string& classroomId);

  // --- Class members (classMembersTable) ---------------------------------------------
  static bool saveClassMembers(const AddFriendListDTO& member);
  // The members of one class become `members`, in one transaction: the rows of
  // members who left go, and a failure leaves the old rows as they were.
  static bool replaceClassMembers(const std::string& classroomId, const std::vector<AddFriendListDTO>& members);
  static std::optional<std::string> getAvatarByClassMemberId(const std::string& userId);
  static std::optional<std::string> getNickNameByClassMemberId(const std::string& userId);
  static std::vector<AddFriendListDTO> getMemberInfoWith(const std::string& id);

  // --- Composer recipients (homeAndSchoolSendInfoTable) ------------------------------
  static bool saveHomeAndSchoolSendInfo(const HomeAndSchoolSendInfoDTO& info);
  static HomeAndSchoolSendInfoDTO queryHomeAndSchoolSendInfo(const std::string& sendType);
  static bool deleteHomeAndSchoolSendInfoTable(const std::string& sendType);

  // --- Login history (userTable); passwords go to the keychain -----------------------
  static bool insertUserTB(const std::string& userName, const std::string& withPassword, const std::string& withUserId,
                           const std::string& userRole);
  // Rows as dictionaries "userName", "passWord", "userId", "userRole"; nullopt when
  // the table cannot be read.
  static std::optional<std::vector<kit::Json>> queryAllUser();
  static bool deleteUserWithName(const std::string& userName);
  static bool deleteAllUser();
  static bool updateUserWithPassword(const std::string& password, const std::string& withName);
  static bool updateUserPasswordWithUserIdAndUserRole(const std::string& password, const std::string& userName,
                                                      const std::string& userRole);
  static bool updateUserWithName(const std::string& userName, const std::string& withUserId);

  // --- Login records ------------------------------------------------------------------
  static bool saveUserAutoLoginInfo(const AutoLoginInfoDTO& info);
  static AutoLoginInfoDTO queryUserAutoLoginInfo(const std::string& userId);
  static bool deleteUserAutoLoginInfo(const std::string& userId);
  static bool saveLoginUserReturnInfo(const LoginReturnInfoDTO& info);
  static LoginReturnInfoDTO queryLoginUserReturnInfo(const std::string& userId);
  static bool deleteLoginuserreturnInfo(const std::string& userId);
  static bool saveUserChildrenInfo(const LoginUserChildrenInfoDTO& info);
  static std::vector<LoginUserChildrenInfoDTO> queryUserChildrenInfo(const std::string& parentId);
  static LoginUserChildrenInfoDTO queryUserChildrenInfoWithChildrenId(const std::string& parentId,
                                                                      const std::string& childrenId);
  static bool deleteUserChildrenInfo(const std::string& parentId);
  // Set one column (checked against the table's columns) of the rows of a key id.
  static bool modifyUserAutoLoginInfo(const std::string& keyId, const std::string& lineNameStr,
                                      const std::string& lineValueStr);
  static bool modifyLoginUserReturnInfo(const std::string& keyId, const std::string& lineNameStr,
                                        const std::string& lineValueStr);
  static bool modifyUserChildrenInfo(const std::string& keyId, const std::string& lineNameStr,
                                     const std::string& lineValueStr);
  // Forgets the session tokens stored for `userId` (of its login answer and its
  // auto-login record) at logout; the rest of both records stays.
  static bool forgetSessionTokens(const std::string& userId);
  static bool saveChatConnectPeerTable(const std::string& type, const std::string& chat);
  static std::optional<std::string> peerForOlType(const std::string& type);

  // --- Push marks (bPushModelTable) ---------------------------------------------------
  static bool saveBPushModel(const BPushModel& model);
  static bool updateBPushModel(const BPushModel& model);
  static bool deleteBPushModelWithTypeAndParam(std::int64_t type, const Text& andParam);
  static std::vector<BPushModel> queryBPushModelAll();

  // --- Applications and authorisations (owner: the login id; owner arguments are
  // ignored) ----------------------------------------------------------------------------
  static bool saveInstalledInternalApplication(const InternalApplicationDTO& app);
  static std::vector<InternalApplicationDTO> queryInstalledInternalApplication(const std::string& ignored = {});
  static bool deleteInstalledInternalApplicationTable(const std::string& ignored = {});
  static bool queryManageInstalledInternalSomeOneApplication(const std::string& ignored, const std::string& lastDataId);
  static bool deleteManageInstalledInternalSomeoneApplicationTable(const std::string& ignored,
                                                                   const std::string& lastDataId);
  static bool saveManageInstalledInternalApplication(const InternalApplicationDTO& app);
  static std::vector<InternalApplicationDTO> queryManageInstalledInternalApplication(const std::string& ignored = {});
  static bool deleteManageInstalledInternalApplicationTable(const std::string& ignored = {});
  static bool saveInstalledAndAuthorizationApplication(const InternalApplicationDTO& app);
  static std::vector<InternalApplicationDTO> queryInstalledAndAuthorizationApplication();
  static bool deleteInstalledAndAuthorizationApplicationTable();
  static bool saveAuthorizationInfo(const AuthorizationInfoDTO& info);
  static std::vector<AuthorizationInfoDTO> queryAuthorizationInfo(const std::string& ignored = {});
  static bool deleteAuthorizationInfoTable(const std::string& ignored, const std::string& appId);
  static bool deleteAllAuthorizationInfoTable();
};

}  // namespace hl
