/*
 * Sends the score, settings, friend and usage requests, each with its keys as texts under a
 * command name. postToClient() puts the command into the address as well as the form, while
 * postToTerminal() uses one address for all commands and leaves the form to name them. The usage
 * upload first turns the counters of Global into a list of records, normalised by asCarried() so
 * that the signed data and the written form agree. The article list goes another way, as a GET to
 * the content server without a form.
 */
#include "platform/HttpScoreCommands.h"

#include <optional>

#include "app/Global.h"
#include "kit/net/FormEncoding.h"
#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"

namespace hl {
namespace {

// The client address names the command without the trailing blank some forms carry.
std::string scoreBareName(std::string command) {
  while (!command.empty() && command.back() == ' ') command.pop_back();
  // The parameter is a copy, so the caller's command keeps its blank for the form:
  // "getStuResultList " gives "getStuResultList" here. A command of blanks alone ends as an empty
  // text, since the loop tests for empty before it looks at the last character.
  return command;
}

// A value as the form carries it: texts for every scalar, containers without the
// empty lists and dictionaries the form cannot write (nullopt when nothing is left).
std::optional<kit::Json> asCarried(const kit::Json& value) {
  // Works from the inside out: children are converted first, and a container that loses all of
  // them is dropped by its own parent. So {"a": [], "b": ["x", {}]} becomes {"b": ["x"]}, and
  // {"a": {"b": []}} becomes nullopt.
  if (value.is_object()) {
    kit::Json out = kit::Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (std::optional<kit::Json> carried = asCarried(it.value())) out[it.key()] = std::move(*carried);
    }
    // The value is wrapped explicitly so that both arms of the conditional have the type
    // std::optional.
    return out.empty() ? std::nullopt : std::optional<kit::Json>(std::move(out));
  }
  if (value.is_array()) {
    kit::Json out = kit::Json::array();
    for (const kit::Json& element : value) {
      // Dropped elements leave no gap: [{}, "x"] becomes ["x"], so positions may shift while the
      // order stays.
      if (std::optional<kit::Json> carried = asCarried(element)) out.push_back(std::move(*carried));
    }
    return out.empty() ? std::nullopt : std::optional<kit::Json>(std::move(out));
  }
  // Scalars are never dropped. A null or an empty text also becomes whatever formText() writes,
  // which keeps the signed text equal to the one in the form.
  return kit::Json(kit::net::formText(value));
}

// `num` is already a text, so this record needs no pass through asCarried().
kit::Json countRecord(const char* code, const std::string& num) { return {{"key", code}, {"num", num}}; }

kit::Json itemsRecord(const char* code, const kit::Json& items) {
  kit::Json record = {{"key", code}};
  // With no items left the record stays as its `key` alone. It must not get an empty `data` list,
  // because the form could not carry that and the signature would then cover something the
  // receiver never gets.
  if (std::optional<kit::Json> carried = asCarried(items)) record["data"] = std::move(*carried);
  return record;
}

// The content server's API base.
constexpr const char* kContentApiPath = "/qe_cms2/api/client";

}  // namespace

HttpConnctionManager& HttpScoreCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

void HttpScoreCommands::postToClient(const std::string& command, kit::Json keys, SuccessedBlock successBlock,
                                     FailedBolck failedBolck) {
  // The two uses of `command` differ on purpose: "getReceiveFlag " is trimmed for the address but
  // goes into the form with its blank. Trimming it earlier would change the form.
  manager().startNormalPostWith(manager().newUrlWithCommandType(scoreBareName(command)),
                                catalogue::terminalForm(command, std::move(keys)), std::move(successBlock),
                                std::move(failedBolck));
}

void HttpScoreCommands::postToTerminal(const std::string& command, kit::Json keys, SuccessedBlock successBlock,
                                       FailedBolck failedBolck) {
  // The address does not depend on the command, so nothing is trimmed here.
  manager().startNormalPostWith(manager().terminalAddress(), catalogue::terminalForm(command, std::move(keys)),
                                std::move(successBlock), std::move(failedBolck));
}

// --- Scores ------------------------------------------------------------------------------------------------

void HttpScoreCommands::getChildResults(const std::string& studentId, const std::string& subjectId,
                                        const std::string& type, const std::string& scoreId,
                                        SuccessedBlock successBlock, FailedBolck failedBolck) {
  // Continues by exam id, not by page number: the caller moves on through `scoreId`, while `page`
  // stays "20".
  postToClient("getChildResults",
               {{"studentid", studentId}, {"subjectid", subjectId}, {"type", type}, {"id", scoreId}, {"page", "20"}},
               std::move(successBlock), std::move(failedBolck));
}

void HttpScoreCommands::getClassResultBySubject(const std::string& classId, const std::string& subjectId,
                                                const std::string& page, SuccessedBlock successBlock,
                                                FailedBolck failedBolck) {
  // Here the caller moves on through `page`, with the page size fixed. The blank at the end of the
  // command belongs to the name the form carries.
  postToClient("getClassResultBySubject ",
               {{"classid", classId}, {"subjectid", subjectId}, {"pageSize", "20"}, {"page", page}},
               std::move(successBlock), std::move(failedBolck));
}

void HttpScoreCommands::getStuResultList(const std::string& examId, const std::string& subjectId,
                                         const std::string& classId, SuccessedBlock successBlock,
                                         FailedBolck failedBolck) {
  postToClient("getStuResultList ", {{"id", examId}, {"subjectid", subjectId}, {"classid", classId}},
               std::move(successBlock), std::move(failedBolck));
}

// --- Receive flag and open state -------------------------------------------------------------------------

void HttpScoreCommands::settingsReceiveFlag(const std::string& flag, const std::string& smsmessagetype,
                                            SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("settingsReceiveFlag ", {{"flag", flag}, {"smsmessagetype", smsmessagetype}}, std::move(successBlock),
               std::move(failedBolck));
}

void HttpScoreCommands::getReceiveFlag(SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The command has no keys of its own, but postToClient() has no default for them, so an empty
  // object is passed.
  postToClient("getReceiveFlag ", kit::Json::object(), std::move(successBlock), std::move(failedBolck));
}

void HttpScoreCommands::getHomeAndSchoolOpenState(const std::string& type, const std::string& studentid,
                                                  SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("getHomeAndSchoolOpenState ", {{"type", type}, {"studentid", studentid}}, std::move(successBlock),
               std::move(failedBolck));
}

// --- Classes and adverts ---------------------------------------------------------------------------------

void HttpScoreCommands::checkClassesWithClassids(const std::string& classids, SuccessedBlock successBlock,
                                                 FailedBolck failedBolck) {
  // `classids` is one text and is sent as it comes, neither split nor checked.
  postToClient("reginfoForApply", {{"classids", classids}}, std::move(successBlock), std::move(failedBolck));
}

void HttpScoreCommands::clazzQrcode(const std::string& clazzId, SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The key is spelled `clazzId` here but `classid` in the score commands. Keys go out as written,
  // so the spellings must not be unified.
  postToClient("clazzQrcode", {{"clazzId", clazzId}}, std::move(successBlock), std::move(failedBolck));
}

void HttpScoreCommands::getRollAds(const std::string& radsType, SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToClient("getRollAds", {{"radsType", radsType}}, std::move(successBlock), std::move(failedBolck));
}

// --- Terminal address ----------------------------------------------------------------------------------------

void HttpScoreCommands::userSign(SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("signIn", kit::Json::object(), std::move(successBlock), std::move(failedBolck));
}

void HttpScoreCommands::maybeInterestFriend(SuccessedBlock successBlock, FailedBolck failedBolck) {
  postToTerminal("findInterstedFriendList", kit::Json::object(), std::move(successBlock), std::move(failedBolck));
}

void HttpScoreCommands::deleteFriendList(const std::string& friendId, SuccessedBlock successBlock,
                                         FailedBolck failedBolck) {
  postToTerminal("deleteFriend", {{"friendId", friendId}}, std::move(successBlock), std::move(failedBolck));
}

kit::Json HttpScoreCommands::usageRecords() {
  const Global& global = Global::shareInstance();
  // The order matters, since the signature covers the description text of the whole list. Codes 3
  // and 7 are not used. Codes 8 and 9 hold item lists and so go through itemsRecord(); the rest
  // are plain counts. A record is present even when its list is empty, so the length stays
  // thirteen.
  return kit::Json::array({
      countRecord("1", global.activityList_num()),
      countRecord("2", global.todayTopic_num()),
      countRecord("4", global.feedback_num()),
      countRecord("5", global.about_num()),
      countRecord("6", global.changePwd_num()),
      itemsRecord("8", global.getActivitySub_num()),
      itemsRecord("9", global.getTodayTopicSub_num()),
      countRecord("10", global.homework_num()),
      countRecord("11", global.notice_num()),
      countRecord("12", global.comment_num()),
      countRecord("13", global.work_num()),
      countRecord("14", global.score_num()),
      countRecord("15", global.template_num()),
  });
}

void HttpScoreCommands::dataCountWithsuccessedBlock(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The records are read at the moment of the call. As nothing here resets the counters, a second
  // call with Global unchanged sends the same numbers again.
  postToTerminal("saveUserOperations", {{"data", usageRecords()}}, std::move(successedBlock), std::move(failedBolck));
}

// --- Content server ---------------------------------------------------------------------------------------

void HttpScoreCommands::togetherWithPageNum(const std::string& pageNum, const std::string& PageSize,
                                            SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The whole request is in the URL: page "2" with size "10" adds `pagenum` 2 and `pagesize` 10 to
  // the articles path. Neither value is checked here.
  catalogue::Query query(manager().contentServerAddress() + kContentApiPath + "/articles");
  query.add("pagenum", pageNum).add("pagesize", PageSize);
  manager().startContentGetWith(query.str(), std::move(successBlock), std::move(failedBolck));
}

}  // namespace hl
