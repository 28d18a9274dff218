#pragma once
// Unread counts of the home-school message kinds, read from the signed-in
// account's file Documents/<login name>_AllMessageNummber.plist: a dictionary
// keyed by the login name holding "CURRENT_MESSAGES" and "LAST_MESSAGES" counts;
// a kind's unread count is current minus last. The tab buttons ask it. Class
// methods only; main thread.
#include <cstdint>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class UnreadNumUtil {
 public:
  UnreadNumUtil() = delete;

  // The file's path; an empty dictionary is written there first when there is no
  // file. The login name is reduced to one safe path component.
  static std::string pathOfAllMessageInfo();
  // The login name's entry of the file (null when none).
  static kit::Json readMessageInfoFromPlist();
  // Its "CURRENT_MESSAGES" and "LAST_MESSAGES" dictionaries (null when missing).
  static kit::Json currentMessagDic();
  static kit::Json lastCurrentMessageDic();
  // Kind 0: notice + homework + remark + safemsg + score; 1 jobmsg, 2 safemsg,
  // 3 notice, 4 homework, 5 score, 6 remark, 7 homemsg; other kinds 0. Always 0
  // unless the gate default "<login name>KEY_SELECT_TIMEOUT_ROW" exists and is not 3.
  static std::int64_t numOfUnreadWithType(int type);
  // Makes the last count of the kind's key (0 and 7 homemsg, 1 jobmsg, 2 safemsg,
  // 3 notice, 4 homework, 5 score, 6 remark) its current count and writes the file;
  // false when either dictionary is missing or the file was not written.
  static bool readMsgWithType(int type);
  // Writes `dictionary` as the whole file, atomically.
  static bool writeMessageInfoToPlist(const kit::Json& dictionary);
  static bool isExistedPlist();
  // Whether the default KEY_REFRESH_UNREADNUM_TIMEOUT exists and is not 0.
  static bool isNeedRefresh();
};

}  // namespace hl
