/*
 * Builds GET requests for the class server, with the parameters in the query string and an empty
 * JSON object as the separate parameter argument. This holds for changes such as creating a class
 * or recording attendance as well as for lookups. Each query carries the IM token, not the access
 * token that some terminal-side requests use. Most paths start from classBase; two methods
 * assemble a different prefix themselves. The remark lookups for a group and for a member both end
 * in getComments, and the user's role alters two of the requests.
 */
#include "platform/HttpClassServerCommands.h"

#include "chat/ADTIMContacter.h"
#include "chat/ADTIMGroup.h"
#include "platform/CatalogueForms.h"
#include "platform/Description.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/StoreText.h"

namespace hl {
namespace {

using catalogue::Query;

// The class-server base address, under which these queries live.
std::string classBase(const HttpConnctionManager& manager) { return manager.classServerAddress() + "/api/"; }

}  // namespace

// Relies on this object being the base part of an HttpConnctionManager, since static_cast does not
// verify it at run time.
HttpConnctionManager& HttpClassServerCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

void HttpClassServerCommands::getClassGroup(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  Query query(classBase(manager()) + "clazz/list");
  // The role is a digit sent as text: "2" for a teacher and "1" for anyone else.
  query.add("token", LoginUserUtil::imToken()).add("role", LoginUserUtil::isTeacher() ? "2" : "1");
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

// Sends exactly the class list request; there is no separate login call behind this name, so a
// change to getClassGroup changes this method too.
void HttpClassServerCommands::loginIClassForGetImTokenWith(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  getClassGroup(std::move(successedBlock), std::move(failedBolck));
}

void HttpClassServerCommands::addClassWith(const std::string& childName, const std::string& WithClassId,
                                           SuccessedBlock successedBlock, FailedBolck failedBolck) {
  Query query(classBase(manager()) + "clazz/add");
  // The class id goes out as "clazz" here, whereas the other queries that name a class use
  // "clazzid".
  query.add("token", LoginUserUtil::imToken()).add("clazz", WithClassId).add("childname", childName);
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

void HttpClassServerCommands::createClassWith(const std::string& name, const std::string& desc,
                                              const std::string& keshi, SuccessedBlock successedBlock,
                                              FailedBolck failedBolck) {
  Query query(classBase(manager()) + "clazz/create");
  // The "school" parameter is sent with an empty value; no argument of this method feeds it.
  query.add("token", LoginUserUtil::imToken())
      .add("name", name)
      .add("desc", desc)
      .add("keshi", keshi)
      .add("school", "");
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

// Sends the full set of fields used for creation plus "clazzid", so a caller changing one field
// has to pass the current values of the others too.
void HttpClassServerCommands::modifyClassDetailWith(const std::string& name, const std::string& desc,
                                                    const std::string& keshi, const std::string& clazzId,
                                                    SuccessedBlock successedBlock, FailedBolck failedBolck) {
  Query query(classBase(manager()) + "clazz/change");
  query.add("token", LoginUserUtil::imToken())
      .add("name", name)
      .add("desc", desc)
      .add("keshi", keshi)
      .add("school", "")
      .add("clazzid", clazzId);
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

// Several children can share one request: `childIds` is a single string that the caller has
// already joined, and it is added as one value without being split or checked.
void HttpClassServerCommands::signinWith(const std::string& childIds, const std::string& WithClassId,
                                         SuccessedBlock successedBlock, FailedBolck failedBolck) {
  Query query(classBase(manager()) + "clazz/addKaoqin");
  query.add("token", LoginUserUtil::imToken()).add("clazzid", WithClassId).add("childids", childIds);
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

// The child comes before the class in the parameters, and both are strings, so a mix-up would not
// be caught by the compiler.
void HttpClassServerCommands::uploadChildsComments(const kit::Json& comments, const std::string& WithChildId,
                                                   const std::string& WithClassId, SuccessedBlock successedBlock,
                                                   FailedBolck failedBolck) {
  Query query(classBase(manager()) + "clazz/addRemark");
  query.add("token", LoginUserUtil::imToken()).add("clazzid", WithClassId).add("childid", WithChildId);
  // Each remark is "t<key + 1>=<value>"; without remarks the query simply ends.
  if (comments.is_object()) {
    // The parameter names come from the keys and not from the position in the loop, so iteration
    // order does not matter and gaps stay gaps.
    for (auto it = comments.begin(); it != comments.end(); ++it) {
      // Keys count from zero and parameters from one: {"0": "good", "2": "late"} becomes t1=good
      // and t3=late.
      std::int64_t index = storetext::longLongValue(it.key());
      query.add("t" + std::to_string(index + 1), description::text(it.value()));
    }
  }
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

// The shared end of both getCommentsWith overloads. `month` is sent as "p", and both numbers are
// written as decimal text.
void HttpClassServerCommands::getComments(const std::string& groupId, const std::string& childId, int month, int size,
                                          SuccessedBlock successedBlock, FailedBolck failedBolck) {
  Query query(classBase(manager()) + "clazz/getRemark");
  query.add("clazzid", groupId)
      .add("childid", childId)
      .add("p", std::to_string(month))
      .add("size", std::to_string(size))
      .add("token", LoginUserUtil::imToken());
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

void HttpClassServerCommands::getCommentsWith(const ADTIMGroup& group, int WithMonth, int WithSize,
                                              SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The group object supplies both ids, so its child id must already be filled in for the query to
  // name a child.
  getComments(group.m_strGroupId, group.m_strChildId, WithMonth, WithSize, std::move(successedBlock),
              std::move(failedBolck));
}

void HttpClassServerCommands::getCommentsWith(const ADTIMContacter& member, int WithMonth, int WithSize,
                                              SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Same request as for a group, but here the ids are those stored on the member.
  getComments(member.m_strGroupId, member.m_strChildId, WithMonth, WithSize, std::move(successedBlock),
              std::move(failedBolck));
}

void HttpClassServerCommands::getAbenseWith(const ADTIMGroup& group, int WithMonth, int WithSize,
                                            SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Read once and kept, so that the path and the decision about "childid" below can't disagree
  // within one request.
  bool teacher = LoginUserUtil::isTeacher();
  // The parentheses around the choice are needed because + binds tighter than ?:.
  Query query(classBase(manager()) + (teacher ? "clazz/getKaoqinState" : "clazz/showKaoqin"));
  query.add("clazzid", group.m_strGroupId);
  // A teacher's query covers the class, so the child is named only for the other roles.
  if (!teacher) query.add("childid", group.m_strChildId);
  query.add("p", std::to_string(WithMonth))
      .add("size", std::to_string(WithSize))
      .add("token", LoginUserUtil::imToken());
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

void HttpClassServerCommands::getAbenseWithKaoqinId(const std::string& kqid, SuccessedBlock successedBlock,
                                                    FailedBolck failedBolck) {
  // Uses the second class-server address and the "/api.UserApi/" prefix, so classBase does not fit
  // here.
  Query query(manager().classServerSecondAddress() + "/api.UserApi/getClazzKaoqinDetail");
  query.add("kqid", kqid).add("token", LoginUserUtil::imToken());
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

void HttpClassServerCommands::getAllWillDealMsg(const std::string& clazzId, SuccessedBlock successedBlock,
                                                FailedBolck failedBolck) {
  // Takes the first class-server address, as classBase does, but with "/api.UserApi/" in place of
  // "/api/".
  Query query(manager().classServerAddress() + "/api.UserApi/getClazzAttendApply");
  query.add("token", LoginUserUtil::imToken()).add("clazzid", clazzId);
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

void HttpClassServerCommands::dealWith(const std::string& childId, bool WithDeal, const std::string& WithClassId,
                                       SuccessedBlock successedBlock, FailedBolck failedBolck) {
  Query query(classBase(manager()) + "clazz/resolve");
  // The decision travels as text under "state": true gives "1" and false gives "0". Class and
  // child together name the application being settled.
  query.add("token", LoginUserUtil::imToken())
      .add("clazzid", WithClassId)
      .add("childid", childId)
      .add("state", WithDeal ? "1" : "0");
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

}  // namespace hl
