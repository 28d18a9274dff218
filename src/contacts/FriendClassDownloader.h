#pragma once
// Refreshes the local copies of the user's friends and classes from the platform:
// the friend table, the managed, joined and all-class tables and the members of
// every class, then tells its delegate whether the platform accepted the request.
// It keeps no state but the delegate, which it holds weakly: when the delegate is
// gone the outcome is dropped, the tables are still written.
//
// Owned by the screen that uses it. Main thread only: requests go out through the
// request manager and their answers arrive on the main run loop.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "classes/MyClassListDTO.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "kit/foundation/Json.h"

namespace hl {

class FriendClassDownloaderDelegate {
 public:
  virtual ~FriendClassDownloaderDelegate() = default;
  // true when the platform answered `ret` 0.
  virtual void downloadFriendsFinish(bool succeeded) = 0;
  virtual void downloadClassesFinish(bool succeeded) = 0;
};

class FriendClassDownloader {
 public:
  // initWithDelegate:
  explicit FriendClassDownloader(std::weak_ptr<FriendClassDownloaderDelegate> delegate)
      : m_delegate(std::move(delegate)) {}

  std::shared_ptr<FriendClassDownloaderDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<FriendClassDownloaderDelegate> delegate) { m_delegate = std::move(delegate); }

  // Each start sends one request and returns at once.
  void downloadFriends();
  void downloadClasses();

  // The friends of a friend list answer's `data`, in answer order; entries without
  // a "userId" are left out (logged).
  static std::vector<ADT_JoinedFriendInfo> friendsOfList(const kit::Json& list);
  // Replaces the signed-in user's stored friends with `list` and answers what was
  // stored: an empty list empties the table; anything but a list (a missing `data`)
  // changes nothing and answers nullopt.
  static std::optional<std::vector<ADT_JoinedFriendInfo>> storeFriendList(const kit::Json& list);
  // Replaces the class tables with the answer's `data` (managed) and `data2`
  // (joined) through storeClassLists, starts the member download of each class
  // (classroomsToLoad) and preselects the first class of the user.
  static void parseJoinedClassroomListReturnData(const kit::Json& answer);
  // Replaces the managed, joined and all-class tables, in one transaction, with the
  // first kClassesPerList classes of the answer's `data` (managed) and `data2`
  // (joined), a class listed twice in one list kept once; answers the two lists as
  // stored. A broken answer of thousands of classes costs no more than a full one
  // (the rest are logged once). The class tab shows the same lists.
  struct ClassLists {
    std::vector<MyClassListDTO> managed, joined;
  };
  static ClassLists storeClassLists(const kit::Json& answer);
  static constexpr std::size_t kClassesPerList = 300;
  // The classes whose members a class list answer loads: each distinct non-empty
  // `classroomId` of `data` then `data2` once, in answer order, and no more than
  // kMemberLoadsPerAnswer (a broken answer listing thousands starts no more; the
  // rest are logged once).
  static std::vector<std::string> classroomsToLoad(const kit::Json& answer);
  static constexpr std::size_t kMemberLoadsPerAnswer = 100;
  // Replaces the stored members of one class with those of a member answer; an
  // answer without a `data` list changes nothing.
  static void parseWaitAuditReturnList(const kit::Json& answer, const std::string& classroomId);

 private:
  static void downloadMembers(const std::string& classroomId);

  std::weak_ptr<FriendClassDownloaderDelegate> m_delegate;
};

}  // namespace hl
