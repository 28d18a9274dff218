#pragma once
// One school as the school search returns it: the row of the choose-school screen
// and what that screen hands back. A plain value.
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class SchoolListDTO : public DataBaseModel {
 public:
  // Unset (nullopt) in a new record; every text is set once filled.
  std::optional<std::string> address;
  std::optional<std::string> schoolId;
  std::optional<std::string> schoolName;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
