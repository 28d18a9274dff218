#pragma once
// The score, receive-flag, advert, sign-in, friend and usage-upload commands of the
// request manager, and the content server's article list. The terminal commands
// only assemble a form and hand it by the signed terminal POST, with the caller's
// callbacks, to the client or terminal address; five of their names end in one
// blank, which the form carries and the client address does not.
//
// The usage upload "saveUserOperations" reads the counters of Global and sends them
// as `data`, a list of thirteen records, written in the form's bracket convention
// (data[][key], data[][num], data[][data][][subid] …). Its `sig` covers `data` as
// the description text of that list (platform/Description.h) exactly as the form
// carries it: every value a text, and a record whose item list is empty, which the
// form cannot carry, without its `data` entry. The stand-in rebuilds the same list
// from the received pairs and checks `sig` with it.
//
// A base of HttpConnctionManager; reached as
// HttpConnctionManager::sharedInstance().getChildResults(…). Main thread; callbacks
// run on the main run loop.
#include <functional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class HttpConnctionManager;
class FailedBolck;  // HttpConnctionManager.h
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

class HttpScoreCommands {
 public:
  // --- Scores (client address) ----------------------------------------------------------------------
  // "getChildResults": `studentid`, `subjectid`, `type` ("0" daily tests, "1" phase
  // exams), `id` (the exam to continue after, "0" first), `page` "20"; no `pageSize`.
  void getChildResults(const std::string& studentId, const std::string& subjectId, const std::string& type,
                       const std::string& scoreId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getClassResultBySubject ": `classid`, `subjectid`, `pageSize` "20", `page`.
  void getClassResultBySubject(const std::string& classId, const std::string& subjectId, const std::string& page,
                               SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getStuResultList ": `id` (exam), `subjectid`, `classid`.
  void getStuResultList(const std::string& examId, const std::string& subjectId, const std::string& classId,
                        SuccessedBlock successBlock, FailedBolck failedBolck);

  // --- Receive flag and open state (client address) -------------------------------------------------
  // "settingsReceiveFlag ": `flag` ("1" receive, "0" not), `smsmessagetype`.
  void settingsReceiveFlag(const std::string& flag, const std::string& smsmessagetype, SuccessedBlock successBlock,
                           FailedBolck failedBolck);
  // "getReceiveFlag ": no keys.
  void getReceiveFlag(SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getHomeAndSchoolOpenState ": `type`, `studentid`. Nothing sends it.
  void getHomeAndSchoolOpenState(const std::string& type, const std::string& studentid, SuccessedBlock successBlock,
                                 FailedBolck failedBolck);

  // --- Classes and adverts (client address) ----------------------------------------------------------
  // "reginfoForApply": `classids`.
  void checkClassesWithClassids(const std::string& classids, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "clazzQrcode": `clazzId`.
  void clazzQrcode(const std::string& clazzId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getRollAds": `radsType` ("1" home-school, "2" application centre, "5" the
  // parent's message centre).
  void getRollAds(const std::string& radsType, SuccessedBlock successBlock, FailedBolck failedBolck);

  // --- Terminal address ------------------------------------------------------------------------------
  // "signIn": no keys.
  void userSign(SuccessedBlock successBlock, FailedBolck failedBolck);
  // "findInterstedFriendList": no keys.
  void maybeInterestFriend(SuccessedBlock successBlock, FailedBolck failedBolck);
  // "deleteFriend": `friendId`. Nothing sends it.
  void deleteFriendList(const std::string& friendId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "saveUserOperations": `data`, the thirteen usage records read from Global now.
  // It neither clears nor changes the counters.
  void dataCountWithsuccessedBlock(SuccessedBlock successedBlock, FailedBolck failedBolck);

  // --- Content server --------------------------------------------------------------------------------
  // GET of the content server's "/qe_cms2/api/client/articles" with `pagenum` and
  // `pagesize` (each escaped as one query component) through a fresh client; the
  // answer is plain JSON.
  void togetherWithPageNum(const std::string& pageNum, const std::string& PageSize, SuccessedBlock successBlock,
                           FailedBolck failedBolck);

  // The thirteen usage records in upload order (codes 1, 2, 4, 5, 6, 8, 9, 10 to 15):
  // {"key", "num"} for the counters, {"key", "data"} for the activity and topic
  // records, with every value a text and empty item lists left out (see above).
  static kit::Json usageRecords();

 protected:
  HttpScoreCommands() = default;
  ~HttpScoreCommands() = default;

 private:
  HttpConnctionManager& manager();
  void postToClient(const std::string& command, kit::Json keys, SuccessedBlock successBlock, FailedBolck failedBolck);
  void postToTerminal(const std::string& command, kit::Json keys, SuccessedBlock successBlock, FailedBolck failedBolck);
};

}  // namespace hl
