#include "contacts/FriendClassDownloader.h"

#include "classes/MyClassListDTO.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/AddFriendListDTO.h"
#include "kit/foundation/UserDefaults.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/sqliteADO.h"

namespace hl {
namespace {

constexpr const char* kSelectedClassroomKey = "KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID";

const kit::Json* listAt(const kit::Json& answer, const char* key) {
  if (!answer.is_object()) return nullptr;
  auto it = answer.find(key);
  return it != answer.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

// --- Friends -------------------------------------------------------------------------------------------

void FriendClassDownloader::downloadFriends() {
  std::weak_ptr<FriendClassDownloaderDelegate> delegate = m_delegate;
  HttpConnctionManager::sharedInstance().getJoinedFriendList(
      [delegate](const kit::Json& answer) {
        const bool succeeded = answer.is_object() && envelope::retSucceeded(answer);
        if (succeeded) {
          if (const kit::Json* list = listAt(answer, "data")) storeFriendList(*list);
        }
        if (auto target = delegate.lock()) target->downloadFriendsFinish(succeeded);
      },
      [delegate](const RequestOperationPtr&, const PlatformError&) {
        if (auto target = delegate.lock()) target->downloadFriendsFinish(false);
      });
}

void FriendClassDownloader::storeFriendList(const kit::Json& list) {
  if (!list.is_array() || list.empty()) return;
  sqliteADO::deleteFriendTable();
  for (const kit::Json& element : list) {
    ADT_JoinedFriendInfo friendInfo;
    friendInfo.encodeFromDictionary(element);
    friendInfo.m_isSearch = false;
    sqliteADO::saveFriendInfoToDB(friendInfo);
  }
}

// --- Classes -------------------------------------------------------------------------------------------

void FriendClassDownloader::downloadClasses() {
  std::weak_ptr<FriendClassDownloaderDelegate> delegate = m_delegate;
  HttpConnctionManager::sharedInstance().getJoinedClassroomList(
      [delegate](const kit::Json& answer) {
        const bool succeeded = answer.is_object() && envelope::retSucceeded(answer);
        if (succeeded) parseJoinedClassroomListReturnData(answer);
        // Told as soon as the class tables are written, before any member answer.
        if (auto target = delegate.lock()) target->downloadClassesFinish(succeeded);
      },
      [delegate](const RequestOperationPtr&, const PlatformError&) {
        if (auto target = delegate.lock()) target->downloadClassesFinish(false);
      });
}

void FriendClassDownloader::parseJoinedClassroomListReturnData(const kit::Json& answer) {
  sqliteADO::deleteMymanageClassTable();
  sqliteADO::deleteMyjoinedClassTable();
  sqliteADO::deleteUserAllClassTable();
  const auto store = [&answer](const char* key, bool (*saveToOwnTable)(const MyClassListDTO&)) {
    const kit::Json* classes = listAt(answer, key);
    if (!classes) return;
    for (const kit::Json& element : *classes) {
      MyClassListDTO room;
      room.encodeFromDictionary(element);
      saveToOwnTable(room);
      sqliteADO::saveUserAllClassInfoToDB(room);
      downloadMembers(room.classroomIdStr.value_or(""));
    }
  };
  store("data", &sqliteADO::saveMyManageClassInfoToDB);
  store("data2", &sqliteADO::saveMyJoinedClassInfoToDB);

  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  const std::string userId = defaults.stringForKey("KEY_REMOTEID").value_or("");
  const std::vector<MyClassListDTO> classes = sqliteADO::queryUserAllClassListWithUserId(userId);
  if (classes.empty()) {
    defaults.removeObjectForKey(kSelectedClassroomKey);
  } else {
    defaults.setString(kSelectedClassroomKey, classes.front().classroomIdStr.value_or(""));
  }
}

void FriendClassDownloader::downloadMembers(const std::string& classroomId) {
  HttpConnctionManager::sharedInstance().getClassroomMemberListAll(
      classroomId,
      [classroomId](const kit::Json& answer) {
        if (answer.is_object() && envelope::retSucceeded(answer)) parseWaitAuditReturnList(answer, classroomId);
      },
      // A refused or failed member list leaves that class's members as they were.
      [](const RequestOperationPtr&, const PlatformError&) {});
}

void FriendClassDownloader::parseWaitAuditReturnList(const kit::Json& answer, const std::string& classroomId) {
  const kit::Json* members = listAt(answer, "data");
  if (!members) return;
  for (const kit::Json& element : *members) {
    AddFriendListDTO member;
    member.encodeFromDictionary(element);
    member.classroomID = classroomId;
    sqliteADO::saveClassMembers(member);
  }
}

}  // namespace hl
