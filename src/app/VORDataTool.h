#pragma once
// The unread marks that pushes raise: a red dot on a tab, a row or a button for a
// friend request, a class-feed post or a homework, comment, notice or score
// message. A push payload becomes a mark (or updates the mark of its kind), the
// marks survive restarts in the store's push-mark table, the newest push id of each
// kind is kept per account in the user defaults so that marks missed while the app
// was away are raised after the next login, and screens clear a mark when the user
// opens its entry. Removal pushes delete a dissolved chat group or a removed friend
// with their messages. Screens learn of changes through KBDPushToNotify.
//
// One per process (sharedVORDataTool), made on first use with the marks of the
// store. Main thread, except that clearing runs on the global queue; the mark list
// is guarded by one lock, held over each whole change (store and list together), so
// a clear never interleaves with a push arriving on the main thread.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/BPushModel.h"
#include "kit/foundation/Json.h"

namespace hl {

// Posted (object nil) when marks were raised or cleared.
inline constexpr const char* KBDPushToNotify = "KBDPushToNotify";
// Posted after a removal push; the push's content text (the tip to show) is the
// notification's user info, and its object the chat id that ended (a std::string:
// "1062" + the group id, "1062_" + the friend id; empty for an id that is no number).
inline constexpr const char* keyfordissolvegroup = "keyfordissolvegroup";
inline constexpr const char* keydissolvefriend = "keydissolvefriend";

class VORDataTool {
 public:
  // Mark codes: they name the newest-id records and the offline catch-up list.
  static constexpr int kFriendRequest = 1001;  // type 3, sub type 20
  static constexpr int kClassFeed = 1002;      // type 2
  static constexpr int kHomework = 1003;       // type 3, sub type 14
  static constexpr int kComment = 1004;        // type 3, sub type 3
  static constexpr int kNotice = 1005;         // type 3, sub type 2
  static constexpr int kScore = 1006;          // type 3, sub type 4

  static VORDataTool& sharedVORDataTool();
  VORDataTool(const VORDataTool&) = delete;
  VORDataTool& operator=(const VORDataTool&) = delete;

  // --- Pushes ---------------------------------------------------------------------------
  // A received push's payload: records the kind's newest id and raises or updates its
  // mark, or handles a removal push. Anything else (and anything but a dictionary)
  // is ignored.
  void checkBPushInput(const kit::Json& payload);
  // The platform's newest push ids ("maxids": dictionaries with "key", the code, and
  // "value", the id): raises the marks of kinds whose id grew since the last look
  // for this account. The first id seen of a kind only sets the baseline.
  void checkBPushOffLine(const kit::Json& maxids);
  // Clears the marks of an opened entry ("type" and "sub_type", or "type" 3 with
  // the tapped "section" and "row" of the home-school tab) on the global queue;
  // posts KBDPushToNotify on the main run loop when something was cleared.
  void checkBPushMinus(const kit::Json& dictionary);

  // --- Queries (sub types compared by their integer values) -------------------------------
  bool checkHaveMenuOne() const;    // a type 1 mark, or type 3 with sub type 20
  bool checkHaveMenuTwo() const;    // type 3 with a sub type other than 20, 21, 22
  bool checkHaveMenuThree() const;  // type 2
  bool checkJushNews() const;       // type 1
  bool checkInteractZY() const;     // type 3, sub type 14 (homework)
  bool checkInteractTZ() const;     // type 3, sub type 2 (notice)
  bool checkInteractDP() const;     // type 3, sub type 3 (comment)
  bool checkInteractCJ() const;     // type 3, sub type 4 (score)

  // "bPushPrefix_<KEY_REMOTEID>_<code>": the user-defaults key of a kind's newest id.
  std::string pushLocalKey(int code) const;

  // --- Removal pushes ----------------------------------------------------------------------
  // Delete a chat group ("1062" + id) or a friend ("1062_" + id) with the messages
  // of its chat, when stored. Ids other than decimal digits touch nothing.
  void deleteGroup(const std::string& groupId);
  void deleteFriend(const std::string& friendId);

  // --- The parts ------------------------------------------------------------------------------
  // Raises one mark, or updates the stored mark of its (type, sub type).
  void priHandleBPush(const BPushModel& model);
  // A mark of `type` whose sub type text equals `andSubType`.
  bool priCheckIsExist(std::int32_t type, const std::string& andSubType) const;
  void priSendBPushNotifi();
  // Stores `classId` as the newest class-feed id. Nothing calls it.
  void subChangeClassID(std::int64_t classId);

  // A copy of the marks.
  std::vector<BPushModel> pushList() const;
  // Reads the marks from the store again (tests; a change of account does it by
  // itself).
  void reloadPushList();

 private:
  VORDataTool();
  bool hasMark(bool (*match)(const BPushModel&)) const;
  // When another account signed in since the marks were read, reads them again: the
  // store keeps each account's marks under that account (nothing is emptied), so the
  // list shows only the signed-in account's. Called under m_mutex.
  void followAccount() const;

  mutable std::recursive_mutex m_mutex;
  mutable std::vector<BPushModel> m_pushList;
  mutable std::string m_account;  // KEY_REMOTEID when the marks were read
};

}  // namespace hl
