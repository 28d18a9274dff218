/*
 * Fetches the signed-in user's friends and classes from the platform and mirrors them into the
 * local database. Each download captures the delegate weakly, writes a successful answer to the
 * tables first and then reports success or failure, so the delegate can read the stored rows when
 * it is told. A class answer also fans out into one member request per distinct class, up to a
 * limit, and resets the selected classroom. Those member answers replace one class's members each,
 * and the delegate hears nothing about them.
 */
#include "contacts/FriendClassDownloader.h"

#include <unordered_set>

#include "classes/MyClassListDTO.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/AddFriendListDTO.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/UserDefaults.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/sqliteADO.h"

namespace hl {
namespace {

// Holds the classroomId of the first class the stored table returns; the key is removed when that
// table has none for the user.
constexpr const char* kSelectedClassroomKey = "KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID";

// The returned pointer points into `answer`, so it must not outlive it. Null covers three cases
// alike: an answer that is no object, a missing key and a value that is no array.
const kit::Json* listAt(const kit::Json& answer, const char* key) {
  if (!answer.is_object()) return nullptr;
  auto it = answer.find(key);
  return it != answer.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

// --- Friends -------------------------------------------------------------------------------------------

void FriendClassDownloader::downloadFriends() {
  // The callbacks capture this weak copy and no `this`: they neither need the downloader to be
  // alive when the answer comes nor keep the delegate alive.
  std::weak_ptr<FriendClassDownloaderDelegate> delegate = m_delegate;
  HttpConnctionManager::sharedInstance().getJoinedFriendList(
      [delegate](const kit::Json& answer) {
        // Success means the envelope's verdict alone. A successful answer without a "data" array
        // stores nothing and still reports true.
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

std::vector<ADT_JoinedFriendInfo> FriendClassDownloader::friendsOfList(const kit::Json& list) {
  std::vector<ADT_JoinedFriendInfo> out;
  if (!list.is_array()) return out;
  out.reserve(list.size());
  for (const kit::Json& element : list) {
    // A chat id of "1062_" opens no chat and names no one to delete: such an entry
    // cannot be listed, so it is not kept.
    if (!element.is_object() || DictStringForKey(element, "userId").value_or("").empty()) {
      kit::log::warning("friends: an entry of the friend list has no userId; skipped");
      continue;
    }
    ADT_JoinedFriendInfo& friendInfo = out.emplace_back();
    friendInfo.encodeFromDictionary(element);
    friendInfo.m_isSearch = false;
  }
  return out;
}

// Replaces the whole friend table with the usable entries and returns them. Of three entries with
// one lacking a userId, two are stored; an empty list clears the table.
std::optional<std::vector<ADT_JoinedFriendInfo>> FriendClassDownloader::storeFriendList(const kit::Json& list) {
  // No list at all says nothing about the friends; an empty one says there are none.
  if (!list.is_array()) return std::nullopt;
  std::vector<ADT_JoinedFriendInfo> friends = friendsOfList(list);
  sqliteADO::replaceFriendTable(friends);
  return friends;
}

// --- Classes -------------------------------------------------------------------------------------------

void FriendClassDownloader::downloadClasses() {
  std::weak_ptr<FriendClassDownloaderDelegate> delegate = m_delegate;
  HttpConnctionManager::sharedInstance().getJoinedClassroomList(
      [delegate](const kit::Json& answer) {
        const bool succeeded = answer.is_object() && envelope::retSucceeded(answer);
        // Runs before the delegate is told, so the class tables and the selected classroom are
        // already up to date in its callback.
        if (succeeded) parseJoinedClassroomListReturnData(answer);
        // Told as soon as the class tables are written, before any member answer.
        if (auto target = delegate.lock()) target->downloadClassesFinish(succeeded);
      },
      [delegate](const RequestOperationPtr&, const PlatformError&) {
        if (auto target = delegate.lock()) target->downloadClassesFinish(false);
      });
}

FriendClassDownloader::ClassLists FriendClassDownloader::storeClassLists(const kit::Json& answer) {
  // `seen` starts empty for each list, so duplicates go only within one list: with A, A, B under
  // "data" and B under "data2", managed becomes A, B and joined stays B.
  const auto read = [&answer](const char* key, const char* what) {
    std::vector<MyClassListDTO> classes;
    std::unordered_set<std::string> seen;
    for (const kit::Json& element : DictArrayFirstRows(listAt(answer, key), kClassesPerList, what)) {
      MyClassListDTO room;
      room.encodeFromDictionary(element);
      // Rows without an id cannot be compared, so each of them is kept.
      const std::string id = room.classroomIdStr.value_or("");
      // A class the same list names again is the same class: listed and stored once.
      if (!id.empty() && !seen.insert(id).second) continue;
      classes.push_back(std::move(room));
    }
    return classes;
  };
  ClassLists lists{read("data", "managed classes"), read("data2", "joined classes")};
  // Clearing and refilling the three tables is one unit: the first step that fails returns false
  // and ends the work, so no half-filled class list replaces the old one.
  const bool stored = sqliteADO::transaction([&lists] {
    if (!sqliteADO::deleteMymanageClassTable() || !sqliteADO::deleteMyjoinedClassTable() ||
        !sqliteADO::deleteUserAllClassTable()) {
      return false;
    }
    // Writes each class twice, to its list's own table and to the table of all classes, which the
    // selected classroom is later read from.
    const auto save = [](const std::vector<MyClassListDTO>& classes, bool (*saveToOwnTable)(const MyClassListDTO&)) {
      for (const MyClassListDTO& room : classes) {
        if (!saveToOwnTable(room) || !sqliteADO::saveUserAllClassInfoToDB(room)) return false;
      }
      return true;
    };
    return save(lists.managed, &sqliteADO::saveMyManageClassInfoToDB) &&
           save(lists.joined, &sqliteADO::saveMyJoinedClassInfoToDB);
  });
  // A failed store keeps the classes stored before (its failure is logged); the
  // screens still show what the platform answered.
  if (!stored) kit::log::warning("classes: the class list could not be stored; the stored classes are kept");
  return lists;
}

// The store must come before the query below, which reads the classes back from the table. Member
// requests take their ids from the answer itself, so they go out even when the store failed; the
// selection then comes from the classes kept from before.
void FriendClassDownloader::parseJoinedClassroomListReturnData(const kit::Json& answer) {
  storeClassLists(answer);
  for (const std::string& classroomId : classroomsToLoad(answer)) downloadMembers(classroomId);

  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  const std::string userId = defaults.stringForKey("KEY_REMOTEID").value_or("");
  const std::vector<MyClassListDTO> classes = sqliteADO::queryUserAllClassListWithUserId(userId);
  if (classes.empty()) {
    defaults.removeObjectForKey(kSelectedClassroomKey);
  } else {
    defaults.setString(kSelectedClassroomKey, classes.front().classroomIdStr.value_or(""));
  }
}

// Unlike storeClassLists, one `seen` set spans both lists, so a class that is both managed and
// joined is loaded once: A, B and then B, C give A, B, C. Managed classes come first and so take
// the limited places first.
std::vector<std::string> FriendClassDownloader::classroomsToLoad(const kit::Json& answer) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  // Counts distinct ids past the limit; the loop runs on after the limit only for this. If the
  // limit were 2, A, B, C would load A and B, and the warning would name 3 classes.
  std::size_t beyond = 0;
  for (const char* key : {"data", "data2"}) {
    const kit::Json* classes = listAt(answer, key);
    if (!classes) continue;
    for (const kit::Json& element : *classes) {
      if (!element.is_object()) continue;
      const std::string id = DictStringForKey(element, "classroomId").value_or("");
      if (id.empty() || !seen.insert(id).second) continue;
      if (out.size() < kMemberLoadsPerAnswer)
        out.push_back(id);
      else
        ++beyond;
    }
  }
  if (beyond > 0)
    kit::log::warning("classes: the class list names ", std::to_string(out.size() + beyond), " classes; the members of the first ",
                      std::to_string(out.size()), " are loaded");
  return out;
}

// The id is captured by value because the answer may arrive after the caller's string is gone.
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
  const kit::Json* list = listAt(answer, "data");
  // A missing list leaves the stored members alone, while an empty array goes on and replaces them
  // with none.
  if (!list) return;
  std::vector<AddFriendListDTO> members;
  members.reserve(list->size());
  for (const kit::Json& element : *list) {
    AddFriendListDTO& member = members.emplace_back();
    member.encodeFromDictionary(element);
    // Set after decoding, so the row belongs to the class that was asked for whatever the element
    // itself says.
    member.classroomID = classroomId;
  }
  // The answer is the class's whole member list: members who left go with it.
  sqliteADO::replaceClassMembers(classroomId, members);
}

}  // namespace hl
