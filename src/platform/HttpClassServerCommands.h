#pragma once
// The older class-server commands of classes, roll call and remarks: query-string
// GETs whose answers are deciphered. Every value goes into the query escaped as
// one component, so a class name holding "&token=x" stays one value.
//
// A base of HttpConnctionManager; reached as
// HttpConnctionManager::sharedInstance().getClassGroup(…). Main thread; callbacks
// run on the main run loop.
#include <functional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class HttpConnctionManager;
class FailedBolck;  // HttpConnctionManager.h
struct ADTIMGroup;
struct ADTIMContacter;
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

class HttpClassServerCommands {
 public:
  // "clazz/list": IM `token`, `role` "2" for a teacher, else "1".
  void getClassGroup(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // The same request. Nothing sends it.
  void loginIClassForGetImTokenWith(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "clazz/add": `token`, `clazz`, `childname`.
  void addClassWith(const std::string& childName, const std::string& WithClassId, SuccessedBlock successedBlock,
                    FailedBolck failedBolck);
  // "clazz/create": `token`, `name`, `desc`, `keshi`, `school` "".
  void createClassWith(const std::string& name, const std::string& desc, const std::string& keshi,
                       SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "clazz/change": `token`, `name`, `desc`, `keshi`, `school` "", `clazzid`.
  void modifyClassDetailWith(const std::string& name, const std::string& desc, const std::string& keshi,
                             const std::string& clazzId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "clazz/addKaoqin": `token`, `clazzid`, `childids`.
  void signinWith(const std::string& childIds, const std::string& WithClassId, SuccessedBlock successedBlock,
                  FailedBolck failedBolck);
  // "clazz/addRemark": `token`, `clazzid`, `childid`, then "t<key + 1>=<value>" for
  // each pair of `comments` (keys read as integers), in the dictionary's order.
  void uploadChildsComments(const kit::Json& comments, const std::string& WithChildId, const std::string& WithClassId,
                            SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "clazz/getRemark": `clazzid` and `childid` of the group or member, `p`, `size`,
  // and the IM `token`. The token is ours: the class server knows the user by it and
  // refuses these three reads without a live one (the original sent none).
  void getCommentsWith(const ADTIMGroup& group, int WithMonth, int WithSize, SuccessedBlock successedBlock,
                       FailedBolck failedBolck);
  void getCommentsWith(const ADTIMContacter& member, int WithMonth, int WithSize, SuccessedBlock successedBlock,
                       FailedBolck failedBolck);
  // A teacher's "clazz/getKaoqinState" (`clazzid`, `p`, `size`) or a parent's
  // "clazz/showKaoqin" (with `childid`), and the IM `token`.
  void getAbenseWith(const ADTIMGroup& group, int WithMonth, int WithSize, SuccessedBlock successedBlock,
                     FailedBolck failedBolck);
  // "/api.UserApi/getClazzKaoqinDetail" on the second service: `kqid` and the IM `token`.
  void getAbenseWithKaoqinId(const std::string& kqid, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "/api.UserApi/getClazzAttendApply": `token`, `clazzid`.
  void getAllWillDealMsg(const std::string& clazzId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "clazz/resolve": `token`, `clazzid`, `childid`, `state` 1 or 0.
  void dealWith(const std::string& childId, bool WithDeal, const std::string& WithClassId,
                SuccessedBlock successedBlock, FailedBolck failedBolck);

 protected:
  HttpClassServerCommands() = default;
  ~HttpClassServerCommands() = default;

 private:
  HttpConnctionManager& manager();
  void getComments(const std::string& groupId, const std::string& childId, int month, int size,
                   SuccessedBlock successedBlock, FailedBolck failedBolck);
};

}  // namespace hl
