#pragma once
// One class of the current user: the row of the class tab, of the local class
// tables and of every class menu and picker. Filled from one class dictionary of
// the "getJoinedClassroomList" answer. A plain value.
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class MyClassListDTO : public DataBaseModel {
 public:
  bool unSelected = false;  // multi-class pickers: false means chosen
  // Unset (nullopt) in a new record; every text is set once filled.
  std::optional<std::string> classImageUrl;
  std::optional<std::string> classLevelStr;
  std::optional<std::string> classNameStr;
  std::optional<std::string> classNumberStr;
  std::optional<std::string> classroomIdStr;
  std::optional<std::string> schoolIdStr;
  std::optional<std::string> schoolNameStr;
  std::optional<std::string> taskid;  // the class's chat-group id

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
